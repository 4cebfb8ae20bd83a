#pragma once
// A finger is not a mouse pointer: it covers a spot far wider than a pixel and hides what it
// touches, and a ball a few pixels across moves on while it comes down. A touch that lands on
// nothing, but within a finger's reach of a ball or of one of the form's controls, is moved
// onto the nearest one, so the game's own exact pick and the controls' own hit test do the
// rest. A control reaches no farther than its strip (the bar): a touch in the field goes to a
// ball or stays where it is. A mouse pointer is never moved.
#include <vector>

#include "platform/scene/scene_object.h"
#include "platform/window/components.h"
#include "platform/window/form.h"

namespace platform {

// How far a finger reaches, in device-independent pixels (CSS pixels, desktop window units):
// half a fingertip, a little over the 44-48 targets touch guidelines ask for.
inline constexpr double kFingerReach = 24;

// What a touch at (x, y) may land on, in drawing order: every sprite (a ball) where the
// viewer's pick finds it, then the form's controls when (x, y) lies in their strip.
std::vector<TapBox> TapTargets(const TGLSceneViewer& viewer, const TapControls& controls, int x, int y);

// How far a touch at (x, y) moves: onto the nearest pixel of the nearest target no farther than
// `reach` client pixels; not at all when it hits a target exactly or none is that near. Of
// targets equally near, the one drawn later wins, as it does on the pick.
ClientPoint FingerShift(const std::vector<TapBox>& targets, int x, int y, double reach);

// One finger at a time, from touch to lift: the shift found where it went down carries its moves
// and its lift, so a tap that went down on a button comes up on it.
class FingerTrack {
 public:
  // Where the form gets a touch event at p. A down looks for the targets as they are now.
  ClientPoint Place(TMouseAction action, ClientPoint p, const TGLSceneViewer& viewer,
                    const TapControls& controls, double reach);

 private:
  ClientPoint shift_;
};

}  // namespace platform
