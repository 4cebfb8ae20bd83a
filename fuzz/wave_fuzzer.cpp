// libFuzzer target for the game's WAV reader: any input is either read or refused, the block
// never holds more bytes than the input, outputs are written only as the reader promises, and
// nothing leaks (a replaced data block included). Anything else is a bug.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>

#include "media/openal.h"
#include "media/wave_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t length) {
  using namespace openal;
  constexpr ALenum kUnwritten = -7;
  void* const untouched = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x5a5a));
  ALenum format = kUnwritten;
  void* data = untouched;
  ALsizei size = -7, freq = -7;
  std::istringstream stream(std::string(reinterpret_cast<const char*>(bytes), length));
  bool ok = false;
  try {
    ok = ReadWave(stream, format, data, size, freq);
  } catch (const std::length_error&) {
    // Too many chunks: a block read before is released and said so, or nothing was written.
    if (!(data == untouched && size == -7) && !(data == nullptr && size == 0)) __builtin_trap();
    return 0;
  }

  if (length < 36 && (format != kUnwritten || data != untouched || size != -7 || freq != -7))
    __builtin_trap();  // too short for a header: nothing may be written
  if (format != kUnwritten && (format < AL_FORMAT_MONO8 || format > AL_FORMAT_STEREO16)) __builtin_trap();
  if (!ok) {
    if (data != untouched || size != -7) __builtin_trap();
    return 0;
  }
  if (size < 0 || static_cast<std::size_t>(size) > length) __builtin_trap();
  if ((size == 0) != (data == nullptr)) __builtin_trap();
  if (size > 0) {
    // Every byte of the block is readable (ASan checks).
    volatile unsigned sum = 0;
    for (ALsizei i = 0; i < size; ++i) sum = sum + static_cast<const unsigned char*>(data)[i];
    (void)sum;
  }
  FreeWave(data);
  return 0;
}
