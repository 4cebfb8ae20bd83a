#include "platform/window/event_loop.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/system/clock.h"
#include "platform/window/frame_painter.h"
#include "platform/window/gl_window.h"
#include "platform/window/sdl_input.h"

namespace platform {

void EventLoop::StartPacing() {
  swapBlocks_ = SDL_GL_SetSwapInterval(1) == 0;  // confirmed or refuted by the first frames
  probeFrames_ = 0;
}

void EventLoop::Reset() {
  shown_ = active_ = quit_ = false;
  timerDue_.clear();
}

void EventLoop::Run() {
  show();
  nextFrame_ = hiresSeconds();
  while (!closing()) {
    pump();
    if (closing()) break;
    const double nextTimer = fireTimers();
    if (closing()) break;
    const double now = hiresSeconds();
    if (swapBlocks_ || now >= nextFrame_) {
      frame();
      nextFrame_ += period_;
      if (nextFrame_ < now) nextFrame_ = now + period_;  // fell behind: no burst
      continue;
    }
    // Sleep until the next frame or timer; events wait at most that long.
    const double until = std::min(nextFrame_, nextTimer);
    if (until > now) std::this_thread::sleep_for(std::chrono::duration<double>(std::min(until - now, 0.05)));
  }
}

void EventLoop::Step() {
  show();
  pump();
  if (closing()) return;
  fireTimers();
  if (closing()) return;
  frame();
}

void EventLoop::ProcessMessages() {
  pump();
  fireTimers();
  if (shown_) {
    painter_.Draw(false);
    SDL_GL_SwapWindow(window_.Handle());
  }
}

void EventLoop::show() {
  if (shown_) return;
  SDL_ShowWindow(window_.Handle());
  shown_ = true;
  readRefreshRate();
  // Window managers that send no focus event (or none at all) still start the game.
  activate();
}

void EventLoop::activate() {
  if (active_) return;
  active_ = true;
  if (TForm* f = app_.MainForm()) app_.Guard([f] { f->FormActivate(); });
}

bool EventLoop::closing() const {
  const TForm* f = app_.MainForm();
  return quit_ || (f != nullptr && f->CloseRequested());
}

// ---- events ---------------------------------------------------------------------------

void EventLoop::pump() {
  if (!window_.VideoStarted()) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    dispatch(e);
    if (closing()) return;
  }
}

void EventLoop::dispatch(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_WINDOWEVENT: windowEvent(e); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      mouse(e.type == SDL_MOUSEBUTTONDOWN ? TApplication::TMouseAction::maDown
                                          : TApplication::TMouseAction::maUp,
            MouseButtonOf(e.button.button), ShiftStateOf(SDL_GetMouseState(nullptr, nullptr)), e.button.x,
            e.button.y);
      break;
    case SDL_MOUSEMOTION:
      mouse(TApplication::TMouseAction::maMove, TMouseButton::mbLeft, ShiftStateOf(e.motion.state),
            e.motion.x, e.motion.y);
      break;
    case SDL_KEYDOWN: {
      TForm* f = app_.MainForm();
      const std::uint16_t key = VirtualKeyOf(e.key.keysym.sym);
      if (f != nullptr && key != 0 && e.key.repeat == 0)
        app_.Guard([&] {
          f->FormKeyDown(key, ShiftStateOf(SDL_GetMouseState(nullptr, nullptr), e.key.keysym.mod));
        });
      break;
    }
    default: break;
  }
}

void EventLoop::windowEvent(const SDL_Event& e) {
  switch (e.window.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_FOCUS_GAINED: activate(); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: active_ = false; break;
    case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
    default: break;
  }
}

// A mouse event at window coordinates (points), handed on in client pixels.
void EventLoop::mouse(TApplication::TMouseAction action, TMouseButton button, TShiftState shift, int wx,
                      int wy) {
  TForm* f = app_.MainForm();
  int x = wx, y = wy;
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_.Handle(), &ww, &wh);
  if (f != nullptr && ww > 0 && wh > 0) {
    x = static_cast<int>(static_cast<long long>(wx) * f->ClientWidth / ww);
    y = static_cast<int>(static_cast<long long>(wy) * f->ClientHeight / wh);
  }
  if (f == nullptr || f->viewer == nullptr) return;
  if (f->PanelCovers(x, y)) return;  // the panel takes it and does nothing
  TGLSceneViewer* v = f->viewer;
  switch (action) {
    case TApplication::TMouseAction::maDown:
      if (v->OnMouseDown) app_.Guard([&] { v->OnMouseDown(button, shift, x, y); });
      break;
    case TApplication::TMouseAction::maMove:
      if (v->OnMouseMove) app_.Guard([&] { v->OnMouseMove(shift, x, y); });
      break;
    case TApplication::TMouseAction::maUp:
      if (v->OnMouseUp) app_.Guard([&] { v->OnMouseUp(button, shift, x, y); });
      break;
  }
}

// ---- timers ---------------------------------------------------------------------------

// Fires each enabled timer whose interval has passed; returns the earliest next due time.
double EventLoop::fireTimers() {
  double earliest = 1e300;
  TForm* f = app_.MainForm();
  if (f == nullptr) return earliest;
  for (std::size_t i = 0; i < f->timers.size(); ++i) {
    TTimer* t = f->timers[i];
    if (t != nullptr && !fireTimer(*t, earliest)) break;
  }
  return earliest;
}

// Fires t if it is due and keeps earliest up to date; false when the form is closing.
bool EventLoop::fireTimer(TTimer& t, double& earliest) {
  auto it = timerDue_.try_emplace(&t, -1.0).first;
  const double interval = std::max(1u, t.Interval) / 1000.0;
  const double now = hiresSeconds();
  if (!t.Enabled) {
    it->second = -1;  // restarts from scratch when enabled again
    return true;
  }
  if (it->second < 0) it->second = now + interval;
  if (now >= it->second) {
    // No catching up on missed ticks: the next one comes a full interval later.
    it->second = std::max(it->second + interval, now);
    if (t.OnTimer) app_.Guard([&t] { t.OnTimer(); });
    if (closing()) return false;
    it = timerDue_.find(&t);
    if (it == timerDue_.end()) return true;
  }
  if (t.Enabled) earliest = std::min(earliest, it->second);
  return true;
}

// ---- frames ---------------------------------------------------------------------------

void EventLoop::frame() {
  TForm* f = app_.MainForm();
  if (f != nullptr && f->frameClock != nullptr && f->frameClock->Enabled()) {
    TGLCadencer* clock = f->frameClock;
    // A frame that throws stops the clock until the window is activated again.
    if (!app_.Guard([clock] { clock->Progress(); })) clock->SetEnabled(false);
  }
  if (closing()) return;
  painter_.Draw(false);
  present();
}

void EventLoop::present() {
  SDL_GL_SwapWindow(window_.Handle());
  // Find out once whether swapping waits for the display; Xvfb and offscreen never do.
  if (swapBlocks_ && probeFrames_ <= kProbeLength) {
    const double now = hiresSeconds();
    if (probeFrames_ == 0) probeStart_ = now;
    if (probeFrames_ == kProbeLength) {
      const double perFrame = (now - probeStart_) / kProbeLength;
      swapBlocks_ = perFrame >= 0.7 * period_;
    }
    ++probeFrames_;
  }
}

void EventLoop::readRefreshRate() {
  SDL_DisplayMode mode;
  const int index = SDL_GetWindowDisplayIndex(window_.Handle());
  period_ = 1.0 / 60.0;
  if (index >= 0 && SDL_GetCurrentDisplayMode(index, &mode) == 0 && mode.refresh_rate > 0)
    period_ = 1.0 / mode.refresh_rate;
}

}  // namespace platform
