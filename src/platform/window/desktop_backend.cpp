#include "platform/window/desktop_backend.h"

#include <SDL.h>

#include <chrono>
#include <thread>

#include "platform/system/clock.h"
#include "platform/system/quote.h"
#include "platform/window/message_box.h"
#include "platform/window/sdl_input.h"

namespace platform {

std::unique_ptr<WindowBackend> MakeWindowBackend(LineReporter& reporter) {
  return std::make_unique<DesktopBackend>(reporter);
}

bool DesktopBackend::Open() {
  if (!window_.Open()) return false;
  // Pads are a bonus: without the subsystem the game plays on with mouse and keys.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  swapBlocks_ = SDL_GL_SetSwapInterval(1) == 0;  // confirmed or refuted by the first frames
  probeFrames_ = 0;
  return true;
}

void DesktopBackend::Close() {
  pads_.clear();  // each closes its controller, before SDL goes
  window_.Close();
}

void DesktopBackend::Show() {
  SDL_ShowWindow(window_.Handle());
  readRefreshRate();
}

void DesktopBackend::DrawableSize(int& w, int& h) const { SDL_GL_GetDrawableSize(window_.Handle(), &w, &h); }

void DesktopBackend::ShowError(const std::string& message) {
  reporter_.Report(message);
  if (!window_.VideoStarted() || window_.Headless()) return;
  // SDL's box does not wrap: a long path would run off the screen.
  ShowErrorBox(reporter_.Program(), WrapForBox(message), window_.Handle());
}

// Where swapping waits for the display, it paces the passes; elsewhere a sleep does. While
// nobody sees the window the loop sleeps in the window system's wait until it has news.
void DesktopBackend::Run(const std::function<PassResult()>& pass) {
  double nextFrame = hiresSeconds();
  for (PassResult p = pass(); p != PassResult::Ended; p = pass()) {
    if (p == PassResult::Resting) {
      if (window_.VideoStarted()) SDL_WaitEvent(nullptr);  // leaves the event for the next pass
      nextFrame = hiresSeconds();
      continue;
    }
    if (swapBlocks_) continue;
    const double now = hiresSeconds();
    nextFrame += period_;
    if (nextFrame < now) {
      nextFrame = now;  // fell behind: no burst
      continue;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(nextFrame - now));
  }
}

// ---- events ---------------------------------------------------------------------------

void DesktopBackend::Poll(EventSink& sink) {
  if (!window_.VideoStarted()) return;
  SDL_Event e;
  InputEvent in;
  while (SDL_PollEvent(&e))
    if ((padPlugged(e, in) || translate(e, in)) && !sink.Take(in)) return;
}

// SDL announces the pads already there as added when its subsystem starts, then each one
// plugged in later; an unplugged one is closed and what it held let go.
bool DesktopBackend::padPlugged(const SDL_Event& e, InputEvent& out) {
  if (e.type == SDL_CONTROLLERDEVICEADDED) {
    SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
    if (c == nullptr) return false;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    if (pads_.count(id) != 0) {
      SDL_GameControllerClose(c);  // announced twice: SDL counts the opens
      return false;
    }
    pads_[id] = std::shared_ptr<void>(c, [](void* p) {
      SDL_GameControllerClose(static_cast<SDL_GameController*>(p));
    });
    return false;
  }
  if (e.type != SDL_CONTROLLERDEVICEREMOVED) return false;
  pads_.erase(e.cdevice.which);
  out = InputEvent{};
  out.kind = InputEvent::Kind::PadGone;
  out.pad = e.cdevice.which;
  return true;
}

bool DesktopBackend::translate(const SDL_Event& e, InputEvent& out) const {
  out = InputEvent{};
  switch (e.type) {
    case SDL_QUIT: out.kind = InputEvent::Kind::Quit; return true;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
          out.kind = InputEvent::Kind::Focus;
          out.gained = e.window.event != SDL_WINDOWEVENT_FOCUS_LOST;
          return true;
        case SDL_WINDOWEVENT_CLOSE: out.kind = InputEvent::Kind::Quit; return true;
        default: return sight(e.window.event, out);
      }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      mouse(e.type == SDL_MOUSEBUTTONDOWN ? TMouseAction::maDown : TMouseAction::maUp,
            MouseButtonOf(e.button.button), ShiftStateOf(SDL_GetMouseState(nullptr, nullptr)), e.button.x,
            e.button.y, out);
      out.touch = e.button.which == SDL_TOUCH_MOUSEID;
      return true;
    case SDL_MOUSEMOTION:
      mouse(TMouseAction::maMove, TMouseButton::mbLeft, ShiftStateOf(e.motion.state), e.motion.x, e.motion.y,
            out);
      out.touch = e.motion.which == SDL_TOUCH_MOUSEID;
      return true;
    case SDL_KEYDOWN:
      out.kind = InputEvent::Kind::Key;
      out.key = VirtualKeyOf(e.key.keysym.sym);
      out.shift = ShiftStateOf(SDL_GetMouseState(nullptr, nullptr), e.key.keysym.mod);
      return out.key != 0 && e.key.repeat == 0;
    case SDL_KEYUP:
      out.kind = InputEvent::Kind::KeyUp;
      out.key = VirtualKeyOf(e.key.keysym.sym);
      return out.key != 0;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      out.kind = InputEvent::Kind::PadButton;
      out.pad = e.cbutton.which;
      out.padButton = PadButtonOf(e.cbutton.button);
      out.down = e.type == SDL_CONTROLLERBUTTONDOWN;
      return out.padButton != PadButton::Other;
    case SDL_CONTROLLERAXISMOTION: {
      if (e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX && e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY)
        return false;
      SDL_GameController* c = SDL_GameControllerFromInstanceID(e.caxis.which);
      if (c == nullptr) return false;
      out.kind = InputEvent::Kind::PadStick;
      out.pad = e.caxis.which;
      out.stickX = StickAxisOf(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX));
      out.stickY = StickAxisOf(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
      return true;
    }
    default: return false;
  }
}

// X11 tells an unmap as hidden and minimised, a map as shown and restored. A maximised window
// is out of the minimised state as well. SDL 2 reports no window covered by others.
bool DesktopBackend::sight(std::uint8_t windowEvent, InputEvent& out) {
  switch (windowEvent) {
    case SDL_WINDOWEVENT_HIDDEN: out.kind = InputEvent::Kind::Hidden; return true;
    case SDL_WINDOWEVENT_SHOWN: out.kind = InputEvent::Kind::Shown; return true;
    case SDL_WINDOWEVENT_MINIMIZED: out.kind = InputEvent::Kind::Minimised; return true;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED: out.kind = InputEvent::Kind::Restored; return true;
    default: return false;
  }
}

// A mouse event at window coordinates (window units) on the window's whole surface.
void DesktopBackend::mouse(TMouseAction action, TMouseButton button, TShiftState shift, int wx, int wy,
                           InputEvent& out) const {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_.Handle(), &ww, &wh);
  out.action = action;
  out.button = button;
  out.shift = shift;
  out.x = wx;
  out.y = wy;
  out.surfaceW = ww;
  out.surfaceH = wh;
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
