#pragma once
#include "platform/scene/sprites.h"

// A ball: a textured sprite that drifts, wavers and bounces, and once set off swells into an
// explosion and fades. Applies the chain rule to itself every frame.
class TSphere : public platform::TGLSprite {
 public:
  explicit TSphere(platform::TGLBaseSceneObject* owner);

  void Progress(float dt);

  float fSpeed = 0;
  bool fExploding = false;
  bool fFading = false;
};
