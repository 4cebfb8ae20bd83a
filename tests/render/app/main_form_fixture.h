#pragma once
// The game's real main form in the real application loop on the offscreen GL context, run in
// the data folder with the random seed pinned. An error the loop reports fails the test.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/application.h"

namespace rtest {

class MainFormTest : public ::testing::Test {
 protected:
  explicit MainFormTest(std::uint64_t seed) : seed_(seed) {}
  void SetUp() override;     // the form created, shown and activated
  void TearDown() override;  // the application gone, the seed and the folder as before

  // A fresh application and main form, shown and activated (SetUp's, or again after a close).
  void Open();
  // Balls from `first` on moved to a column at the field's left edge, out of the way.
  static void ParkBallsFrom(int first);

  std::unique_ptr<platform::TApplication> app_;
  std::vector<std::string> errors_;

 private:
  std::uint64_t seed_;
  std::filesystem::path old_;
};

}  // namespace rtest
