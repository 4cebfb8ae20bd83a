// The real main form in the real application loop on the offscreen GL context: the splash
// over the field, and clicks that travel the window's event path to the game.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/uMain.h"
#include "game/uGameObjectList.h"
#include "game/uSharick.h"
#include "game/uVorlManager.h"
#include "gl_fixture.h"
#include "platform/system/random.h"

using platform::TApplication;
using platform::TMouseButton;

namespace {

class MainFormGL : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(CHAINBALLS_DATA_DIR);
    std::uint64_t seed = 99;
    platform::rnd::SetSeedSource([seed]() mutable { return seed++; });
    app_ = std::make_unique<TApplication>();
    app_->SetExceptionSink([this](const std::string& m) { errors_.push_back(m); });
    ASSERT_TRUE(app_->Initialize());
    app_->CreateForm(mainForm);
    app_->Step();  // shown and activated
  }
  void TearDown() override {
    app_.reset();  // destroy handler, then the components
    mainForm = nullptr;
    platform::rnd::SetSeedSource(nullptr);
    std::filesystem::current_path(old_);
    EXPECT_TRUE(errors_.empty()) << errors_.front();
  }

  // A ball in the middle of the field, alone, standing still so a click can find it.
  TSphere* PlaceBall(float x, float y) {
    TSphere* ball = GameManager->fObjects->Items(0);
    ball->Position = {x, y, 0};
    ball->fSpeed = 0.0001f;  // drifting, too slowly to leave its pixel
    for (int i = 1; i < GameManager->fObjects->Count(); ++i)
      GameManager->fObjects->Items(i)->Position = {-13.5f, -6.5f + 0.2f * static_cast<float>(i), 0};
    return ball;
  }

  void Click(TMouseButton button, int x, int y) {
    app_->PostMouseEvent(TApplication::TMouseAction::maDown, button, x, y);
    app_->PostMouseEvent(TApplication::TMouseAction::maUp, button, x, y);
    app_->Step();
  }

  std::unique_ptr<TApplication> app_;
  std::vector<std::string> errors_;
  std::filesystem::path old_;
};

TEST_F(MainFormGL, ClicksDuringTheSplashReachNothingThenTheCornerOfABallSetsItOff) {
  ASSERT_NE(GameManager, nullptr);
  TSphere* ball = PlaceBall(2, 1);  // client (392.16, 198.92); square 24 px
  const platform::TGLImage splash = app_->Screenshot();
  Click(TMouseButton::mbLeft, 392, 199);
  EXPECT_FALSE(ball->fExploding);
  EXPECT_TRUE(GameManager->fCanShoot);

  while (TimerTicks < 40) mainForm->timerTimer();
  const platform::TGLImage field = app_->Screenshot();
  // The field's background shows where the splash was.
  EXPECT_TRUE(rtest::ColourNear(field, 600, 50, {20, 26, 36, 255}, 3));
  EXPECT_FALSE(rtest::ColourNear(splash, 600, 50, {20, 26, 36, 255}, 3));

  Click(TMouseButton::mbRight, 381, 188);  // near the top-left corner of the square
  EXPECT_TRUE(ball->fExploding);
  EXPECT_EQ(ball->fSpeed, 0.0f);
  EXPECT_FALSE(GameManager->fCanShoot);
}

}  // namespace
