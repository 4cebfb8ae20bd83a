#pragma once
// The bitmap font the game's texts use, rasterised with FreeType from a typeface that
// fontconfig finds.
#include <string>
#include <vector>

#include "platform/scene/glyph_atlas.h"
#include "platform/text/cp1251.h"

namespace platform {

// Bitmap font: the glyphs of code page 1251 codes FirstChar..LastChar rasterised in white
// (alpha = coverage) into one atlas, so a text shows its modulation colour. The typeface
// FontName is looked up through fontconfig; where it is absent (or none is named) a sans
// typeface that covers Cyrillic (DejaVu Sans) stands in. The game's own font is the main
// form's to set.
class TGLWindowsBitmapFont : public TGLBitmapFont {
 public:
  std::string FontName;  // none: the stand-in sans
  int Height = -16;      // negative: character height in pixels
  TColor4f FontColor{0, 0, 0, 1};
  int FirstChar = 32;
  int LastChar = 255;
  // Tried last when fontconfig finds neither FontName nor a Cyrillic sans.
  std::string FallbackFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

  // Rasterises on first use (choose the typeface, rasterise the glyphs, pack the atlas);
  // throws std::runtime_error when no usable typeface exists.
  void Build() override;

  std::string ResolvedFile();  // the font file actually used

  // Lays out UTF-8 text with its first line's top-left at (x, y); '\n' starts a new line.
  // Characters outside the font are skipped.
  std::vector<TGLGlyphQuad> Layout(const std::string& utf8, float x, float y);

 private:
  std::string file_;
};

}  // namespace platform
