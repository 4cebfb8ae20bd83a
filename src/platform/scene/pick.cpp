#include "platform/scene/pick.h"

#include <cmath>

#include "platform/scene/glyph_atlas.h"
#include "platform/scene/sprites.h"

namespace platform {
namespace {

struct Region {
  float x0, y0, x1, y1;
  bool overlaps(float ax0, float ay0, float ax1, float ay1) const {
    return ax0 < x1 && x0 < ax1 && ay0 < y1 && y0 < ay1;
  }
};

struct PickState {
  const TGLCamera& camera;
  int vw, vh;
  Region region;
  TGLBaseSceneObject* sprite = nullptr;
  TGLBaseSceneObject* text = nullptr;
};

void visit(TGLBaseSceneObject* obj, PickState& st) {
  if (!obj->Visible) return;
  if (auto* s = dynamic_cast<TGLSprite*>(obj)) {
    const float ppu = st.camera.PixelsPerUnit(st.vw);
    const float hw = std::fabs(s->Width * s->Scale.x) * 0.5f * ppu;
    const float hh = std::fabs(s->Height * s->Scale.y) * 0.5f * ppu;
    const TClientPoint c = st.camera.SceneToClient(s->AbsolutePosition(), st.vw, st.vh);
    if (hw > 0 && hh > 0 && st.region.overlaps(c.x - hw, c.y - hh, c.x + hw, c.y + hh)) st.sprite = s;
  } else if (auto* t = dynamic_cast<TGLHUDText*>(obj)) {
    if (st.text == nullptr) {
      for (const TGLGlyphQuad& q : t->GlyphBoxes()) {
        if (st.region.overlaps(q.x0, q.y0, q.x1, q.y1)) {
          st.text = t;
          break;
        }
      }
    }
  }
  for (TGLBaseSceneObject* child : obj->ChildList()) visit(child, st);
}

}  // namespace

TGLBaseSceneObject* PickObject(const TGLBaseSceneObject& root, const TGLCamera& camera, int vw, int vh, int x,
                               int y) {
  PickState st{camera, vw, vh,
               Region{static_cast<float>(x) - 1, static_cast<float>(y) - 1, static_cast<float>(x) + 1,
                      static_cast<float>(y) + 1}};
  if (!root.Visible) return nullptr;
  for (TGLBaseSceneObject* child : root.ChildList()) visit(child, st);
  return st.sprite != nullptr ? st.sprite : st.text;
}

}  // namespace platform
