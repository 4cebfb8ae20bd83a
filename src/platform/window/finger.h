#pragma once
// A finger is not a mouse pointer: it covers a spot far wider than a pixel and hides what it
// touches, and a ball a few pixels across moves on while it comes down. A touch that lands on
// nothing, but within a finger's reach of a ball or of a bar button, is moved onto the nearest
// one, so the game's own exact pick and the buttons' own hit test do the rest. A mouse pointer
// is never moved.
#include <vector>

#include "platform/scene/scene_object.h"
#include "platform/window/components.h"

namespace platform {

// How far a finger reaches, in device-independent pixels (CSS pixels, desktop window units):
// half a fingertip, a little over the 44-48 targets touch guidelines ask for.
inline constexpr double kFingerReach = 24;

// The client pixels where an exact tap hits one thing, inclusive on every side.
struct TapBox {
  int left = 0, top = 0, right = -1, bottom = -1;
};

struct TapShift {
  int dx = 0, dy = 0;
  bool operator==(const TapShift& o) const { return dx == o.dx && dy == o.dy; }
};

// What a finger may tap on the viewer's scene, in drawing order: every sprite (a ball) where the
// viewer's pick finds it, then every visible child of `buttons` (a button) over its shown HUD
// sprites, whose picture covers its hit rectangle. `buttons` may be null.
std::vector<TapBox> TapTargets(const TGLSceneViewer& viewer, const TGLBaseSceneObject* buttons);

// How far a touch at (x, y) moves: onto the nearest pixel of the nearest target no farther than
// `reach` client pixels; not at all when it hits a target exactly or none is that near. Of
// targets equally near, the one drawn later wins, as it does on the pick.
TapShift FingerShift(const std::vector<TapBox>& targets, int x, int y, double reach);

// One finger at a time, from touch to lift: the shift found where it went down carries its moves
// and its lift, so a tap that went down on a button comes up on it.
class FingerTrack {
 public:
  struct Point {
    int x = 0, y = 0;
  };
  // Where the form gets a touch event at (x, y). A down looks for the targets on the viewer's
  // scene as it is now.
  Point Place(TMouseAction action, int x, int y, const TGLSceneViewer& viewer,
              const TGLBaseSceneObject* buttons, double reach);
  TapShift Shift() const { return shift_; }

 private:
  TapShift shift_;
};

}  // namespace platform
