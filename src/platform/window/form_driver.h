#pragma once
// The form's driver, one for every platform: what happens in a pass of the loop (the
// backend's events, positions brought to client pixels, the timers, the frame clock's step,
// one frame painted and presented) and the order things end in. A backend (the desktop's SDL
// window, the browser's canvas, a null one in the tests) says only where and when: its
// surface, its events, presenting a frame and when passes come.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/system/report.h"
#include "platform/window/components.h"
#include "platform/window/crosshair.h"
#include "platform/window/finger.h"
#include "platform/window/form.h"
#include "platform/window/frame_painter.h"
#include "platform/window/game_page.h"

namespace platform {

// What a backend hands the driver: the player's input as the window system gave it, and the
// window's own news.
struct InputEvent {
  enum class Kind {
    Mouse,
    Key,
    KeyUp,      // a key let go (the crosshair's keys move it while held)
    PadButton,  // a gamepad's button pressed or let go
    PadStick,   // a gamepad's left stick moved
    PadGone,    // a gamepad unplugged: what it held is let go
    Focus,
    Quit,    // the window's close button, the session's quit
    Resume,  // after time that did not pass for the game (a hidden page shown again)
    // Whether anybody can see the window, as the window system tells it. Unmapped (another
    // workspace) and minimised are told apart: each ends by its own news, in either order.
    Hidden,           // unmapped
    Shown,            // mapped again (and activated, as a window brought back is)
    Minimised,        // iconified
    Restored,         // out of the minimised state
    ContextLost,      // the GPU took the context: what the renderer held there is gone
    ContextRestored,  // the context is back and current
  } kind = Kind::Mouse;
  TMouseAction action = TMouseAction::maMove;
  TMouseButton button = TMouseButton::mbLeft;
  TShiftState shift = 0;
  // Mouse: the position in the backend's own units (desktop window units, CSS pixels) from
  // the top-left corner of a surface surfaceW x surfaceH of those units; the driver brings
  // it to client pixels.
  double x = 0, y = 0, surfaceW = 0, surfaceH = 0;
  std::uint16_t key = 0;  // Key, KeyUp: the virtual-key code (see TForm::FormKeyDown)
  int pad = 0;            // Pad*: the pad's own number, as long as it is plugged in
  PadButton padButton = PadButton::Other;
  bool down = false;  // PadButton: pressed, not let go
  // PadStick: the left stick, each axis -1..1, right and down positive.
  double stickX = 0, stickY = 0;
  bool gained = false;  // Focus
  bool touch = false;   // Mouse: made by a finger on a touch screen, not by a pointer
};

// Takes a backend's events.
class EventSink {
 public:
  // False once the form is closing: the rest of the events wait.
  virtual bool Take(const InputEvent& e) = 0;

 protected:
  ~EventSink() = default;
};

// A position (x, y) on a surface surfaceW x surfaceH showing a client area clientW x clientH,
// in client pixels: scaled, then rounded down, on every platform (a position left of or above
// the surface stays there). An empty surface leaves the position as it is.
ClientPoint ToClientPixels(double x, double y, double surfaceW, double surfaceH, int clientW, int clientH);

// When a timer that was due at `due` and fires at `now` is next due: a full interval after
// its due time, or, when it fired a whole interval or more late (a stall), a full interval
// after now. Missed ticks merge into the one that fired, as the system timer does.
double NextTickDue(double due, double now, double interval);

// What a pass of the loop came to, for the backend's loop to time the next: a frame drawn (the
// next one waits for the display), nobody looking (the next waits for the window system's
// news), or the end.
enum class PassResult { Drawn, Resting, Ended };

// Where and when: what differs between platforms.
class WindowBackend {
 public:
  virtual ~WindowBackend() = default;

  // Opens the surface and a GL context current on it, at a display scale. False after one
  // line for the player: no display, no usable GL.
  virtual bool Open() = 0;
  // Gives back the context, the surface and the display.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // Screen pixels per client pixel, decided by Open.
  virtual int Scale() const = 0;
  // The form's caption, icon, client size and place.
  virtual void Dress(const TForm& form) = 0;
  // Shows the window the first time the loop runs.
  virtual void Show() = 0;
  // False where the device has no pointer that hovers (a touch screen alone).
  virtual bool PointerHovers() const = 0;
  // The drawing buffer in device pixels.
  virtual void DrawableSize(int& w, int& h) const = 0;
  virtual void Present() = 0;
  // An error the way the platform shows one: its line, and a box where one can be shown.
  virtual void ShowError(const std::string& message) = 0;
  // What the renderer needs, as the player knows it: "OpenGL 3.3", "WebGL 2".
  virtual const char* GraphicsName() const = 0;
  // Hands every pending event to sink, until it says the form is closing.
  virtual void Poll(EventSink& sink) = 0;
  // Calls pass once a frame until it says Ended; after a Resting one, not before the window
  // system has news. The browser's never returns.
  virtual void Run(const std::function<PassResult()>& pass) = 0;
  // The page that shows the game beside its window; null where there is none (the desktop).
  virtual GamePage* Page() { return nullptr; }
};

class FormDriver final : public EventSink {
 public:
  // Paints with painter, which outlives the driver.
  FormDriver(TFormHost& app, WindowBackend& backend, FramePainter& painter, const LineReporter& reporter);

  // The backend's surface, and a renderer for it; false after the line that says why not.
  bool Open();
  bool IsOpen() const { return backend_.IsOpen(); }
  int Scale() const { return backend_.Scale(); }
  void Dress(const TForm& form) { backend_.Dress(form); }
  void ShowError(const std::string& message) { backend_.ShowError(message); }
  GamePage* Page() { return backend_.Page(); }

  // One pass of the loop: the first shows the window; then the backend's events, the due
  // timers, the frame clock's step and a frame painted and presented, stopping as soon as
  // the form is closing. While nobody sees the window the events alone: nothing steps and
  // nothing is drawn. False when the form is closing (or there is none, or no window).
  bool Tick();
  // Nobody sees the window (unmapped or minimised): passes rest.
  bool Resting() const { return hidden_ || minimised_; }
  // Passes until the form closes, then Finish. The browser's loop never comes back here.
  void Run();
  // The form goes (destroy handler first), then the renderer while its context lives, then
  // the window; the driver is as fresh.
  void Finish();

  bool Take(const InputEvent& e) override;

 private:
  bool closing() const;
  PassResult pass();
  void show();
  void sight(bool hidden, bool minimised);
  void activate();
  bool attachRenderer();
  void resume();
  // The one place a mouse event reaches the form, in client pixels.
  void mouse(TMouseAction action, TMouseButton button, TShiftState shift, int x, int y);
  void touch(const InputEvent& e, ClientPoint p);
  void pointerArrives();
  void key(const InputEvent& e);
  void pad(const InputEvent& e);
  void aim(AimAction action, int source, bool down);
  void press();
  void formKey(std::uint16_t key, TShiftState shift);
  void stepAim(double dt);
  void fireTimers();
  bool fireTimer(TTimer& t);
  void stepClock();
  void draw();

  TFormHost& app_;
  WindowBackend& backend_;
  const LineReporter& reporter_;
  FramePainter& painter_;
  bool shown_ = false;
  bool active_ = false;
  bool quit_ = false;
  bool pointerThere_ = false;  // a move has reached the form
  bool hidden_ = false, minimised_ = false;
  FingerTrack finger_;
  Crosshair crosshair_;
  std::unordered_map<int, double> quitHeld_;            // pad -> seconds its Back button has been held
  std::unordered_map<const TTimer*, double> timerDue_;  // < 0: not running
};

// The platform's backend; its lines go through reporter.
std::unique_ptr<WindowBackend> MakeWindowBackend(LineReporter& reporter);

}  // namespace platform
