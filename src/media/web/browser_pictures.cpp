/*
 * Finds which preloaded file holds the given bytes, asks emscripten for the pixels the browser
 * decoded under that path, and copies them into the returned image.
 */
#include "media/web/browser_pictures.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <cstring>

#include "media/picture_index.h"

namespace media::web {

platform::TGLImage BrowserPicture(const std::uint8_t* data, std::size_t size, std::string& error) {
  // The preloaded files are all there before main starts; pictures load on one thread.
  static const PictureIndex index("/", {".png", ".jpg", ".jpeg"});
  platform::TGLImage img;
  const std::string path = index.Find(data, size);
  if (path.empty()) {
    error = "not among the page's preloaded pictures";
    return img;
  }
  int w = 0, h = 0;
  char* pixels = emscripten_get_preloaded_image_data(path.c_str(), &w, &h);
  if (pixels == nullptr || w <= 0 || h <= 0) {
    // The block may exist even when a side is not positive; free takes null too, so one call
    // covers both cases.
    std::free(pixels);
    error = "the browser could not decode " + path;
    return img;
  }
  img.width = w;
  img.height = h;
  img.channels = 4;
  img.bitDepth = 8;
  // Four bytes per pixel with no row padding: 2 by 3 pixels take 24 bytes.
  const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
  img.pixels.resize(bytes);
  std::memcpy(img.pixels.data(), pixels, bytes);
  std::free(pixels);
  return img;
}

}  // namespace media::web
