#pragma once
// The checks both PNG decoders make, so that a picture is refused alike, in the same words,
// on the desktop (libpng decodes it) and in the browser (the page decodes it once its header
// has passed these checks): the signature, the IHDR chunk that must come first, and the bounds
// on a picture's sides and on its decoded size.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace media {

struct PngError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Pictures larger than this in either direction are refused as damaged.
inline constexpr std::uint32_t kMaxPngSide = 8192;
// And so is a picture whose decoded pixels would take more than this: room for 4096 x 4096
// RGBA at 8 bits, while a small file declaring 8192 x 8192 cannot make us take gigabytes.
inline constexpr std::size_t kMaxPngBytes = std::size_t{64} << 20;

inline constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// What the IHDR chunk's size check reads after the signature: its length, type, width, height.
inline constexpr std::size_t kIhdrSizeBytes = 16;

inline bool HasPngSignature(const std::uint8_t* data, std::size_t size) {
  return data && size >= sizeof kPngSignature && std::memcmp(data, kPngSignature, sizeof kPngSignature) == 0;
}

// Throws unless the bytes start with the signature: bytes that stop inside it (or none at
// all) are a truncated picture, anything else is no PNG.
inline void CheckPngSignature(const std::uint8_t* data, std::size_t size) {
  if (HasPngSignature(data, size)) return;
  if (size < sizeof kPngSignature && (size == 0 || std::memcmp(data, kPngSignature, size) == 0))
    throw PngError("truncated PNG picture");
  throw PngError("not a PNG picture");
}

inline std::uint32_t BigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

// The sides the first chunk declares, read from the bytes after the signature; false when
// they are fewer than kIhdrSizeBytes or the chunk is not IHDR.
inline bool IhdrSize(const std::uint8_t* chunk, std::size_t size, std::uint32_t& width,
                     std::uint32_t& height) {
  if (size < kIhdrSizeBytes || std::memcmp(chunk + 4, "IHDR", 4) != 0) return false;
  width = BigEndian32(chunk + 8);
  height = BigEndian32(chunk + 12);
  return true;
}

inline void CheckPngSides(std::uint32_t width, std::uint32_t height) {
  if (width > kMaxPngSide || height > kMaxPngSide)
    throw PngError("picture too large: " + std::to_string(width) + " x " + std::to_string(height) +
                   " (limit " + std::to_string(kMaxPngSide) + " x " + std::to_string(kMaxPngSide) + ")");
}

// decodedBytes: what the picture's pixels take once decoded.
inline void CheckPngDecodedBytes(std::uint32_t width, std::uint32_t height, std::size_t decodedBytes) {
  if (decodedBytes > kMaxPngBytes)
    throw PngError("picture too large: " + std::to_string(width) + " x " + std::to_string(height) +
                   " takes " + std::to_string((decodedBytes + (std::size_t{1} << 20) - 1) >> 20) +
                   " MiB decoded (limit " + std::to_string(kMaxPngBytes >> 20) + " MiB)");
}

// Bytes a pixel takes once decoded as the desktop decoder keeps it (palette to RGB, tRNS
// aside), or 0 for a colour type PNG does not have.
inline std::size_t PngPixelBytes(std::uint8_t bitDepth, std::uint8_t colourType) {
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

// The whole check of a file's header, for a decoder that learns nothing else before the
// pixels (the browser's): the signature, then IHDR first with a layout PNG has, within bounds.
inline void CheckPngHeader(const std::uint8_t* data, std::size_t size) {
  CheckPngSignature(data, size);
  // The IHDR chunk's bit depth and colour type follow its sides.
  constexpr std::size_t kHeaderBytes = sizeof kPngSignature + kIhdrSizeBytes + 2;
  if (size < kHeaderBytes) throw PngError("truncated PNG picture");
  std::uint32_t width = 0, height = 0;
  if (!IhdrSize(data + sizeof kPngSignature, size - sizeof kPngSignature, width, height))
    throw PngError("damaged PNG picture (no IHDR chunk first)");
  const std::size_t pixel = PngPixelBytes(data[24], data[25]);
  if (width == 0 || height == 0 || pixel == 0) throw PngError("damaged PNG picture (unexpected layout)");
  CheckPngSides(width, height);
  CheckPngDecodedBytes(width, height, std::size_t{width} * height * pixel);
}

}  // namespace media
