/*
 * Exercises the game manager on a real form: level setup, the single shot of a level, the count of
 * caught balls, repeatable simulation and a failed level start. The fixture has already started
 * the first level, so a test that needs a controlled scene calls StartLevel with an entry of zero
 * balls and places its own. Ball state is written directly, since a speed of 0 is what marks a
 * ball as caught. Calls to Progress advance the simulation, while UpdateScore refreshes the count.
 */
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "gui/uVorlGUI.h"
#include "platform/system/random.h"
#include "support/build_paths.h"
#include "unit/game/game_fixture.h"

using platform::TMouseButton;

TEST_F(GameTest, LevelTableAndFreshManager) {
  const int counts[10] = {5, 10, 14, 20, 30, 40, 45, 50, 55, 60};
  const int targets[10] = {2, 4, 5, 7, 11, 14, 16, 18, 20, 22};
  for (std::size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(GameManager->fLevels[i].BallCount, counts[i]) << i;
    EXPECT_EQ(GameManager->fLevels[i].Target, targets[i]) << i;
  }
  EXPECT_EQ(GameManager->fLevel, 0);
  EXPECT_EQ(GameManager->fBallCount, 5);
  EXPECT_EQ(GameManager->fTarget, 2);
  EXPECT_TRUE(GameManager->fCanShoot);
  EXPECT_EQ(GameManager->fCaught, 0);
  ASSERT_EQ(GameManager->fObjects->Count(), 5);
  ASSERT_EQ(mainForm->world->Count(), 5);
  // Both containers must list the same balls in the same order; a ball in just one of them would
  // break the match.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(mainForm->world->Children(i), GameManager->fObjects->Items(i));
}

TEST_F(GameTest, StartLevelAgainReplacesEveryBall) {
  std::vector<TSphere*> old;
  for (int i = 0; i < GameManager->fObjects->Count(); ++i) old.push_back(GameManager->fObjects->Items(i));
  // Leaves a caught ball and a used shot behind, which the restart has to replace.
  GameManager->fObjects->Items(0)->fSpeed = 0;
  GameManager->fCanShoot = false;

  GameManager->StartLevel(GameManager->fLevels[3]);
  // A second start must not add to the first: 20 balls, not 40.
  GameManager->StartLevel(GameManager->fLevels[3]);
  EXPECT_EQ(GameManager->fBallCount, 20);
  EXPECT_EQ(GameManager->fTarget, 7);
  EXPECT_TRUE(GameManager->fCanShoot);
  ASSERT_EQ(GameManager->fObjects->Count(), 20);
  ASSERT_EQ(mainForm->world->Count(), 20);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(mainForm->world->Children(i), GameManager->fObjects->Items(i));
    EXPECT_GE(GameManager->fObjects->Items(i)->fSpeed, 2.0f);
  }
  GameManager->StartLevel(TLevelEntry{0, 0});  // no balls at all
  EXPECT_EQ(GameManager->fObjects->Count(), 0);
  EXPECT_EQ(mainForm->world->Count(), 0);
}

// Records the events that reach the GUI.
struct ProbeElement : TGUIBaseElement {
  using TGUIBaseElement::TGUIBaseElement;
  void MouseDown(std::int32_t x, std::int32_t y) override { events.push_back({'d', x, y}); }
  void MouseMove(std::int32_t x, std::int32_t y) override { events.push_back({'m', x, y}); }
  void MouseUp(std::int32_t x, std::int32_t y) override { events.push_back({'u', x, y}); }
  struct E {
    char kind;
    int x, y;
  };
  std::vector<E> events;
};

TEST_F(GameTest, ClickSetsOffOnePickedBallPerLevel) {
  // The GUI owns the probe; the raw pointer holds as long as that GUI does.
  auto* probe = static_cast<ProbeElement*>(
      GameManager->fGUI->Add(std::make_unique<ProbeElement>(mainForm->buttons)));
  GameManager->StartLevel(TLevelEntry{0, 0});
  // With 24.08 px to a unit and the origin at (344, 223), x = -5 gives 344 - 120.4 = 223.6 and y =
  // 2 gives 223 - 48.16 = 174.84. Half a square is 12.04 px, so its corner lies at (211.56, 162.8)
  // and the click at (212, 163) just hits.
  TSphere* a = AddBall(-5, 2);  // square of 24.08 px around client (223.6, 174.84)
  TSphere* b = AddBall(5, -2);  // around client (464.4, 271.16)
  a->fSpeed = b->fSpeed = 2.05f;

  // The score line is picked where no ball lies, but it is no ball.
  ASSERT_EQ(mainForm->Viewer->GetPickedObject(200, 430), GameManager->fGUI->fscoreTxt.get());

  // The rows share one level and run in order: the two misses must leave the shot for the third
  // row, and the fourth finds it gone.
  struct Step {
    TMouseButton button;
    int x, y;
    TSphere* setOff;  // nullptr: nothing goes off
  } steps[] = {
      {TMouseButton::mbLeft, 20, 20, nullptr},    // empty space
      {TMouseButton::mbLeft, 200, 430, nullptr},  // the score text
      {TMouseButton::mbRight, 212, 163, a},       // corner of a's square, right button
      {TMouseButton::mbLeft, 464, 271, nullptr},  // b's centre, but the shot is used
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.x) + "," + std::to_string(s.y));
    const bool couldShoot = GameManager->fCanShoot;
    const bool aWas = a->fExploding, bWas = b->fExploding;
    const std::size_t eventsBefore = probe->events.size();
    mainForm->ViewerMouseDown(s.button, 0, s.x, s.y);
    ASSERT_EQ(probe->events.size(), eventsBefore + 1);
    EXPECT_EQ(probe->events.back().kind, 'd');
    EXPECT_EQ(probe->events.back().x, s.x);
    EXPECT_EQ(probe->events.back().y, s.y);
    // A ball set off by an earlier row stays so, hence the old state is or-ed in.
    EXPECT_EQ(a->fExploding, aWas || s.setOff == a);
    EXPECT_EQ(b->fExploding, bWas || s.setOff == b);
    if (s.setOff != nullptr) {
      EXPECT_TRUE(s.setOff->fExploding);
      EXPECT_EQ(s.setOff->fSpeed, 0.0f);
      EXPECT_FALSE(GameManager->fCanShoot);
    } else {
      EXPECT_EQ(GameManager->fCanShoot, couldShoot);
    }
  }
  EXPECT_FALSE(b->fExploding);
  EXPECT_EQ(b->fSpeed, 2.05f);

  // The new level drops a and b, so neither pointer is used from here on.
  GameManager->StartLevel(GameManager->fLevels[0]);  // a new level gives a new shot
  TSphere* c = AddBall(0, 0);
  mainForm->ViewerMouseDown(TMouseButton::mbMiddle, 0, 344, 223);
  EXPECT_TRUE(c->fExploding);

  mainForm->ViewerMouseMove(0, 5, 6);
  mainForm->ViewerMouseUp(TMouseButton::mbLeft, 0, 7, 8);
  ASSERT_GE(probe->events.size(), 2u);
  EXPECT_EQ(probe->events[probe->events.size() - 2].kind, 'm');
  EXPECT_EQ(probe->events.back().kind, 'u');
  EXPECT_EQ(probe->events.back().y, 8);
}

TEST_F(GameTest, ScoreCountsBallsOfSpeedZero) {
  GameManager->UpdateScore();
  EXPECT_EQ(GameManager->fCaught, 0);
  GameManager->fObjects->Items(1)->fSpeed = 0;
  GameManager->fObjects->Items(3)->fSpeed = 0;
  GameManager->UpdateScore();
  EXPECT_EQ(GameManager->fCaught, 2);
  GameManager->UpdateScore();  // recounted, not accumulated
  EXPECT_EQ(GameManager->fCaught, 2);
}

namespace {

struct BallState {
  float px, py, pz, ux, uy, sx, sy, speed;
  bool exploding, fading, visible;
};

std::vector<BallState> Snapshot() {
  std::vector<BallState> out;
  for (int i = 0; i < GameManager->fObjects->Count(); ++i) {
    const TSphere* b = GameManager->fObjects->Items(i);
    out.push_back({b->Position.x, b->Position.y, b->Position.z, b->Up.X(), b->Up.Y(), b->Scale.x, b->Scale.y,
                   b->fSpeed, b->fExploding, b->fFading, b->Visible});
  }
  return out;
}

// The flags are compared apart from the floats, so struct padding never enters memcmp. Bytewise
// comparison is stricter than == on zeros: it tells 0.0 from -0.0.
bool BitIdentical(const std::vector<BallState>& a, const std::vector<BallState>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const BallState& x = a[i];
    const BallState& y = b[i];
    const float fx[] = {x.px, x.py, x.pz, x.ux, x.uy, x.sx, x.sy, x.speed};
    const float fy[] = {y.px, y.py, y.pz, y.ux, y.uy, y.sx, y.sy, y.speed};
    if (std::memcmp(fx, fy, sizeof fx) != 0) return false;
    if (x.exploding != y.exploding || x.fading != y.fading || x.visible != y.visible) return false;
  }
  return true;
}

}  // namespace

TEST_F(GameTest, PinnedRandomSourceGivesBitIdenticalRuns) {
  std::vector<BallState> runs[2];
  for (auto& run : runs) {
    DestroyForm();
    std::uint64_t seed = 777;
    // Restarts the seeds at 777 for both runs, before MakeForm creates the first balls from them.
    platform::rnd::SetSeedSource([seed]() mutable { return seed++; });
    MakeForm();
    GameManager->StartLevel(GameManager->fLevels[9]);
    for (int frame = 0; frame < 1000; ++frame) {
      if (frame == 100) {  // set off the first ball that is in view
        for (int i = 0; i < GameManager->fObjects->Count(); ++i) {
          TSphere* b = GameManager->fObjects->Items(i);
          if (std::abs(b->Position.x) < 13) {
            b->fExploding = true;
            b->fSpeed = 0;
            break;
          }
        }
      }
      // 1000 frames are about 16.7 s, 15 s of them from the set-off at frame 100.
      GameManager->Progress(1.0f / 60);
    }
    // Copies values out, because the next pass destroys these balls.
    run = Snapshot();
  }
  ASSERT_EQ(runs[0].size(), 60u);
  EXPECT_TRUE(BitIdentical(runs[0], runs[1]));
  int caught = 0;
  for (const BallState& s : runs[0]) caught += s.speed == 0 ? 1 : 0;
  // Fails if no ball was in view at frame 100, as the runs would then agree without an explosion.
  EXPECT_GE(caught, 1);
}

TEST_F(GameTest, BrokenBallPictureStopsTheLevelWithoutAHalfBuiltBall) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("chainballs-broken-" + std::to_string(::getpid()));
  fs::create_directories(dir / "Image" / "spheres");
  // The picture is drawn from four files, so all four are broken and the outcome does not depend
  // on the draw.
  for (int i = 0; i < 4; ++i)
    std::ofstream(dir / "Image" / "spheres" / ("sp" + std::to_string(i) + ".png")) << "not a picture at all";
  fs::current_path(dir);
  try {
    GameManager->StartLevel(GameManager->fLevels[1]);
    ADD_FAILURE() << "a broken picture must raise an error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("sp"), std::string::npos) << e.what();
  }
  // The old balls are gone and the failed one is in neither container, yet fBallCount below
  // already holds the new level's 10.
  EXPECT_EQ(GameManager->fObjects->Count(), 0);
  EXPECT_EQ(mainForm->world->Count(), 0);
  EXPECT_EQ(GameManager->fBallCount, 10);
  // The process must not stand in a folder that is being removed.
  fs::current_path(build_paths::kDataDir);
  fs::remove_all(dir);
}
