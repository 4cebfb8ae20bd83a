/*
 * Replaces the window's _MOTIF_WM_HINTS property with a list that leaves out maximising, on the
 * display and window that SDL reports; off X11 it changes nothing.
 */
#include "platform/window/window_hints.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace platform {

void offerNoMaximise(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  // SDL checks this version before filling info, so it must be set first.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  const Atom hintsAtom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  if (hintsAtom == None) return;
  // The Motif layout: flags, functions, decorations, input mode, status.
  constexpr long kFunctions = 1L << 0, kDecorations = 1L << 1;
  constexpr long kFuncMove = 1L << 2, kFuncMinimize = 1L << 3, kFuncClose = 1L << 5;
  constexpr long kDecorBorder = 1L << 1, kDecorTitle = 1L << 3, kDecorMenu = 1L << 4,
                 kDecorMinimize = 1L << 5;
  long hints[5] = {kFunctions | kDecorations, kFuncMove | kFuncMinimize | kFuncClose,
                   kDecorBorder | kDecorTitle | kDecorMenu | kDecorMinimize, 0, 0};
  // Xlib takes format 32 data as an array of long, even where long has 64 bits.
  XChangeProperty(display, info.info.x11.window, hintsAtom, hintsAtom, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(hints), 5);
  XFlush(display);
#else
  (void)window;
#endif
}

}  // namespace platform
