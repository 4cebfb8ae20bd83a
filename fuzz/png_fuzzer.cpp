// libFuzzer target for the game's PNG decoder: any input either decodes or is refused
// with PngError; anything else (a crash, a leak, a sanitizer report, the two readers
// disagreeing) is a bug.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>

#include "media/png_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::optional<platform::TGLImage> fromMemory;
  try {
    fromMemory = media::DecodePng(data, size);
    if (fromMemory->pixels.size() != fromMemory->rowBytes() * static_cast<std::size_t>(fromMemory->height))
      __builtin_trap();
  } catch (const media::PngError&) {
  }
  std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
  try {
    const platform::TGLImage fromStream = media::DecodePng(stream);
    if (!fromMemory || fromStream.pixels != fromMemory->pixels) __builtin_trap();
  } catch (const media::PngError&) {
    if (fromMemory) __builtin_trap();
  }
  return 0;
}
