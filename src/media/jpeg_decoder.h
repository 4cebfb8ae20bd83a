#pragma once
// The splash pictures are JPEGs stored inside the program; the main form decodes them here
// and hands the window the pixels.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/scene/material.h"

namespace media {

// Decodes a JPEG to 8-bit RGB. An empty picture (width 0) when the bytes are not one, with
// the reason in error.
platform::TGLImage DecodeJpeg(const std::uint8_t* data, std::size_t size, std::string& error);

}  // namespace media
