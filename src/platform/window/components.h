#pragma once
// The window toolkit's components as the game sees them. Plain data plus callbacks; the form's
// driver (form_driver.h) hands them the backend's input, fires the timers and steps the frame
// clock. Nothing here includes SDL, so the game's logic runs in tests without a display.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/camera.h"
#include "platform/scene/material.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/vector.h"
#include "platform/window/client_size.h"

namespace platform {

// The period of the form's timer: the score line and the splash count its ticks.
inline constexpr unsigned kTimerPeriodMs = 100;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };
enum class TMouseAction { maDown, maMove, maUp };
using TShiftState = unsigned;  // modifier and mouse-button bits
constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4;

using TMouseEvent = std::function<void(TMouseButton, TShiftState, int x, int y)>;
using TMouseMoveEvent = std::function<void(TShiftState, int x, int y)>;

// The 3-D view filling the client area.
class TGLSceneViewer {
 public:
  TGLScene* Scene = nullptr;
  TGLCamera* Camera = nullptr;
  TColor4f BackgroundColor{0.1f, 0.1f, 0.1f, 1};
  TColor4f AmbientColor{0, 0, 0, 1};
  float FieldOfView = 154.7248382568359f;
  int Width = kClientWidth;
  int Height = kClientHeight;

  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;

  // Nearest pickable object under client pixel (x, y); nullptr when none.
  TGLBaseSceneObject* GetPickedObject(int x, int y) const;
};

// Frame clock. Disabled until enabled; each frame reports the true seconds elapsed since the
// previous frame (time spent disabled does not count; the first frame after enabling gets
// the time since enabling), never smoothed, and never more than kMaxStep.
class TGLCadencer {
 public:
  using Clock = std::function<double()>;  // seconds, monotonic
  // The longest step a frame hands out: the form's timer's own period, far above any frame
  // that is drawn. A longer gap (a suspended laptop, a stopped process, a hidden page) is
  // time that does not pass for the game: one 15-s step would carry every ball past the
  // field's edge for good.
  static constexpr double kMaxStep = kTimerPeriodMs / 1000.0;
  TGLCadencer();

  TGLScene* Scene = nullptr;
  std::function<void(double deltaTime, double newTime)> OnProgress;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);  // enabling an enabled clock changes nothing

  // One frame: computes the elapsed time and calls OnProgress. Does nothing while disabled.
  void Progress();
  double CurrentTime() const { return currentTime_; }

  void SetClock(Clock clock);  // tests pin time; the default is the high-resolution clock

 private:
  Clock clock_;
  bool enabled_ = false;
  double lastTime_ = 0;
  double currentTime_ = 0;
};

// Interval timer, delivered through the message loop so it never overlaps another handler.
class TTimer {
 public:
  unsigned Interval = kTimerPeriodMs;  // ms
  bool Enabled = true;
  std::function<void()> OnTimer;
};

// A picture control. The form hands it the picture decoded: Picture gives the pixels (8-bit
// RGB or RGBA) when the picture comes on screen, and again should it come back after being
// hidden; the window keeps only its texture. An empty picture draws nothing.
class TImage {
 public:
  std::function<TGLImage()> Picture;
  // Picture pixels per client pixel at the picture's natural size: 2 for one drawn at twice
  // the size for a dense screen.
  int Density = 1;
  int Left = 0, Top = 0, Width = 0, Height = 0;  // in the panel's client pixels
  bool Stretch = false;
  bool Visible = true;
};

// A panel over the viewer with a raised bevel; its images lie on top in order. While visible
// it takes every mouse event over it and does nothing with them.
class TPanel {
 public:
  int Left = 0, Top = 0, Width = kClientWidth, Height = kClientHeight;
  int BevelWidth = 1;
  bool Visible = true;
  std::vector<TImage*> Images;  // not owned
};

}  // namespace platform
