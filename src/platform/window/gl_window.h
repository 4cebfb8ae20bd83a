#pragma once
// The game's window and its OpenGL 3.3 context. The display scale is decided here, once, when
// the window opens; the application hands it on from there.
#include <string>

#include "platform/system/report.h"

struct SDL_Window;

namespace platform {

class TForm;

// Asks SDL, before a window and its context are made, for the context the game draws in:
// OpenGL 3.3 core, double-buffered, 8 bits a colour, no depth buffer (the memory baseline
// opens the same).
void AskForGameContext();

class GLWindow {
 public:
  // Lines for the player go through reporter; its program names the window's class.
  explicit GLWindow(const LineReporter& reporter) : reporter_(reporter) {}
  ~GLWindow() { Close(); }
  GLWindow(const GLWindow&) = delete;
  GLWindow& operator=(const GLWindow&) = delete;

  // Starts SDL on the window system the session names and opens a hidden window with an
  // OpenGL 3.3 core context current, at the display scale times the client size. Returns false
  // (after one clear line) when there is no display or no OpenGL 3.3.
  bool Open();
  // Gives back the context, the window and SDL itself; the scale returns to 1.
  void Close();

  bool IsOpen() const { return window_ != nullptr; }
  bool VideoStarted() const { return sdlUp_; }
  // Offscreen or dummy driver: nobody would see a message box.
  bool Headless() const { return headless_; }
  SDL_Window* Handle() const { return window_; }

  // Screen pixels per client pixel (kMinDisplayScale to kMaxDisplayScale): the player's
  // setting, else the desktop's.
  int Scale() const { return scale_; }

  // The form's caption, icon, client size (times the scale) and place (centred on the display
  // when the window does not fit there).
  void Dress(const TForm& form);

 private:
  bool startVideo(bool driverAsked);
  bool createWindow();
  void chooseScale();
  void fitScreen();
  int windowUnits(int client) const;
  bool fail(const std::string& what);

  const LineReporter& reporter_;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  bool sdlUp_ = false;
  bool headless_ = false;
  std::string noDisplay_;
  int scale_ = 1;
  int display_ = 0;           // the display the window opened on
  bool centred_ = false;      // at the form's place the window would not lie on the screen
  double pixelsPerUnit_ = 1;  // drawable pixels per window unit (Wayland's output scale)
};

}  // namespace platform
