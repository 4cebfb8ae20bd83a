// The bitmap font's glyphs rasterised with FreeType from the typeface fontconfig finds.
#include <utility>

#include "platform/text/bitmap_font.h"
#include "platform/text/glyph_source.h"
#include "platform/text/glyphs.h"
#include "platform/text/typeface.h"

namespace platform {

// The typeface is closed on return; the result keeps only its path, the metrics and the packed
// picture.
FontAtlas LoadGlyphs(const TGLWindowsBitmapFont& font) {
  const text::Typeface typeface = text::ChooseTypeface(font.FontName, font.FallbackFile);
  const text::GlyphRequest request{font.Height, font.FirstChar, font.LastChar, font.PixelScale()};
  text::RasterisedGlyphs glyphs = text::RasteriseGlyphs(typeface, request);
  FontAtlas out;
  // Must run before the glyphs are copied below: packing writes each picture's atlas position into
  // glyphs, and an earlier copy would lack it.
  out.atlas = text::PackAtlas(glyphs, request);
  out.face = typeface.path;
  out.height = font.Height;
  out.pixelScale = font.PixelScale();
  out.lineHeight = glyphs.lineHeight;
  out.ascent = glyphs.ascent;
  out.firstChar = font.FirstChar;
  out.lastChar = font.LastChar;
  out.glyphs = glyphs.glyphs;
  return out;
}

}  // namespace platform
