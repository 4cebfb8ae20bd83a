#pragma once
// Where the bitmap font's glyphs come from, one source a build: rasterised from a typeface
// with FreeType on the desktop (freetype_glyphs.cpp), read from the atlas the asset tool drew
// at build time where FreeType is absent (atlas_font.cpp). Either way the font installs them
// alike (bitmap_font.cpp).
#include "platform/text/font_atlas.h"

namespace platform {

class TGLWindowsBitmapFont;

// The font's glyphs, metrics and atlas at its pixel scale, with the typeface's file as face;
// throws std::runtime_error when the build's source has none for this font.
FontAtlas LoadGlyphs(const TGLWindowsBitmapFont& font);

}  // namespace platform
