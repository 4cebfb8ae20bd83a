/*
 * Reads the steady clock, so the difference of two readings stays right when the system time is
 * changed.
 */
#include "platform/system/clock.h"

#include <chrono>

namespace platform {

std::uint64_t hiresTicks() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
}

double hiresSeconds() { return static_cast<double>(hiresTicks()) * 1e-9; }

}  // namespace platform
