#pragma once
// The second and third steps of building a bitmap font: rasterising the glyphs of code page
// 1251 codes from an open typeface, then packing their pictures into one atlas.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/scene/glyph_atlas.h"
#include "platform/text/typeface.h"

namespace platform::text {

// Which glyphs, how large: height as the font's Height (negative: the em height in client
// pixels; positive: the whole cell), rasterised scale times larger.
struct GlyphRequest {
  int height = -21;
  int firstChar = 32, lastChar = 255;
  int scale = 1;
};

// One glyph's coverage, width x height bytes as its metrics say.
struct GlyphPicture {
  int code;
  std::vector<std::uint8_t> coverage;
};

struct RasterisedGlyphs {
  std::array<TGLGlyph, 256> glyphs{};  // metrics; PackAtlas gives each picture its place
  std::vector<GlyphPicture> pictures;  // in code order, glyphs with a picture only
  int lineHeight = 0;
  int ascent = 0;
};

// Throws std::runtime_error when the face cannot be sized or a glyph comes in a pixel format
// other than grey levels or one bit.
RasterisedGlyphs RasteriseGlyphs(const Typeface& typeface, const GlyphRequest& request);

// Places every picture on shelves of an atlas 512 x scale wide and draws it there: white,
// with the coverage as alpha. Throws std::runtime_error when a glyph is wider than the atlas.
TGLImage PackAtlas(RasterisedGlyphs& glyphs, const GlyphRequest& request);

}  // namespace platform::text
