#include "platform/window/web/web_backend.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/system/clock.h"
#include "platform/window/web/web_input.h"

namespace platform {

std::unique_ptr<WindowBackend> MakeWindowBackend(FormDriver& driver) {
  return std::make_unique<web::WebBackend>(driver);
}

namespace web {

void WebBackend::ReportLine(const std::string& text) {
  const TForm* f = driver_.Form();
  const std::string line = (f != nullptr ? f->AppId : TForm().AppId) + ": " + text;
  const int shown = EM_ASM_INT(
      {
        if (typeof chainballsReport != 'function') return 0;
        chainballsReport(UTF8ToString($0));
        return 1;
      },
      line.c_str());
  if (shown == 0) std::fprintf(stderr, "%s\n", line.c_str());
}

bool WebBackend::Open() {
  if (context_ > 0) return true;
  // The page picks the scale whose pictures it downloads; without a choice, the canvas's
  // buffer decides.
  const int asked = EM_ASM_INT(
      { return typeof window.chainballsScale == 'number' ? window.chainballsScale : 0; });
  followCanvas();
  scale_ = PageScale(asked, bufferW_, kClientWidth);
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  attributes.alpha = EM_FALSE;
  attributes.depth = EM_FALSE;  // the renderer orders sprites itself
  attributes.stencil = EM_FALSE;
  attributes.antialias = EM_FALSE;
  // The page made the canvas's context already, with these same attributes (its WebGL 2 check):
  // a change here goes there too.
  context_ = emscripten_webgl_create_context(kCanvas, &attributes);
  if (context_ <= 0 || emscripten_webgl_make_context_current(context_) != EMSCRIPTEN_RESULT_SUCCESS) {
    ReportLine("WebGL 2 is not available in this browser");
    Close();
    return false;
  }
  listen(true);
  return true;
}

void WebBackend::Dress(const TForm& form) {
  emscripten_set_window_title(form.Caption.c_str());
  followCanvas();
}

// The page lays the canvas out; its drawing buffer follows the size shown times the pixel
// ratio, so a resize, a rotation or another screen stays sharp.
void WebBackend::followCanvas() {
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
  const double ratio = emscripten_get_device_pixel_ratio();
  if (cssW <= 0 || cssH <= 0 || !(ratio > 0)) return;
  const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
  const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
  if (w == bufferW_ && h == bufferH_) return;
  bufferW_ = w;
  bufferH_ = h;
  emscripten_set_canvas_element_size(kCanvas, w, h);
}

void WebBackend::DrawableSize(int& w, int& h) const {
  w = bufferW_;
  h = bufferH_;
}

void WebBackend::Pump() {
  while (!queue_.empty() && !driver_.Closing()) {
    const InputEvent e = queue_.front();
    queue_.pop_front();
    driver_.Deliver(e);
  }
}

// Hands the loop to the browser's frames and does not return: main's locals, this
// application among them, stay alive while the page runs.
void WebBackend::Run() {
  if (running_) return;
  running_ = true;
  driver_.Show();
  emscripten_set_main_loop_arg(&WebBackend::iterate, this, 0, 1);
}

void WebBackend::iterate(void* self) {
  auto* b = static_cast<WebBackend*>(self);
  if (b->hidden_) return;  // a hidden page stands still (browsers send it no frames anyway)
  const double start = hiresSeconds();
  b->followCanvas();
  FormDriver& d = b->driver_;
  b->Pump();
  if (!d.Closing()) d.FireTimers();
  if (!d.Closing()) d.Frame();  // while the context is lost the game goes on undrawn
  if (d.Closing()) {
    // The form asked to close (the exit button): it goes, and the page says how to play again.
    d.Finish();
    EM_ASM({
      if (typeof chainballsEnded == 'function') chainballsEnded();
    });
    return;
  }
  b->publishFrameTime(hiresSeconds() - start);
}

// Hidden, the game does not advance and the tune pauses; shown again, both go on from where
// they were.
void WebBackend::SetHidden(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  EM_ASM(
      {
        var ctx = typeof AL != 'undefined' && AL.currentCtx ? AL.currentCtx.audioCtx : null;
        if (!ctx) return;
        if ($0) {
          // Only a tune that plays is paused, and only that one is resumed.
          Module.chainballsTunePaused = ctx.state == 'running';
          if (Module.chainballsTunePaused) ctx.suspend();
        } else if (Module.chainballsTunePaused) {
          Module.chainballsTunePaused = false;
          ctx.resume();
        }
      },
      hidden ? 1 : 0);
  if (!hidden) driver_.Resume();
}

// The browser took the context: what the renderer held on the GPU is gone. Its objects are
// let go now, while every GL call is still a no-op, and made again from the materials' pixels
// when the context comes back.
void WebBackend::ContextLost() {
  lost_ = true;
  driver_.Painter().Detach();
}

void WebBackend::ContextRestored() {
  if (!lost_ || context_ <= 0) return;
  if (emscripten_webgl_make_context_current(context_) != EMSCRIPTEN_RESULT_SUCCESS) return;
  lost_ = !driver_.AttachRenderer();
}

// The page reads the figures from window.chainballsFrames: frames, their total and the worst
// in milliseconds. Setting window.chainballsResetFrames starts the count afresh (the test
// harness measures a stretch of play that way).
void WebBackend::publishFrameTime(double seconds) {
  ++frames_;
  frameTotal_ += seconds;
  frameWorst_ = std::max(frameWorst_, seconds);
  const int reset = EM_ASM_INT(
      {
        window.chainballsFrames = Array.of($0, $1, $2);
        if (!window.chainballsResetFrames) return 0;
        window.chainballsResetFrames = false;
        return 1;
      },
      static_cast<double>(frames_), frameTotal_ * 1000, frameWorst_ * 1000);
  if (reset != 0) {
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
