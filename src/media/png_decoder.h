#pragma once
#include <cstddef>
#include <cstdint>
#include <istream>
#include <stdexcept>

#include "platform/scene/material.h"

namespace media {

struct PngError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Pictures larger than this in either direction are refused as damaged.
constexpr std::uint32_t kMaxPngSide = 8192;
// And so is a picture whose decoded pixels would take more than this: room for 4096 x 4096
// RGBA at 8 bits, while a small file declaring 8192 x 8192 cannot make us take gigabytes.
constexpr std::size_t kMaxPngBytes = std::size_t{64} << 20;

bool HasPngSignature(const std::uint8_t* data, std::size_t size);

// Decodes a whole PNG from the stream's current position: palette to RGB, grey below 8
// bits to 8 bits, tRNS to alpha, 8 and 16 bits per channel kept, interlacing resolved.
// Throws PngError (a message without file name) on anything that is not a sound PNG.
platform::TGLImage DecodePng(std::istream& stream);
platform::TGLImage DecodePng(const std::uint8_t* data, std::size_t size);

}  // namespace media
