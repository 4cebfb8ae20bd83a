/*
 * Walks the scene tree depth first, parents before their children, and tests sprites and texts in
 * client pixels. One walk finds the object under a pixel; the other lists each sprite's range of
 * pixels. Both take a sprite's square from the same helper and follow the same strict overlap
 * rule, so their answers agree.
 */
#include "platform/scene/pick.h"

#include <cmath>

#include "platform/scene/glyph_atlas.h"
#include "platform/scene/sprites.h"

namespace platform {
namespace {

struct Region {
  float x0, y0, x1, y1;
  bool overlaps(float ax0, float ay0, float ax1, float ay1) const {
    // Strict comparisons: boxes that merely touch along an edge do not overlap.
    return ax0 < x1 && x0 < ax1 && ay0 < y1 && y0 < ay1;
  }
};

// The pick's 2 x 2-pixel region centred on client pixel (x, y).
Region regionAt(int x, int y) {
  return Region{static_cast<float>(x) - 1, static_cast<float>(y) - 1, static_cast<float>(x) + 1,
                static_cast<float>(y) + 1};
}

// A sprite's square in client pixels at its current size; false when it has no area.
bool spriteSquare(const TGLSprite& s, const TGLCamera& camera, int vw, int vh, Region& square) {
  const float ppu = camera.PixelsPerUnit(vw);
  // The absolute value keeps the square's corners in order when a width or scale is negative.
  const float hw = std::fabs(s.Width * s.Scale.x) * 0.5f * ppu;
  const float hh = std::fabs(s.Height * s.Scale.y) * 0.5f * ppu;
  const TClientPoint c = camera.SceneToClient(s.AbsolutePosition(), vw, vh);
  square = Region{c.x - hw, c.y - hh, c.x + hw, c.y + hh};
  return hw > 0 && hh > 0;
}

// The whole pixels p whose region reaches into (lo, hi): lo < p + 1 and p - 1 < hi, in the
// same float steps as Region::overlaps.
bool pixelsReaching(float lo, float hi, int& first, int& last) {
  // Starts at or below the answer and steps up to the first pixel that passes. For lo = 10 it
  // tries 9, where 10 < 10 fails, and settles on 10; for hi = 20 the other end steps from 21 to
  // 20.
  first = static_cast<int>(std::floor(lo)) - 1;
  while (!(lo < static_cast<float>(first) + 1)) ++first;
  last = static_cast<int>(std::ceil(hi)) + 1;
  while (!(static_cast<float>(last) - 1 < hi)) --last;
  return first <= last;
}

// What one pick carries through the tree. Sprite and text hits stay apart because their priority
// is settled only after the whole walk.
struct PickState {
  const TGLCamera& camera;
  int vw, vh;
  Region region;
  TGLBaseSceneObject* sprite = nullptr;
  TGLBaseSceneObject* text = nullptr;
};

void visit(TGLBaseSceneObject* obj, PickState& st) {
  // Returning before the child loop leaves out the whole subtree of a hidden object.
  if (!obj->Visible) return;
  if (auto* s = dynamic_cast<TGLSprite*>(obj)) {
    Region sq{};
    if (spriteSquare(*s, st.camera, st.vw, st.vh, sq) && st.region.overlaps(sq.x0, sq.y0, sq.x1, sq.y1))
      st.sprite = s;
  } else if (auto* t = dynamic_cast<TGLHUDText*>(obj)) {
    // The first text hit is kept, unlike sprites, where each later hit replaces the earlier one.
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

void collect(TGLBaseSceneObject* obj, const TGLCamera& camera, int vw, int vh, std::vector<PickBox>& boxes) {
  if (!obj->Visible) return;
  if (auto* s = dynamic_cast<TGLSprite*>(obj)) {
    Region sq{};
    PickBox box{s};
    // Each call fills two sides of the box, which is stored only if the sprite has an area and
    // both ranges hold a pixel.
    if (spriteSquare(*s, camera, vw, vh, sq) && pixelsReaching(sq.x0, sq.x1, box.left, box.right) &&
        pixelsReaching(sq.y0, sq.y1, box.top, box.bottom))
      boxes.push_back(box);
  }
  for (TGLBaseSceneObject* child : obj->ChildList()) collect(child, camera, vw, vh, boxes);
}

}  // namespace

TGLBaseSceneObject* PickObject(const TGLBaseSceneObject& root, const TGLCamera& camera, int vw, int vh, int x,
                               int y) {
  PickState st{camera, vw, vh, regionAt(x, y)};
  // The root's visibility counts, but the root itself is not tested as a target.
  if (!root.Visible) return nullptr;
  for (TGLBaseSceneObject* child : root.ChildList()) visit(child, st);
  // A sprite wins over a text even if the text comes later in the tree.
  return st.sprite != nullptr ? st.sprite : st.text;
}

std::vector<PickBox> SpriteBoxes(const TGLBaseSceneObject& root, const TGLCamera& camera, int vw, int vh) {
  std::vector<PickBox> boxes;
  if (!root.Visible) return boxes;
  for (TGLBaseSceneObject* child : root.ChildList()) collect(child, camera, vw, vh, boxes);
  return boxes;
}

}  // namespace platform
