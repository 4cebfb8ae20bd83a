#include "platform/window/web/web_backend.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>

#include "platform/system/clock.h"
#include "platform/system/web/page.h"

namespace platform {

std::unique_ptr<WindowBackend> MakeWindowBackend(LineReporter& reporter) {
  return std::make_unique<web::WebBackend>(reporter);
}

namespace web {

namespace {

InputEvent news(InputEvent::Kind kind) {
  InputEvent e;
  e.kind = kind;
  return e;
}

}  // namespace

WebBackend::WebBackend(LineReporter& reporter) : reporter_(reporter) {
  reporter_.SetSink([](const std::string& line) {
    if (page::Tell("report", line) == 0) std::fprintf(stderr, "%s\n", line.c_str());
  });
}

WebBackend::~WebBackend() {
  Close();
  reporter_.SetSink(nullptr);
}

bool WebBackend::Open() {
  if (context_ > 0) return true;
  // The drawing buffer as the page left it: the first follow then sets what the canvas shows.
  buffer_ = CanvasBuffer(static_cast<int>(page::Fact("bufferWidth")),
                         static_cast<int>(page::Fact("bufferHeight")));
  followCanvas();
  // The page picks the scale whose pictures it downloads; without a choice, the canvas's
  // buffer decides.
  scale_ = PageScale(static_cast<int>(page::Fact("scale")), buffer_.width, kClientWidth);
  context_ = chainballs_page_context();
  if (context_ <= 0 || emscripten_webgl_make_context_current(context_) != EMSCRIPTEN_RESULT_SUCCESS) {
    reporter_.Report("WebGL 2 is not available in this browser");
    Close();
    return false;
  }
  listen(true);
  return true;
}

bool WebBackend::PointerHovers() const { return page::Fact("noHover") == 0; }

void WebBackend::Dress(const TForm& form) {
  page::Tell("title", form.Caption);
  followCanvas();
}

// The page lays the canvas out; its drawing buffer follows the size shown times the pixel
// ratio, so a resize, a rotation or another screen stays sharp.
void WebBackend::followCanvas() {
  if (buffer_.Follow(page::Fact("cssWidth"), page::Fact("cssHeight"), page::Fact("ratio")))
    page::Tell("buffer", buffer_.width, buffer_.height);
}

void WebBackend::Score(const std::string& line) {
  if (line == score_) return;
  score_ = line;
  page::Tell("score", line);
}

void WebBackend::Level(int level) {
  if (level == level_) return;
  level_ = level;
  page::Tell("level", level);
}

int WebBackend::KeptLevel() const { return static_cast<int>(page::Fact("keptLevel")); }

void WebBackend::DrawableSize(int& w, int& h) const {
  w = buffer_.width;
  h = buffer_.height;
}

void WebBackend::Poll(EventSink& sink) {
  while (!queue_.empty()) {
    const InputEvent e = queue_.front();
    queue_.pop_front();
    if (!sink.Take(e)) return;
  }
}

// Hands the loop to the browser's frames and does not return: main's locals, this
// application among them, stay alive while the page runs.
void WebBackend::Run(const std::function<PassResult()>& pass) {
  if (running_) return;
  running_ = true;
  tick_ = pass;
  emscripten_set_main_loop_arg(&WebBackend::iterate, this, 0, 1);
}

void WebBackend::iterate(void* self) {
  auto* b = static_cast<WebBackend*>(self);
  if (b->hidden_) {  // hidden before the loop ran: it waits for the page to be shown
    emscripten_pause_main_loop();
    return;
  }
  const double start = hiresSeconds();
  b->followCanvas();
  // While the context is lost the game goes on undrawn.
  if (b->tick_() == PassResult::Ended) {
    page::Tell("ended");  // the exit button: the page says how to play again
    return;
  }
  if (!b->shown_) {
    b->shown_ = true;
    page::Tell("shown");  // the browser shows the frame as this callback returns
  }
  b->publishFrameTime(hiresSeconds() - start);
}

// Hidden, the game does not advance, asks for no frame (nothing of ours wakes for nobody) and
// the tune pauses; shown again, both go on from where they were.
void WebBackend::SetHidden(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  if (running_) {
    if (hidden)
      emscripten_pause_main_loop();
    else
      emscripten_resume_main_loop();
  }
  page::Tell("tunePaused", hidden ? 1 : 0);
  if (!hidden) Queue(news(InputEvent::Kind::Resume));
}

// The browser took the context: the renderer lets its objects go at the next pass, while
// every GL call is still a no-op, and makes them again once the context is back.
void WebBackend::ContextLost() {
  lost_ = true;
  Queue(news(InputEvent::Kind::ContextLost));
}

void WebBackend::ContextRestored() {
  if (!lost_ || context_ <= 0) return;
  if (emscripten_webgl_make_context_current(context_) != EMSCRIPTEN_RESULT_SUCCESS) return;
  lost_ = false;
  Queue(news(InputEvent::Kind::ContextRestored));
}

// The page shows the figures (frames, their total and the worst in milliseconds) and may ask
// for a fresh count (the test harness measures a stretch of play that way).
void WebBackend::publishFrameTime(double seconds) {
  ++frames_;
  frameTotal_ += seconds;
  frameWorst_ = std::max(frameWorst_, seconds);
  if (page::Tell("frames", static_cast<double>(frames_), frameTotal_ * 1000, frameWorst_ * 1000) != 0) {
    frames_ = 0;
    frameTotal_ = frameWorst_ = 0;
  }
}

void WebBackend::Close() {
  if (running_) emscripten_cancel_main_loop();
  running_ = false;
  if (context_ > 0) {
    listen(false);
    emscripten_webgl_make_context_current(0);
    emscripten_webgl_destroy_context(context_);
  }
  context_ = 0;
  scale_ = 1;
  queue_.clear();
  hidden_ = lost_ = false;
}

}  // namespace web
}  // namespace platform
