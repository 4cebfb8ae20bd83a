#pragma once
// SDL's input in the toolkit's terms.
#include <cstdint>

#include "platform/window/components.h"
#include "platform/window/crosshair.h"

namespace platform {

TMouseButton MouseButtonOf(std::uint8_t sdlButton);
// SDL's key code to the virtual-key code forms get; 0 for keys the game has no name for.
std::uint16_t VirtualKeyOf(std::int32_t sdlKey);
// A game controller's button (SDL_GameControllerButton) by its place on the pad.
PadButton PadButtonOf(std::uint8_t sdlControllerButton);
// A game controller's axis reading, -32768..32767, as -1..1.
double StickAxisOf(std::int16_t value);
// The modifier keys in mod and the mouse buttons in the given SDL button mask. A key event
// carries its own modifiers: by the time it is handled the keyboard's state may be past it.
TShiftState ShiftStateOf(std::uint32_t buttons, unsigned mod);
// The same with the modifier keys held now.
TShiftState ShiftStateOf(std::uint32_t buttons);

}  // namespace platform
