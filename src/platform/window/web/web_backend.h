#pragma once
// The browser's backend: the page's canvas with a WebGL 2 context, the page's events, and
// frames driven by the browser (emscripten_set_main_loop). A hidden page stands still, and a
// lost context is made again with everything the renderer held.
#include <emscripten/html5.h>

#include <deque>
#include <string>

#include "platform/window/form_driver.h"

namespace platform::web {

inline constexpr const char* kCanvas = "#canvas";

class WebBackend final : public WindowBackend {
 public:
  explicit WebBackend(FormDriver& driver) : driver_(driver) {}

  bool Open() override;
  bool IsOpen() const override { return context_ > 0; }
  int Scale() const override { return scale_; }
  void Dress(const TForm& form) override;
  void Show() override {}
  void DrawableSize(int& w, int& h) const override;
  void Present() override {}  // the browser shows the frame when the callback returns
  void ShowError(const std::string& message) override { ReportLine(message); }
  void ReportLine(const std::string& text) override;
  const char* GraphicsName() const override { return "WebGL 2"; }
  void Pump() override;
  void Run() override;
  void Post(const InputEvent& e) override { queue_.push_back(e); }
  void Close() override;

  // From the page's event callbacks (web_events.cpp).
  FormDriver& Driver() { return driver_; }
  void SetHidden(bool hidden);
  void ContextLost();
  void ContextRestored();

 private:
  static void iterate(void* self);
  void followCanvas();
  void publishFrameTime(double seconds);
  void listen(bool on);

  FormDriver& driver_;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
  int scale_ = 1;
  int bufferW_ = kClientWidth, bufferH_ = kClientHeight;
  std::deque<InputEvent> queue_;
  bool running_ = false, hidden_ = false, lost_ = false;
  // Time spent inside the loop per frame, for the page's figures.
  long frames_ = 0;
  double frameTotal_ = 0, frameWorst_ = 0;
};

}  // namespace platform::web
