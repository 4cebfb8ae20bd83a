// PNG decoding in the browser: the header passes the checks the desktop decoder makes
// (png_checks.h), the pixels come from the browser's own decode of the preloaded file.
#include "media/png_decoder.h"

#include <iterator>
#include <string>
#include <vector>

#include "media/web/browser_pictures.h"

namespace media {

platform::TGLImage DecodePng(std::istream& stream) {
  // A file larger than the largest picture's pixels is no picture of ours.
  std::vector<std::uint8_t> bytes;
  char chunk[1 << 14];
  while (stream.read(chunk, sizeof chunk) || stream.gcount() > 0) {
    bytes.insert(bytes.end(), chunk, chunk + stream.gcount());
    if (bytes.size() > kMaxPngBytes) throw PngError("damaged PNG picture (file larger than any picture)");
  }
  return DecodePng(bytes.data(), bytes.size());
}

platform::TGLImage DecodePng(const std::uint8_t* data, std::size_t size) {
  CheckPngHeader(data, size);
  std::string error;
  platform::TGLImage img = web::BrowserPicture(data, size, error);
  if (img.width == 0) throw PngError("damaged PNG picture (" + error + ")");
  return img;
}

}  // namespace media
