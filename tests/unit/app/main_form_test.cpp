#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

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
  now = 10.5;
  mainForm->FormActivate();  // a second activation does not reset the clock
  now = 11.0;
  mainForm->cadencer->Progress();
  EXPECT_EQ(frames, 1);
  EXPECT_DOUBLE_EQ(total, 1.0);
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
  fs::current_path(CHAINBALLS_DATA_DIR);
  fs::remove_all(dir);
}
