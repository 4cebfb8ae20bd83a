// Key presses travel the window's event path to the form as virtual-key codes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/gl_fixture.h"
#include "support/window_driving.h"

namespace {
using KeyTest = rtest::GLTest;
}

TEST_F(KeyTest, KeyPressesReachTheFormAsVirtualKeys) {
  const std::vector<std::uint16_t> keys = {'M', 'A', 'Z', '7', 27, 32};
  for (const std::uint16_t key : keys) drive::PostKeyEvent(app, key);
  drive::Step(app);
  EXPECT_EQ(form->keys, keys);
  EXPECT_TRUE(errors.empty());
}
