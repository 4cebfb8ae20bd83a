/*
 * A down collects the boxes near the touch, measures the step to the closest and stores it; moves
 * and the lift only add that stored step, so they never search again.
 */
#include "platform/window/finger.h"

#include <algorithm>

#include "platform/scene/pick.h"

namespace platform {

std::vector<TapBox> TapTargets(const TGLSceneViewer& viewer, const TapControls& controls, int x, int y) {
  std::vector<TapBox> targets;
  // Pick boxes include their right and bottom pixels, while a TapBox excludes them, hence the
  // added one.
  if (viewer.Scene != nullptr && viewer.Camera != nullptr)
    for (const PickBox& b : SpriteBoxes(*viewer.Scene, *viewer.Camera, viewer.Width, viewer.Height))
      targets.push_back({b.left, b.top, b.right + 1, b.bottom + 1});
  if (controls.strip.Holds(x, y)) targets.insert(targets.end(), controls.boxes.begin(), controls.boxes.end());
  return targets;
}

ClientPoint FingerShift(const std::vector<TapBox>& targets, int x, int y, double reach) {
  ClientPoint best;
  double bestSq = reach * reach;
  bool found = false;
  for (const TapBox& t : targets) {
    // An empty box has no pixel to land on, and std::clamp needs its low bound no higher than its
    // high one.
    if (t.left >= t.right || t.top >= t.bottom) continue;
    // With left 10 and right 20, a touch at x 25 clamps to 19, a shift of -6.
    const int nx = std::clamp(x, t.left, t.right - 1);
    const int ny = std::clamp(y, t.top, t.bottom - 1);
    const double dx = nx - x, dy = ny - y;
    const double sq = dx * dx + dy * dy;
    // An exact hit is at distance 0: no target comes nearer, the touch stays the player's own.
    if (sq <= bestSq) {  // equal: the one drawn later
      best = {nx - x, ny - y};
      bestSq = sq;
      found = true;
    }
  }
  return found ? best : ClientPoint{};
}

ClientPoint FingerTrack::Place(TMouseAction action, ClientPoint p, const TGLSceneViewer& viewer,
                               const TapControls& controls, double reach) {
  if (action == TMouseAction::maDown)
    shift_ = FingerShift(TapTargets(viewer, controls, p.x, p.y), p.x, p.y, reach);
  const ClientPoint q{p.x + shift_.x, p.y + shift_.y};
  // Cleared only after q is computed, so the lift still carries the shift.
  if (action == TMouseAction::maUp) shift_ = {};
  return q;
}

}  // namespace platform
