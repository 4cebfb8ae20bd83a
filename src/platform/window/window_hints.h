#pragma once
// Window-system hints kept apart: the X11 headers define names (None, Status, Bool) that
// would clash with the rest of the window layer.
struct SDL_Window;

namespace platform {

// Minimise and close only: a fixed-size window has nothing to maximise to. Without a resizable
// flag SDL already pins the size hints; on X11 the Motif hints also tell the window manager
// which functions and buttons to offer. Does nothing on other window systems.
void offerNoMaximise(SDL_Window* window);

}  // namespace platform
