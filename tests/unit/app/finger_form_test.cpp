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
  tap(80, 412 - 1, true);  // in the field, 3 px above restart's rectangle: the bar starts at 412
  EXPECT_FALSE(GameManager->fCanShoot) << "a touch in the field reaches no button";
  tap(beyondRestart, 430, true);
  EXPECT_TRUE(GameManager->fCanShoot) << "the level starts afresh";
}

// Hit and reach are one rule: the finger is drawn onto the pixels the buttons' own hit test
// takes, for a button of odd size at a half position too (its pictures cover a pixel more
// than its rectangle), and only from inside the bar.
TEST_F(FingerFormTest, AFingerNearAButtonPressesItWhereverItsOwnHitTestWould) {
  TVorlGUI& bar = *GameManager->fGUI;
  backend.hovers = false;
  GameManager->fTarget = 1000;  // not passed: the next-level button stays hidden
  bar.fNext_lvl_btn->Visible = false;
  int exits = 0, restarts = 0;
  bar.fExit_btn->fOnClick = [&exits] { ++exits; };
  bar.fRestart_lvl_btn->fOnClick = [&restarts] { ++restarts; };
  // Exit: 33 x 33 at (656.5, 430.5): its rectangle 640..672 x 414..446 (the centre rounds to
  // even), its pictures 640..673. Restart: 32 x 32 at (80.5, 430.5): 64..96, pictures 64.5..96.5.
  bar.fExit_btn->fWidth = bar.fExit_btn->fHeight = 33;
  bar.fExit_btn->SetPosition(656.5, 430.5, 1);
  bar.fRestart_lvl_btn->SetPosition(80.5, 430.5, 1);
  driver.Tick();  // the pointer arrives: the rectangles follow the sizes
  ASSERT_EQ(bar.fExit_btn->fRect.right, 672);
  const struct {
    int x, y;
    int exits, restarts;
  } cases[] = {
      {672, 430, 1, 0},       // exit: past its rectangle, under its pictures
      {687, 430, 1, 0},       // exit: the client area's last column
      {640 - 24, 430, 1, 0},  // exit: at the reach
      {640 - 25, 430, 0, 0},  // exit: past it
      {656, 412, 1, 0},       // exit: from the bar's first row
      {656, 411, 0, 0},       // exit: not from the field's last
      {64 - 24, 440, 0, 1},   // restart: at the reach, left of its pictures' reach
      {64 - 25, 440, 0, 0},   // restart: past it
      {96, 440, 0, 1},        // restart: past its rectangle, under its pictures
      {95 + 24, 440, 0, 1},   // restart: at the reach
      {95 + 25, 440, 0, 0},   // restart: past it
      {80, 411, 0, 0},        // restart: not from the field
  };
  for (const auto& c : cases) {
    exits = restarts = 0;
    tap(c.x, c.y, true);
    EXPECT_EQ(exits, c.exits) << c.x << "," << c.y;
    EXPECT_EQ(restarts, c.restarts) << c.x << "," << c.y;
  }
}

TEST_F(FingerFormTest, TheControlsAreTheShownButtonsRectanglesInTheBarsPanel) {
  backend.hovers = false;
  driver.Tick();
  TVorlGUI& bar = *GameManager->fGUI;
  for (const bool passed : {false, true}) {
    bar.fNext_lvl_btn->Visible = passed;
    const platform::TapControls c = mainForm->ControlsForFinger();
    std::vector<const TGUIBaseElement*> shown;
    for (const auto& e : bar.fElements)
      if (e->Visible) shown.push_back(e.get());
    ASSERT_EQ(c.boxes.size(), shown.size()) << passed;
    ASSERT_EQ(c.boxes.size(), passed ? 3u : 2u);
    for (std::size_t i = 0; i < shown.size(); ++i) {
      EXPECT_EQ(c.boxes[i].left, shown[i]->fRect.left);
      EXPECT_EQ(c.boxes[i].top, shown[i]->fRect.top);
      EXPECT_EQ(c.boxes[i].right, shown[i]->fRect.right);
      EXPECT_EQ(c.boxes[i].bottom, shown[i]->fRect.bottom);
    }
    // The panel: 688 x 35 around (344, 430), rows 412.5 to 447.5.
    EXPECT_EQ(c.strip.left, 0);
    EXPECT_EQ(c.strip.top, 412);
    EXPECT_EQ(c.strip.right, 688);
    EXPECT_EQ(c.strip.bottom, 447);
  }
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
