/*
 * Puts each game test on a fresh form with repeatable randomness. SetUp enters the data folder and
 * pins the seed source before MakeForm builds the form, and TearDown undoes these steps in reverse
 * order. While a ScriptedRandom lives, it replaces the raw generator output with values computed
 * by RawForInt and RawForReal.
 */
#include "unit/game/game_fixture.h"

#include <utility>

#include "platform/system/random.h"
#include "support/build_paths.h"

namespace rnd = platform::rnd;

std::uint64_t RawForInt(int k, int n) {
  // Middle of k's bucket, so the unbiased draw never rejects it.
  const std::uint64_t hi = ((static_cast<std::uint64_t>(k) << 32) + (std::uint64_t{1} << 31)) /
                           static_cast<std::uint64_t>(n);
  return hi << 32;
}

// Needs v in [0, 1), placed in the top 53 bits: 0.25 becomes 2^51, then 2^62 after the shift, a
// quarter of the 64-bit range.
std::uint64_t RawForReal(double v) { return static_cast<std::uint64_t>(v * 0x1.0p53) << 11; }

ScriptedRandom::ScriptedRandom(std::deque<std::uint64_t> script, std::uint64_t tail)
    : script_(std::move(script)), tail_(tail) {
  rnd::SetRawSource([this] {
    if (script_.empty()) return tail_;
    const std::uint64_t v = script_.front();
    script_.pop_front();
    return v;
  });
}

ScriptedRandom::~ScriptedRandom() { rnd::SetRawSource(nullptr); }

void GameTest::SetUp() {
  oldDir_ = std::filesystem::current_path();
  std::filesystem::current_path(build_paths::kDataDir);
  std::uint64_t seed = 1;
  rnd::SetSeedSource([seed]() mutable { return seed++; });
  MakeForm();
}

void GameTest::TearDown() {
  DestroyForm();
  rnd::SetSeedSource(nullptr);
  std::filesystem::current_path(oldDir_);
}

void GameTest::MakeForm() {
  form_ = std::make_unique<TmainForm>();
  mainForm = form_.get();
  form_->FormCreate();
}

void GameTest::DestroyForm() {
  if (!form_) return;
  form_->FormDestroy();
  form_.reset();
  mainForm = nullptr;
}

TSphere* GameTest::AddBall(float x, float y) {
  auto ball = std::make_unique<TSphere>(mainForm->world);
  mainForm->world->AddChild(ball.get());
  ball->Position = {x, y, 0};
  return GameManager->fObjects->Add(std::move(ball));
}
