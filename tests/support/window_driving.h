#pragma once
// Driving the application's loop by hand (tests, benchmarks, the field-shot tool): events
// queued as the window system delivers them, one pass of the loop, a frame presented or read
// back. Desktop only: the events go through SDL's queue.
#include <cstdint>

#include "platform/scene/material.h"
#include "platform/system/report.h"
#include "platform/window/application_parts.h"

namespace drive {

// Error lines under the game's name, as the game's own reporter writes them.
platform::LineReporter& Reporter();

// A mouse event at client pixel (x, y) of the main form.
void PostMouseEvent(platform::TApplication& app, platform::TMouseAction action, platform::TMouseButton button,
                    int x, int y);
// A key press with the given virtual-key code (see TForm::FormKeyDown) and modifiers.
void PostKeyEvent(platform::TApplication& app, std::uint16_t key, platform::TShiftState shift = 0);
// The window losing or gaining the focus.
void PostFocusEvent(platform::TApplication& app, bool gained);

// Errors the application would show (a box and its line) go to sink instead.
void SetExceptionSink(platform::TApplication& app, platform::TExceptionSink sink);

// One pass of the loop without waiting: pending events, due timers, a frame.
void Step(platform::TApplication& app);
// Draws the scene and panels, waits for the GPU and presents (no frame clock).
void Redraw(platform::TApplication& app);
// Draws the scene and panels and reads them back: RGBA 8-bit, rows top to bottom.
platform::TGLImage Screenshot(platform::TApplication& app);

}  // namespace drive
