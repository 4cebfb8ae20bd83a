/*
 * Builds the font on demand: the glyph source supplies face, metrics and atlas, and the base class
 * takes them over.
 */
#include "platform/text/bitmap_font.h"

#include <cassert>
#include <utility>

#include "platform/text/glyph_source.h"

namespace platform {

void TGLWindowsBitmapFont::Build() {
  // Once built, later changes to Height or the range do not trigger a rebuild here.
  if (Built()) return;
  assert(Height != 0);
  assert(FirstChar >= 0 && FirstChar <= LastChar && LastChar <= 255);
  // If this throws, file_ and the installed atlas are still untouched.
  FontAtlas font = LoadGlyphs(*this);
  file_ = std::move(font.face);
  Install(std::move(font.atlas), font.glyphs, font.lineHeight, font.ascent);
}

std::string TGLWindowsBitmapFont::ResolvedFile() {
  Build();
  return file_;
}

std::vector<TGLGlyphQuad> TGLWindowsBitmapFont::Layout(const std::string& utf8, float x, float y) {
  return LayoutCodes(Utf8ToCp1251(utf8), x, y);
}

}  // namespace platform
