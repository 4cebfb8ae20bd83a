// What a frame costs the machine, side by side in one real window: the empty frame (clear and
// swap), the game's ordinary load and the worst frame it can draw. Under llvmpipe most of the
// work happens in the driver's own threads, so the figure that counts is the process CPU time
// over all threads; wall time is printed beside it. Run under Xvfb: bench/run-benchmarks does.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "app/score_font.h"
#include "app/textures.h"
#include "gui/uVorlGUI.h"
#include "outputs.h"
#include "platform/scene/sprites.h"
#include "platform/text/bitmap_font.h"
#include "platform/window/application.h"
#include "ratio_reporter.h"
#include "support/allocation_counter.h"
#include "support/build_paths.h"
#include "support/window_driving.h"

namespace {

using namespace platform;

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double WallSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A GUI picture of the bar's kind: opaque face with a soft top edge, or a round button.
TGLImage GuiPicture(int w, int h, bool round) {
  TGLImage img;
  img.width = w;
  img.height = h;
  img.channels = 4;
  img.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &img.pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                                     static_cast<std::size_t>(x)) *
                                    4];
      const float dx = static_cast<float>(x) + 0.5f - static_cast<float>(w) / 2;
      const float dy = static_cast<float>(y) + 0.5f - static_cast<float>(h) / 2;
      const float edge = round ? static_cast<float>(w) / 2 - 1 - std::sqrt(dx * dx + dy * dy)
                               : static_cast<float>(y) + 1;
      p[0] = static_cast<std::uint8_t>(60 + y * 3);
      p[1] = static_cast<std::uint8_t>(70 + (x * 5) % 64);
      p[2] = static_cast<std::uint8_t>(110 + y);
      p[3] = static_cast<std::uint8_t>(std::clamp(edge * 255.0f, 0.0f, 230.0f));
    }
  return img;
}

// The scene as the game builds it: the game's camera, 60 balls with the game's own pictures,
// and the bar (panel, three buttons, score line) as HUD objects.
class BenchForm : public TForm {
 public:
  BenchForm() {
    camera = scene.AddNewChild<TGLCamera>();
    camera->Position = {0, 0, 8};
    world = scene.AddNewChild<TGLDummyCube>();
    gui = scene.AddNewChild<TGLDummyCube>();
    for (int i = 0; i < 60; ++i) {
      auto* s = world->AddNewChild<TGLSprite>();
      LoadTexture(assetgen::ball_picture_file(i % assetgen::kBallPictureCount), s->Material);
      balls[i] = s;
    }
    auto hud = [&](float x, float y, int w, int h, bool round) {
      auto* s = gui->AddNewChild<TGLHUDSprite>();
      s->Position = {x, y, 0};
      s->Width = static_cast<float>(w);
      s->Height = static_cast<float>(h);
      s->Material.MaterialOptions = moIgnoreFog | moNoLighting;
      s->Material.Texture.Disabled = false;
      s->Material.Texture.TextureMode = TGLTextureMode::tmModulate;
      s->Material.BlendingMode = TBlendingMode::bmTransparency;
      s->Material.FrontProperties.Diffuse = {1, 1, 1, 1};
      s->Material.Texture.SetImage(GuiPicture(w, h, round));
    };
    using namespace bar_layout;
    hud(kPanelX, kPanelY, kPanelWidth, kPanelHeight, false);  // the bar across the field
    for (const double x : {kNextX, kRestartX, kExitX})
      hud(static_cast<float>(x), static_cast<float>(kButtonY), kButtonSize, kButtonSize, true);
    font.Height = app::kScoreFontHeight;
    text = gui->AddNewChild<TGLHUDText>();
    text->BitmapFont = &font;
    text->Text = platform::Utf8ToCp1251("шарики: 12/60 из 22");
    text->Position = {kScoreX, kScoreY, 0};
    text->ModulateColor = {1, 1, 1, 1};
    view.Scene = &scene;
    view.Camera = camera;
    viewer = &view;
  }

  // Every ball at its own scale, from a third to three times its size, to show filtering.
  void Ramp() {
    for (int i = 0; i < 60; ++i) {
      const float gx = static_cast<float>(i % 10), gy = static_cast<float>(i / 10);
      balls[i]->Position = {-12.5f + gx * 2.8f, -6.0f + gy * 2.9f, 0};
      const float scale = 0.33f + static_cast<float>(i) * (3.0f - 0.33f) / 59.0f;
      balls[i]->Scale = {scale, scale, 1};
    }
  }

  // Ordinary: each ball at its own size, spread over the field as a level scatters them.
  // Worst: every ball swollen to three times its size, all overlapping.
  void Arrange(bool worst) {
    for (int i = 0; i < 60; ++i) {
      const float gx = static_cast<float>(i % 10), gy = static_cast<float>(i / 10);
      TGLSprite* s = balls[i];
      if (worst) {
        s->Position = {-12.5f + gx * 2.8f, -6.0f + gy * 2.9f, 0};
        s->Scale = {3, 3, 1};
      } else {
        s->Position = {-13.0f + gx * 2.9f + static_cast<float>(i % 3) * 0.4f, -6.5f + gy * 2.9f, 0};
        s->Scale = {1, 1, 1};
      }
    }
  }

  TGLWindowsBitmapFont font;
  TGLScene scene;
  TGLCamera* camera;
  TGLDummyCube* world;
  TGLDummyCube* gui;
  TGLSprite* balls[60] = {};
  TGLHUDText* text;
  TGLSceneViewer view;
};

struct Context {
  TApplication app{drive::Reporter()};
  BenchForm* form = nullptr;
  bool ok = false;
  Context() {
    std::filesystem::current_path(build_paths::kDataDir);
    ok = app.Initialize();
    if (ok) app.CreateForm(form);
  }
};

Context& ctx() {
  static Context c;
  return c;
}

enum class Load { Empty, Game, Worst };

void Frames(benchmark::State& state, Load load) {
  Context& c = ctx();
  if (!c.ok) {
    state.SkipWithError("no window (run under xvfb-run)");
    return;
  }
  c.form->world->Visible = c.form->gui->Visible = load != Load::Empty;
  c.form->Arrange(load == Load::Worst);
  for (int i = 0; i < 5; ++i) drive::Redraw(c.app);  // uploads and layouts happen here
  const long long before = allocation_counter::Count();
  long long frames = 0;
  const double cpu0 = ProcessCpuSeconds(), wall0 = WallSeconds();
  for (auto _ : state) {
    drive::Redraw(c.app);  // draw, glFinish, swap
    ++frames;
  }
  const double cpu = ProcessCpuSeconds() - cpu0, wall = WallSeconds() - wall0;
  const double n = static_cast<double>(std::max(frames, 1LL));
  state.counters["proc_cpu_ms"] = cpu * 1e3 / n;
  state.counters["wall_ms"] = wall * 1e3 / n;
  state.counters["allocs_per_frame"] = static_cast<double>(allocation_counter::Count() - before) / n;
}

void BM_EmptyFrame(benchmark::State& state) { Frames(state, Load::Empty); }
void BM_GameLoadFrame(benchmark::State& state) { Frames(state, Load::Game); }
void BM_WorstFrame(benchmark::State& state) { Frames(state, Load::Worst); }

}  // namespace

// Several rounds each, interleaved by --benchmark_enable_random_interleaving in main: the
// medians of a busy shared machine still compare like with like.
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond)->MinTime(0.3)->UseRealTime()->Repetitions(7);
BENCHMARK(BM_GameLoadFrame)->Unit(benchmark::kMicrosecond)->MinTime(0.3)->UseRealTime()->Repetitions(7);
BENCHMARK(BM_WorstFrame)->Unit(benchmark::kMicrosecond)->MinTime(0.3)->UseRealTime()->Repetitions(7);

// --shots=DIR: writes the three scenes as DIR/{game,worst,ramp}.ppm instead of timing them,
// so a change of filtering can be compared picture by picture.
int Shots(const std::string& dir) {
  Context& c = ctx();
  if (!c.ok) return 1;
  auto save = [&](const std::string& name) {
    for (int i = 0; i < 3; ++i) drive::Redraw(c.app);
    const TGLImage img = drive::Screenshot(c.app);
    std::FILE* f = std::fopen((dir + "/" + name + ".ppm").c_str(), "wb");
    if (f == nullptr) return false;
    std::fprintf(f, "P6\n%d %d\n255\n", img.width, img.height);
    for (std::size_t p = 0; p < static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height);
         ++p)
      std::fwrite(&img.pixels[p * static_cast<std::size_t>(img.channels)], 1, 3, f);
    return std::fclose(f) == 0;
  };
  c.form->world->Visible = c.form->gui->Visible = true;
  c.form->Arrange(false);
  bool ok = save("game");
  c.form->Arrange(true);
  ok = save("worst") && ok;
  c.form->Ramp();
  ok = save("ramp") && ok;
  return ok ? 0 : 1;
}

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).rfind("--shots=", 0) == 0) return Shots(std::string(argv[i]).substr(8));
  // Rounds of the three frames take turns, so a slow moment falls on all of them alike.
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  std::string aggregates = "--benchmark_report_aggregates_only=true";
  args.insert(args.begin() + 1, {interleave.data(), aggregates.data()});
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  RatioReporter reporter({
      {"game-load frame / empty frame (process CPU)", "BM_GameLoadFrame", "BM_EmptyFrame", 2.0,
       "proc_cpu_ms"},
      {"worst frame / empty frame (process CPU)", "BM_WorstFrame", "BM_EmptyFrame", 0, "proc_cpu_ms"},
      {"game-load frame / empty frame (wall)", "BM_GameLoadFrame", "BM_EmptyFrame", 0, "wall_ms"},
      {"worst frame / empty frame (wall)", "BM_WorstFrame", "BM_EmptyFrame", 0, "wall_ms"},
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const double empty = reporter.Value("BM_EmptyFrame", "proc_cpu_ms");
  const double game = reporter.Value("BM_GameLoadFrame", "proc_cpu_ms");
  const double worst = reporter.Value("BM_WorstFrame", "proc_cpu_ms");
  if (empty > 0 && game > 0 && worst > 0) {
    std::printf("empty frame: %.3f ms process CPU, %.3f ms wall\n", empty,
                reporter.Value("BM_EmptyFrame", "wall_ms"));
    std::printf("game-load frame: %.3f ms process CPU, %.3f ms wall\n", game,
                reporter.Value("BM_GameLoadFrame", "wall_ms"));
    std::printf("game-load frame / empty frame: %.2f x process CPU\n", game / empty);
    std::printf("worst frame: %.2f ms process CPU\n", worst);
    std::printf("goals: game-load <= 2.00 x empty %s; worst < 4 ms %s\n", game / empty <= 2.0 ? "ok" : "OVER",
                worst < 4.0 ? "ok" : "OVER");
  }
  return 0;
}
