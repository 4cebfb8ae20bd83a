// LoadTexture on the game's sixty ball pictures against the same files read with bare
// libpng calls, in one run. The loader should cost at most 1.3 times the bare reading.
#include <benchmark/benchmark.h>

#include <png.h>
#include <unistd.h>
#include "ratio_reporter.h"

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "media/texture_loader.h"
#include "png_file.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 60;
constexpr int kSide = 128;

// A shaded ball on a transparent square, drawn a little differently per file, like the
// game's own sphere pictures.
std::vector<std::uint8_t> BallPixels(int seed) {
  std::vector<std::uint8_t> rgba(kSide * kSide * 4);
  const float c = kSide / 2.0f, r = kSide / 2.0f - 2;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const float dx = static_cast<float>(x) + 0.5f - c, dy = static_cast<float>(y) + 0.5f - c,
                  d = std::sqrt(dx * dx + dy * dy);
      const float shade = std::max(0.0f, 1.0f - std::hypot(dx + r / 3, dy + r / 3) / (1.6f * r));
      std::uint8_t* p = &rgba[static_cast<std::size_t>((y * kSide + x) * 4)];
      p[0] = static_cast<std::uint8_t>(40 + 215 * shade);
      p[1] = static_cast<std::uint8_t>((static_cast<float>(seed * 37) + 200 * shade));
      p[2] = static_cast<std::uint8_t>(static_cast<float>((seed * 91) % 256) * shade);
      p[3] = static_cast<std::uint8_t>(std::clamp((r - d) * 255.0f, 0.0f, 255.0f));
    }
  return rgba;
}

void WriteBall(const fs::path& path, int seed) {
  std::vector<std::uint8_t> pixels = BallPixels(seed);
  bench::WriteRgbaPng(path, kSide, kSide,
                      [&pixels](int y) { return &pixels[static_cast<std::size_t>(y * kSide * 4)]; });
}

// The game's layout in a folder of our own; the game loads with names relative to it.
struct Pictures {
  fs::path dir;
  std::vector<std::string> gameNames;
  std::vector<fs::path> paths;

  Pictures() {
    dir = fs::temp_directory_path() / ("chainballs-bench-media-" + std::to_string(::getpid()));
    fs::create_directories(dir / "Image" / "spheres");
    for (int i = 0; i < kFiles; ++i) {
      const std::string file = "ball" + std::to_string(i) + ".png";
      paths.push_back(dir / "Image" / "spheres" / file);
      gameNames.push_back("Image\\spheres\\" + file);
      WriteBall(paths.back(), i);
    }
    fs::current_path(dir);
  }
  ~Pictures() { fs::remove_all(dir); }
};

Pictures& pictures() {
  static Pictures p;
  return p;
}

void BM_LoadTexture(benchmark::State& state) {
  const auto& names = pictures().gameNames;
  for (auto _ : state) {
    for (const std::string& name : names) {
      platform::TGLMaterial material;
      LoadTexture(name, material, 1);
      benchmark::DoNotOptimize(material.Texture.Image());
    }
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}

// The bare way: stdio, libpng's setjmp, one buffer, a row loop.
bool ReadBare(const char* path, std::vector<std::uint8_t>& out) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  png_set_expand(png);
  png_read_update_info(png, info);
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  out.resize(rowBytes * height);
  for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, out.data() + y * rowBytes, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return true;
}

void BM_BareLibpng(benchmark::State& state) {
  const auto& paths = pictures().paths;
  for (auto _ : state) {
    for (const fs::path& path : paths) {
      std::vector<std::uint8_t> pixels;  // a fresh picture each time, as the loader makes
      if (!ReadBare(path.c_str(), pixels)) state.SkipWithError("bare libpng failed");
      benchmark::DoNotOptimize(pixels.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}

// Three rounds each, so one busy moment on a shared machine does not decide the ratio.
BENCHMARK(BM_BareLibpng)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadTexture)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  pictures();
  RatioReporter reporter({{"LoadTexture x60 / bare libpng x60", "BM_LoadTexture", "BM_BareLibpng", 1.3}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
