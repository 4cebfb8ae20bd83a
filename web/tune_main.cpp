// The composer as a WebAssembly module for the page's worker (web/tune.js): one call composes
// the tune into a WAV file kept here, a second gives its size.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "composer/composer.h"

namespace {
std::vector<std::uint8_t> wav;
}  // namespace

extern "C" {

std::uint8_t* compose_tune_wav() {
  wav = composer::ComposeTuneWav();
  return wav.data();
}

std::size_t tune_wav_size() { return wav.size(); }

}  // extern "C"
