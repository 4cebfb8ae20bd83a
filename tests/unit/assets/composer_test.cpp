// The tune's composer, whole and in slices: the page composes in slices what the desktop
// ships as back.wav, so every way of cutting the work must give the same bytes.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "composer/composer.h"

namespace {

std::uint64_t Fingerprint(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 0xcbf29ce484222325;  // FNV-1a
  for (const std::uint8_t b : bytes) h = (h ^ b) * 0x100000001b3;
  return h;
}

// Sounds/back.wav as the asset tool first wrote it. Players on the desktop hear that file and
// the page composes the tune anew: a change that moves one sample must be made on purpose.
constexpr std::size_t kTuneBytes = 8467244;
constexpr std::uint64_t kTuneFingerprint = 0xa068834fa97d3ce4;

const std::vector<std::uint8_t>& WholeTune() {
  static const std::vector<std::uint8_t> wav = composer::ComposeTuneWav();
  return wav;
}

std::size_t FirstDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

}  // namespace

TEST(TuneComposer, ComposesTheTuneFirstWrittenToBackWav) {
  const std::vector<std::uint8_t>& wav = WholeTune();
  EXPECT_EQ(wav.size(), kTuneBytes);
  EXPECT_EQ(Fingerprint(wav), kTuneFingerprint);
}

TEST(TuneComposer, EverySlicingGivesTheWholeTunesBytes) {
  // 1 frame: every note's end (rung out or fallen silent), the room's warm-up and each
  // section's seam fall between two steps. 997: slices end inside notes and passes at ever
  // other places.
  for (const std::size_t slice : {std::size_t{1}, std::size_t{997}}) {
    SCOPED_TRACE(slice);
    composer::TuneComposer tune;
    EXPECT_FALSE(tune.Step(0));
    EXPECT_EQ(tune.Progress(), 0.0);
    double last = 0;
    std::size_t backwards = 0, fullEarly = 0;
    while (!tune.Step(slice)) {
      const double p = tune.Progress();
      backwards += p < last ? 1 : 0;
      fullEarly += p >= 1 ? 1 : 0;
      last = p;
    }
    EXPECT_EQ(backwards, 0u) << "progress went back";
    EXPECT_EQ(fullEarly, 0u) << "progress full before the end";
    EXPECT_EQ(tune.Progress(), 1.0);
    EXPECT_TRUE(tune.Step(slice));
    const std::vector<std::uint8_t>& wav = tune.Wav();
    ASSERT_EQ(wav.size(), WholeTune().size());
    EXPECT_EQ(FirstDifference(wav, WholeTune()), wav.size()) << "first byte that differs";
  }
}
