// Memory of loading one large picture: the peak resident set above the steady state while a
// 4096 x 4096 RGBA picture (a small file: 64 MiB decoded) is decoded, converted and handed to
// the driver, as a ratio to its decoded size; once as the balls load it (alpha as drawn) and
// once as the bar's buttons do (the top-left colour keyed out). All in one run, in a real
// window: run under Xvfb (bench/run-benchmarks does).
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "media/texture_loader.h"
#include "peak_memory.h"
#include "platform/scene/sprites.h"
#include "platform/window/application.h"
#include "platform/window/client_size.h"
#include "png_file.h"
#include "support/window_driving.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

constexpr int kSide = 4096;
constexpr double kMiB = 1 << 20;

// Soft bands of colour: compresses to a small file, yet no two neighbouring rows are alike.
void WriteBigPng(const fs::path& file) {
  std::vector<png_byte> row(static_cast<std::size_t>(kSide) * 4);
  bench::WriteRgbaPng(file, kSide, kSide, [&row](int y) {
    for (int x = 0; x < kSide; ++x) {
      png_byte* p = &row[static_cast<std::size_t>(x) * 4];
      p[0] = static_cast<png_byte>(x >> 4);
      p[1] = static_cast<png_byte>(y >> 4);
      p[2] = static_cast<png_byte>((x + y) >> 5);
      p[3] = 255;
    }
    return row.data();
  });
}

class PictureForm : public TForm {
 public:
  PictureForm() {
    camera = scene.AddNewChild<TGLCamera>();
    camera->Position = {0, 0, 8};
    view.Scene = &scene;
    view.Camera = camera;
    viewer = &view;
  }
  TGLHUDSprite* Show(TGLTextureImageAlpha alpha) {
    auto* s = scene.AddNewChild<TGLHUDSprite>();
    // Over the whole client area.
    s->Position = {platform::kClientWidth / 2.0f, platform::kClientHeight / 2.0f, 0};
    s->Width = platform::kClientWidth;
    s->Height = platform::kClientHeight;
    s->Material.Texture.ImageAlpha = alpha;
    return s;
  }
  TGLScene scene;
  TGLCamera* camera;
  TGLSceneViewer view;
};

using Figure = bench::PeakFigure;

Figure Load(TApplication& app, PictureForm& form, TGLTextureImageAlpha alpha) {
  TGLHUDSprite* sprite = form.Show(alpha);
  drive::Redraw(app);
  const Figure f = bench::WeighPeak("picture_bench", [&] {
    LoadTexture("Image\\big.png", sprite->Material, 1);
    sprite->Material.Texture.ImageAlpha = alpha;
    drive::Redraw(app);  // the upload
  });
  sprite->Visible = false;
  return f;
}

}  // namespace

int main() {
  const fs::path work = fs::temp_directory_path() / ("chainballs-picture-bench-" + std::to_string(getpid()));
  fs::create_directories(work / "Image");
  WriteBigPng(work / "Image" / "big.png");
  const auto fileKiB = static_cast<double>(fs::file_size(work / "Image" / "big.png")) / 1024.0;
  fs::current_path(work);

  TApplication app(drive::Reporter());
  PictureForm* form = nullptr;
  if (!app.Initialize() || !app.CreateForm(form)) return 1;
  drive::Redraw(app);
  const Figure drawn = Load(app, *form, TGLTextureImageAlpha::tiaDefault);
  const Figure keyed = Load(app, *form, TGLTextureImageAlpha::tiaTopLeftPointColorTransparent);

  fs::current_path(fs::temp_directory_path());
  fs::remove_all(work);

  const double decoded = kSide * static_cast<double>(kSide) * 4 / kMiB;
  std::printf("%d x %d picture, %.0f KiB file, %.0f MiB decoded (MiB)   steady      peak   held after\n",
              kSide, kSide, fileKiB, decoded);
  bench::PrintPeakRow("alpha as drawn", drawn);
  bench::PrintPeakRow("top-left colour keyed out", keyed);
  bench::PrintRatio("picture peak over steady / decoded size", (drawn.peak - drawn.steady) / decoded);
  bench::PrintRatio("keyed picture peak over steady / decoded", (keyed.peak - keyed.steady) / decoded);
  bench::PrintRatio("picture held after the load / decoded", (drawn.held - drawn.steady) / decoded);
  return 0;
}
