// A HUD picture loaded the game's way on a dense screen: the twice-size file where there is
// one, drawn in the sprite's own client-pixel size.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "gl_fixture.h"
#include "media/texture_loader.h"
#include "unit/media/png_fixtures.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;

// Takes each pixel's four samples from c in channel order, then makes the missing parent folders
// before opening the file, since an ofstream does not create them.
void WriteSolidPng(const fs::path& path, int w, int h, rtest::Rgba c) {
  media_test::PngPicture pic;
  pic.width = w;
  pic.height = h;
  for (int i = 0; i < w * h; ++i)
    for (int k = 0; k < 4; ++k) pic.rows.push_back(static_cast<std::uint8_t>(c[static_cast<std::size_t>(k)]));
  fs::create_directories(path.parent_path());
  const media_test::Bytes bytes = media_test::WritePng(pic);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

TEST(DensePictureGL, HudSpriteShowsTheTwiceSizePictureAtItsClientSize) {
  // The process id in the name keeps test processes that run at the same time out of each other's
  // files.
  const fs::path dir = fs::temp_directory_path() / ("chainballs-dense-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  WriteSolidPng(dir / "Image" / "GUI" / "sign.png", 8, 4, {220, 0, 0, 255});
  // The two files differ in colour as well as size, so the centre pixel tells which one was
  // loaded.
  WriteSolidPng(dir / "Image" / "GUI" / "sign@2x.png", 16, 8, {0, 200, 0, 255});
  const fs::path old = fs::current_path();
  // LoadTexture is given a relative path, so the working folder must be the one holding Image.
  fs::current_path(dir);
  const struct {
    const char* scale;
    rtest::Rgba colour;
  } cases[] = {{"1", {220, 0, 0, 255}}, {"2", {0, 200, 0, 255}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    // Set before the application is built, so that start-up already runs under the wanted scale.
    rtest::ScaleSetting setting(c.scale);
    TApplication app;
    ASSERT_TRUE(app.Initialize());
    rtest::SceneForm* form = nullptr;
    app.CreateForm(form);
    auto* sign = form->gui->AddNewChild<TGLHUDSprite>();
    sign->Position = {100, 140, 0};
    sign->Width = 40;
    sign->Height = 20;
    LoadTexture("Image\\GUI\\sign.png", sign->Material);
    const TGLImage f = app.Screenshot();
    const int s = app.Scale();
    const rtest::Box b = rtest::BoundsNot(f, {0, 0, 0, 255});
    // 40 wide around x 100 covers client pixels 80 to 119, and 20 high around y 140 covers 130 to
    // 149. At scale 2 that is 160 to 239 and 260 to 299 in the screenshot.
    EXPECT_EQ(b.x0, 80 * s);
    EXPECT_EQ(b.x1, 120 * s - 1);
    EXPECT_EQ(b.y0, 130 * s);
    EXPECT_EQ(b.y1, 150 * s - 1);
    EXPECT_TRUE(rtest::ColourNear(f, 100 * s, 140 * s, c.colour));
  }
  fs::current_path(old);
  fs::remove_all(dir);
}
