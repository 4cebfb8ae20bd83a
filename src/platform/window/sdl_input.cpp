#include "platform/window/sdl_input.h"

#include <SDL.h>

#include <cstring>

namespace platform {

TMouseButton MouseButtonOf(std::uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_RIGHT: return TMouseButton::mbRight;
    case SDL_BUTTON_MIDDLE: return TMouseButton::mbMiddle;
    case SDL_BUTTON_LEFT: return TMouseButton::mbLeft;
    default: return TMouseButton::mbMiddle;  // extra buttons count as the middle one
  }
}

std::uint16_t VirtualKeyOf(std::int32_t sdlKey) {
  const SDL_Keycode k = sdlKey;
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<std::uint16_t>('A' + (k - SDLK_a));
  if ((k >= SDLK_0 && k <= SDLK_9) || k == SDLK_BACKSPACE || k == SDLK_TAB || k == SDLK_RETURN ||
      k == SDLK_ESCAPE || k == SDLK_SPACE)
    return static_cast<std::uint16_t>(k);
  return 0;
}

TShiftState ShiftStateOf(std::uint32_t buttons) { return ShiftStateOf(buttons, SDL_GetModState()); }

TShiftState ShiftStateOf(std::uint32_t buttons, unsigned mod) {
  TShiftState s = 0;
  if (mod & KMOD_SHIFT) s |= ssShift;
  if (mod & KMOD_ALT) s |= ssAlt;
  if (mod & KMOD_CTRL) s |= ssCtrl;
  if (buttons & SDL_BUTTON_LMASK) s |= 8u;
  if (buttons & SDL_BUTTON_RMASK) s |= 16u;
  if (buttons & SDL_BUTTON_MMASK) s |= 32u;
  return s;
}

void QueueMouseEvent(SDL_Window* window, int clientW, int clientH, TMouseAction action, TMouseButton button,
                     int x, int y) {
  if (window == nullptr) return;
  // The window system reports window units; the loop brings them back to client pixels.
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window, &ww, &wh);
  if (clientW > 0 && clientH > 0) {
    x = static_cast<int>(static_cast<long long>(x) * ww / clientW);
    y = static_cast<int>(static_cast<long long>(y) * wh / clientH);
  }
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  const std::uint8_t sdlButton = button == TMouseButton::mbLeft    ? SDL_BUTTON_LEFT
                                 : button == TMouseButton::mbRight ? SDL_BUTTON_RIGHT
                                                                   : SDL_BUTTON_MIDDLE;
  if (action == TMouseAction::maMove) {
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(window);
    e.motion.x = x;
    e.motion.y = y;
  } else {
    const bool down = action == TMouseAction::maDown;
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(window);
    e.button.button = sdlButton;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
  }
  SDL_PushEvent(&e);
}

void QueueKeyEvent(SDL_Window* window, std::uint16_t key, TShiftState shift) {
  if (window == nullptr) return;
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_KEYDOWN;
  e.key.windowID = SDL_GetWindowID(window);
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = key >= 'A' && key <= 'Z' ? SDLK_a + (key - 'A') : static_cast<SDL_Keycode>(key);
  e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
  e.key.keysym.mod = static_cast<std::uint16_t>(((shift & ssShift) != 0 ? KMOD_LSHIFT : 0) |
                                                ((shift & ssAlt) != 0 ? KMOD_LALT : 0) |
                                                ((shift & ssCtrl) != 0 ? KMOD_LCTRL : 0));
  SDL_PushEvent(&e);
}

void QueueFocusEvent(SDL_Window* window, bool gained) {
  if (window == nullptr) return;
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(window);
  e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&e);
}

}  // namespace platform
