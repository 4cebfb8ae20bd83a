#include "platform/window/desktop_backend.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/system/clock.h"
#include "platform/system/quote.h"
#include "platform/window/message_box.h"
#include "platform/window/sdl_input.h"

namespace platform {

std::unique_ptr<WindowBackend> MakeWindowBackend(FormDriver& driver) {
  return std::make_unique<DesktopBackend>(driver);
}

bool DesktopBackend::Open() {
  if (!window_.Open()) return false;
  swapBlocks_ = SDL_GL_SetSwapInterval(1) == 0;  // confirmed or refuted by the first frames
  probeFrames_ = 0;
  return true;
}

void DesktopBackend::Dress(const TForm& form) { window_.Dress(form); }

void DesktopBackend::Show() {
  SDL_ShowWindow(window_.Handle());
  readRefreshRate();
}

void DesktopBackend::DrawableSize(int& w, int& h) const { SDL_GL_GetDrawableSize(window_.Handle(), &w, &h); }

void DesktopBackend::ShowError(const std::string& message) {
  PrintErrorLine(message);
  if (!window_.VideoStarted() || window_.Headless()) return;
  const TForm* f = driver_.Form();
  // SDL's box does not wrap: a long path would run off the screen.
  ShowErrorBox(f != nullptr ? f->AppId : TForm().AppId, WrapForBox(message), window_.Handle());
}

void DesktopBackend::Run() {
  driver_.Show();
  double nextFrame = hiresSeconds();
  while (!driver_.Closing()) {
    Pump();
    if (driver_.Closing()) break;
    const double nextTimer = driver_.FireTimers();
    if (driver_.Closing()) break;
    const double now = hiresSeconds();
    if (swapBlocks_ || now >= nextFrame) {
      driver_.Frame();
      nextFrame += period_;
      if (nextFrame < now) nextFrame = now + period_;  // fell behind: no burst
      continue;
    }
    // Sleep until the next frame or timer; events wait at most that long.
    const double until = std::min(nextFrame, nextTimer);
    if (until > now) std::this_thread::sleep_for(std::chrono::duration<double>(std::min(until - now, 0.05)));
  }
}

// ---- events ---------------------------------------------------------------------------

void DesktopBackend::Pump() {
  if (!window_.VideoStarted()) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    dispatch(e);
    if (driver_.Closing()) return;
  }
}

void DesktopBackend::dispatch(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: driver_.Quit(); break;
    case SDL_WINDOWEVENT: windowEvent(e); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      mouse(e.type == SDL_MOUSEBUTTONDOWN ? TMouseAction::maDown : TMouseAction::maUp,
            MouseButtonOf(e.button.button), ShiftStateOf(SDL_GetMouseState(nullptr, nullptr)), e.button.x,
            e.button.y);
      break;
    case SDL_MOUSEMOTION:
      mouse(TMouseAction::maMove, TMouseButton::mbLeft, ShiftStateOf(e.motion.state), e.motion.x, e.motion.y);
      break;
    case SDL_KEYDOWN: {
      const std::uint16_t key = VirtualKeyOf(e.key.keysym.sym);
      if (key == 0 || e.key.repeat != 0) break;
      InputEvent k;
      k.kind = InputEvent::Kind::Key;
      k.key = key;
      k.shift = ShiftStateOf(SDL_GetMouseState(nullptr, nullptr), e.key.keysym.mod);
      driver_.Deliver(k);
      break;
    }
    default: break;
  }
}

void DesktopBackend::windowEvent(const SDL_Event& e) {
  switch (e.window.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_FOCUS_GAINED: driver_.Activate(); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: driver_.Deactivate(); break;
    case SDL_WINDOWEVENT_CLOSE: driver_.Quit(); break;
    default: break;
  }
}

// A mouse event at window coordinates (points), handed on in client pixels.
void DesktopBackend::mouse(TMouseAction action, TMouseButton button, TShiftState shift, int wx, int wy) {
  const TForm* f = driver_.Form();
  InputEvent m;
  m.action = action;
  m.button = button;
  m.shift = shift;
  m.x = wx;
  m.y = wy;
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_.Handle(), &ww, &wh);
  if (f != nullptr && ww > 0 && wh > 0) {
    m.x = static_cast<int>(static_cast<long long>(wx) * f->ClientWidth / ww);
    m.y = static_cast<int>(static_cast<long long>(wy) * f->ClientHeight / wh);
  }
  driver_.Deliver(m);
}

void DesktopBackend::Post(const InputEvent& e) {
  SDL_Window* w = window_.Handle();
  const TForm* f = driver_.Form();
  switch (e.kind) {
    case InputEvent::Kind::Mouse:
      QueueMouseEvent(w, f != nullptr ? f->ClientWidth : 0, f != nullptr ? f->ClientHeight : 0, e.action,
                      e.button, e.x, e.y);
      break;
    case InputEvent::Kind::Key: QueueKeyEvent(w, e.key, e.shift); break;
    case InputEvent::Kind::Focus: QueueFocusEvent(w, e.gained); break;
  }
}

// ---- frames ---------------------------------------------------------------------------

void DesktopBackend::Present() {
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

void DesktopBackend::readRefreshRate() {
  SDL_DisplayMode mode;
  const int index = SDL_GetWindowDisplayIndex(window_.Handle());
  period_ = 1.0 / 60.0;
  if (index >= 0 && SDL_GetCurrentDisplayMode(index, &mode) == 0 && mode.refresh_rate > 0)
    period_ = 1.0 / mode.refresh_rate;
}

}  // namespace platform
