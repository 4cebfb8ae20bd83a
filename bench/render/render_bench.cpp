// A frame with the game's load against an empty frame (clear + swap), side by side in one real
// window. Run under Xvfb (llvmpipe): bench/run-benchmarks does.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/scene/bitmap_font.h"
#include "platform/scene/sprites.h"
#include "platform/window/application.h"
#include "ratio_reporter.h"

namespace {
std::atomic<long long> g_allocations{0};
}

// Counts allocations so a steady frame can show it makes none.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using namespace platform;

TGLImage Ball(int seed) {
  // 128 x 128 RGBA: a soft disc on clear ground, a different tint per ball.
  TGLImage img;
  img.width = img.height = 128;
  img.channels = 4;
  img.pixels.resize(128 * 128 * 4);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const int dx = x - 64, dy = y - 64;
      const bool in = dx * dx + dy * dy < 60 * 60;
      std::uint8_t* p = &img.pixels[static_cast<std::size_t>(y * 128 + x) * 4];
      p[0] = static_cast<std::uint8_t>(seed * 37 + x);
      p[1] = static_cast<std::uint8_t>(seed * 91 + y);
      p[2] = static_cast<std::uint8_t>(200 - seed);
      p[3] = in ? 255 : 0;
    }
  return img;
}

class BenchForm : public TForm {
 public:
  BenchForm() {
    camera = scene.AddNewChild<TGLCamera>();
    camera->Position = {0, 0, 8};
    world = scene.AddNewChild<TGLDummyCube>();
    gui = scene.AddNewChild<TGLDummyCube>();
    for (int i = 0; i < 60; ++i) {
      auto* s = world->AddNewChild<TGLSprite>();
      s->Position = {-12.0f + static_cast<float>(i % 12) * 2.2f, -6.0f + static_cast<float>(i / 12) * 2.5f, 0};
      s->Width = s->Height = 1;  // a ball: one unit, 24 px
      s->Material.Texture.Disabled = false;
      s->Material.Texture.TextureMode = TGLTextureMode::tmModulate;
      s->Material.BlendingMode = TBlendingMode::bmTransparency;
      s->Material.FrontProperties.Diffuse = {1, 1, 1, 1};
      s->Material.Texture.SetImage(Ball(i));
    }
    auto* bar = gui->AddNewChild<TGLHUDSprite>();
    bar->Position = {344, 17.5f, 0};
    bar->Width = 688;
    bar->Height = 35;
    bar->Material.Texture.Disabled = false;
    bar->Material.Texture.TextureMode = TGLTextureMode::tmModulate;
    bar->Material.BlendingMode = TBlendingMode::bmTransparency;
    bar->Material.Texture.SetImage(Ball(99));
    for (int i = 0; i < 3; ++i) {
      auto* b = gui->AddNewChild<TGLHUDSprite>();
      b->Position = {560.0f + static_cast<float>(i) * 40, 17, 0};
      b->Width = b->Height = 32;
      b->Material.Texture.Disabled = false;
      b->Material.Texture.TextureMode = TGLTextureMode::tmReplace;
      b->Material.BlendingMode = TBlendingMode::bmTransparency;
      b->Material.Texture.SetImage(Ball(100 + i));
    }
    text = gui->AddNewChild<TGLHUDText>();
    text->BitmapFont = &font;
    text->Text = platform::Utf8ToCp1251("шарики: 12/60 из 140    очки: 123456 ур 7");  // 40 characters
    text->Position = {8, 6, 0};
    text->ModulateColor = {0, 1, 0, 1};
    view.Scene = &scene;
    view.Camera = camera;
    viewer = &view;
  }
  TGLWindowsBitmapFont font;
  TGLScene scene;
  TGLCamera* camera;
  TGLDummyCube* world;
  TGLDummyCube* gui;
  TGLHUDText* text;
  TGLSceneViewer view;
};

struct Context {
  TApplication app;
  BenchForm* form = nullptr;
  bool ok = false;
  Context() {
    ok = app.Initialize();
    if (ok) app.CreateForm(form);
  }
};

Context& ctx() {
  static Context c;
  return c;
}

void Frames(benchmark::State& state, bool loaded) {
  Context& c = ctx();
  if (!c.ok) {
    state.SkipWithError("no window (run under xvfb-run)");
    return;
  }
  c.form->world->Visible = c.form->gui->Visible = loaded;
  for (int i = 0; i < 5; ++i) c.app.Redraw();  // uploads and layouts happen here
  const long long before = g_allocations.load();
  long long frames = 0;
  for (auto _ : state) {
    c.app.Redraw();  // draw, glFinish, swap
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(g_allocations.load() - before) / static_cast<double>(frames);
}

void BM_EmptyFrame(benchmark::State& state) { Frames(state, false); }
void BM_GameLoadFrame(benchmark::State& state) { Frames(state, true); }

}  // namespace

BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_GameLoadFrame)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_EmptyFrame)->Name("BM_EmptyFrame/again")->Unit(benchmark::kMicrosecond)->MinTime(1.0);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter({
      {"game-load frame / empty frame", "BM_GameLoadFrame", "BM_EmptyFrame", 2.0},
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
