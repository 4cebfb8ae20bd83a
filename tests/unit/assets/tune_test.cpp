// The background tune as the game reads it: its format, length, level and loop point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "media/openal.h"
#include "media/wave_reader.h"
#include "support/build_paths.h"

namespace {

struct Tune {
  std::vector<std::int16_t> left, right;
  openal::ALenum format = 0;
  openal::ALsizei freq = 0;
};

Tune ReadTune() {
  Tune t;
  void* data = nullptr;
  openal::ALsizei size = 0;
  EXPECT_TRUE(openal::ReadWaveFile(std::string(build_paths::kDataDir) + "/Sounds/back.wav", t.format, data,
                                   size, t.freq));
  const auto* s = static_cast<const std::int16_t*>(data);
  for (openal::ALsizei i = 0; i + 1 < size / 2; i += 2) {
    t.left.push_back(s[i]);
    t.right.push_back(s[i + 1]);
  }
  openal::FreeWave(data);
  return t;
}

double Db(double amplitude) { return 20 * std::log10(amplitude / 32768.0); }

}  // namespace

TEST(Tune, SixteenBitStereoOfHalfAMinuteToAMinute) {
  const Tune t = ReadTune();
  EXPECT_EQ(t.format, openal::AL_FORMAT_STEREO16);
  EXPECT_EQ(t.freq, 44100);
  const double seconds = static_cast<double>(t.left.size()) / 44100;
  EXPECT_GE(seconds, 30.0);
  EXPECT_LE(seconds, 60.0);
}

TEST(Tune, AudibleEverywhereNeverClippedAndEvenInLevel) {
  const Tune t = ReadTune();
  ASSERT_FALSE(t.left.empty());
  int peak = 0;
  for (const auto* ch : {&t.left, &t.right})
    for (const std::int16_t v : *ch) peak = std::max(peak, std::abs(static_cast<int>(v)));
  EXPECT_LE(Db(peak), -1.0) << "peak above -1 dBFS";
  EXPECT_GE(Db(peak), -6.0) << "much quieter than it may be";
  // Level of each 4-second stretch: never silent, never much louder than the rest.
  const std::size_t window = 4 * 44100;
  double lowest = 0, highest = -200;
  for (std::size_t at = 0; at + window <= t.left.size(); at += window) {
    double sum = 0;
    for (std::size_t i = at; i < at + window; ++i)
      sum += 0.5 * (double(t.left[i]) * t.left[i] + double(t.right[i]) * t.right[i]);
    const double rms = Db(std::sqrt(sum / window));
    lowest = std::min(lowest, rms);
    highest = std::max(highest, rms);
  }
  EXPECT_GE(lowest, -30.0) << "a stretch is nearly silent";
  EXPECT_LE(highest - lowest, 6.0) << "the level jumps";
}

// The loop plays the last sample, then the first: that step must be no larger than the
// ordinary steps between neighbouring samples inside the tune.
TEST(Tune, LoopsWithoutAJump) {
  const Tune t = ReadTune();
  ASSERT_GT(t.left.size(), 1000u);
  for (const auto* ch : {&t.left, &t.right}) {
    std::vector<int> steps;
    for (std::size_t i = 1; i < ch->size(); ++i) steps.push_back(std::abs((*ch)[i] - (*ch)[i - 1]));
    std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() * 99 / 100),
                     steps.end());
    const int p99 = steps[steps.size() * 99 / 100];
    const int seam = std::abs(ch->front() - ch->back());
    EXPECT_LE(seam, p99) << "the loop point jumps by " << seam;
  }
}
