#pragma once
#include <array>
#include <string>

#include "platform/scene/glyph_atlas.h"
#include "platform/scene/material.h"

namespace platform {

// The bitmap font's glyphs as the FreeType rasteriser draws them at one pixel scale, kept in
// a file so a build without FreeType (the browser) shows the same text. The asset tool writes
// one file per scale; the glyph boxes, bearings and atlas are in atlas pixels, the advance,
// line height and ascent in client pixels, exactly as TGLWindowsBitmapFont holds them.
struct FontAtlas {
  std::string face;  // file name of the typeface it was drawn from, for the record
  int height = 0;    // the font's Height: negative is the em height in client pixels
  int pixelScale = 1;
  int lineHeight = 0;
  int ascent = 0;
  int firstChar = 0, lastChar = 0;  // code page 1251 codes
  std::array<TGLGlyph, 256> glyphs{};
  TGLImage atlas;  // RGBA 8-bit, white with coverage alpha
};

// The file's bytes; the atlas must be RGBA 8-bit, white with coverage alpha.
std::string SerialiseFontAtlas(const FontAtlas& font);
// Throws std::runtime_error naming `name` and the fault for anything malformed: a glyph
// outside the atlas, a code outside the font's range, a truncated or overlong picture.
FontAtlas ParseFontAtlas(const std::string& bytes, const std::string& name);

FontAtlas ReadFontAtlas(const std::string& path);
void WriteFontAtlas(const FontAtlas& font, const std::string& path);

// The data folder's name for the atlas at a scale: Font/score.atlas, Font/score@2x.atlas.
inline std::string FontAtlasFile(int pixelScale) {
  return pixelScale == 1 ? "Font/score.atlas" : "Font/score@" + std::to_string(pixelScale) + "x.atlas";
}

}  // namespace platform
