/*
 * Converts between client pixels and scene units, using one scale for both axes that comes from
 * the viewport width alone.
 */
#include "platform/scene/camera.h"

namespace platform {

float TGLCamera::HalfHeight(int vw, int vh) const {
  return HalfWidth() * static_cast<float>(vh) / static_cast<float>(vw);
}

float TGLCamera::PixelsPerUnit(int vw) const { return static_cast<float>(vw) * 0.5f / HalfWidth(); }

TVector3f TGLCamera::ClientToScene(float px, float py, int vw, int vh) const {
  const float ppu = PixelsPerUnit(vw);
  // Client y grows downward and scene y upward, hence the swapped operands. At default settings,
  // 800 pixels across give 28 pixels per unit.
  return {Position.x + (px - static_cast<float>(vw) * 0.5f) / ppu,
          Position.y + (static_cast<float>(vh) * 0.5f - py) / ppu, 0};
}

TClientPoint TGLCamera::SceneToClient(TVector3f p, int vw, int vh) const {
  const float ppu = PixelsPerUnit(vw);
  return {static_cast<float>(vw) * 0.5f + (p.x - Position.x) * ppu,
          static_cast<float>(vh) * 0.5f - (p.y - Position.y) * ppu};
}

}  // namespace platform
