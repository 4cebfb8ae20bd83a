// A finger on the game itself, through the form's driver: a touch near a ball sets it off and
// one near the restart button restarts, where a mouse at the same place does neither; where no
// pointer hovers, the bar's buttons are at full size from the first pass.
#include <functional>
#include <string>
#include <vector>

#include "gui/uVorlGUI.h"
#include "platform/window/form_driver.h"
#include "unit/game/game_fixture.h"
#include "unit/platform/window/null_backend.h"

using platform::InputEvent;
using platform::TMouseAction;

namespace {

class FormHost final : public platform::TFormHost {
 public:
  platform::TForm* form = nullptr;
  platform::TForm* MainForm() const override { return form; }
  bool Guard(const std::function<void()>& handler) override {
    handler();
    return true;
  }
  void ShowException(const std::string&) override {}
  void DestroyMainForm() override {}
};

class FingerFormTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    host.form = form_.get();
    mainForm->pnl->Visible = false;  // past the splash
    GameManager->StartLevel(TLevelEntry{0, 0});
  }
  // A tap (down and up) at client pixel (x, y) on a canvas shown at the client size.
  void tap(int x, int y, bool touch) {
    for (const TMouseAction a : {TMouseAction::maDown, TMouseAction::maUp}) {
      InputEvent e;
      e.action = a;
      e.touch = touch;
      e.x = x;
      e.y = y;
      e.surfaceW = platform::kClientWidth;
      e.surfaceH = platform::kClientHeight;
      backend.events.push_back(e);
    }
    driver.Tick();
  }

  std::vector<std::string> log;
  platform::test::NullBackend backend{log};
  platform::LineReporter reporter{"chainballs"};
  FormHost host;
  platform::FramePainter painter{host};
  platform::FormDriver driver{host, backend, painter, reporter};
};

TEST_F(FingerFormTest, ATouchNearABallOrTheRestartButtonReachesItAMouseThereDoesNot) {
  TSphere* ball = AddBall(0, 0);  // 24 px square around client (344, 223)
  const int nearBall = 344 + 12 + 18;
  ASSERT_EQ(mainForm->Viewer->GetPickedObject(nearBall, 223), nullptr);
  tap(nearBall, 223, false);
  EXPECT_FALSE(ball->fExploding);
  tap(nearBall, 223, true);
  EXPECT_TRUE(ball->fExploding);
  EXPECT_FALSE(GameManager->fCanShoot);

  const int beyondRestart = 96 + 16;  // restart's hit rectangle ends before x = 96
  tap(beyondRestart, 430, false);
  EXPECT_FALSE(GameManager->fCanShoot) << "a mouse there restarts nothing";
  tap(beyondRestart, 430, true);
  EXPECT_TRUE(GameManager->fCanShoot) << "the level starts afresh";
}

TEST_F(FingerFormTest, UnderAMouseTheBarWaitsForItsFirstMove) {
  TGUIButton& exitButton = *GameManager->fGUI->fExit_btn;
  driver.Tick();
  EXPECT_EQ(exitButton.fNormal->Width, 16.0f) << "under a mouse, until it first moves";
  EXPECT_EQ(exitButton.fRect.right, 0);
}

TEST_F(FingerFormTest, WhereNoPointerHoversTheBarIsAtFullSizeBeforeAnyTouch) {
  backend.hovers = false;
  TGUIButton& exitButton = *GameManager->fGUI->fExit_btn;
  driver.Tick();
  EXPECT_EQ(exitButton.fNormal->Width, 32.0f);
  EXPECT_EQ(exitButton.fRect.left, 640);
  EXPECT_EQ(exitButton.fRect.right, 672);
  EXPECT_TRUE(exitButton.fNormal->Visible) << "no roll-over: the pointer is over no button";
}

}  // namespace
