#pragma once
#include "platform/scene/camera.h"
#include "platform/scene/scene_object.h"

namespace platform {

// The nearest pickable object drawn within the 2 x 2-pixel region centred on client pixel
// (x, y) of a vw x vh viewport: a sprite anywhere in its square at its current size (the
// last drawn of several wins), otherwise a HUD text over its glyph boxes. HUD sprites are
// never picked; hidden objects and their children neither. nullptr when nothing is there.
TGLBaseSceneObject* PickObject(const TGLBaseSceneObject& root, const TGLCamera& camera, int vw, int vh, int x,
                               int y);

}  // namespace platform
