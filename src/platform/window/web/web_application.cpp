// The application in the browser: the page's canvas with a WebGL 2 context and the loop
// driven by the browser's frames (emscripten_set_main_loop) instead of SDL's window and
// message loop. The same TApplication as the desktop's; the form and all above it unchanged.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>

#include "platform/system/clock.h"
#include "platform/window/web/web_app_impl.h"
#include "platform/window/web/web_input.h"

namespace platform {

TApplication* Application = nullptr;

void TForm::Close() { closeRequested_ = true; }

using web::kCanvas;
using web::ReportLine;
using web::WebEvent;

void web::ReportLine(const std::string& text) {
  const int shown = EM_ASM_INT(
      {
        if (typeof chainballsReport != 'function') return 0;
        chainballsReport('chainballs: ' + UTF8ToString($0));
        return 1;
      },
      text.c_str());
  if (shown == 0) std::fprintf(stderr, "chainballs: %s\n", text.c_str());
}

void TApplication::Impl::teardown() {
  if (running) emscripten_cancel_main_loop();
  running = false;
  if (context > 0) {
    unlisten();
    panels.Clear();
    renderer.reset();
    emscripten_webgl_make_context_current(0);
    emscripten_webgl_destroy_context(context);
  }
  context = 0;
  scale = 1;
  queue.clear();
  timerDue.clear();
  shown = active = false;
}

void TApplication::Impl::activate() {
  if (active) return;
  active = true;
  if (TForm* f = app.MainForm()) app.Guard([f] { f->FormActivate(); });
}

// Each enabled timer whose interval has passed fires once; no catching up on missed ticks.
void TApplication::Impl::fireTimers() {
  TForm* f = app.MainForm();
  if (f == nullptr) return;
  for (std::size_t i = 0; i < f->timers.size() && !closing(); ++i) {
    TTimer* t = f->timers[i];
    if (t == nullptr) continue;
    double& due = timerDue.try_emplace(t, -1.0).first->second;
    const double interval = std::max(1u, t->Interval) / 1000.0;
    const double now = hiresSeconds();
    if (!t->Enabled) {
      due = -1;
      continue;
    }
    if (due < 0) due = now + interval;
    if (now < due) continue;
    due = std::max(due + interval, now);
    if (t->OnTimer) app.Guard([t] { t->OnTimer(); });
  }
}

void TApplication::Impl::draw(bool finish) {
  if (renderer == nullptr) return;
  const TForm* f = app.MainForm();
  const int cw = f != nullptr ? f->ClientWidth : 688, ch = f != nullptr ? f->ClientHeight : 446;
  const TGLSceneViewer* v = f != nullptr ? f->viewer : nullptr;
  static const std::vector<TPanel*> kNoPanels;
  Renderer& r = *renderer;
  try {
    r.BeginFrame(cw, ch, bufferW, bufferH, v != nullptr ? v->BackgroundColor : TColor4f{0, 0, 0, 1});
    if (v != nullptr && v->Scene != nullptr)
      r.DrawScene(*v->Scene, v->Camera != nullptr ? *v->Camera : fallbackCamera, v->Width, v->Height);
    panels.Paint(r, f != nullptr ? f->panels : kNoPanels);
    r.EndFrame();
    if (finish) r.Finish();
  } catch (const std::exception& e) {
    app.ShowException(e.what());
  }
}

void TApplication::Impl::frame() {
  TForm* f = app.MainForm();
  if (f != nullptr && f->frameClock != nullptr && f->frameClock->Enabled()) {
    TGLCadencer* clock = f->frameClock;
    // A frame that throws stops the clock until the page is focused again.
    if (!app.Guard([clock] { clock->Progress(); })) clock->SetEnabled(false);
  }
  if (!closing()) draw(false);
}

// The page reads the figures from window.chainballsFrames: frames, their total and the worst
// in milliseconds. Setting window.chainballsResetFrames starts the count afresh (the test
// harness measures a stretch of play that way).
void TApplication::Impl::publishFrameTime(double seconds) {
  ++frames;
  frameTotal += seconds;
  frameWorst = std::max(frameWorst, seconds);
  const int reset = EM_ASM_INT(
      {
        window.chainballsFrames = Array.of($0, $1, $2);
        if (!window.chainballsResetFrames) return 0;
        window.chainballsResetFrames = false;
        return 1;
      },
      static_cast<double>(frames), frameTotal * 1000, frameWorst * 1000);
  if (reset != 0) {
    frames = 0;
    frameTotal = frameWorst = 0;
  }
}

void TApplication::Impl::iterate(void* self) {
  auto* d = static_cast<Impl*>(self);
  const double start = hiresSeconds();
  d->pump();
  if (!d->closing()) d->fireTimers();
  if (!d->closing()) d->frame();
  if (d->closing()) {
    d->end();
    return;
  }
  d->publishFrameTime(hiresSeconds() - start);
}

// ---- TApplication -----------------------------------------------------------------------

TApplication::TApplication() : impl_(std::make_unique<Impl>(*this)) {
  impl_->previous = Application;
  Application = this;
}

TApplication::~TApplication() {
  if (mainForm_) {
    TForm* form = mainForm_.get();
    Guard([form] { form->FormDestroy(); });
    mainForm_.reset();
  }
  impl_->teardown();
  if (Application == this) Application = impl_->previous;
}

bool TApplication::Initialize() {
  Impl& d = *impl_;
  if (d.context > 0) return true;
  // The page sizes the drawing buffer at its pixel ratio; the scale follows from it.
  const TForm defaults;
  emscripten_get_canvas_element_size(kCanvas, &d.bufferW, &d.bufferH);
  d.scale = web::CanvasScale(d.bufferW, defaults.ClientWidth);
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  attributes.alpha = EM_FALSE;
  attributes.depth = EM_FALSE;  // the renderer orders sprites itself
  attributes.stencil = EM_FALSE;
  attributes.antialias = EM_FALSE;
  d.context = emscripten_webgl_create_context(kCanvas, &attributes);
  if (d.context <= 0 || emscripten_webgl_make_context_current(d.context) != EMSCRIPTEN_RESULT_SUCCESS) {
    ReportLine("WebGL 2 is not available in this browser");
    d.teardown();
    return false;
  }
  try {
    d.renderer = std::make_unique<Renderer>();
  } catch (const std::exception& e) {
    ReportLine(std::string("WebGL 2 is not usable: ") + e.what());
    d.teardown();
    return false;
  }
  d.renderer->SetDisplayScale(d.scale);
  d.listen();
  return true;
}

bool TApplication::Adopt(std::unique_ptr<TForm> form) {
  mainForm_ = std::move(form);
  TForm* f = mainForm_.get();
  Impl& d = *impl_;
  if (d.context > 0) {
    // The page's title and the canvas at the form's client size, its buffer at the scale.
    emscripten_set_window_title(f->Caption.c_str());
    emscripten_set_element_css_size(kCanvas, f->ClientWidth, f->ClientHeight);
    d.bufferW = f->ClientWidth * d.scale;
    d.bufferH = f->ClientHeight * d.scale;
    emscripten_set_canvas_element_size(kCanvas, d.bufferW, d.bufferH);
  }
  return Guard([f] { f->FormCreate(); });
}

bool TApplication::Guard(const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (const std::exception& e) {
    ShowException(e.what());
  } catch (...) {
    ShowException("unknown error");
  }
  return false;
}

int TApplication::Scale() const { return impl_->scale; }

void TApplication::SetExceptionSink(TExceptionSink sink) { sink_ = std::move(sink); }

void TApplication::ShowException(const std::string& message) {
  if (sink_) {
    sink_(message);
    return;
  }
  ReportLine(message);
}

// The form asked to close (the exit button): it goes, and the page says how to play again.
void TApplication::Impl::end() {
  if (app.mainForm_) {
    TForm* form = app.mainForm_.get();
    app.Guard([form] { form->FormDestroy(); });
    app.mainForm_.reset();
  }
  teardown();
  EM_ASM({
    if (typeof chainballsEnded == 'function') chainballsEnded();
  });
}

// Hands the loop to the browser's frames and does not return: main's locals, this
// application among them, stay alive while the page runs.
void TApplication::Run() {
  Impl& d = *impl_;
  if (d.running || d.context <= 0 || !mainForm_ || mainForm_->CloseRequested()) {
    d.end();
    return;
  }
  d.running = true;
  d.shown = true;
  d.activate();
  emscripten_set_main_loop_arg(&Impl::iterate, &d, 0, 1);
}

void TApplication::ProcessMessages() {
  Impl& d = *impl_;
  if (d.context <= 0) return;
  d.pump();
  d.fireTimers();
  if (d.shown) d.draw(false);
}

void TApplication::PostMouseEvent(TMouseAction action, TMouseButton button, int x, int y) {
  WebEvent e;
  e.action = action;
  e.button = button;
  e.x = x;
  e.y = y;
  impl_->queue.push_back(e);
}

void TApplication::PostKeyEvent(std::uint16_t key, TShiftState shift) {
  WebEvent e;
  e.kind = WebEvent::Kind::Key;
  e.key = key;
  e.shift = shift;
  impl_->queue.push_back(e);
}

void TApplication::PostFocusEvent(bool gained) {
  WebEvent e;
  e.kind = WebEvent::Kind::Focus;
  e.gained = gained;
  impl_->queue.push_back(e);
}

void TApplication::Step() {
  Impl& d = *impl_;
  if (d.context <= 0 || !mainForm_) return;
  d.shown = true;
  d.activate();
  d.pump();
  if (!d.closing()) d.fireTimers();
  if (!d.closing()) d.frame();
}

void TApplication::Redraw() { impl_->draw(true); }

TGLImage TApplication::Screenshot() {
  Impl& d = *impl_;
  if (d.renderer == nullptr) return {};
  d.draw(false);
  return d.renderer->ReadPixels();
}

}  // namespace platform
