#pragma once
// The desktop's backend: SDL's window with its OpenGL context, its events in client pixels,
// and frames paced to the display.
#include <string>

#include "platform/window/form_driver.h"
#include "platform/window/gl_window.h"

union SDL_Event;

namespace platform {

class DesktopBackend final : public WindowBackend {
 public:
  explicit DesktopBackend(FormDriver& driver) : driver_(driver) {}

  bool Open() override;
  bool IsOpen() const override { return window_.IsOpen(); }
  int Scale() const override { return window_.Scale(); }
  void Dress(const TForm& form) override;
  void Show() override;
  void DrawableSize(int& w, int& h) const override;
  void Present() override;
  void ShowError(const std::string& message) override;
  void ReportLine(const std::string& text) override { PrintErrorLine(text); }
  const char* GraphicsName() const override { return "OpenGL 3.3"; }
  void Pump() override;
  void Run() override;
  void Post(const InputEvent& e) override;
  void Close() override { window_.Close(); }

 private:
  void dispatch(const SDL_Event& e);
  void windowEvent(const SDL_Event& e);
  void mouse(TMouseAction action, TMouseButton button, TShiftState shift, int wx, int wy);
  void readRefreshRate();

  FormDriver& driver_;
  GLWindow window_;

  // Pacing: frames wait for vsync where swapping blocks, otherwise a sleep holds them to the
  // display's refresh rate.
  double period_ = 1.0 / 60.0;
  bool swapBlocks_ = false;
  int probeFrames_ = 0;
  double probeStart_ = 0;
  static constexpr int kProbeLength = 10;
};

}  // namespace platform
