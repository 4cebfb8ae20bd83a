/*
 * Checks the ranges of the random numbers, that a fixed seed source repeats a run, and that fresh
 * seeds differ even when the clock stands still. The seed source stays in force after it is set,
 * so the test that sets one also clears it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <vector>

#include "platform/system/random.h"

namespace rnd = platform::rnd;

TEST(Random, RangesWithPinnedSeed) {
  rnd::SetSeed(12345);
  std::vector<int> seen(7, 0);
  for (int i = 0; i < 20000; ++i) {
    const int v = rnd::Random(7);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 7);
    ++seen[static_cast<std::size_t>(v)];
    const double r = rnd::Random();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
  }
  for (int count : seen) EXPECT_GT(count, 2500);  // about 2857 each
  EXPECT_EQ(rnd::Random(0), 0);
  EXPECT_EQ(rnd::Random(1), 0);
}

TEST(Random, PinnedSeedSourceRepeatsRuns) {
  rnd::SetSeedSource([] { return 42u; });
  rnd::Randomize();
  const double a1 = rnd::Random();
  const int a2 = rnd::Random(1000);
  // The source gives 42 again, which restarts the stream, so the same calls in the same order
  // repeat both values.
  rnd::Randomize();
  EXPECT_EQ(rnd::Random(), a1);
  EXPECT_EQ(rnd::Random(1000), a2);
  rnd::SetSeedSource(nullptr);
  rnd::Randomize();  // from the clock again: a different stream
  EXPECT_NE(rnd::Random(), a1);
}

// A browser's clock may read the same for every ball of a level: the seeds still differ.
TEST(Random, FrozenClockStillGivesFreshSeeds) {
  for (const std::uint64_t reading :
       {std::uint64_t{0}, std::uint64_t{123456789000}, std::numeric_limits<std::uint64_t>::max()}) {
    // Sets drop duplicates, so a size of 60 proves that no seed and no first draw came twice.
    std::set<std::uint64_t> seeds;
    std::set<double> firstDraws;
    for (int i = 0; i < 60; ++i) {
      const std::uint64_t seed = rnd::FreshSeed(reading);
      seeds.insert(seed);
      rnd::SetSeed(seed);
      firstDraws.insert(rnd::Random());
    }
    EXPECT_EQ(seeds.size(), 60u) << reading;
    EXPECT_EQ(firstDraws.size(), 60u) << reading;
  }
}
