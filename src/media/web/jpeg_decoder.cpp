// The splash JPEGs decoded by the browser: the page preloads the same pictures the program
// holds, and the bytes find their file.
#include "media/jpeg_decoder.h"

#include "media/web/browser_pictures.h"

namespace media {

platform::TGLImage DecodeJpeg(const std::uint8_t* data, std::size_t size, std::string& error) {
  if (data == nullptr || size == 0) {
    error = "no picture data";
    return {};
  }
  if (size < 3 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF) {
    error = "Not a JPEG file: starts with 0x" + std::to_string(data[0]) + " 0x" +
            std::to_string(size > 1 ? data[1] : 0);
    return {};
  }
  platform::TGLImage rgba = web::BrowserPicture(data, size, error);
  if (rgba.width == 0) return rgba;
  // 8-bit RGB, as the desktop's decoder gives it: a JPEG has no alpha.
  platform::TGLImage img;
  img.width = rgba.width;
  img.height = rgba.height;
  img.channels = 3;
  img.bitDepth = 8;
  const std::size_t count = static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height);
  img.pixels.resize(count * 3);
  for (std::size_t i = 0; i < count; ++i) {
    img.pixels[3 * i] = rgba.pixels[4 * i];
    img.pixels[3 * i + 1] = rgba.pixels[4 * i + 1];
    img.pixels[3 * i + 2] = rgba.pixels[4 * i + 2];
  }
  return img;
}

}  // namespace media
