#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/build_paths.h"
#include "unit/game/game_fixture.h"

TEST_F(GameTest, ComponentTreeInTheWindowsOrder) {
  platform::TGLScene& scene = *mainForm->scene;
  ASSERT_EQ(scene.Count(), 3);
  EXPECT_EQ(scene.Children(0), mainForm->world);
  EXPECT_EQ(scene.Children(1), mainForm->camera);
  EXPECT_EQ(scene.Children(2), mainForm->gui);
  ASSERT_GE(mainForm->gui->Count(), 2);
  EXPECT_EQ(mainForm->gui->Children(0), mainForm->panel);
  EXPECT_EQ(mainForm->gui->Children(1), mainForm->buttons);
  EXPECT_EQ(mainForm->camera->Position.z, 8.0f);
  EXPECT_EQ(mainForm->Viewer->Camera, mainForm->camera);
  EXPECT_FALSE(mainForm->cadencer->Enabled());
  EXPECT_EQ(mainForm->timer->Interval, 100u);
  EXPECT_TRUE(mainForm->timer->Enabled);
  EXPECT_EQ(mainForm->font->Height, -21);
  // The splash panel lies over the viewer, the logo over the title card.
  ASSERT_EQ(mainForm->panels.size(), 1u);
  ASSERT_EQ(mainForm->pnl->Images.size(), 2u);
  EXPECT_EQ(mainForm->pnl->Images[0], mainForm->img2.get());
  EXPECT_EQ(mainForm->pnl->Images[1], mainForm->img.get());
  EXPECT_TRUE(mainForm->img->Stretch);
  EXPECT_FALSE(mainForm->img2->Stretch);
}

TEST_F(GameTest, SplashTimelineByTimerTicks) {
  EXPECT_EQ(TimerTicks, 0);
  GameManager->fObjects->Items(0)->fSpeed = 0;
  mainForm->timerTimer();  // tick 1 already updates the score
  EXPECT_EQ(GameManager->fCaught, 1);
  struct Expect {
    int tick;
    bool logo, panel;
  } table[] = {
      {14, true, true}, {15, false, true}, {39, false, true}, {40, false, false}, {60, false, false}};
  for (const Expect& e : table) {
    while (TimerTicks < e.tick) mainForm->timerTimer();
    EXPECT_EQ(mainForm->img->Visible, e.logo) << e.tick;
    EXPECT_EQ(mainForm->pnl->Visible, e.panel) << e.tick;
    EXPECT_TRUE(mainForm->img2->Visible);
  }
}

TEST_F(GameTest, ActivationStartsTheFrameClockOnce) {
  double now = 10.0;
  mainForm->cadencer->SetClock([&now] { return now; });
  double total = 0;
  int frames = 0;
  mainForm->cadencer->OnProgress = [&](double dt, double) {
    total += dt;
    ++frames;
  };
  mainForm->cadencer->Progress();  // disabled: no frame
  EXPECT_EQ(frames, 0);
  mainForm->FormActivate();
  now = 10.03;
  mainForm->FormActivate();  // a second activation does not reset the clock
  now = 10.06;
  mainForm->cadencer->Progress();
  EXPECT_EQ(frames, 1);
  EXPECT_NEAR(total, 0.06, 1e-9);
}

TEST_F(GameTest, HandlersStayQuietWhenTheCreateHandlerFailed) {
  namespace fs = std::filesystem;
  DestroyForm();
  const fs::path dir = fs::temp_directory_path() / ("chainballs-nocreate-" + std::to_string(::getpid()));
  fs::create_directories(dir / "Image" / "spheres");
  for (int i = 0; i < 4; ++i)
    std::ofstream(dir / "Image" / "spheres" / ("sp" + std::to_string(i) + ".png")) << "broken";
  fs::current_path(dir);
  form_ = std::make_unique<TmainForm>();
  mainForm = form_.get();
  GameManager = nullptr;
  EXPECT_THROW(form_->FormCreate(), std::runtime_error);  // the application shows this error
  EXPECT_EQ(GameManager, nullptr);
  // The window lives on: ticks, frames and clicks must not touch a manager that never was.
  form_->timerTimer();
  form_->cadencerProgress(0.016, 0);
  form_->ViewerMouseDown(platform::TMouseButton::mbLeft, 0, 344, 223);
  form_->ViewerMouseMove(0, 1, 1);
  form_->ViewerMouseUp(platform::TMouseButton::mbLeft, 0, 344, 223);
  EXPECT_EQ(TimerTicks, 1);
  fs::current_path(build_paths::kDataDir);
  fs::remove_all(dir);
}

// A stopped process or a hidden page comes back to the field it left: a 15-s gap between two
// frames moves the game by one capped step, and no ball that was on the field leaves it.
TEST_F(GameTest, AFifteenSecondGapKeepsEveryBallOnTheField) {
  double now = 0;
  mainForm->cadencer->SetClock([&now] { return now; });
  mainForm->FormActivate();
  auto run = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      now += 1.0 / 60;
      mainForm->cadencer->Progress();
    }
  };
  auto onField = [](const TSphere& b, float slack) {
    return std::fabs(b.Position.x) <= 14 + slack && b.Position.y <= 9 + slack && b.Position.y >= -7 - slack;
  };
  run(600);  // ten seconds: every ball has come inside
  TGameObjectList& balls = *GameManager->fObjects;
  std::vector<const TSphere*> inside;
  for (int i = 0; i < balls.Count(); ++i)
    if (onField(*balls.Items(i), 0)) inside.push_back(balls.Items(i));
  ASSERT_EQ(static_cast<int>(inside.size()), balls.Count());
  now += 15;
  mainForm->cadencer->Progress();
  run(600);
  // One step of at most 0.1 s at a speed under 2.1 goes at most 0.21 past a limit before it turns.
  for (const TSphere* b : inside) EXPECT_TRUE(onField(*b, 0.21f)) << b->Position.x << ", " << b->Position.y;
}
