#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/text/cp1251.h"
#include "platform/text/glyphs.h"

namespace platform::text {
namespace {

int RoundPixels(FT_Pos v) { return static_cast<int>(std::lround(static_cast<double>(v) / 64.0)); }

// The face's glyph for a code; 0 when the code is unused or the face lacks it.
FT_UInt GlyphIndex(FT_Face face, int code) {
  const char32_t cp = Cp1251ToUnicode(static_cast<unsigned>(code));
  if (cp == 0 && code != 0) return 0;
  return FT_Get_Char_Index(face, cp);
}

// Negative height: the em height in pixels; positive: the whole cell (ascender + descender).
void SizeFace(const Typeface& t, int height, int factor) {
  FT_Error sizeError;
  if (height < 0) {
    sizeError = FT_Set_Pixel_Sizes(t.face.get(), 0, static_cast<FT_UInt>(-height * factor));
  } else {
    FT_Size_RequestRec request{};
    request.type = FT_SIZE_REQUEST_TYPE_CELL;
    request.height = static_cast<FT_Long>(height) * factor * 64;
    sizeError = FT_Request_Size(t.face.get(), &request);
  }
  if (sizeError != 0)
    throw std::runtime_error("bitmap font: cannot size " + t.path + " to " + std::to_string(height) + " px" +
                             (factor > 1 ? " at scale " + std::to_string(factor) : ""));
}

// Advances come from the face at its client size, so a text lays out alike at every scale;
// only the glyphs' pictures are rasterised larger. -1 where the face has none.
std::array<int, 256> ClientAdvances(FT_Face face, const GlyphRequest& r) {
  std::array<int, 256> advance;
  advance.fill(-1);
  if (r.scale <= 1) return advance;
  for (int code = r.firstChar; code <= r.lastChar; ++code) {
    const FT_UInt index = GlyphIndex(face, code);
    if (index != 0 && FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) == 0)
      advance[static_cast<std::size_t>(code)] = RoundPixels(face->glyph->advance.x);
  }
  return advance;
}

// The glyph slot's bitmap as one coverage byte per pixel.
std::vector<std::uint8_t> Coverage(const FT_Bitmap& bitmap, int width, int height, const std::string& path) {
  std::vector<std::uint8_t> coverage(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
  if (!mono && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
    throw std::runtime_error("bitmap font: unexpected glyph pixel format in " + path);
  const int grays = std::max(2, static_cast<int>(bitmap.num_grays));
  for (int row = 0; row < height; ++row) {
    const unsigned char* src = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
    std::uint8_t* dst = coverage.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width);
    for (int col = 0; col < width; ++col) {
      if (mono)
        dst[col] = (src[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
      else
        dst[col] = grays == 256 ? src[col] : static_cast<std::uint8_t>(src[col] * 255 / (grays - 1));
    }
  }
  return coverage;
}

}  // namespace

RasterisedGlyphs RasteriseGlyphs(const Typeface& typeface, const GlyphRequest& r) {
  FT_Face face = typeface.face.get();
  RasterisedGlyphs out;
  SizeFace(typeface, r.height, 1);
  const FT_Size_Metrics& metrics = face->size->metrics;
  out.ascent = RoundPixels(metrics.ascender);
  const int descent = -RoundPixels(metrics.descender);
  // Never closer than the face's full extent, so descenders do not touch the next line.
  out.lineHeight = std::max(RoundPixels(metrics.height), out.ascent + descent);
  const std::array<int, 256> clientAdvance = ClientAdvances(face, r);
  if (r.scale > 1) SizeFace(typeface, r.height, r.scale);

  for (int code = r.firstChar; code <= r.lastChar; ++code) {
    const FT_UInt index = GlyphIndex(face, code);
    if (index == 0) continue;  // not in the typeface: layout skips it
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) != 0) continue;
    const FT_GlyphSlot slot = face->glyph;
    TGLGlyph& g = out.glyphs[static_cast<std::size_t>(code)];
    g.present = true;
    const int advance = clientAdvance[static_cast<std::size_t>(code)];
    g.advance = advance >= 0 ? advance : RoundPixels(slot->advance.x) / r.scale;
    g.bearingX = slot->bitmap_left;
    g.bearingY = slot->bitmap_top;
    g.width = static_cast<int>(slot->bitmap.width);
    g.height = static_cast<int>(slot->bitmap.rows);
    if (g.width == 0 || g.height == 0) {
      g.width = g.height = 0;  // a blank: it advances the pen and has no picture
      continue;
    }
    out.pictures.push_back({code, Coverage(slot->bitmap, g.width, g.height, typeface.path)});
  }
  return out;
}

}  // namespace platform::text
