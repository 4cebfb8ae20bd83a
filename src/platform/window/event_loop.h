#pragma once
// The message loop: the window system's events to the form, the form's timers, the frame
// clock, and frames paced to the display.
#include <unordered_map>

#include "platform/window/application.h"
#include "platform/window/components.h"

union SDL_Event;

namespace platform {

class FramePainter;
class GLWindow;

class EventLoop {
 public:
  EventLoop(TApplication& app, GLWindow& window, FramePainter& painter)
      : app_(app), window_(window), painter_(painter) {}

  // Asks for vsync on the fresh context; the first frames confirm or refute it.
  void StartPacing();
  // Back to how a fresh loop starts (the window is gone).
  void Reset();

  // Runs until the window is closed or the form asks to close.
  void Run();
  // One pass without waiting: shows the window, pending events, due timers, a frame.
  void Step();
  // Pending events and due timers, then a repaint if the window is shown.
  void ProcessMessages();

 private:
  void show();
  void activate();
  void pump();
  void dispatch(const SDL_Event& e);
  void windowEvent(const SDL_Event& e);
  void mouse(TApplication::TMouseAction action, TMouseButton button, TShiftState shift, int wx, int wy);
  bool closing() const;
  double fireTimers();
  bool fireTimer(TTimer& t, double& earliest);
  void frame();
  void present();
  void readRefreshRate();

  TApplication& app_;
  GLWindow& window_;
  FramePainter& painter_;

  bool shown_ = false;
  bool active_ = false;
  bool quit_ = false;
  std::unordered_map<const TTimer*, double> timerDue_;  // < 0: not running

  // Pacing: frames wait for vsync where swapping blocks, otherwise a sleep holds them to the
  // display's refresh rate.
  double period_ = 1.0 / 60.0;
  bool swapBlocks_ = false;
  int probeFrames_ = 0;
  double probeStart_ = 0;
  double nextFrame_ = 0;
  static constexpr int kProbeLength = 10;
};

}  // namespace platform
