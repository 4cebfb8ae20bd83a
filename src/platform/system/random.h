#pragma once
#include <cstdint>
#include <functional>

// The process-wide pseudo-random generator the game draws from.
namespace platform::rnd {

// Uniform integer in 0..n-1; 0 when n <= 0.
int Random(int n);
// Uniform real in [0, 1): can be 0, never 1.
double Random();
// Reseeds from the seed source (FreshSeed of the high-resolution clock unless a test pinned it).
void Randomize();
// A seed from a clock reading with a count of calls folded in: two calls differ even when the
// clock reads the same (browsers round their clock to 0.1-1 ms, longer than a ball takes to
// build).
std::uint64_t FreshSeed(std::uint64_t clockReading);
void SetSeed(std::uint64_t seed);

// Tests replace the clock with their own source so that runs repeat exactly; an empty
// function restores the clock.
void SetSeedSource(std::function<std::uint64_t()> source);

// Tests script the generator's raw 64-bit outputs (Random() of a raw 0 is exactly 0); an
// empty function restores the generator.
void SetRawSource(std::function<std::uint64_t()> source);

}  // namespace platform::rnd
