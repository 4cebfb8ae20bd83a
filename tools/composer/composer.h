#pragma once
// The game's background tune, composed in memory: a calm 48-second loop, 16-bit stereo at
// 44.1 kHz, as a complete WAV file. The asset tool writes it as Sounds/back.wav; the browser
// composes it in the page instead of downloading it. Both get the same bytes: the composition
// uses plain double arithmetic in a fixed order, and no library call whose last bit may differ
// between builds sits where it could change a sample.
// Plain C++17 with the standard library only, so em++ compiles it as it is.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace composer {

// The whole tune at once.
std::vector<std::uint8_t> ComposeTuneWav();

// The same composition cut into slices, for a caller that must keep drawing frames while it
// works (the page's main loop). Each Step does at most maxFrames frames of work (a frame is one
// stereo sample of one note, or of one pass over the tune) and returns true once the tune is
// complete; after that Wav() holds the bytes ComposeTuneWav() gives, and Step does nothing.
class TuneComposer {
 public:
  TuneComposer();
  ~TuneComposer();
  TuneComposer(TuneComposer&&) noexcept;
  TuneComposer& operator=(TuneComposer&&) noexcept;
  TuneComposer(const TuneComposer&) = delete;
  TuneComposer& operator=(const TuneComposer&) = delete;

  bool Step(std::size_t maxFrames);
  bool Done() const;
  // The WAV file: complete once Done(), partly written before.
  const std::vector<std::uint8_t>& Wav() const;
  // The share of the work done, 0 to 1 (1 exactly when Done()).
  double Progress() const;

  // The WAV file's bytes, moved out (complete once Done()).
  std::vector<std::uint8_t> TakeWav();

 private:
  struct Work;
  std::unique_ptr<Work> work_;
};

}  // namespace composer
