// A machine with no typeface that covers Cyrillic: the score text cannot be drawn, and the
// game must still hear every click. fontconfig is pointed at an empty configuration before
// anything in this process starts it.
#include <cstdlib>
#include <fstream>
#include <string>

#include "gui/uVorlGUI.h"
#include "platform/scene/camera.h"
#include "platform/scene/pick.h"
#include "platform/scene/sprites.h"
#include "platform/window/client_size.h"
#include "unit/game/game_fixture.h"

namespace {

// The empty configuration, removed again when the process ends (fontconfig reads it late).
struct EmptyFontConfig {
  std::filesystem::path file = std::filesystem::temp_directory_path() /
                               ("chainballs-nofonts-" + std::to_string(::getpid()) + ".conf");
  EmptyFontConfig() {
    std::ofstream(file) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    ::setenv("FONTCONFIG_FILE", file.c_str(), 1);
  }
  ~EmptyFontConfig() {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
  }
  EmptyFontConfig(const EmptyFontConfig&) = delete;
  EmptyFontConfig& operator=(const EmptyFontConfig&) = delete;
};
const EmptyFontConfig kNoFonts;

void BreakFont(platform::TGLWindowsBitmapFont& font) {
  font.FontName = "No Such Face";
  font.FallbackFile = "/nonexistent/chainballs/none.ttf";
}

}  // namespace

TEST(NoTypeface, PickTreatsTheTextAsHavingNoGlyphs) {
  ASSERT_TRUE(std::filesystem::exists(kNoFonts.file));
  platform::TGLWindowsBitmapFont font;
  const std::string usualFallback = font.FallbackFile;
  BreakFont(font);
  ASSERT_ANY_THROW(font.Build());

  platform::TGLScene scene;
  platform::TGLCamera cam;
  cam.Position = {0, 0, 8};
  auto* world = scene.AddNewChild<platform::TGLDummyCube>();
  auto* ball = world->AddNewChild<platform::TGLSprite>();  // around client (344, 223)
  auto* text = scene.AddNewChild<platform::TGLHUDText>();
  text->BitmapFont = &font;
  text->Text = platform::Utf8ToCp1251("Шарики");
  text->Position = {330, 215, 0};  // would lie over the ball

  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(platform::PickObject(scene, cam, platform::kClientWidth, platform::kClientHeight, 344, 223),
              ball);
    EXPECT_EQ(platform::PickObject(scene, cam, platform::kClientWidth, platform::kClientHeight, 400, 225),
              nullptr);
  }
  EXPECT_TRUE(text->GlyphBoxes().empty());

  // A typeface turns up: clicks do not lay the same text out again (nor try to build the font),
  // a changed text is. A second font of the same face tells where the glyphs would lie.
  font.FallbackFile = usualFallback;
  platform::TGLWindowsBitmapFont probe;
  const platform::TGLGlyphQuad last = probe.LayoutCodes(text->Text, 330, 215).back();  // "и"
  const int gx = static_cast<int>((last.x0 + last.x1) / 2), gy = static_cast<int>((last.y0 + last.y1) / 2);
  ASSERT_GT(gx, 360);  // clear of the ball
  EXPECT_EQ(platform::PickObject(scene, cam, platform::kClientWidth, platform::kClientHeight, gx, gy),
            nullptr);
  text->Text = platform::Utf8ToCp1251("Шарики!");
  EXPECT_EQ(platform::PickObject(scene, cam, platform::kClientWidth, platform::kClientHeight, gx, gy), text);
}

TEST_F(GameTest, WithoutATypefaceClicksStillSetOffBallsAndPressButtons) {
  BreakFont(*mainForm->font);
  TSphere* ball = GameManager->fObjects->Items(0);
  ball->Position = {0, 0, 0};
  for (int i = 1; i < GameManager->fObjects->Count(); ++i)
    GameManager->fObjects->Items(i)->Position = {-13, -6.0f + static_cast<float>(i), 0};
  GameManager->UpdateScore();  // the score text is in the scene

  mainForm->ViewerMouseDown(platform::TMouseButton::mbLeft, 0, 344, 223);
  mainForm->ViewerMouseUp(platform::TMouseButton::mbLeft, 0, 344, 223);
  EXPECT_TRUE(ball->fExploding);
  EXPECT_FALSE(GameManager->fCanShoot);

  mainForm->ViewerMouseMove(0, 656, 430);
  mainForm->ViewerMouseDown(platform::TMouseButton::mbLeft, 0, 656, 430);
  EXPECT_TRUE(GameManager->fGUI->fExit_btn->fPress->Visible);
  mainForm->ViewerMouseUp(platform::TMouseButton::mbLeft, 0, 656, 430);
  EXPECT_TRUE(mainForm->CloseRequested());
}
