#pragma once
// A player without a pointer aims with a crosshair: held keys, a gamepad's d-pad or its left
// stick move it over the field, and its press lands as a finger's touch does (finger.h): on the
// ball under it, else on the nearest one within reach. It shows once a key or a pad moves it
// and goes when the mouse moves or a finger touches; it stands still while nothing on the
// field can be set off (the form says when, TForm::AimOpen).
#include <cstdint>
#include <map>

#include "platform/render/renderer.h"
#include "platform/window/components.h"
#include "platform/window/finger.h"
#include "platform/window/form.h"

namespace platform {

// The arrow keys' virtual-key codes, as TForm::FormKeyDown gets them.
inline constexpr std::uint16_t kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40;

// A gamepad's buttons by their place on the pad: SDL's game controller and the browser's
// standard gamepad name the same ones.
enum class PadButton { South, East, West, North, Back, Start, Up, Down, Left, Right, Other };

// What a key or a pad's button does for a player without a pointer.
enum class AimAction { None, Left, Right, Up, Down, Press, Restart, NextLevel, Quit };

// Arrows and W A S D move, Space and Enter press; every other key is the form's alone.
AimAction AimActionOfKey(std::uint16_t key);
// The d-pad moves and the south button presses; north restarts, Start goes to the next level
// and Back, held for kPadQuitHold, quits.
AimAction AimActionOfPad(PadButton button);

// Client pixels a second: a key just pressed creeps (a slow ball, about 50 px/s, can be
// followed and a tap moves a pixel or two), held it speeds up to the top speed within
// kAimRampSeconds, so the far corner of the field is about a second away.
inline constexpr double kAimStartSpeed = 60;
inline constexpr double kAimTopSpeed = 900;
inline constexpr double kAimRampSeconds = 0.5;
// A stick's deflection (0..1) under which it is at rest: worn sticks do not centre exactly.
inline constexpr double kStickDeadZone = 0.25;
// How long Back is held before the game quits: no stray press ends it.
inline constexpr double kPadQuitHold = 1.0;

class Crosshair {
 public:
  // Source 0 is the keyboard; each pad has a number of its own above it.
  // A direction held down (shown from now on) or let go.
  void Hold(int source, AimAction direction, bool down);
  // A pad's left stick, each axis -1..1 (right and down positive).
  void Stick(int source, double x, double y);
  // What a source holds is let go: a pad unplugged, the keys when the window loses the focus.
  void Release(int source);
  void ReleaseAll() { held_.clear(); }

  // Shows it where it was, or in the middle of area the first time.
  void Show(const TapBox& area);
  void Hide() { visible_ = false; }
  // The mouse's pointer moved to p: the crosshair goes, to come back from there.
  void Follow(ClientPoint p, const TapBox& area);
  // One frame: moves by dt seconds of what is held, inside area; nothing moves while closed.
  void Step(double dt, const TapBox& area, bool open);

  bool Visible() const { return visible_; }
  // The client pixel it points at.
  ClientPoint At() const;
  // Where its press lands: the ball under it or the nearest within reach client pixels, by the
  // finger's rule; a bar's button is never the crosshair's.
  ClientPoint Target(const TGLSceneViewer& viewer, double reach) const;
  // A white cross with a dark rim, in client pixels: the same size on the field at every
  // display scale, and read by its shape and contrast, not by a hue.
  void Paint(Renderer& renderer) const;

 private:
  struct Held {
    unsigned directions = 0;  // bits of Left, Right, Up, Down
    double stickX = 0, stickY = 0;
  };
  void place(const TapBox& area);

  std::map<int, Held> held_;
  double x_ = 0, y_ = 0;
  bool placed_ = false;
  bool visible_ = false;
  double moving_ = 0;  // seconds it has moved without a stop
};

}  // namespace platform
