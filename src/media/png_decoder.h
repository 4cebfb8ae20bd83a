#pragma once
#include <cstddef>
#include <cstdint>
#include <istream>

#include "media/png_checks.h"
#include "platform/scene/material.h"

namespace media {

// Decodes a whole PNG from the stream's current position: palette to RGB, grey below 8
// bits to 8 bits, tRNS to alpha, 8 and 16 bits per channel kept, interlacing resolved.
// Throws PngError (a message without file name) on anything that is not a sound PNG.
platform::TGLImage DecodePng(std::istream& stream);
platform::TGLImage DecodePng(const std::uint8_t* data, std::size_t size);

}  // namespace media
