#include "platform/window/finger.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/pick.h"
#include "platform/scene/sprites.h"

namespace platform {
namespace {

// The pixels a HUD sprite covers: from its left edge up to, not including, its right edge,
// as a button's hit rectangle around the same centre and size.
bool hudPixels(const TGLHUDSprite& s, TapBox& box) {
  if (!(s.Width > 0 && s.Height > 0)) return false;
  box.left = static_cast<int>(std::ceil(s.Position.x - s.Width / 2));
  box.right = static_cast<int>(std::ceil(s.Position.x + s.Width / 2)) - 1;
  box.top = static_cast<int>(std::ceil(s.Position.y - s.Height / 2));
  box.bottom = static_cast<int>(std::ceil(s.Position.y + s.Height / 2)) - 1;
  return box.left <= box.right && box.top <= box.bottom;
}

// A button's box: what its shown pictures cover; false when it shows none.
bool buttonBox(const TGLBaseSceneObject& button, TapBox& box) {
  bool any = false;
  for (const TGLBaseSceneObject* child : button.ChildList()) {
    const auto* s = dynamic_cast<const TGLHUDSprite*>(child);
    TapBox b;
    if (s == nullptr || !s->Visible || !hudPixels(*s, b)) continue;
    box = any ? TapBox{std::min(box.left, b.left), std::min(box.top, b.top), std::max(box.right, b.right),
                       std::max(box.bottom, b.bottom)}
              : b;
    any = true;
  }
  return any;
}

}  // namespace

std::vector<TapBox> TapTargets(const TGLSceneViewer& viewer, const TGLBaseSceneObject* buttons) {
  std::vector<TapBox> targets;
  if (viewer.Scene != nullptr && viewer.Camera != nullptr)
    for (const PickBox& b : SpriteBoxes(*viewer.Scene, *viewer.Camera, viewer.Width, viewer.Height))
      targets.push_back({b.left, b.top, b.right, b.bottom});
  if (buttons != nullptr && buttons->IsVisibleInTree()) {
    for (const TGLBaseSceneObject* button : buttons->ChildList()) {
      TapBox box;
      if (button->Visible && buttonBox(*button, box)) targets.push_back(box);
    }
  }
  return targets;
}

TapShift FingerShift(const std::vector<TapBox>& targets, int x, int y, double reach) {
  TapShift best;
  double bestSq = reach * reach;
  bool found = false;
  for (const TapBox& t : targets) {
    if (t.left > t.right || t.top > t.bottom) continue;
    const int nx = std::clamp(x, t.left, t.right);
    const int ny = std::clamp(y, t.top, t.bottom);
    const double dx = nx - x, dy = ny - y;
    const double sq = dx * dx + dy * dy;
    // An exact hit is at distance 0: no target comes nearer, the touch stays the player's own.
    if (sq <= bestSq) {  // equal: the one drawn later
      best = {nx - x, ny - y};
      bestSq = sq;
      found = true;
    }
  }
  return found ? best : TapShift{};
}

FingerTrack::Point FingerTrack::Place(TMouseAction action, int x, int y, const TGLSceneViewer& viewer,
                                      const TGLBaseSceneObject* buttons, double reach) {
  if (action == TMouseAction::maDown) shift_ = FingerShift(TapTargets(viewer, buttons), x, y, reach);
  const Point p{x + shift_.dx, y + shift_.dy};
  if (action == TMouseAction::maUp) shift_ = {};
  return p;
}

}  // namespace platform
