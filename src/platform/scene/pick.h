#pragma once
#include <vector>

#include "platform/scene/camera.h"
#include "platform/scene/scene_object.h"

namespace platform {

// The nearest pickable object drawn within the 2 x 2-pixel region centred on client pixel
// (x, y) of a vw x vh viewport: a sprite anywhere in its square at its current size (the
// last drawn of several wins), otherwise a HUD text over its glyph boxes. HUD sprites are
// never picked; hidden objects and their children neither. nullptr when nothing is there.
TGLBaseSceneObject* PickObject(const TGLBaseSceneObject& root, const TGLCamera& camera, int vw, int vh, int x,
                               int y);

// The client pixels at which PickObject finds a sprite when nothing else lies over it,
// inclusive on every side.
struct PickBox {
  TGLBaseSceneObject* object = nullptr;
  int left = 0, top = 0, right = -1, bottom = -1;
};

// Every sprite PickObject could find, with its box, in drawing order.
std::vector<PickBox> SpriteBoxes(const TGLBaseSceneObject& root, const TGLCamera& camera, int vw, int vh);

}  // namespace platform
