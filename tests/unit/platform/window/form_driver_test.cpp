// When the form's timer ticks next: on time it keeps its cadence, after a stall it merges the
// missed ticks into the one that fired and waits a full interval.
#include "platform/window/form_driver.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(FormDriverTest, NextTickAfterOnTimeLateAndStalledTicks) {
  const struct {
    double due, now, next;
  } cases[] = {
      {1.0, 1.0, 1.1},    // on time
      {1.0, 1.016, 1.1},  // a frame late: the cadence holds, the splash keeps its seconds
      {1.0, 1.099, 1.1},  // just under one interval late
      {1.0, 1.1, 1.2},    // exactly one interval late: a tick was missed, none comes at once
      {1.0, 16.0, 16.1},  // a 15-s stall: one tick now, the next a full interval later
  };
  for (const auto& c : cases) EXPECT_NEAR(NextTickDue(c.due, c.now, 0.1), c.next, 1e-12) << c.now;
}

}  // namespace
}  // namespace platform
