#include <cmath>
#include <set>
#include <tuple>

#include "platform/system/random.h"
#include "unit/game/game_fixture.h"

TEST_F(GameTest, ConstructionRangesOverManyBalls) {
  int atZero = 0, beyondEdge = 0;
  for (int i = 0; i < 2000; ++i) {
    auto ball = std::make_unique<TSphere>(mainForm->world);
    SCOPED_TRACE(i);
    ASSERT_GE(ball->fSpeed, 2.0f);
    ASSERT_LT(ball->fSpeed, 2.1f);
    ASSERT_TRUE(std::isfinite(ball->Position.x));
    ASSERT_TRUE(ball->Position.x == 0 || ball->Position.x > 1.5f);
    atZero += ball->Position.x == 0 ? 1 : 0;
    beyondEdge += ball->Position.x >= 14 ? 1 : 0;
    const float y = ball->Position.y;
    ASSERT_TRUE(y == 0 || y == 1.5f || y == 3 || y == 4.5f);
    ASSERT_EQ(ball->Position.z, 0.0f);
    ASSERT_NEAR(std::hypot(ball->Up.X(), ball->Up.Y()), 1.0f, 1e-6);
    ASSERT_LT(ball->Up.X(), 0.0f);
    ASSERT_FALSE(ball->fExploding);
    ASSERT_FALSE(ball->fFading);
    ASSERT_EQ(ball->Scale.x, 1.0f);
    ASSERT_EQ(ball->Scale.y, 1.0f);
    ASSERT_EQ(ball->RollAngle(), 0.0f);
    ASSERT_TRUE(ball->Visible);
  }
  EXPECT_NEAR(atZero, 500, 100);      // a quarter start at x = 0
  EXPECT_NEAR(beyondEdge, 333, 100);  // about one in six at the right edge or beyond
}

// Every ball of the last level built while the clock stands still: no two are clones.
TEST_F(GameTest, FrozenClockStillGivesDistinctBalls) {
  platform::rnd::SetSeedSource([] { return platform::rnd::FreshSeed(42'000'000); });
  std::set<std::tuple<float, float, float, float, float>> balls;
  for (int i = 0; i < 60; ++i) {
    auto ball = std::make_unique<TSphere>(mainForm->world);
    balls.emplace(ball->fSpeed, ball->Position.x, ball->Position.y, ball->Up.X(), ball->Up.Y());
  }
  EXPECT_EQ(balls.size(), 60u);
}

TEST_F(GameTest, HeadingFollowsTheDrawsXBeforeY) {
  // picture, speed, column, divisor 0 (drawn again), divisor, row, u, k, v, u, k, v
  ScriptedRandom script({RawForInt(2, 4), RawForReal(0.5), RawForInt(3, 4), RawForReal(0), RawForReal(0.25),
                         RawForInt(1, 4), RawForReal(0.9), RawForInt(1, 2), RawForReal(0.5), RawForReal(0.3),
                         RawForInt(0, 2), RawForReal(0.75)});
  auto ball = std::make_unique<TSphere>(mainForm->world);
  EXPECT_FLOAT_EQ(ball->fSpeed, 2.05f);
  EXPECT_FLOAT_EQ(ball->Position.x, 4.5f / 0.25f);  // the zero divisor was drawn again
  EXPECT_FLOAT_EQ(ball->Position.y, 1.5f);
  const double x1 = -std::cos(0.5 - 1);
  const double y2 = -std::sin(0.75 - 0);
  const double n1 = std::sqrt(x1 * x1 + 1);
  const double hx = x1 / n1, hy = y2;
  const double n2 = std::sqrt(hx * hx + hy * hy);
  EXPECT_NEAR(ball->Up.X(), hx / n2, 1e-6);
  EXPECT_NEAR(ball->Up.Y(), hy / n2, 1e-6);
}

namespace {

// One ball on its own in the list, heading (hx, hy), with the roll pinned at 0 by the script.
struct BallSetup {
  float x, y, hx, hy, speed, scale;
  bool exploding, fading;
};

}  // namespace

TEST_F(GameTest, PerFrameStepTable) {
  struct Case {
    const char* name;
    BallSetup s;
    float dt;
    int frames;
    float ux, uy;  // heading after the frames (signs matter)
    float scale;   // Scale.x after
    bool exploding, fading, visible;
  } cases[] = {
      // One row a case, wider than a line.
      // clang-format off
      {"bounce right", {13.99f, 0, 1, 0, 2, 1, false, false}, 0.01f, 1, -1, 0, 1, false, false, true},
      {"bounce right once", {13.99f, 0, 1, 0, 2, 1, false, false}, 0.01f, 2, -1, 0, 1, false, false, true},
      {"bounce left", {-13.99f, 0, -1, 0, 2, 1, false, false}, 0.01f, 1, 1, 0, 1, false, false, true},
      {"bounce top", {0, 8.99f, 0, 1, 2, 1, false, false}, 0.01f, 2, 0, -1, 1, false, false, true},
      {"bounce bottom", {0, -6.99f, 0, -1, 2, 1, false, false}, 0.01f, 2, 0, 1, 1, false, false, true},
      {"dt 0 moves nothing", {1, 1, 0, 1, 2, 1, false, false}, 0, 3, 0, 1, 1, false, false, true},
      // Each bounce test at exactly its limit, nothing moving.
      {"x exactly 14 turns", {14, 0, 1, 0, 2, 1, false, false}, 0, 1, -1, 0, 1, false, false, true},
      {"x exactly -14 turns", {-14, 0, -1, 0, 2, 1, false, false}, 0, 1, 1, 0, 1, false, false, true},
      {"x just inside 14 does not", {13.999f, 0, 1, 0, 2, 1, false, false}, 0, 1, 1, 0, 1, false, false, true},
      {"y exactly 9 turns", {0, 9, 0, 1, 2, 1, false, false}, 0, 1, 0, -1, 1, false, false, true},
      {"y exactly -7 turns", {0, -7, 0, -1, 2, 1, false, false}, 0, 1, 0, 1, 1, false, false, true},
      {"y just inside -7 does not", {0, -6.999f, 0, -1, 2, 1, false, false}, 0, 1, 0, -1, 1, false, false, true},
      // Swells at exactly 3 (to 3.15), fades in the same frame (2.95).
      {"swelling at exactly 3 still swells", {0, 0, 0, 1, 0, 3, true, false}, 0.1f, 1, 0, 1, 2.95f, true, true, true},
      {"fading lands exactly on 0 and hides", {0, 0, 0, 1, 0, 0.5f, false, true}, 0.25f, 1, 0, 1, 0, false, true, false},
      {"fading at exactly 0 shrinks once more", {0, 0, 0, 1, 0, 0, false, true}, 0.1f, 1, 0, 1, -0.2f, false, true, false},
      {"swell to exactly 3 fades at once", {0, 0, 0, 1, 0, 2.25f, true, false}, 0.5f, 1, 0, 1, 2, false, true, true},
      {"large dt overshoots 3", {0, 0, 0, 1, 0, 2.9f, true, false}, 0.4f, 1, 0, 1, 2.7f, false, true, true},
      {"large dt overshoots 0", {0, 0, 0, 1, 0, 0.5f, false, true}, 0.4f, 1, 0, 1, -0.3f, false, true, false},
      {"hidden stays", {0, 0, 0, 1, 0, -0.3f, false, true}, 0.4f, 3, 0, 1, -0.3f, false, true, false},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameManager->StartLevel(TLevelEntry{0, 0});
    TSphere* b = AddBall(c.s.x, c.s.y);
    b->Up.SetX(c.s.hx);
    b->Up.SetY(c.s.hy);
    b->fSpeed = c.s.speed;
    b->Scale = {c.s.scale, c.s.scale, 1};
    b->fExploding = c.s.exploding;
    b->fFading = c.s.fading;
    if (c.s.scale <= 0) b->Visible = false;
    const platform::TVector3f start = b->Position;
    ScriptedRandom rollZero;  // the roll stays 0, so only the bounces turn the heading
    for (int f = 0; f < c.frames; ++f) GameManager->Progress(c.dt);
    EXPECT_NEAR(b->Up.X(), c.ux, 1e-6);
    EXPECT_NEAR(b->Up.Y(), c.uy, 1e-6);
    EXPECT_NEAR(b->Scale.x, c.scale, 1e-5);
    EXPECT_EQ(b->Scale.x, b->Scale.y);
    EXPECT_EQ(b->fFading, c.fading);
    EXPECT_EQ(b->Visible, c.visible);
    if (!c.fading) {
      EXPECT_EQ(b->fExploding, c.exploding);
    }
    if (c.dt == 0) {
      EXPECT_EQ(b->Position.x, start.x);
      EXPECT_EQ(b->Position.y, start.y);
    }
  }
}

TEST_F(GameTest, ZeroDtStillTurnsTheHeadingByTheRoll) {
  GameManager->StartLevel(TLevelEntry{0, 0});
  TSphere* b = AddBall(2, 2);
  b->Up.SetX(1);
  b->Up.SetY(0);
  ScriptedRandom roll({RawForInt(9, 10), RawForInt(0, 10)});
  GameManager->Progress(0);
  EXPECT_FLOAT_EQ(b->RollAngle(), 9.0f);
  EXPECT_NEAR(b->Up.X(), std::cos(9 * M_PI / 180), 1e-6);
  EXPECT_NEAR(b->Up.Y(), std::sin(9 * M_PI / 180), 1e-6);
  EXPECT_EQ(b->Position.x, 2.0f);

  // The move comes before the roll: it takes the heading of the last frame.
  b->fSpeed = 2;
  GameManager->Progress(0.5f);
  EXPECT_NEAR(b->Position.x, 2 + std::cos(9 * M_PI / 180), 1e-6);
  EXPECT_NEAR(b->Position.y, 2 + std::sin(9 * M_PI / 180), 1e-6);
  EXPECT_NEAR(b->Up.X(), 1, 1e-6);
  EXPECT_NEAR(b->Up.Y(), 0, 1e-6);
}

TEST_F(GameTest, TimelineOfASetOffBallAtSixtyFps) {
  GameManager->StartLevel(TLevelEntry{0, 0});
  TSphere* b = AddBall(0, 0);
  b->fExploding = true;
  b->fSpeed = 0;
  const float dt = 1.0f / 60;
  float t = 0, fullAt = -1, hiddenAt = -1, maxScale = 0, lastReachAt = -1;
  for (int f = 0; f < 60 * 10 && hiddenAt < 0; ++f) {
    GameManager->Progress(dt);
    t += dt;
    maxScale = std::max(maxScale, b->Scale.x);
    if (fullAt < 0 && b->fFading) fullAt = t;
    if (b->Scale.x >= 1) lastReachAt = t;
    if (!b->Visible) hiddenAt = t;
  }
  EXPECT_NEAR(fullAt, 4.0f / 3, 0.03f);
  EXPECT_NEAR(maxScale, 3.0f, 0.03f);  // reach Scale.x - 0.8 peaks at about 2.2
  EXPECT_NEAR(hiddenAt, 7.33f, 0.1f);
  EXPECT_NEAR(lastReachAt, 4.0f / 3 + 4.0f, 0.1f);  // reach back at 0.2 about 5.3 s in
  EXPECT_EQ(GameManager->fObjects->Count(), 1);     // a hidden ball stays listed
}

TEST_F(GameTest, ChainRuleSeesEarlierBallsThisFrameAndLaterOnesLastFrame) {
  struct Case {
    float before, after;  // distances of a ball listed before and one after the clicked ball
    bool beforeGoesOff, afterGoesOff;
  } cases[] = {
      {0.19f, 0.5f, true, false},
      {0.21f, 0.21f, false, true},  // the later ball already sees this frame's swelling
      // The reach of an unswollen ball is 1 - 0.8 taken in double, 0.19999999999999996: the
      // single just below 0.2 is inside it (a single-precision reach would equal it), 0.2f is not.
      {0.19999998807907104f, 0.5f, true, false},
      {0.2f, 0.5f, false, false},
  };
  for (const Case& c : cases) {
    GameManager->StartLevel(TLevelEntry{0, 0});
    TSphere* before = AddBall(-c.before, 0);
    TSphere* clicked = AddBall(0, 0);
    TSphere* after = AddBall(0, c.after);
    before->fSpeed = after->fSpeed = 0;  // probes stand still; they are not exploding
    clicked->fExploding = true;
    clicked->fSpeed = 0;
    GameManager->Progress(1.0f / 60);
    EXPECT_EQ(before->fExploding, c.beforeGoesOff) << c.before;
    EXPECT_EQ(after->fExploding, c.afterGoesOff) << c.after;
    EXPECT_EQ(before->Scale.x, 1.0f);  // caught this frame: it swells from the next one on
    EXPECT_EQ(after->Scale.x, 1.0f);
  }
}

TEST_F(GameTest, ListAddClearAndOrder) {
  TGameObjectList list;
  EXPECT_EQ(list.Add(nullptr), nullptr);
  EXPECT_EQ(list.Count(), 0);
  list.Clear();
  const int worldBefore = mainForm->world->Count();
  auto a = std::make_unique<TSphere>(mainForm->world);
  mainForm->world->AddChild(a.get());
  TSphere* pa = list.Add(std::move(a));
  auto b = std::make_unique<TSphere>(mainForm->world);
  mainForm->world->AddChild(b.get());
  TSphere* pb = list.Add(std::move(b));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items(0), pa);
  EXPECT_EQ(list.Items(1), pb);
  EXPECT_EQ(mainForm->world->Count(), worldBefore + 2);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(mainForm->world->Count(), worldBefore);  // cleared balls left the scene
}
