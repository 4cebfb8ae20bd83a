#pragma once
#include <cstdint>

namespace platform {

// Monotonic high-resolution clock (stands in for the performance counter).
std::uint64_t hiresTicks();  // nanoseconds since an arbitrary origin
double hiresSeconds();       // the same, in seconds

}  // namespace platform
