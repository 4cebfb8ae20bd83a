#pragma once
#include <string>

#include "platform/scene/material.h"
#include "platform/scene/scene_object.h"

namespace platform {

class TGLWindowsBitmapFont;

// Camera-facing upright square, Width x Scale.x by Height x Scale.y scene units at Position.
class TGLSprite : public TGLBaseSceneObject {
 public:
  using TGLBaseSceneObject::TGLBaseSceneObject;
  float Width = 1;
  float Height = 1;
  TGLMaterial Material;
};

// Screen-space sprite: client pixels, centred on Position.x/y, no depth test, never picked.
class TGLHUDSprite : public TGLBaseSceneObject {
 public:
  using TGLBaseSceneObject::TGLBaseSceneObject;
  float Width = 16;
  float Height = 16;
  TGLMaterial Material;
};

// Screen-space text; Position.x/y is the top-left corner of the first line, in client pixels.
// Text is UTF-8.
class TGLHUDText : public TGLBaseSceneObject {
 public:
  using TGLBaseSceneObject::TGLBaseSceneObject;
  TGLWindowsBitmapFont* BitmapFont = nullptr;
  std::string Text;
  TColor4f ModulateColor{1, 1, 1, 1};
};

}  // namespace platform
