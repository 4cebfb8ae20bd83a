// Swollen explosions drawn by the real main form with the real ball pictures: one does not
// hide another, they mix.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/textures.h"
#include "app/uMain.h"
#include "game/uGameObjectList.h"
#include "game/uSharick.h"
#include "game/uVorlManager.h"
#include "render/app/main_form_fixture.h"
#include "render/gl_fixture.h"
#include "support/window_driving.h"

namespace {

class FieldLook : public rtest::MainFormTest {
 protected:
  FieldLook() : MainFormTest(7) {}
  void SetUp() override {
    MainFormTest::SetUp();
    if (HasFatalFailure()) return;
    while (TimerTicks < kSplashTicks) mainForm->timerTimer();  // past the splash
  }

  // Ball i of the level, showing picture spN, at (x, y) swollen to scale; the others go far off.
  TSphere* Swollen(int i, int picture, float x, float y, float scale) {
    TSphere* ball = GameManager->fObjects->Items(i);
    LoadTexture("Image\\spheres\\sp" + std::to_string(picture) + ".png", ball->Material);
    ball->Position = {x, y, 0};
    ball->Scale = {scale, scale, 1};
    ParkBallsFrom(2);
    return ball;
  }

  static int Difference(const rtest::Rgba& a, const rtest::Rgba& b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
  }
};

TEST_F(FieldLook, OverlappingExplosionsShowThroughEachOther) {
  // Vermillion and sky blue at three times their size, overlapping around client (344, 223),
  // which lies in the body of both (two thirds of the radius from each centre).
  TSphere* red = Swollen(0, 0, -1, 0, 3);
  TSphere* blue = Swollen(1, 1, 1, 0, 3);
  const rtest::Rgba both = rtest::PixelAt(drive::Screenshot(*app_), 344, 223);
  red->Visible = false;
  const rtest::Rgba blueAlone = rtest::PixelAt(drive::Screenshot(*app_), 344, 223);
  red->Visible = true;
  blue->Visible = false;
  const rtest::Rgba redAlone = rtest::PixelAt(drive::Screenshot(*app_), 344, 223);

  // Whichever is drawn on top, the other still shows: taking either away changes the mix.
  EXPECT_GT(Difference(both, blueAlone), 40) << "the red one is hidden";
  EXPECT_GT(Difference(both, redAlone), 40) << "the blue one is hidden";
  // And each alone shows its coloured body there, not a hole.
  const rtest::Rgba field = {20, 26, 36, 255};
  EXPECT_GT(Difference(redAlone, field), 60) << "no red body";
  EXPECT_GT(Difference(blueAlone, field), 60) << "no blue body";
}

}  // namespace
