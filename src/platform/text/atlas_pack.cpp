/*
 * Packs the rasterised glyphs into one RGBA image in two passes. The first gives each glyph its
 * place and stores it in the glyph table; the second needs those places, and the height they lead
 * to, to copy the coverage into the alpha channel.
 */
#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/text/glyphs.h"

namespace platform::text {
namespace {

// Smallest power of two not below v: 66 gives 128, 128 stays 128, 0 gives 1.
std::uint32_t NextPowerOfTwo(std::uint32_t v) {
  std::uint32_t p = 1;
  while (p < v) p <<= 1;
  return p;
}

}  // namespace

TGLImage PackAtlas(RasterisedGlyphs& glyphs, const GlyphRequest& request) {
  // Shelf packing: glyphs left to right, 2 px apart and 1 px off the edges, so linear
  // filtering never mixes neighbours.
  const int atlasWidth = 512 * request.scale;
  constexpr int kPad = 2;
  int penX = kPad / 2, penY = kPad / 2, shelf = 0;
  for (const GlyphPicture& p : glyphs.pictures) {
    // The code is the index, so the glyph table must reach every picture's code.
    TGLGlyph& g = glyphs.glyphs[static_cast<std::size_t>(p.code)];
    // Without this test a glyph wider than a whole shelf would be placed past the right edge, even
    // after a wrap.
    if (g.width + kPad > atlasWidth)
      throw std::runtime_error("bitmap font: glyph too wide for the atlas at " +
                               std::to_string(request.height) + " px");
    // At scale 1 a glyph 20 wide still fits at penX 491 (491 + 20 + 1 = 512) but wraps from 492.
    if (penX + g.width + kPad / 2 > atlasWidth) {
      penX = kPad / 2;
      penY += shelf + kPad;
      shelf = 0;
    }
    g.atlasX = penX;
    g.atlasY = penY;
    penX += g.width + kPad;
    // The tallest glyph so far sets how far down the next shelf starts.
    shelf = std::max(shelf, g.height);
  }

  // White everywhere, even where transparent, so filtering at glyph edges never darkens.
  TGLImage atlas;
  atlas.width = atlasWidth;
  // The last shelf was never added to penY, so it is added here: penY 35 and shelf 30 need 66 rows
  // and get 128.
  atlas.height = static_cast<int>(NextPowerOfTwo(static_cast<std::uint32_t>(penY + shelf + kPad / 2)));
  atlas.channels = 4;
  atlas.bitDepth = 8;
  atlas.pixels.assign(atlas.rowBytes() * static_cast<std::size_t>(atlas.height), 255);
  for (std::size_t i = 3; i < atlas.pixels.size(); i += 4) atlas.pixels[i] = 0;
  for (const GlyphPicture& p : glyphs.pictures) {
    const TGLGlyph& g = glyphs.glyphs[static_cast<std::size_t>(p.code)];
    const auto width = static_cast<std::size_t>(g.width);
    for (int row = 0; row < g.height; ++row) {
      std::uint8_t* dst = atlas.pixels.data() + static_cast<std::size_t>(g.atlasY + row) * atlas.rowBytes() +
                          static_cast<std::size_t>(g.atlasX) * 4;
      // Coverage is one byte per pixel with no row padding, so it must hold width * height bytes.
      const std::uint8_t* src = p.coverage.data() + static_cast<std::size_t>(row) * width;
      for (std::size_t col = 0; col < width; ++col) dst[col * 4 + 3] = src[col];
    }
  }
  return atlas;
}

}  // namespace platform::text
