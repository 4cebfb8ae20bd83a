/*
 * Implements picking through the viewer and the frame clock that turns clock readings into capped
 * steps for the game.
 */
#include "platform/window/components.h"

#include <algorithm>

#include "platform/scene/pick.h"
#include "platform/system/clock.h"

namespace platform {

TGLBaseSceneObject* TGLSceneViewer::GetPickedObject(int x, int y) const {
  if (Scene == nullptr || Camera == nullptr) return nullptr;
  return PickObject(*Scene, *Camera, Width, Height, x, y);
}

TGLCadencer::TGLCadencer() : clock_([] { return hiresSeconds(); }) {}

void TGLCadencer::SetEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  // Time spent disabled never reaches the game: the next frame counts from now.
  if (on) lastTime_ = clock_();
}

void TGLCadencer::Progress() {
  if (!enabled_) return;
  const double now = clock_();
  // A 15 s gap yields a 0.1 s step; lastTime_ still moves to now, so the excess is dropped, not
  // spread over later frames.
  const double delta = std::min(now - lastTime_, kMaxStep);
  lastTime_ = now;
  currentTime_ += delta;
  if (OnProgress) OnProgress(delta, currentTime_);
}

void TGLCadencer::SetClock(Clock clock) {
  clock_ = std::move(clock);
  // Restarts from the new clock's reading, so no step mixes times from two clocks.
  if (enabled_) lastTime_ = clock_();
}

}  // namespace platform
