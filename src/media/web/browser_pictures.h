#pragma once
// Pictures decoded by the browser: the page preloads the data folder and decodes every PNG
// and JPEG in it as it loads; the bytes handed in name which one.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/scene/material.h"

namespace media::web {

// RGBA 8-bit pixels of the preloaded picture holding exactly these bytes. An empty picture
// (width 0) with the reason in error when no preloaded file holds them or the browser could
// not decode it.
platform::TGLImage BrowserPicture(const std::uint8_t* data, std::size_t size, std::string& error);

}  // namespace media::web
