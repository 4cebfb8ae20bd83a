/*
 * Checks that a shared library can be loaded, searched and freed, and that the high-resolution
 * clock moves forward in steps below a millisecond.
 */
#include <gtest/gtest.h>

#include "platform/system/clock.h"
#include "platform/system/dynlib.h"

TEST(DynamicLibrary, LoadLookUpAndFree) {
  platform::LibHandle libm = platform::loadLibrary("libm.so.6");  // through the system's search
  ASSERT_NE(libm, nullptr);
  auto* cosine = reinterpret_cast<double (*)(double)>(platform::getSymbol(libm, "cos"));
  ASSERT_NE(cosine, nullptr);
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(platform::getSymbol(libm, "no_such_entry_point"), nullptr);
  platform::freeLibrary(libm);

  // A failed load and a lookup in a null handle both give null, so the two calls can be chained.
  EXPECT_EQ(platform::loadLibrary("OpenAL32.dll"), nullptr);
  EXPECT_EQ(platform::getSymbol(nullptr, "cos"), nullptr);
}

TEST(Clock, MonotonicAndFine) {
  const std::uint64_t a = platform::hiresTicks();
  std::uint64_t b = platform::hiresTicks();
  while (b == a) b = platform::hiresTicks();
  EXPECT_GT(b, a);
  EXPECT_LT(b - a, 1'000'000u);  // finer than a millisecond
}
