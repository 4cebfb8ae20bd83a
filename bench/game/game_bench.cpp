// The game's per-frame step and level start, each against a baseline measured in the same run:
// the list's step with 60 balls against the renderer's empty frame; StartLevel with 60 balls
// (reads, decodes, texture uploads) against decoding the same files with plain libpng.
#include <SDL.h>
#include <epoxy/gl.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/uMain.h"
#include "game/uGameObjectList.h"
#include "game/uVorlManager.h"
#include "outputs.h"
#include "platform/render/renderer.h"
#include "platform/window/client_size.h"
#include "ratio_reporter.h"
#include "support/allocation_counter.h"
#include "support/build_paths.h"

namespace {

using platform::kClientHeight;
using platform::kClientWidth;

struct Context {
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  std::unique_ptr<platform::Renderer> renderer;
  std::unique_ptr<TmainForm> form;

  Context() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      std::fprintf(stderr, "game_bench: %s\n", SDL_GetError());
      std::exit(1);
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    window = SDL_CreateWindow("", 0, 0, kClientWidth, kClientHeight, SDL_WINDOW_OPENGL);
    gl = window ? SDL_GL_CreateContext(window) : nullptr;
    if (gl == nullptr) {
      std::fprintf(stderr, "game_bench: no GL context: %s\n", SDL_GetError());
      std::exit(1);
    }
    SDL_GL_SetSwapInterval(0);
    renderer = std::make_unique<platform::Renderer>();
    std::filesystem::current_path(build_paths::kDataDir);
    form = std::make_unique<TmainForm>();
    mainForm = form.get();
    form->FormCreate();
  }
  ~Context() {
    form->FormDestroy();
    form.reset();
    renderer.reset();
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    SDL_Quit();
  }

  // Draws the scene, which uploads whatever textures changed, and waits for the GPU; the
  // picture is not presented, so the window system's share stays out of the figure.
  void Frame() {
    renderer->BeginFrame(kClientWidth, kClientHeight, kClientWidth, kClientHeight,
                         form->Viewer->BackgroundColor);
    renderer->DrawScene(*form->scene, *form->camera, kClientWidth, kClientHeight);
    renderer->EndFrame();
    glFinish();
  }
};

Context& ctx() {
  static Context c;
  return c;
}

void BM_EmptyFrame(benchmark::State& state) {
  Context& c = ctx();
  for (auto _ : state) {
    c.renderer->BeginFrame(kClientWidth, kClientHeight, kClientWidth, kClientHeight, {0, 0, 0, 1});
    c.renderer->EndFrame();
    SDL_GL_SwapWindow(c.window);
    glFinish();
  }
}

// Arg 0: every ball drifting. Arg 1: every ball inside an explosion, the costliest frame
// (each ball measures its distance to all 60).
void BM_ListProgress60(benchmark::State& state) {
  Context& c = ctx();
  GameManager->StartLevel(GameManager->fLevels[9]);
  if (state.range(0) == 1) {
    for (int i = 0; i < GameManager->fObjects->Count(); ++i) {
      TSphere* b = GameManager->fObjects->Items(i);
      b->fExploding = true;
      b->fSpeed = 0;
      b->Scale = {1.5f, 1.5f, 1};
    }
  }
  c.Frame();
  long long frames = 0;
  const long long before = allocation_counter::Count();
  for (auto _ : state) {
    GameManager->Progress(1.0f / 60);
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocation_counter::Count() - before) /
                                       static_cast<double>(frames);
}

void BM_StartLevel60(benchmark::State& state) {
  Context& c = ctx();
  for (auto _ : state) {
    GameManager->StartLevel(GameManager->fLevels[9]);
    c.Frame();  // uploads the 60 new textures (and draws them once)
  }
}

// The level start alone: balls made and their pictures loaded, nothing drawn or uploaded.
void BM_StartLevel60Only(benchmark::State& state) {
  ctx();
  for (auto _ : state) GameManager->StartLevel(GameManager->fLevels[9]);
}

// Ball pictures decoded with plain libpng: the four files in turn, 60 times as a level's
// random picture numbers spread over them, or each of the four once.
void PlainLibpng(benchmark::State& state, int count) {
  ctx();  // in the data folder
  std::vector<std::string> files;
  for (int i = 0; i < count; ++i)
    files.push_back(assetgen::ball_picture_file(i % assetgen::kBallPictureCount));
  std::vector<unsigned char> pixels;
  for (auto _ : state) {
    for (const std::string& f : files) {
      png_image image{};
      image.version = PNG_IMAGE_VERSION;
      if (!png_image_begin_read_from_file(&image, f.c_str())) {
        state.SkipWithError("libpng could not read a ball picture");
        png_image_free(&image);
        return;
      }
      image.format = PNG_FORMAT_RGBA;
      pixels.resize(PNG_IMAGE_SIZE(image));
      png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
      benchmark::DoNotOptimize(pixels.data());
    }
  }
}

void BM_PlainLibpng60(benchmark::State& state) { PlainLibpng(state, 60); }
void BM_PlainLibpng4(benchmark::State& state) { PlainLibpng(state, 4); }

}  // namespace

BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListProgress60)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartLevel60)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_StartLevel60Only)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainLibpng60)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainLibpng4)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter({
      {"list step (60 drifting) / empty frame", "BM_ListProgress60/0", "BM_EmptyFrame", 0.05},
      {"list step (60 exploding) / empty frame", "BM_ListProgress60/1", "BM_EmptyFrame", 0.05},
      {"StartLevel (60 balls) / plain libpng x60", "BM_StartLevel60", "BM_PlainLibpng60", 1.3},
      {"StartLevel (60 balls) / plain libpng, 4 files", "BM_StartLevel60", "BM_PlainLibpng4", 0},
      {"StartLevel, nothing drawn / plain libpng, 4 files", "BM_StartLevel60Only", "BM_PlainLibpng4", 0},
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const double start = reporter.Value("BM_StartLevel60"), only = reporter.Value("BM_StartLevel60Only");
  const double four = reporter.Value("BM_PlainLibpng4");
  if (start > 0 && only > 0 && four > 0)
    std::printf(
        "level start (60 balls, 4 files): %.2f ms with uploads and its first frame, %.2f ms without,"
        " beside plain libpng decoding the 4 files: %.2f ms\n",
        start, only, four);
  std::printf("StartLevel with 60 balls must also stay under one 60 Hz frame (16.7 ms).\n");
  return 0;
}
