#include "platform/window/gl_window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/window/display_scale.h"
#include "platform/window/form.h"
#include "platform/window/window_hints.h"

namespace platform {

namespace {

bool envSet(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0';
}

// The icon task bars and window switchers show (_NET_WM_ICON on X11).
void setWindowIcon(SDL_Window* window, const TGLImage& icon) {
  if (icon.width <= 0 || icon.height <= 0 || icon.channels != 4 || icon.bitDepth != 8 ||
      icon.pixels.size() < icon.rowBytes() * static_cast<std::size_t>(icon.height))
    return;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(icon.pixels.data()),
                                                            icon.width, icon.height, 32,
                                                            static_cast<int>(icon.rowBytes()),
                                                            SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) return;  // a window without its icon still plays
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

// Only the window systems the session names are tried: SDL would otherwise probe the others
// (noisily) and fall back to an invisible window. Empty when the session names none; what
// tells the player there is no display goes to noDisplay.
std::string sessionDrivers(std::string& noDisplay) {
  std::string drivers;
  if (envSet("DISPLAY")) {
    drivers = "x11";
    noDisplay = std::string("no display (cannot reach DISPLAY=") + std::getenv("DISPLAY") + ")";
  }
  if (envSet("WAYLAND_DISPLAY")) {
    drivers += drivers.empty() ? "wayland" : ",wayland";
    if (!envSet("DISPLAY"))
      noDisplay = std::string("no display (cannot reach WAYLAND_DISPLAY=") + std::getenv("WAYLAND_DISPLAY") +
                  ")";
  }
  return drivers;
}

}  // namespace

void AskForGameContext() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // No depth buffer: the renderer orders sprites itself, and llvmpipe draws screen-aligned
  // rectangles much faster without one.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

namespace {

// Untitled until the form dresses it.
SDL_Window* newWindow(int w, int h, int x, int y) {
  return SDL_CreateWindow("", x, y, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
}

// The window position that centres a window on a display.
int centredOn(int display) {
  return static_cast<int>(SDL_WINDOWPOS_CENTERED_MASK | static_cast<unsigned>(display));
}

}  // namespace

bool GLWindow::Open() {
  if (window_ != nullptr) return true;
  const bool driverAsked = envSet("SDL_VIDEODRIVER");
  // The window class names the program for task bars and .desktop matching; SDL reads it
  // from the environment when it starts.
  setenv("SDL_VIDEO_X11_WMCLASS", reporter_.Program().c_str(), 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", reporter_.Program().c_str(), 0);
  if (!startVideo(driverAsked)) return false;
  AskForGameContext();
  if (!createWindow()) return fail(std::string("OpenGL 3.3 is not available: ") + SDL_GetError());
  context_ = SDL_GL_CreateContext(window_);
  if (context_ == nullptr || SDL_GL_MakeCurrent(window_, context_) != 0)
    return fail(std::string("OpenGL 3.3 is not available: ") + SDL_GetError());
  return true;
}

bool GLWindow::startVideo(bool driverAsked) {
  noDisplay_ = "no display (DISPLAY is not set)";
  if (!driverAsked) {
    const std::string drivers = sessionDrivers(noDisplay_);
    if (drivers.empty()) {
      reporter_.Report("cannot open a window: " + noDisplay_);
      return false;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
    reporter_.Report("cannot open a window: " + (driverAsked ? std::string(SDL_GetError()) : noDisplay_));
    return false;
  }
  sdlUp_ = true;
  const char* driverName = SDL_GetCurrentVideoDriver();
  const std::string driver = driverName != nullptr ? driverName : "";
  headless_ = driver == "offscreen" || driver == "dummy";
  // SDL falls back to an invisible window when no display answers; a player would see nothing.
  if (headless_ && !driverAsked) return fail("cannot open a window: " + noDisplay_);
  return true;
}

bool GLWindow::createWindow() {
  window_ = newWindow(kClientWidth, kClientHeight, kFormLeft, kFormTop);
  if (window_ == nullptr) return false;
  // The desktop's scale needs a window to ask. A scaled window is made afresh rather than
  // resized: not every driver grows a GL surface with its window.
  chooseScale();
  const int w = windowUnits(kClientWidth), h = windowUnits(kClientHeight);
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  if (w != ww || h != wh) {
    SDL_DestroyWindow(window_);
    window_ = centred_ ? newWindow(w, h, centredOn(display_), centredOn(display_))
                       : newWindow(w, h, kFormLeft, kFormTop);
  }
  return window_ != nullptr;
}

// The scale for a fresh window: the player's setting, else the desktop's.
void GLWindow::chooseScale() {
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  pixelsPerUnit_ = ww > 0 && dw > 0 ? static_cast<double>(dw) / ww : 1.0;
  std::string warning;
  scale_ = ChooseDisplayScale(std::getenv(kScaleVariable), DesktopScale(window_), warning);
  if (!warning.empty()) reporter_.Report(warning);
  fitScreen();
}

// A window larger than the screen would hide the bar: the scale comes down until the window
// fits the display's usable area, and such a window, or one that would hang over the edge at
// the form's place, opens centred. Offscreen drivers have no screen to fit.
void GLWindow::fitScreen() {
  centred_ = false;
  display_ = std::max(0, SDL_GetWindowDisplayIndex(window_));
  SDL_Rect usable{};
  if (headless_ || SDL_GetDisplayUsableBounds(display_, &usable) != 0) return;
  const ScreenArea area{usable.x, usable.y, usable.w, usable.h};
  const int fitted = FitDisplayScale(scale_, kClientWidth, kClientHeight, area, pixelsPerUnit_);
  if (fitted < scale_) reporter_.Report(LoweredScaleLine(scale_, fitted, area));
  centred_ = fitted < scale_ ||
             !FitsInside(kFormLeft, kFormTop, ScaledUnits(kClientWidth, fitted, pixelsPerUnit_),
                         ScaledUnits(kClientHeight, fitted, pixelsPerUnit_), area);
  scale_ = fitted;
}

// Window units for a client length: its drawable is scale times the client pixels.
int GLWindow::windowUnits(int client) const { return ScaledUnits(client, scale_, pixelsPerUnit_); }

bool GLWindow::fail(const std::string& what) {
  reporter_.Report(what);
  Close();
  return false;
}

void GLWindow::Close() {
  if (context_ != nullptr) SDL_GL_DeleteContext(context_);
  context_ = nullptr;
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (sdlUp_) SDL_Quit();
  sdlUp_ = false;
  scale_ = 1;
  pixelsPerUnit_ = 1;
  display_ = 0;
  centred_ = false;
}

void GLWindow::Dress(const TForm& form) {
  if (window_ == nullptr) return;
  SDL_SetWindowTitle(window_, form.Caption.c_str());
  setWindowIcon(window_, form.Icon);
  offerNoMaximise(window_);
  SDL_SetWindowSize(window_, windowUnits(form.ClientWidth), windowUnits(form.ClientHeight));
  const int centre = centredOn(display_);
  SDL_SetWindowPosition(window_, centred_ ? centre : form.Left, centred_ ? centre : form.Top);
}

}  // namespace platform
