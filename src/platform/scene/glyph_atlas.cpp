/*
 * Holds a font's rasterised glyphs and lays text out as quads over them. The glyph and metric
 * readers call Build() first, and a build delivers its result through Install, which marks the
 * font built and raises the generation. A new pixel scale only clears that mark, so the old glyphs
 * stay until the next reader.
 */
#include "platform/scene/glyph_atlas.h"

#include <algorithm>
#include <utility>

namespace platform {

void TGLBitmapFont::Install(TGLImage atlas, const std::array<TGLGlyph, 256>& glyphs, int lineHeight,
                            int ascent) {
  atlas_ = std::move(atlas);
  glyphs_ = glyphs;
  lineHeight_ = lineHeight;
  ascent_ = ascent;
  built_ = true;
  ++generation_;
}

void TGLBitmapFont::SetPixelScale(int scale) {
  scale = std::clamp(scale, 1, 8);
  if (scale == pixelScale_) return;
  pixelScale_ = scale;
  built_ = false;  // rasterised again at the next use
}

const TGLImage& TGLBitmapFont::Atlas() {
  Build();
  return atlas_;
}

const TGLGlyph& TGLBitmapFont::Glyph(std::uint8_t code) {
  Build();
  return glyphs_[code];
}

int TGLBitmapFont::LineHeight() {
  Build();
  return lineHeight_;
}

int TGLBitmapFont::Ascent() {
  Build();
  return ascent_;
}

std::vector<TGLGlyphQuad> TGLBitmapFont::LayoutCodes(const std::string& cp1251, float x, float y) {
  Build();
  std::vector<TGLGlyphQuad> quads;
  quads.reserve(cp1251.size());
  const auto scale = static_cast<float>(pixelScale_);
  float penX = x;
  float baseline = y + static_cast<float>(ascent_);
  for (const char c : cp1251) {
    // Plain char may be signed; without the cast, codes from 128 up could index before the table.
    const auto code = static_cast<unsigned char>(c);
    if (code == '\n') {
      penX = x;
      baseline += static_cast<float>(lineHeight_);
      continue;
    }
    const TGLGlyph& g = glyphs_[code];
    if (!g.present) continue;
    // A present glyph with an empty box gives no quad but still moves the pen.
    if (g.width > 0 && g.height > 0) {
      // Atlas pixels are divided down to client pixels: at scale 2, a width of 20 covers 10. The
      // advance is already in client pixels.
      const float x0 = penX + static_cast<float>(g.bearingX) / scale;
      const float y0 = baseline - static_cast<float>(g.bearingY) / scale;
      quads.push_back({x0, y0, x0 + static_cast<float>(g.width) / scale,
                       y0 + static_cast<float>(g.height) / scale, g.atlasX, g.atlasY, g.width, g.height});
    }
    penX += static_cast<float>(g.advance);
  }
  return quads;
}

}  // namespace platform
