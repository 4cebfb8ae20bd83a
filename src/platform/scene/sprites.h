#pragma once
#include <string>
#include <vector>

#include "platform/scene/glyph_atlas.h"
#include "platform/scene/material.h"
#include "platform/scene/scene_object.h"

namespace platform {

// What both kinds of sprite hold: their size, kSide by kSide until set, and what they show.
template <int kSide>
class TGLSpriteOf : public TGLBaseSceneObject {
 public:
  using TGLBaseSceneObject::TGLBaseSceneObject;
  float Width = kSide;
  float Height = kSide;
  TGLMaterial Material;
};

// Camera-facing upright square, Width x Scale.x by Height x Scale.y scene units at Position.
class TGLSprite : public TGLSpriteOf<1> {
 public:
  using TGLSpriteOf::TGLSpriteOf;
};

// Screen-space sprite: client pixels, centred on Position.x/y, no depth test, never picked.
class TGLHUDSprite : public TGLSpriteOf<16> {
 public:
  using TGLSpriteOf::TGLSpriteOf;
};

// Screen-space text; Position.x/y is the top-left corner of the first line, in client pixels.
// Text holds code page 1251 codes, as the bitmap font reads them (Utf8ToCp1251 makes them).
// Its glyph boxes are laid out here once, for picking and drawing alike.
class TGLHUDText : public TGLBaseSceneObject {
 public:
  using TGLBaseSceneObject::TGLBaseSceneObject;
  TGLBitmapFont* BitmapFont = nullptr;
  std::string Text;
  TColor4f ModulateColor{1, 1, 1, 1};

  // The glyph boxes of Text at Position, laid out again only when the font, the text or the
  // position changed. A font that cannot be built gives no boxes (the text shows nothing).
  const std::vector<TGLGlyphQuad>& GlyphBoxes();

 private:
  struct LaidOut {
    TGLBitmapFont* font = nullptr;
    std::uint64_t generation = 0;  // the font's build it was laid out with
    std::string text;
    float x = 0, y = 0;
    bool valid = false;
    std::vector<TGLGlyphQuad> boxes;
  } laidOut_;
};

}  // namespace platform
