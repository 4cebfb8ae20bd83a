#include "platform/text/bitmap_font.h"

#include <cassert>
#include <utility>

#include "platform/text/glyphs.h"
#include "platform/text/typeface.h"

namespace platform {

void TGLWindowsBitmapFont::Build() {
  if (Built()) return;
  assert(Height != 0);
  assert(FirstChar >= 0 && FirstChar <= LastChar && LastChar <= 255);
  const text::Typeface typeface = text::ChooseTypeface(FontName, FallbackFile);
  const text::GlyphRequest request{Height, FirstChar, LastChar, PixelScale()};
  text::RasterisedGlyphs glyphs = text::RasteriseGlyphs(typeface, request);
  TGLImage atlas = text::PackAtlas(glyphs, request);
  file_ = typeface.path;
  Install(std::move(atlas), glyphs.glyphs, glyphs.lineHeight, glyphs.ascent);
}

std::string TGLWindowsBitmapFont::ResolvedFile() {
  Build();
  return file_;
}

std::vector<TGLGlyphQuad> TGLWindowsBitmapFont::Layout(const std::string& utf8, float x, float y) {
  return LayoutCodes(Utf8ToCp1251(utf8), x, y);
}

}  // namespace platform
