/*
 * Translates SDL's input codes into the toolkit's values through plain lookups that keep no state.
 * Codes outside a table get a fallback instead of an error. Only the one-argument ShiftStateOf
 * reads the live keyboard, then hands over to the other.
 */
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
  // SDL's letter codes are lowercase ASCII, the result uppercase: SDLK_c is 'a' + 2 and gives 'A'
  // + 2, 'C'.
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<std::uint16_t>('A' + (k - SDLK_a));
  if ((k >= SDLK_0 && k <= SDLK_9) || k == SDLK_BACKSPACE || k == SDLK_TAB || k == SDLK_RETURN ||
      k == SDLK_ESCAPE || k == SDLK_SPACE)
    return static_cast<std::uint16_t>(k);
  // Arrows need their own cases: SDLK_LEFT is 0x40000050, which a 16-bit cast would cut to 0x50,
  // the code of 'P'.
  switch (k) {
    case SDLK_LEFT: return kKeyLeft;
    case SDLK_UP: return kKeyUp;
    case SDLK_RIGHT: return kKeyRight;
    case SDLK_DOWN: return kKeyDown;
    default: return 0;
  }
}

PadButton PadButtonOf(std::uint8_t sdlControllerButton) {
  switch (sdlControllerButton) {
    case SDL_CONTROLLER_BUTTON_A: return PadButton::South;
    case SDL_CONTROLLER_BUTTON_B: return PadButton::East;
    case SDL_CONTROLLER_BUTTON_X: return PadButton::West;
    case SDL_CONTROLLER_BUTTON_Y: return PadButton::North;
    case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::Right;
    default: return PadButton::Other;
  }
}

// Each side is divided by its own limit, so -32768 gives exactly -1 and 32767 exactly 1.
double StickAxisOf(std::int16_t value) { return value < 0 ? value / 32768.0 : value / 32767.0; }

TShiftState ShiftStateOf(std::uint32_t buttons) { return ShiftStateOf(buttons, SDL_GetModState()); }

TShiftState ShiftStateOf(std::uint32_t buttons, unsigned mod) {
  TShiftState s = 0;
  if (mod & KMOD_SHIFT) s |= ssShift;
  if (mod & KMOD_ALT) s |= ssAlt;
  if (mod & KMOD_CTRL) s |= ssCtrl;
  // SDL orders its mask left, middle, right; the result has right before middle, so a shift would
  // not do: left and right, 5, become 24.
  if (buttons & SDL_BUTTON_LMASK) s |= 8u;
  if (buttons & SDL_BUTTON_RMASK) s |= 16u;
  if (buttons & SDL_BUTTON_MMASK) s |= 32u;
  return s;
}

}  // namespace platform
