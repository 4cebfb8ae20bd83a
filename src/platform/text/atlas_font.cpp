// The bitmap font's glyphs where FreeType is absent (the browser): the glyphs, metrics and
// atlas the asset tool drew with the FreeType rasteriser at build time, read from the data
// folder at the font's pixel scale.
#include <stdexcept>
#include <string>

#include "platform/text/bitmap_font.h"
#include "platform/text/glyph_source.h"

namespace platform {

FontAtlas LoadGlyphs(const TGLWindowsBitmapFont& font) {
  const std::string name = FontAtlasFile(font.PixelScale());
  FontAtlas atlas = ReadFontAtlas(name);
  // The atlas was drawn for one font: another size or range would lay out wrongly.
  if (atlas.height != font.Height || atlas.firstChar > font.FirstChar || atlas.lastChar < font.LastChar ||
      atlas.pixelScale != font.PixelScale())
    throw std::runtime_error("font atlas " + name + ": drawn for height " + std::to_string(atlas.height) +
                             ", codes " + std::to_string(atlas.firstChar) + ".." +
                             std::to_string(atlas.lastChar) + " at scale " +
                             std::to_string(atlas.pixelScale) + ", not for this font");
  return atlas;
}

}  // namespace platform
