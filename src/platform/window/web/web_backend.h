#pragma once
// The browser's backend: the page's canvas with a WebGL 2 context, the page's events, and
// frames driven by the browser (emscripten_set_main_loop), on the page's thread or in a worker
// that holds the canvas. A hidden page stands still (no frame is asked for), and a
// lost context is made again with everything the renderer held.
#include <emscripten/html5.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "platform/window/form_driver.h"
#include "platform/window/web/web_input.h"

namespace platform::web {

class WebBackend final : public WindowBackend, public GamePage {
 public:
  // Lines go to the page while this backend lives.
  explicit WebBackend(LineReporter& reporter);
  ~WebBackend() override;

  bool Open() override;
  void Close() override;
  bool IsOpen() const override { return context_ > 0; }
  int Scale() const override { return scale_; }
  void Dress(const TForm& form) override;
  void Show() override {}
  bool PointerHovers() const override;
  void DrawableSize(int& w, int& h) const override;
  void Present() override {}  // the browser shows the frame when the callback returns
  void ShowError(const std::string& message) override { reporter_.Report(message); }
  const char* GraphicsName() const override { return "WebGL 2"; }
  void Poll(EventSink& sink) override;
  void Run(const std::function<PassResult()>& pass) override;
  GamePage* Page() override { return this; }

  // What the game tells the page: only a change crosses to it.
  void Score(const std::string& line) override;
  void Level(int level) override;
  int KeptLevel() const override;

  // From the page's events (web_events.cpp): handed on at the next pass.
  void Queue(const InputEvent& e) { queue_.push_back(e); }
  // What a touch is to the game (web_input.h).
  std::optional<TMouseAction> Touch(PlayingFinger::Phase phase, int id) { return finger_.Take(phase, id); }
  void SetHidden(bool hidden);
  void ContextLost();
  void ContextRestored();

 private:
  static void iterate(void* self);
  void followCanvas();
  void publishFrameTime(double seconds);
  void listen(bool on);  // the page's events come to this backend, or to none

  LineReporter& reporter_;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
  int scale_ = 1;
  CanvasBuffer buffer_;
  PlayingFinger finger_;
  std::deque<InputEvent> queue_;
  std::function<PassResult()> tick_;
  bool running_ = false, hidden_ = false, lost_ = false;
  bool shown_ = false;  // the page knows the first frame is on the screen
  std::string score_;   // as the page last heard them
  int level_ = -1;
  // Time spent inside the loop per frame, for the page's figures.
  long frames_ = 0;
  double frameTotal_ = 0, frameWorst_ = 0;
};

}  // namespace platform::web
