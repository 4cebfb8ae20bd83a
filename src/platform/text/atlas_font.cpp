// The bitmap font where FreeType is absent (the browser): the glyphs, metrics and atlas the
// asset tool drew with the FreeType rasteriser at build time, read from the data folder at
// the font's pixel scale.
#include <cassert>
#include <stdexcept>
#include <utility>

#include "platform/text/bitmap_font.h"
#include "platform/text/font_atlas.h"

namespace platform {

void TGLWindowsBitmapFont::Build() {
  if (Built()) return;
  assert(Height != 0);
  const std::string name = FontAtlasFile(PixelScale());
  FontAtlas font = ReadFontAtlas(name);
  // The atlas was drawn for one font: another size or range would lay out wrongly.
  if (font.height != Height || font.firstChar > FirstChar || font.lastChar < LastChar ||
      font.pixelScale != PixelScale())
    throw std::runtime_error("font atlas " + name + ": drawn for height " + std::to_string(font.height) +
                             ", codes " + std::to_string(font.firstChar) + ".." +
                             std::to_string(font.lastChar) + " at scale " + std::to_string(font.pixelScale) +
                             ", not for this font");
  file_ = font.face;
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
