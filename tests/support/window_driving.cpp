/*
 * Lets a caller run the application's loop by hand and choose when each thing happens. The Post
 * functions build SDL events addressed to the window of the current GL context and queue them, so
 * they take effect only when the loop next reads its queue, as in Step. Redraw and Screenshot
 * bypass the queue and paint at once through the application's own painter; both do nothing
 * visible while the driver is not open.
 */
#include "support/window_driving.h"

#include <SDL.h>

#include <cstring>
#include <utility>

#include "app/report.h"
#include "platform/window/application_parts.h"

namespace drive {

namespace {

// The application's window: the one its GL context is current on.
SDL_Window* window() { return SDL_GL_GetCurrentWindow(); }

// Zeroes the whole union first, so fields the callers leave unset read as 0 instead of stack
// leftovers.
SDL_Event blank(Uint32 type) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = type;
  return e;
}

}  // namespace

platform::LineReporter& Reporter() {
  static platform::LineReporter reporter(app::kProgramName);
  return reporter;
}

void PostMouseEvent(platform::TApplication& app, platform::TMouseAction action, platform::TMouseButton button,
                    int x, int y) {
  SDL_Window* w = window();
  const platform::TForm* f = app.MainForm();
  if (w == nullptr) return;
  // The window system reports window units; the loop brings them back to client pixels.
  int ww = 0, wh = 0;
  SDL_GetWindowSize(w, &ww, &wh);
  // Scaled before queueing: with a client width of 688 in a window 1376 units wide, x = 344 is
  // sent as 344 * 1376 / 688 = 688. The product is taken in long long so it cannot overflow int.
  // Without a form of positive size, x and y go out unchanged.
  if (f != nullptr && f->ClientWidth > 0 && f->ClientHeight > 0) {
    x = static_cast<int>(static_cast<long long>(x) * ww / f->ClientWidth);
    y = static_cast<int>(static_cast<long long>(y) * wh / f->ClientHeight);
  }
  const std::uint8_t sdlButton = button == platform::TMouseButton::mbLeft    ? SDL_BUTTON_LEFT
                                 : button == platform::TMouseButton::mbRight ? SDL_BUTTON_RIGHT
                                                                             : SDL_BUTTON_MIDDLE;
  SDL_Event e;
  if (action == platform::TMouseAction::maMove) {
    e = blank(SDL_MOUSEMOTION);
    e.motion.windowID = SDL_GetWindowID(w);
    e.motion.x = x;
    e.motion.y = y;
  } else {
    const bool down = action == platform::TMouseAction::maDown;
    e = blank(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP);
    e.button.windowID = SDL_GetWindowID(w);
    e.button.button = sdlButton;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
  }
  SDL_PushEvent(&e);
}

void PostKeyEvent(platform::TApplication&, std::uint16_t key, platform::TShiftState shift) {
  SDL_Window* w = window();
  if (w == nullptr) return;
  SDL_Event e = blank(SDL_KEYDOWN);
  e.key.windowID = SDL_GetWindowID(w);
  e.key.state = SDL_PRESSED;
  // SDL numbers letter keys by their lower-case characters: 'C' (67) becomes SDLK_a + 2 = 99,
  // SDLK_c. Other codes keep their number, which fits keys such as Escape (27).
  e.key.keysym.sym = key >= 'A' && key <= 'Z' ? SDLK_a + (key - 'A') : static_cast<SDL_Keycode>(key);
  e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
  e.key.keysym.mod = static_cast<std::uint16_t>(((shift & platform::ssShift) != 0 ? KMOD_LSHIFT : 0) |
                                                ((shift & platform::ssAlt) != 0 ? KMOD_LALT : 0) |
                                                ((shift & platform::ssCtrl) != 0 ? KMOD_LCTRL : 0));
  SDL_PushEvent(&e);
}

void PostFocusEvent(platform::TApplication&, bool gained) {
  SDL_Window* w = window();
  if (w == nullptr) return;
  SDL_Event e = blank(SDL_WINDOWEVENT);
  e.window.windowID = SDL_GetWindowID(w);
  e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&e);
}

void SetExceptionSink(platform::TApplication& app, platform::TExceptionSink sink) {
  platform::TApplication::Impl::Of(app).sink = std::move(sink);
}

void Step(platform::TApplication& app) { platform::TApplication::Impl::Of(app).driver.Tick(); }

namespace {

// The frame as the loop paints it, into the backend's drawable; finish waits for the GPU.
bool paint(platform::TApplication::Impl& parts, bool finish) {
  // The false result keeps Redraw from presenting, and Screenshot from reading, a frame that was
  // never drawn.
  if (!parts.driver.IsOpen()) return false;
  int w = 0, h = 0;
  parts.backend->DrawableSize(w, h);
  parts.painter.Draw(w, h, finish);
  return true;
}

}  // namespace

void Redraw(platform::TApplication& app) {
  platform::TApplication::Impl& parts = platform::TApplication::Impl::Of(app);
  if (paint(parts, true)) parts.backend->Present();
}

platform::TGLImage Screenshot(platform::TApplication& app) {
  platform::TApplication::Impl& parts = platform::TApplication::Impl::Of(app);
  // Reads back before any Present, since GL leaves the back buffer undefined after a swap. A
  // closed driver yields a default-constructed image.
  return paint(parts, false) ? parts.painter.ReadPixels() : platform::TGLImage{};
}

}  // namespace drive
