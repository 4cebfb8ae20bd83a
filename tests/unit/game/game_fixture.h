#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>

#include "app/uMain.h"
#include "game/uGameObjectList.h"
#include "game/uSharick.h"
#include "game/uVorlManager.h"

// Raw generator outputs that make the next draw give the wanted value.
std::uint64_t RawForInt(int k, int n);
std::uint64_t RawForReal(double v);

// Feeds scripted raw outputs to the generator, then a constant once the script runs out.
class ScriptedRandom {
 public:
  explicit ScriptedRandom(std::deque<std::uint64_t> script = {}, std::uint64_t tail = RawForInt(0, 10));
  ~ScriptedRandom();
  void Push(std::uint64_t raw) { script_.push_back(raw); }

 private:
  std::deque<std::uint64_t> script_;
  std::uint64_t tail_;
};

// A main form with its manager, built the way the application builds them (without a window),
// running in the build's data folder with a pinned seed source.
class GameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  void MakeForm();
  void DestroyForm();

  // A lone ball at a place, driven by the test: the list then holds only the given balls.
  TSphere* AddBall(float x, float y);

  std::unique_ptr<TmainForm> form_;
  std::filesystem::path oldDir_;
};
