/*
 * Reads the JPEG header to size the pixel buffer, then has libjpeg-turbo decode straight into it.
 */
#include "media/jpeg_decoder.h"

#include <turbojpeg.h>

namespace media {

platform::TGLImage DecodeJpeg(const std::uint8_t* data, std::size_t size, std::string& error) {
  platform::TGLImage img;
  if (data == nullptr || size == 0) {
    error = "no picture data";
    return img;
  }
  tjhandle tj = tjInitDecompress();
  if (tj == nullptr) {
    error = "cannot start the JPEG decoder";
    return img;
  }
  int w = 0, h = 0, subsamp = 0, colorspace = 0;
  auto* bytes = const_cast<unsigned char*>(data);
  const auto len = static_cast<unsigned long>(size);
  if (tjDecompressHeader3(tj, bytes, len, &w, &h, &subsamp, &colorspace) != 0 || w <= 0 || h <= 0) {
    // Copied before tjDestroy, as the message text belongs to the handle.
    error = tjGetErrorStr2(tj);
    tjDestroy(tj);
    return img;
  }
  img.width = w;
  img.height = h;
  img.channels = 3;
  img.bitDepth = 8;
  // Rows are packed without padding, matching the pitch of 0 passed below: 640 x 480 takes 921600
  // bytes. Widening before multiplying keeps the product out of int.
  img.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
  // A warning (a damaged tail, say) still leaves a picture worth showing.
  if (tjDecompress2(tj, bytes, len, img.pixels.data(), w, 0, h, TJPF_RGB, 0) != 0 &&
      tjGetErrorCode(tj) == TJERR_FATAL) {
    error = tjGetErrorStr2(tj);
    // Drops the sides set above, so the caller sees width 0.
    img = platform::TGLImage{};
  }
  tjDestroy(tj);
  return img;
}

}  // namespace media
