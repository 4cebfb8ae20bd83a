#pragma once
// The form's driver, one for every platform: input in client pixels to the form, its timers,
// the frame clock, one frame painted and presented, and the order things end in. A backend
// (the desktop's SDL window, the browser's canvas) supplies only what differs: its window,
// its events, presenting a frame and when frames come.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/window/components.h"
#include "platform/window/form.h"
#include "platform/window/frame_painter.h"

namespace platform {

// An input event as a backend hands it on: mouse positions in client pixels.
struct InputEvent {
  enum class Kind { Mouse, Key, Focus } kind = Kind::Mouse;
  TMouseAction action = TMouseAction::maMove;
  TMouseButton button = TMouseButton::mbLeft;
  TShiftState shift = 0;
  int x = 0, y = 0;
  std::uint16_t key = 0;
  bool gained = false;
};

// When a timer that was due at `due` and fires at `now` is next due: a full interval after
// its due time, or, when it fired a whole interval or more late (a stall), a full interval
// after now. Missed ticks merge into the one that fired, as the system timer does.
double NextTickDue(double due, double now, double interval);

class FormDriver;

// What differs between platforms.
class WindowBackend {
 public:
  virtual ~WindowBackend() = default;

  // Opens the display and a GL context current on it, at a display scale. False after one
  // line for the player: no display, no usable GL.
  virtual bool Open() = 0;
  virtual bool IsOpen() const = 0;
  // Screen pixels per client pixel, decided by Open.
  virtual int Scale() const = 0;
  // The form's caption, icon, client size and place.
  virtual void Dress(const TForm& form) = 0;
  // Shows the window the first time the loop runs.
  virtual void Show() = 0;
  // The drawing buffer in device pixels.
  virtual void DrawableSize(int& w, int& h) const = 0;
  virtual void Present() = 0;
  // An error the way the platform shows one (a box and a line, or a line in the page).
  virtual void ShowError(const std::string& message) = 0;
  // One line for the player where errors go (stderr, the page).
  virtual void ReportLine(const std::string& text) = 0;
  // What the renderer needs, as the player knows it: "OpenGL 3.3", "WebGL 2".
  virtual const char* GraphicsName() const = 0;
  // Hands every pending event to the driver.
  virtual void Pump() = 0;
  // Runs frames until the form closes. The browser's never returns: it ends the form itself.
  virtual void Run() = 0;
  // Queues events the way the window system delivers them (tests, benchmarks).
  virtual void Post(const InputEvent& e) = 0;
  // Gives back the context, the window and the display.
  virtual void Close() = 0;
};

class FormDriver {
 public:
  explicit FormDriver(TFormHost& app) : app_(app) {}

  void SetBackend(WindowBackend* backend) { backend_ = backend; }
  FramePainter& Painter() { return painter_; }
  TForm* Form() const { return app_.MainForm(); }
  // A renderer for the backend's current context at its scale (at start, and again after a
  // lost context); false after the line that says why it cannot draw.
  bool AttachRenderer();

  // The first show of the window: it activates the form where the window system sends no
  // focus event.
  void Show();
  bool Shown() const { return shown_; }
  void Activate();
  void Deactivate() { active_ = false; }
  // After time that did not pass for the game (a hidden page): the frame clock and the
  // timers count from now.
  void Resume();
  // The window's close button or the session's quit.
  void Quit() { quit_ = true; }
  bool Closing() const;

  // One event to the form; a visible panel takes mouse events over it and does nothing.
  void Deliver(const InputEvent& e);
  // Fires each enabled timer that is due; returns the earliest next due time (seconds of the
  // high-resolution clock).
  double FireTimers();
  // The frame clock's step, then the frame drawn and presented.
  void Frame();
  // Draws the form's frame into the backend's drawable, ready to present.
  void Paint(bool finish);
  // Pending events and due timers, then a repaint once the window is shown.
  void ProcessMessages();
  // One pass without waiting: show, events, timers, a frame.
  void Step();
  // The form goes (destroy handler first), then the renderer while its context lives, then
  // the window; the driver is as fresh.
  void Finish();

 private:
  bool fireTimer(TTimer& t, double& earliest);
  void mouse(const InputEvent& e);

  TFormHost& app_;
  WindowBackend* backend_ = nullptr;
  FramePainter painter_{app_};
  bool shown_ = false;
  bool active_ = false;
  bool quit_ = false;
  std::unordered_map<const TTimer*, double> timerDue_;  // < 0: not running
};

// The platform's backend, made for the driver it feeds.
std::unique_ptr<WindowBackend> MakeWindowBackend(FormDriver& driver);

}  // namespace platform
