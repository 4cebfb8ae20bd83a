// PNG decoding in the browser: the header is checked here with the desktop decoder's errors
// and bounds, the pixels come from the browser's own decode of the preloaded file.
#include "media/png_decoder.h"

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "media/web/browser_pictures.h"

namespace media {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The signature, the IHDR chunk's length and type, width, height, bit depth, colour type.
constexpr std::size_t kHeaderBytes = 26;

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Bytes a pixel takes once decoded as the desktop decoder keeps it (palette to RGB, tRNS
// aside), or 0 for a colour type PNG does not have.
std::size_t PixelBytes(std::uint8_t bitDepth, std::uint8_t colourType) {
  const std::size_t sample = bitDepth == 16 ? 2 : 1;
  switch (colourType) {
    case 0: return sample;
    case 2: return 3 * sample;
    case 3: return 3;
    case 4: return 2 * sample;
    case 6: return 4 * sample;
    default: return 0;
  }
}

void CheckHeader(const std::uint8_t* data, std::size_t size) {
  if (size < kHeaderBytes) throw PngError("truncated PNG picture");
  if (std::memcmp(data + 12, "IHDR", 4) != 0) throw PngError("damaged PNG picture (no IHDR chunk first)");
  const std::uint32_t width = BigEndian32(data + 16), height = BigEndian32(data + 20);
  const std::size_t pixel = PixelBytes(data[24], data[25]);
  if (width == 0 || height == 0 || pixel == 0) throw PngError("damaged PNG picture (unexpected layout)");
  if (width > kMaxPngSide || height > kMaxPngSide)
    throw PngError("picture too large: " + std::to_string(width) + " x " + std::to_string(height) +
                   " (limit " + std::to_string(kMaxPngSide) + " x " + std::to_string(kMaxPngSide) + ")");
  const std::size_t total = std::size_t{width} * height * pixel;
  if (total > kMaxPngBytes)
    throw PngError("picture too large: " + std::to_string(width) + " x " + std::to_string(height) +
                   " takes " + std::to_string((total + (1u << 20) - 1) >> 20) + " MiB decoded (limit " +
                   std::to_string(kMaxPngBytes >> 20) + " MiB)");
}

}  // namespace

bool HasPngSignature(const std::uint8_t* data, std::size_t size) {
  return data && size >= sizeof kSignature && std::memcmp(data, kSignature, sizeof kSignature) == 0;
}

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
  if (!HasPngSignature(data, size)) {
    if (size < sizeof kSignature && (size == 0 || std::memcmp(data, kSignature, size) == 0))
      throw PngError("truncated PNG picture");
    throw PngError("not a PNG picture");
  }
  CheckHeader(data, size);
  std::string error;
  platform::TGLImage img = web::BrowserPicture(data, size, error);
  if (img.width == 0) throw PngError("damaged PNG picture (" + error + ")");
  return img;
}

}  // namespace media
