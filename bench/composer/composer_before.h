#pragma once
#include <string>

namespace composer_before {

// The WAV file's bytes, as the asset tool composed them before the composer library.
std::string ComposeTuneWav();

}  // namespace composer_before
