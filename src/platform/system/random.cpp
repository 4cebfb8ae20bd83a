/*
 * One process-wide generator behind every draw. Both Random functions take their bits from next(),
 * which asks the installed raw source first and the seeded generator otherwise. Seeding therefore
 * has no visible effect while a raw source is set.
 */
#include "platform/system/random.h"

#include <utility>

#include "platform/system/clock.h"

namespace platform::rnd {
namespace {

// xoshiro256** seeded through splitmix64: fast, well distributed, tiny state.
struct Generator {
  std::uint64_t s[4]{};

  // Successive mixed values fill the four words, so even seed 0 cannot leave them all zero, a
  // state from which the generator would yield only zeros.
  void seed(std::uint64_t v) {
    for (auto& w : s) {
      v += 0x9E3779B97F4A7C15ull;
      std::uint64_t z = v;
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
      w = z ^ (z >> 31);
    }
  }

  // k must stay within 1..63, since a shift by 64 is undefined.
  static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

  std::uint64_t next() {
    const std::uint64_t result = rotl(s[1] * 5, 7) * 9;
    const std::uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 45);
    return result;
  }
};

// Starts from a fixed seed, so until Randomize or SetSeed is called each run draws the same
// sequence.
Generator& gen() {
  static Generator g = [] {
    Generator x;
    x.seed(0x6368616E62616C6Cull);
    return x;
  }();
  return g;
}

std::function<std::uint64_t()>& seedSource() {
  static std::function<std::uint64_t()> src;
  return src;
}

std::function<std::uint64_t()>& rawSource() {
  static std::function<std::uint64_t()> src;
  return src;
}

std::uint64_t next() {
  auto& raw = rawSource();
  return raw ? raw() : gen().next();
}

}  // namespace

int Random(int n) {
  if (n <= 0) return 0;
  // Lemire's multiply-shift with rejection: unbiased for every n.
  const auto range = static_cast<std::uint32_t>(n);
  // The high half of the product is the answer: for n = 6, a draw of 0x80000000 gives 0x300000000,
  // hence 3.
  std::uint64_t m = (next() >> 32) * range;
  auto low = static_cast<std::uint32_t>(m);
  if (low < range) {
    // This is 2^32 mod n, the count of surplus draws: for n = 6 it is 4, so low halves 0..3 are
    // drawn again. The division is reached only when low < range, which is rare for small n.
    const std::uint32_t threshold = (0u - range) % range;
    while (low < threshold) {
      m = (next() >> 32) * range;
      low = static_cast<std::uint32_t>(m);
    }
  }
  return static_cast<int>(m >> 32);
}

double Random() {
  // 53 random bits scaled by 2^-53: exactly 0 is possible, 1 is not.
  return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

std::uint64_t FreshSeed(std::uint64_t clockReading) {
  static std::uint64_t calls = 0;
  // An odd multiplier keeps every count apart; the seeding's mixing spreads the result.
  return clockReading + ++calls * 0x9E3779B97F4A7C15ull;
}

void Randomize() {
  auto& src = seedSource();
  SetSeed(src ? src() : FreshSeed(hiresTicks()));
}

void SetSeed(std::uint64_t seed) { gen().seed(seed); }

void SetSeedSource(std::function<std::uint64_t()> source) { seedSource() = std::move(source); }

void SetRawSource(std::function<std::uint64_t()> source) { rawSource() = std::move(source); }

}  // namespace platform::rnd
