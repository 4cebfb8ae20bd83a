// A HUD picture loaded the game's way on a dense screen: the twice-size file where there is
// one, drawn in the sprite's own client-pixel size.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/textures.h"
#include "app/uMain.h"
#include "game/uVorlManager.h"
#include "gui/uVorlGUI.h"
#include "platform/window/client_size.h"
#include "render/gl_fixture.h"
#include "support/build_paths.h"
#include "support/window_driving.h"
#include "unit/media/png_fixtures.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;

// Fills the picture with one colour, four bytes to a pixel, so a single sampled pixel later tells
// which file was loaded.
void WriteSolidPng(const fs::path& path, int w, int h, rtest::Rgba c) {
  media_test::PngPicture pic;
  pic.width = w;
  pic.height = h;
  for (int i = 0; i < w * h; ++i)
    for (int k = 0; k < 4; ++k) pic.rows.push_back(static_cast<std::uint8_t>(c[static_cast<std::size_t>(k)]));
  fs::create_directories(path.parent_path());
  const media_test::Bytes bytes = media_test::WritePng(pic);
  // The stream is a temporary, so the file is flushed and closed when this statement ends, before
  // anything reads it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

TEST(DensePictureGL, HudSpriteShowsTheTwiceSizePictureAtItsClientSize) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // folder.
  const fs::path dir = fs::temp_directory_path() / ("chainballs-dense-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  WriteSolidPng(dir / "Image" / "GUI" / "sign.png", 8, 4, {220, 0, 0, 255});
  WriteSolidPng(dir / "Image" / "GUI" / "sign@2x.png", 16, 8, {0, 200, 0, 255});
  const fs::path old = fs::current_path();
  // The picture is asked for by a relative path, so the working folder decides which files are
  // found.
  fs::current_path(dir);
  const struct {
    const char* scale;
    rtest::Rgba colour;
  } cases[] = {{"1", {220, 0, 0, 255}}, {"2", {0, 200, 0, 255}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    // Declared before the application, so the setting is in place when that starts and outlives it
    // within each pass.
    rtest::ScaleSetting setting(c.scale);
    TApplication app(drive::Reporter());
    ASSERT_TRUE(app.Initialize());
    rtest::SceneForm* form = nullptr;
    app.CreateForm(form);
    auto* sign = form->gui->AddNewChild<TGLHUDSprite>();
    sign->Position = {100, 140, 0};
    sign->Width = 40;
    sign->Height = 20;
    LoadTexture("Image\\GUI\\sign.png", sign->Material);
    const TGLImage f = drive::Screenshot(app);
    const int s = app.Scale();
    // Position is the sprite's centre: 100 less half of 40 gives the left edge 80, and 140 less
    // half of 20 the top edge 130. The bounds include their last pixel, hence the minus one: at
    // scale 2 the sprite covers x 160 to 239 and y 260 to 299.
    const rtest::Box b = rtest::BoundsNot(f, {0, 0, 0, 255});
    EXPECT_EQ(b.x0, 80 * s);
    EXPECT_EQ(b.x1, 120 * s - 1);
    EXPECT_EQ(b.y0, 130 * s);
    EXPECT_EQ(b.y1, 150 * s - 1);
    EXPECT_TRUE(rtest::ColourNear(f, 100 * s, 140 * s, c.colour));
  }
  // Steps out of the temporary folder before deleting it.
  fs::current_path(old);
  fs::remove_all(dir);
}

TEST(DensePictureGL, TheBarAndTheSplashTakeTheirTwiceSizePicturesOnADenseScreen) {
  const fs::path old = fs::current_path();
  fs::current_path(build_paths::kDataDir);
  for (const int s : {1, 2}) {
    SCOPED_TRACE(s);
    rtest::ScaleSetting setting(std::to_string(s).c_str());
    // Held by pointer so that each pass can destroy the application before it clears mainForm.
    auto app = std::make_unique<TApplication>(drive::Reporter());
    ASSERT_TRUE(app->Initialize());
    app->CreateForm(mainForm);
    drive::Step(*app);
    ASSERT_EQ(app->Scale(), s);
    const auto size = [](const TGLHUDSprite* sprite) {
      // A sprite without a picture gives 0 by 0, which fails the comparison instead of reading
      // through null.
      const auto& image = sprite->Material.Texture.SharedImage();
      return image ? std::pair{image->width, image->height} : std::pair{0, 0};
    };
    // The drawn pictures have s times the pixels; the sprites keep their client size.
    const TVorlGUI& gui = *GameManager->fGUI;
    EXPECT_EQ(size(gui.fpanel.get()), (std::pair{kClientWidth * s, 35 * s}));
    for (const TGUIButton* button : {gui.fExit_btn, gui.fNext_lvl_btn, gui.fRestart_lvl_btn})
      for (const TGLHUDSprite* sprite : {button->fNormal, button->fPress, button->fRollover})
        EXPECT_EQ(size(sprite), (std::pair{32 * s, 32 * s}));
    EXPECT_EQ(gui.fpanel->Width, kClientWidth);
    // So does the splash: its pictures drawn at s times the size, shown at their client size.
    for (const TImage* picture : {mainForm->img2.get(), mainForm->img.get()}) {
      EXPECT_EQ(picture->Density, s);
      const TGLImage decoded = picture->Picture();
      // The picture is decoded here to count its real pixels: img2 spans the client width and img
      // is 400 wide, so at scale 2 img must decode to 800.
      EXPECT_EQ(decoded.width, (picture == mainForm->img2.get() ? kClientWidth : 400) * s);
    }
    app.reset();  // the form's destroy handler still reaches the main form
    mainForm = nullptr;
  }
  fs::current_path(old);
}
