// The real main form in the real application loop on the offscreen GL context: the splash
// over the field, and clicks that travel the window's event path to the game.
#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

#include "app/uMain.h"
#include "game/uGameObjectList.h"
#include "game/uSharick.h"
#include "game/uVorlManager.h"
#include "gui/uVorlGUI.h"
#include "render/app/main_form_fixture.h"
#include "render/gl_fixture.h"
#include "support/window_driving.h"

using platform::TApplication;
using platform::TMouseButton;

namespace {

class MainFormGL : public rtest::MainFormTest {
 protected:
  MainFormGL() : MainFormTest(99) {}

  // A ball in the middle of the field, alone, standing still so a click can find it.
  TSphere* PlaceBall(float x, float y) {
    TSphere* ball = GameManager->fObjects->Items(0);
    ball->Position = {x, y, 0};
    ball->fSpeed = 0.0001f;  // drifting, too slowly to leave its pixel
    ParkBallsFrom(1);
    return ball;
  }

  // Pointer moves to (x, y), presses and releases there: all through the window's events.
  void Press(int x, int y) {
    drive::PostMouseEvent(*app_, platform::TMouseAction::maMove, TMouseButton::mbLeft, x, y);
    Click(TMouseButton::mbLeft, x, y);
  }

  void Click(TMouseButton button, int x, int y) {
    drive::PostMouseEvent(*app_, platform::TMouseAction::maDown, button, x, y);
    drive::PostMouseEvent(*app_, platform::TMouseAction::maUp, button, x, y);
    drive::Step(*app_);
  }
};

TEST_F(MainFormGL, ClicksDuringTheSplashReachNothingThenTheCornerOfABallSetsItOff) {
  ASSERT_NE(GameManager, nullptr);
  TSphere* ball = PlaceBall(2, 1);  // client (392.16, 198.92); square 24 px
  const platform::TGLImage splash = drive::Screenshot(*app_);
  Click(TMouseButton::mbLeft, 392, 199);
  EXPECT_FALSE(ball->fExploding);
  EXPECT_TRUE(GameManager->fCanShoot);

  while (TimerTicks < kSplashTicks) mainForm->timerTimer();
  const platform::TGLImage field = drive::Screenshot(*app_);
  // The field's background shows where the splash was.
  EXPECT_TRUE(rtest::ColourNear(field, 600, 50, {20, 26, 36, 255}, 3));
  EXPECT_FALSE(rtest::ColourNear(splash, 600, 50, {20, 26, 36, 255}, 3));

  Click(TMouseButton::mbRight, 381, 188);  // near the top-left corner of the square
  EXPECT_TRUE(ball->fExploding);
  EXPECT_EQ(ball->fSpeed, 0.0f);
  EXPECT_FALSE(GameManager->fCanShoot);
}

namespace {

std::string ScoreLine() {
  std::string out;  // code page 1251 back to UTF-8, Cyrillic letters only
  for (char byte : GameManager->fGUI->fscoreTxt->Text) {
    const auto c = static_cast<unsigned char>(byte);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      const unsigned cp = 0x0410 + (c - 0xC0u);
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

// Scene objects that write down when they go, to see the order of the teardown.
struct LastElement : TGUIBaseElement {
  explicit LastElement(std::vector<std::string>* log) : TGUIBaseElement(nullptr), log_(log) {}
  ~LastElement() override {
    log_->push_back("element: panel " + std::to_string(mainForm->panel->Count()) + ", gui " +
                    std::to_string(mainForm->gui->Count()) + ", buttons " +
                    std::to_string(mainForm->buttons->Count()) + ", balls " +
                    std::to_string(mainForm->world->Count()));
  }
  void MouseUp(std::int32_t x, std::int32_t y) override {
    log_->push_back(std::string("up after the exit handler: ") + (mainForm->CloseRequested() ? "yes" : "no"));
    TGUIBaseElement::MouseUp(x, y);
  }
  std::vector<std::string>* log_;
};

struct LastBall : TSphere {
  LastBall(platform::TGLBaseSceneObject* owner, std::vector<std::string>* log) : TSphere(owner), log_(log) {}
  ~LastBall() override {
    log_->push_back("last ball: gui " + std::to_string(mainForm->gui->Count()) + ", buttons " +
                    std::to_string(mainForm->buttons->Count()));
  }
  std::vector<std::string>* log_;
};

struct Component : platform::TGLDummyCube {
  Component(platform::TGLBaseSceneObject* owner, std::vector<std::string>* log)
      : TGLDummyCube(owner), log_(log) {}
  ~Component() override { log_->push_back("components"); }
  std::vector<std::string>* log_;
};

}  // namespace

TEST_F(MainFormGL, PlayThroughTheTenLevelsWithTheBarThenExit) {
  while (TimerTicks < kSplashTicks) mainForm->timerTimer();
  TVorlGUI& g = *GameManager->fGUI;
  const int levels[10][2] = {{5, 2},   {10, 4},  {14, 5},  {20, 7},  {30, 11},
                             {40, 14}, {45, 16}, {50, 18}, {55, 20}, {60, 22}};
  for (int level = 0; level < 10; ++level) {
    SCOPED_TRACE(level);
    ASSERT_EQ(GameManager->fLevel, level);
    ASSERT_EQ(GameManager->fObjects->Count(), levels[level][0]);
    mainForm->timerTimer();
    EXPECT_EQ(ScoreLine(),
              "шарики: 0/" + std::to_string(levels[level][1]) + " из " + std::to_string(levels[level][0]));
    EXPECT_FALSE(g.fNext_lvl_btn->Visible);

    // The player's click sets one ball off; the rest of the chain is forced.
    TSphere* ball = PlaceBall(2, 1);
    Press(392, 199);
    ASSERT_TRUE(ball->fExploding);
    ASSERT_FALSE(GameManager->fCanShoot);
    for (int i = 1; i < GameManager->fTarget; ++i) {
      GameManager->fObjects->Items(i)->fExploding = true;
      GameManager->fObjects->Items(i)->fSpeed = 0;
    }
    mainForm->timerTimer();
    const int caught = GameManager->fCaught;
    EXPECT_GE(caught, levels[level][1]);
    std::string line = "шарики: " + std::to_string(caught) + "/" + std::to_string(levels[level][1]) + " из " +
                       std::to_string(levels[level][0]);
    if (level == 9) line += " ВЫ ПРОШЛИ ИГРУ";
    EXPECT_EQ(ScoreLine(), line);
    EXPECT_EQ(g.fscoreTxt->ModulateColor.g, 1.0f);
    EXPECT_EQ(g.fscoreTxt->ModulateColor.r, 0.0f);
    EXPECT_EQ(g.fNext_lvl_btn->Visible, level < 9);

    // The bar is drawn: panel and buttons change the bottom rows, and the score shows.
    const platform::TGLImage after = drive::Screenshot(*app_);
    EXPECT_FALSE(rtest::ColourNear(after, 656, 430, {20, 26, 36, 255}, 3));
    EXPECT_FALSE(rtest::ColourNear(after, 500, 440, {20, 26, 36, 255}, 3));

    if (level == 0) {
      // Two quick clicks on the shown button, delivered in one pass before any tick, advance once.
      using A = platform::TMouseAction;
      for (A a : {A::maMove, A::maDown, A::maUp, A::maDown, A::maUp})
        drive::PostMouseEvent(*app_, a, TMouseButton::mbLeft, 32, 430);
      drive::Step(*app_);
      EXPECT_TRUE(g.fNext_lvl_btn->fRollover->Visible);
    } else {
      Press(32, 430);
    }
    const int want = level < 9 ? level + 1 : 9;
    ASSERT_EQ(GameManager->fLevel, want);
    if (level < 9) {
      EXPECT_TRUE(GameManager->fCanShoot);
      EXPECT_EQ(g.fscoreTxt->ModulateColor.r, 1.0f);  // white at once
    } else {
      EXPECT_FALSE(GameManager->fCanShoot);  // the hidden button clicked nothing
    }
  }

  // The closing words stay; restart plays the last level again.
  EXPECT_NE(ScoreLine().find(" ВЫ ПРОШЛИ ИГРУ"), std::string::npos);
  Press(80, 430);
  EXPECT_EQ(GameManager->fLevel, 9);
  EXPECT_TRUE(GameManager->fCanShoot);
  mainForm->timerTimer();
  EXPECT_EQ(ScoreLine(), "шарики: 0/22 из 60");

  // Exit: the window closes after the mouse-up that clicked it, in the teardown's order.
  std::vector<std::string> log;
  g.Add(std::make_unique<LastElement>(&log));
  auto extra = std::make_unique<LastBall>(mainForm->world, &log);
  mainForm->world->AddChild(extra.get());
  extra->Position = {-13, 8, 0};
  GameManager->fObjects->Add(std::move(extra));
  mainForm->scene->AddNewChild<Component>(&log);
  Press(656, 430);
  ASSERT_TRUE(mainForm->CloseRequested());
  EXPECT_TRUE(g.fRestart_lvl_btn->fNormal->Visible);  // got the same mouse-up, outside
  app_->Run();                                        // the loop sees the request at once and tears down
  const std::vector<std::string> want = {
      "up after the exit handler: yes",
      "element: panel 0, gui 2, buttons 0, balls 61",
      "last ball: gui 2, buttons 0",
      "components",
  };
  EXPECT_EQ(log, want);
}

// What a press of the bar changes in the game.
struct Effect {
  int level = 0;
  bool canShoot = false;
  int balls = 0;
  bool newBalls = false;  // the level's balls were replaced
  bool whiteScore = false;
  bool closing = false;
  bool operator==(const Effect&) const = default;
};

void PrintTo(const Effect& e, std::ostream* os) {
  *os << "{level " << e.level << ", canShoot " << e.canShoot << ", balls " << e.balls << ", newBalls "
      << e.newBalls << ", white " << e.whiteScore << ", closing " << e.closing << "}";
}

enum class Start { splash, playing, passed };

struct KeyCase {
  const char* what;
  Start start;
  int level;
  std::vector<std::pair<std::uint16_t, platform::TShiftState>> keys;  // delivered in one pass
  int buttonX;  // the button the keys stand for (0: none); pressed as often as keys are
  Effect want;
};

class GameKeys : public MainFormGL {
 protected:
  // Puts the game at the start of a case: a level with one ball set off (playing) or its
  // target caught (passed), the score counted, the splash gone or not.
  void Prepare(Start start, int level) {
    if (mainForm->CloseRequested()) Open();
    TimerTicks = start == Start::splash ? 0 : kSplashTicks;
    mainForm->img->Visible = mainForm->pnl->Visible = start == Start::splash;
    GameManager->fLevel = level;
    GameManager->RestartLevel();
    const int caught = start == Start::passed ? GameManager->fTarget : 1;
    for (int i = 0; i < caught; ++i) {
      GameManager->fObjects->Items(i)->fExploding = true;
      GameManager->fObjects->Items(i)->fSpeed = 0;
    }
    GameManager->fCanShoot = false;
    GameManager->UpdateScore();
  }

  Effect Run(const KeyCase& c, bool byKey) {
    Prepare(c.start, c.level);
    const TSphere* first = GameManager->fObjects->Items(0);
    using A = platform::TMouseAction;
    for (const auto& [key, shift] : c.keys) {
      if (byKey) {
        drive::PostKeyEvent(*app_, key, shift);
      } else {
        for (A a : {A::maMove, A::maDown, A::maUp})
          drive::PostMouseEvent(*app_, a, TMouseButton::mbLeft, c.buttonX, 430);
      }
    }
    drive::Step(*app_);
    const platform::TColor4f score = GameManager->fGUI->fscoreTxt->ModulateColor;
    return {GameManager->fLevel,
            GameManager->fCanShoot,
            GameManager->fObjects->Count(),
            GameManager->fObjects->Items(0) != first,
            score.r == 1.0f && score.g == 1.0f,
            mainForm->CloseRequested()};
  }
};

// Each key against its button, from the same start, through the window's event path.
TEST_F(GameKeys, KeysDoWhatTheirButtonsDo) {
  constexpr std::uint16_t R = 'R', N = 'N', Q = 'Q';
  constexpr platform::TShiftState ctrl = platform::ssCtrl, none = 0;
  const KeyCase cases[] = {
      {"R on a passed level", Start::passed, 0, {{R, none}}, 80, {0, true, 5, true, true, false}},
      {"R while playing", Start::playing, 3, {{R, none}}, 80, {3, true, 20, true, true, false}},
      {"Shift+R", Start::playing, 3, {{R, platform::ssShift}}, 80, {3, true, 20, true, true, false}},
      {"N on a passed level", Start::passed, 0, {{N, none}}, 32, {1, true, 10, true, true, false}},
      {"N twice in one pass: one level on",
       Start::passed,
       0,
       {{N, none}, {N, none}},
       32,
       {1, true, 10, true, true, false}},
      {"N while the button is hidden", Start::playing, 0, {{N, none}}, 32, {0, false, 5, false, true, false}},
      {"N on the passed last level", Start::passed, 9, {{N, none}}, 32, {9, false, 60, false, false, false}},
      {"Ctrl+Q", Start::playing, 2, {{Q, ctrl}}, 656, {2, false, 14, false, true, true}},
      {"R under the splash", Start::splash, 2, {{R, none}}, 80, {2, false, 14, false, true, false}},
      {"N under the splash", Start::splash, 0, {{N, none}}, 32, {0, false, 5, false, true, false}},
      // No button to compare with: Q alone is no key of the game, and Ctrl+Q quits even
      // under the splash, as the window's close button does.
      {"Q without Ctrl", Start::playing, 2, {{Q, none}}, 0, {2, false, 14, false, true, false}},
      {"Ctrl+Q under the splash", Start::splash, 2, {{Q, ctrl}}, 0, {2, false, 14, false, true, true}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Run(c, true), c.want);
    if (c.buttonX != 0) {
      EXPECT_EQ(Run(c, false), c.want) << "the button";
    }
  }
}

}  // namespace
