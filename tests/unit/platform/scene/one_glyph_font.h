#pragma once
// A bitmap font without a typeface: 'A' only, a 4 x 6 client-pixel box advancing 5, white in
// its atlas. It counts every use that asks it to be built (each layout asks once, as do the
// atlas and the metrics) and records the scale it was last built at.
#include <array>
#include <utility>

#include "platform/scene/glyph_atlas.h"

namespace ftest {

class OneGlyphFont : public platform::TGLBitmapFont {
 public:
  int asked = 0;
  int builds = 0;
  int builtAtScale = 0;

  void Build() override {
    ++asked;
    if (Built()) return;
    ++builds;
    Rebuild();
  }

  // A fresh build at the current scale, as when the rasteriser runs again.
  void Rebuild() {
    const int s = PixelScale();
    builtAtScale = s;
    std::array<platform::TGLGlyph, 256> glyphs{};
    platform::TGLGlyph& a = glyphs['A'];
    a = {1, 1, 4 * s, 6 * s, 0, 6 * s, 5, true};
    platform::TGLImage atlas;
    atlas.width = atlas.height = 8 * s;
    atlas.channels = 4;
    atlas.pixels.assign(atlas.rowBytes() * static_cast<std::size_t>(atlas.height), 255);
    Install(std::move(atlas), glyphs, 8, 6);
  }
};

}  // namespace ftest
