/*
 * Turns decoded pictures into tightly packed RGBA 8-bit pixels and box-filters such pixels to half
 * size, all in plain memory. Conversion takes two passes over one output buffer: expandToRgba8
 * widens the samples, then applyAlphaRule rewrites alpha bytes and leaves the colours alone.
 * Conversion and halving both work on bands of rows, and the whole-picture calls are the band
 * calls given every row. The converters do not validate their input, so a picture has to pass
 * imageUsable first.
 */
#include "platform/render/pixels.h"

#include <algorithm>
#include <cstring>

namespace platform::render {
namespace {

// Widens count pixels from the first to RGBA 8-bit; 16-bit samples round to the nearest 8-bit
// value.
void expandToRgba8(const TGLImage& img, std::size_t first, std::size_t count, std::uint8_t* out) {
  const int ch = img.channels;
  const bool wide = img.bitDepth == 16;
  const std::uint8_t* src = img.pixels.data() +
                            first * static_cast<std::size_t>(ch) * static_cast<std::size_t>(wide ? 2 : 1);
  auto sample = [&](std::size_t i) -> std::uint8_t {
    if (!wide) return src[i];
    std::uint16_t v;
    // Copied through memcpy because the byte buffer promises no 16-bit alignment; the sample is
    // read in the machine's own byte order.
    std::memcpy(&v, src + i * 2, 2);
    // Adding half the divisor rounds to nearest: 128 gives 0, 129 gives 1 and 65535 gives 255. The
    // largest product still fits 32 bits.
    return static_cast<std::uint8_t>((v * 255u + 32767u) / 65535u);
  };
  if (!wide && ch == 4) {
    std::memcpy(out, src, count * 4);  // the common case: nothing to convert
    return;
  }
  for (std::size_t p = 0; p < count; ++p) {
    const std::size_t s = p * static_cast<std::size_t>(ch);
    std::uint8_t* d = &out[p * 4];
    // One or two channels are grey, the second being alpha. A picture without alpha comes out
    // fully opaque.
    if (ch <= 2) {
      d[0] = d[1] = d[2] = sample(s);
      d[3] = ch == 2 ? sample(s + 1) : 255;
    } else {
      d[0] = sample(s);
      d[1] = sample(s + 1);
      d[2] = sample(s + 2);
      d[3] = ch == 4 ? sample(s + 3) : 255;
    }
  }
}

// Every pixel of the picture's colour at keyPixel becomes transparent.
void keyColour(const TGLImage& img, std::uint8_t* out, std::size_t count, std::size_t keyPixel) {
  // The key is read from the picture, not from out, since out may be a band that does not contain
  // the corner. It goes through the same widening, so 16-bit colours match once they round to the
  // same 8-bit values. Only three bytes are compared: alpha plays no part, and pixels of other
  // colours keep theirs.
  std::uint8_t key[4];
  expandToRgba8(img, keyPixel, 1, key);
  for (std::size_t p = 0; p < count; ++p)
    if (std::memcmp(&out[p * 4], key, 3) == 0) out[p * 4 + 3] = 0;
}

// A plain average without weights, rounded down; it stays within 0..255, so the casts to a byte
// lose nothing.
int luminance(const std::uint8_t* px) { return (px[0] + px[1] + px[2]) / 3; }

void applyAlphaRule(const TGLImage& img, TGLTextureImageAlpha alphaRule, std::uint8_t* out,
                    std::size_t count) {
  // Counts the whole picture, while count covers only the band in out; the bottom-right key needs
  // the former. An empty picture would make all - 1 wrap around.
  const std::size_t all = static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height);
  switch (alphaRule) {
    case TGLTextureImageAlpha::tiaTopLeftPointColorTransparent: keyColour(img, out, count, 0); break;
    case TGLTextureImageAlpha::tiaBottomRightPointColorTransparent:
      keyColour(img, out, count, all - 1);
      break;
    case TGLTextureImageAlpha::tiaOpaque:
      for (std::size_t p = 0; p < count; ++p) out[p * 4 + 3] = 255;
      break;
    case TGLTextureImageAlpha::tiaSuperBlackTransparent:
      for (std::size_t p = 0; p < count; ++p)
        if (out[p * 4] == 0 && out[p * 4 + 1] == 0 && out[p * 4 + 2] == 0) out[p * 4 + 3] = 0;
      break;
    case TGLTextureImageAlpha::tiaAlphaFromIntensity:
    case TGLTextureImageAlpha::tiaLuminance:
      for (std::size_t p = 0; p < count; ++p)
        out[p * 4 + 3] = static_cast<std::uint8_t>(luminance(&out[p * 4]));
      break;
    case TGLTextureImageAlpha::tiaInverseLuminance:
      for (std::size_t p = 0; p < count; ++p)
        out[p * 4 + 3] = static_cast<std::uint8_t>(255 - luminance(&out[p * 4]));
      break;
    default: break;  // as decoded (the square-root variants are not used by the game)
  }
}

}  // namespace

bool imageUsable(const TGLImage& img) {
  // Sizes are tested first so that the product below works on positive numbers. Extra bytes after
  // the last row are accepted.
  if (img.width <= 0 || img.height <= 0 || img.channels < 1 || img.channels > 4) return false;
  if (img.bitDepth != 8 && img.bitDepth != 16) return false;
  return img.pixels.size() >= img.rowBytes() * static_cast<std::size_t>(img.height);
}

void convertToRgba8(const TGLImage& img, TGLTextureImageAlpha alphaRule, std::vector<std::uint8_t>& out) {
  convertRowsToRgba8(img, alphaRule, 0, img.height, out);
}

void convertRowsToRgba8(const TGLImage& img, TGLTextureImageAlpha alphaRule, int firstRow, int rows,
                        std::vector<std::uint8_t>& out) {
  const auto w = static_cast<std::size_t>(img.width);
  const std::size_t count = w * static_cast<std::size_t>(rows);
  // A reused buffer needs no clearing, as the expansion writes all four bytes of each pixel. The
  // band must lie inside the picture.
  out.resize(count * 4);
  expandToRgba8(img, w * static_cast<std::size_t>(firstRow), count, out.data());
  applyAlphaRule(img, alphaRule, out.data(), count);
}

namespace {

// One halved row from rows r0 and r1 (RGBA 8-bit, w wide). Each pixel is one 32-bit word whose
// bytes are averaged two at a time in 16-bit lanes, rounding to nearest.
void halveRow(const std::uint8_t* r0, const std::uint8_t* r1, int w, int nw, std::uint8_t* out) {
  constexpr std::uint32_t kLanes = 0x00FF00FFu;
  for (int x = 0; x < nw; ++x) {
    // The clamp matters only at width 1, where both columns become column 0. At w = 5 the two
    // output pixels read columns 0 to 3.
    const std::size_t a = static_cast<std::size_t>(std::min(2 * x, w - 1)) * 4;
    const std::size_t b = static_cast<std::size_t>(std::min(2 * x + 1, w - 1)) * 4;
    std::uint32_t p[4];
    std::memcpy(&p[0], r0 + a, 4);
    std::memcpy(&p[1], r0 + b, 4);
    std::memcpy(&p[2], r1 + a, 4);
    std::memcpy(&p[3], r1 + b, 4);
    // Four bytes plus the rounding 2 reach at most 1022, so a 16-bit lane never carries into its
    // neighbour. Bytes 1, 2, 2, 2 give (7 + 2) >> 2 = 2.
    const std::uint32_t lo = (p[0] & kLanes) + (p[1] & kLanes) + (p[2] & kLanes) + (p[3] & kLanes) +
                             0x00020002u;
    const std::uint32_t hi = ((p[0] >> 8) & kLanes) + ((p[1] >> 8) & kLanes) + ((p[2] >> 8) & kLanes) +
                             ((p[3] >> 8) & kLanes) + 0x00020002u;
    // The shift pushes the upper lane's low bits into the lower lane, hence the mask after it.
    // Each byte returns to its own position, so byte order does not matter.
    const std::uint32_t v = ((lo >> 2) & kLanes) | (((hi >> 2) & kLanes) << 8);
    std::memcpy(out + static_cast<std::size_t>(x) * 4, &v, 4);
  }
}

}  // namespace

void halve(const std::vector<std::uint8_t>& src, int w, int h, std::vector<std::uint8_t>& dst) {
  dst.resize(static_cast<std::size_t>(std::max(w / 2, 1)) * static_cast<std::size_t>(std::max(h / 2, 1)) * 4);
  halveRows(src.data(), 0, h, w, h, dst.data());
}

void halveRows(const std::uint8_t* band, int firstRow, int rows, int w, int h, std::uint8_t* dst) {
  const int nw = std::max(w / 2, 1), nh = std::max(h / 2, 1);
  const auto rowBytes = static_cast<std::size_t>(w) * 4;
  // Takes a row number of the whole picture and finds it in the band; the clamp serves pictures
  // one row high.
  const auto row = [&](int y) {
    return band + static_cast<std::size_t>(std::min(y, h - 1) - firstRow) * rowBytes;
  };
  // Starts at the first output row whose source pair begins in the band. With firstRow 4 and rows
  // 4 it writes output rows 2 and 3 from source rows 4 to 7. Rows land at their place in the full
  // copy, so successive bands can fill one dst.
  for (int y = (firstRow + 1) / 2; y < nh && 2 * y < firstRow + rows; ++y)
    halveRow(row(2 * y), row(2 * y + 1), w, nw,
             dst + static_cast<std::size_t>(y) * static_cast<std::size_t>(nw) * 4);
}

// The longer side decides: 8 x 3 has four levels, with longer sides 8, 4, 2 and 1.
int mipLevels(int w, int h) {
  int levels = 1;
  while ((std::max(w, h) >> levels) > 0) ++levels;
  return levels;
}

}  // namespace platform::render
