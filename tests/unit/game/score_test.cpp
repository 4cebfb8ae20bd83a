// The score line, its colour and the next-level button, and the three level controls.
#include <string>

#include "gui/uVorlGUI.h"
#include "unit/game/game_fixture.h"

namespace {

const platform::TColor4f kWhiteText{1, 1, 1, 1}, kGreenText{0, 1, 0, 1};

bool SameColour(const platform::TColor4f& a, const platform::TColor4f& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

std::string ScoreUtf8() {
  // Back from code page 1251 for readable expectations: Cyrillic letters only.
  std::string out;
  for (char byte : GameManager->fGUI->fscoreTxt->Text) {
    const auto c = static_cast<unsigned char>(byte);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      // Letters 0xC0 to 0xFF map to U+0410 to U+044F, which fit two UTF-8 bytes. For 0xE8: 0x0410
      // + 0x28 = 0x0438, split into 0xD0 and 0xB8.
      const auto cp = static_cast<char32_t>(0x0410 + (c - 0xC0));
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

// Marks the first n balls as caught by their speed of 0. Calls overlap rather than add up:
// Catch(3), then Catch(4), leaves four. n must not exceed the ball count.
void Catch(int n) {
  for (int i = 0; i < n; ++i) GameManager->fObjects->Items(i)->fSpeed = 0;
}

}  // namespace

TEST_F(GameTest, ScoreLineTable) {
  struct Case {
    int level;
    int caught;
    const char* line;
    bool green, nextShown;
  } cases[] = {
      {0, 0, "шарики: 0/2 из 5", false, false},
      {0, 1, "шарики: 1/2 из 5", false, false},
      {0, 2, "шарики: 2/2 из 5", true, true},  // exactly the target passes
      {1, 9, "шарики: 9/4 из 10", true, true},
      {8, 19, "шарики: 19/20 из 55", false, false},
      {9, 21, "шарики: 21/22 из 60", false, false},
      {9, 22, "шарики: 22/22 из 60 ВЫ ПРОШЛИ ИГРУ", true, false},
      {9, 60, "шарики: 60/22 из 60 ВЫ ПРОШЛИ ИГРУ", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    GameManager->fLevel = c.level;
    // Setting fLevel alone builds nothing; the restart creates that level's balls and clears what
    // the last row caught.
    GameManager->RestartLevel();
    Catch(c.caught);
    // White has to return with the restart itself, even when the row before ended green.
    EXPECT_TRUE(SameColour(GameManager->fGUI->fscoreTxt->ModulateColor, kWhiteText));
    GameManager->UpdateScore();
    EXPECT_EQ(GameManager->fCaught, c.caught);
    EXPECT_EQ(ScoreUtf8(), c.line);
    EXPECT_TRUE(SameColour(GameManager->fGUI->fscoreTxt->ModulateColor, c.green ? kGreenText : kWhiteText));
    EXPECT_EQ(GameManager->fGUI->fNext_lvl_btn->Visible, c.nextShown);
  }
}

TEST_F(GameTest, ScoreTextIsCodePage1251) {
  GameManager->UpdateScore();
  // Letters are written as code page 1251 bytes. No escape is followed by a hex digit, which C++
  // would take into the same escape.
  EXPECT_EQ(GameManager->fGUI->fscoreTxt->Text, "\xF8\xE0\xF0\xE8\xEA\xE8: 0/2 \xE8\xE7 5");
}

TEST_F(GameTest, ASetOffBallCountsAtTheNextTick) {
  TSphere* b = GameManager->fObjects->Items(2);
  b->Position = {0, 0, 0};
  b->fSpeed = 2.05f;
  // Parks the other four at x = -13, y from -6 to -2, out of reach of the click and of the
  // explosion, so the count is exactly 1.
  for (int i = 0; i < 5; ++i)
    if (i != 2) GameManager->fObjects->Items(i)->Position = {-13, -6.0f + static_cast<float>(i), 0};
  mainForm->ViewerMouseDown(platform::TMouseButton::mbLeft, 0, 344, 223);
  EXPECT_EQ(ScoreUtf8(), "Шарики");  // nothing rewrites it before the tick
  mainForm->timerTimer();
  EXPECT_EQ(ScoreUtf8(), "шарики: 1/2 из 5");
}

TEST_F(GameTest, RestartAfterPassingTurnsWhiteAtOnceAndHidesAtTheNextTick) {
  Catch(3);
  GameManager->UpdateScore();
  ASSERT_TRUE(GameManager->fGUI->fNext_lvl_btn->Visible);
  GameManager->fGUI->fRestart_lvl_btn->fOnClick();
  EXPECT_EQ(GameManager->fLevel, 0);
  EXPECT_TRUE(GameManager->fCanShoot);
  EXPECT_TRUE(SameColour(GameManager->fGUI->fscoreTxt->ModulateColor, kWhiteText));
  EXPECT_EQ(ScoreUtf8(), "шарики: 3/2 из 5");  // the wording waits for the tick
  // Visibility, like the wording, is refreshed by UpdateScore, so the button outlasts the restart.
  EXPECT_TRUE(GameManager->fGUI->fNext_lvl_btn->Visible);
  GameManager->UpdateScore();
  EXPECT_EQ(ScoreUtf8(), "шарики: 0/2 из 5");
  EXPECT_FALSE(GameManager->fGUI->fNext_lvl_btn->Visible);
  EXPECT_TRUE(SameColour(GameManager->fGUI->fscoreTxt->ModulateColor, kWhiteText));
}

TEST_F(GameTest, NextLevelOnlyFromAPassedLevelBelowTheLast) {
  // A double click on the shown button advances once.
  Catch(2);
  GameManager->UpdateScore();
  ASSERT_TRUE(GameManager->fGUI->fNext_lvl_btn->Visible);
  GameManager->fGUI->fNext_lvl_btn->fOnClick();
  // The second call finds level 1 with its target of 4 not met, so it stays there.
  GameManager->fGUI->fNext_lvl_btn->fOnClick();
  EXPECT_EQ(GameManager->fLevel, 1);
  EXPECT_EQ(GameManager->fBallCount, 10);
  EXPECT_EQ(GameManager->fObjects->Count(), 10);

  // One short of the target: nothing, even if called.
  Catch(3);
  GameManager->UpdateScore();
  // NextLevel checks the target itself and does not rely on the button being hidden.
  GameManager->NextLevel();
  EXPECT_EQ(GameManager->fLevel, 1);
  Catch(4);
  GameManager->NextLevel();  // caught, but not yet counted by a score update
  EXPECT_EQ(GameManager->fLevel, 1);
  GameManager->UpdateScore();
  GameManager->NextLevel();
  EXPECT_EQ(GameManager->fLevel, 2);

  // The last level passed: nothing changes, the balls stay.
  GameManager->fLevel = 8;
  GameManager->RestartLevel();
  // Level 8 needs exactly 20, which opens the way to the last level.
  Catch(20);
  GameManager->UpdateScore();
  GameManager->NextLevel();
  ASSERT_EQ(GameManager->fLevel, 9);
  Catch(22);
  GameManager->UpdateScore();
  // Kept to show that the refused call did not rebuild the list.
  TSphere* first = GameManager->fObjects->Items(0);
  GameManager->NextLevel();
  EXPECT_EQ(GameManager->fLevel, 9);
  EXPECT_EQ(GameManager->fObjects->Items(0), first);
  EXPECT_EQ(GameManager->fCaught, 22);
}

TEST_F(GameTest, ExitOnlyAsksTheWindowToClose) {
  ASSERT_FALSE(mainForm->CloseRequested());
  GameManager->fGUI->fExit_btn->fOnClick();
  EXPECT_TRUE(mainForm->CloseRequested());
  // The handler runs from a button of this GUI, so tearing the GUI down here would destroy the
  // button during its own call.
  EXPECT_NE(GameManager->fGUI, nullptr);
  EXPECT_EQ(mainForm->buttons->Count(), 3);
}
