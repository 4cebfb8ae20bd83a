#pragma once
// The desktop's backend: SDL's window with its OpenGL context, its events, and frames paced to
// the display.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/window/form_driver.h"
#include "platform/window/gl_window.h"

union SDL_Event;

namespace platform {

class DesktopBackend final : public WindowBackend {
 public:
  explicit DesktopBackend(const LineReporter& reporter) : reporter_(reporter), window_(reporter) {}

  bool Open() override;
  void Close() override;
  bool IsOpen() const override { return window_.IsOpen(); }
  int Scale() const override { return window_.Scale(); }
  void Dress(const TForm& form) override { window_.Dress(form); }
  void Show() override;
  // A desktop has its mouse; a touch screen beside it is told by its events.
  bool PointerHovers() const override { return true; }
  void DrawableSize(int& w, int& h) const override;
  void Present() override;
  void ShowError(const std::string& message) override;
  const char* GraphicsName() const override { return "OpenGL 3.3"; }
  void Poll(EventSink& sink) override;
  void Run(const std::function<PassResult()>& pass) override;

 private:
  // The event in the driver's terms; false for one the game does not take.
  bool translate(const SDL_Event& e, InputEvent& out) const;
  // Whether the window can be seen; false for a window event of another kind.
  static bool sight(std::uint8_t windowEvent, InputEvent& out);
  void mouse(TMouseAction action, TMouseButton button, TShiftState shift, int wx, int wy,
             InputEvent& out) const;
  void readRefreshRate();
  // Gamepads plugged in before the game or during it; false for any other event.
  bool padPlugged(const SDL_Event& e, InputEvent& out);

  const LineReporter& reporter_;
  GLWindow window_;
  std::map<int, std::shared_ptr<void>> pads_;  // open game controllers by joystick instance

  // Pacing: frames wait for vsync where swapping blocks, otherwise a sleep holds them to the
  // display's refresh rate.
  double period_ = 1.0 / 60.0;
  bool swapBlocks_ = false;
  int probeFrames_ = 0;
  double probeStart_ = 0;
  static constexpr int kProbeLength = 10;
};

}  // namespace platform
