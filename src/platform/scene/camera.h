#pragma once
#include "platform/scene/scene_object.h"

namespace platform {

enum class TGLCameraStyle { csPerspective, csOrthogonal };

struct TClientPoint {
  float x = 0, y = 0;
};

// Orthogonal camera looking along -z with +y up. For a viewport vw x vh pixels it shows a
// half-width of 50 / (FocalLength x SceneScale) scene units around its own x, y.
class TGLCamera : public TGLBaseSceneObject {
 public:
  using TGLBaseSceneObject::TGLBaseSceneObject;
  TGLCameraStyle CameraStyle = TGLCameraStyle::csOrthogonal;
  float FocalLength = 50;
  float SceneScale = 0.07f;
  float DepthOfView = 100;

  float HalfWidth() const { return 50.0f / (FocalLength * SceneScale); }
  float HalfHeight(int vw, int vh) const;
  float PixelsPerUnit(int vw) const;
  TVector3f ClientToScene(float px, float py, int vw, int vh) const;  // z = 0
  TClientPoint SceneToClient(TVector3f p, int vw, int vh) const;
};

}  // namespace platform
