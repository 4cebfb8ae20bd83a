/*
 * Sets the data folder and the seed source before opening the form, and puts both back once the
 * form is gone. Open drops the old application first, so it also serves to reopen. Errors gather
 * in errors_ and are judged last, after the teardown.
 */
#include "render/app/main_form_fixture.h"

#include "app/uMain.h"
#include "game/uGameObjectList.h"
#include "game/uSharick.h"
#include "game/uVorlManager.h"
#include "platform/system/random.h"
#include "support/build_paths.h"
#include "support/window_driving.h"

namespace rtest {

void MainFormTest::SetUp() {
  old_ = std::filesystem::current_path();
  std::filesystem::current_path(build_paths::kDataDir);
  platform::rnd::SetSeedSource([seed = seed_]() mutable { return seed++; });
  Open();
}

void MainFormTest::Open() {
  app_.reset();
  mainForm = nullptr;
  app_ = std::make_unique<platform::TApplication>(drive::Reporter());
  drive::SetExceptionSink(*app_, [this](const std::string& m) { errors_.push_back(m); });
  ASSERT_TRUE(app_->Initialize());
  app_->CreateForm(mainForm);
  drive::Step(*app_);  // shown and activated
}

void MainFormTest::TearDown() {
  app_.reset();  // destroy handler, then the components
  mainForm = nullptr;
  platform::rnd::SetSeedSource(nullptr);
  std::filesystem::current_path(old_);
  EXPECT_TRUE(errors_.empty()) << errors_.front();
}

void MainFormTest::ParkBallsFrom(int first) {
  // Balls stand 0.2 apart by their own index, not from `first`: ball 1 at y = -6.3, ball 59 at
  // 5.3.
  for (int i = first; i < GameManager->fObjects->Count(); ++i)
    GameManager->fObjects->Items(i)->Position = {-13.5f, -6.5f + 0.2f * static_cast<float>(i), 0};
}

}  // namespace rtest
