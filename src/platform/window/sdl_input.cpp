#include "platform/window/sdl_input.h"

#include <SDL.h>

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

}  // namespace platform
