#pragma once
// Crafts PNG files for the media tests: sound ones through libpng's own writer, damaged
// ones from raw chunks.
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace media_test {

using Bytes = std::vector<std::uint8_t>;

struct PngPicture {
  int width = 1;
  int height = 1;
  int colorType = PNG_COLOR_TYPE_RGBA;
  int bitDepth = 8;
  bool interlaced = false;
  Bytes rows;  // packed as in the file: bits packed high first, 16-bit samples big-endian
  std::vector<png_color> palette;
  Bytes paletteAlpha;                     // tRNS for a palette picture
  std::optional<png_color_16> keyColour;  // tRNS for grey and RGB pictures
};

inline Bytes WritePng(const PngPicture& pic) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, size_t n) {
        auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
        o->insert(o->end(), data, data + n);
      },
      [](png_structp) {});
  png_set_IHDR(png, info, static_cast<png_uint_32>(pic.width), static_cast<png_uint_32>(pic.height),
               pic.bitDepth, pic.colorType, pic.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!pic.palette.empty()) png_set_PLTE(png, info, pic.palette.data(), static_cast<int>(pic.palette.size()));
  if (!pic.paletteAlpha.empty())
    png_set_tRNS(png, info, pic.paletteAlpha.data(), static_cast<int>(pic.paletteAlpha.size()), nullptr);
  if (pic.keyColour) {
    png_color_16 key = *pic.keyColour;
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  png_write_info(png, info);
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  std::vector<png_bytep> rows(static_cast<std::size_t>(pic.height));
  Bytes pixels = pic.rows;
  pixels.resize(rowBytes * rows.size());
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = pixels.data() + y * rowBytes;
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

inline void Put32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// One chunk with its length and CRC.
inline Bytes Chunk(const char* type, const Bytes& data) {
  Bytes out;
  Put32(out, static_cast<std::uint32_t>(data.size()));
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  Put32(out, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
  return out;
}

inline Bytes Signature() { return {137, 'P', 'N', 'G', 13, 10, 26, 10}; }

inline Bytes IhdrData(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t colorType) {
  Bytes d;
  Put32(d, width);
  Put32(d, height);
  d.insert(d.end(), {depth, colorType, 0, 0, 0});
  return d;
}

// A sound header that promises a picture far beyond what any file of ours holds.
inline Bytes HugeHeaderPng(std::uint32_t width, std::uint32_t height) {
  Bytes out = Signature();
  for (const Bytes& c : {Chunk("IHDR", IhdrData(width, height, 8, PNG_COLOR_TYPE_RGBA)),
                         Chunk("IDAT", Bytes{0x78, 0x9c, 0x03, 0x00}), Chunk("IEND", {})})
    out.insert(out.end(), c.begin(), c.end());
  return out;
}

// The start of a JFIF file: what a JPEG renamed to .png looks like.
inline Bytes JpegBytes() {
  Bytes out = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J',  'F',  'I',  'F',
               0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00};
  for (int i = 0; i < 200; ++i) out.push_back(static_cast<std::uint8_t>(i * 37));
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

// A small RGBA picture whose pixels follow from the seed.
inline PngPicture RgbaPicture(int width, int height, unsigned seed, bool interlaced = false) {
  PngPicture pic;
  pic.width = width;
  pic.height = height;
  pic.interlaced = interlaced;
  pic.rows.resize(static_cast<std::size_t>(width * height * 4));
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto& b : pic.rows) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    b = static_cast<std::uint8_t>(x);
  }
  return pic;
}

}  // namespace media_test
