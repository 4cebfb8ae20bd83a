// The page's input events: queued in client pixels as they come, handed to the form by the
// loop between frames, as the desktop's message loop does.
#include <emscripten/html5.h>

#include "platform/window/web/web_app_impl.h"
#include "platform/window/web/web_input.h"

namespace platform {

using web::kCanvas;
using web::WebEvent;

namespace {

TApplication::TMouseAction actionOf(int eventType) {
  if (eventType == EMSCRIPTEN_EVENT_MOUSEDOWN) return TApplication::TMouseAction::maDown;
  if (eventType == EMSCRIPTEN_EVENT_MOUSEUP) return TApplication::TMouseAction::maUp;
  return TApplication::TMouseAction::maMove;
}

EM_BOOL onMouse(int eventType, const EmscriptenMouseEvent* e, void* data) {
  auto* d = static_cast<TApplication::Impl*>(data);
  const TForm* f = d->app.MainForm();
  if (f == nullptr) return EM_FALSE;
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
  const web::ClientPoint p = web::ToClientPixels(static_cast<double>(e->targetX),
                                                 static_cast<double>(e->targetY), cssW, cssH, f->ClientWidth,
                                                 f->ClientHeight);
  WebEvent ev;
  ev.action = actionOf(eventType);
  ev.button = web::MouseButtonOfDom(e->button);
  ev.shift = web::ShiftStateOfDom(e->shiftKey, e->altKey, e->ctrlKey, e->buttons);
  ev.x = p.x;
  ev.y = p.y;
  d->queue.push_back(ev);
  return EM_TRUE;
}

EM_BOOL onKey(int, const EmscriptenKeyboardEvent* e, void* data) {
  auto* d = static_cast<TApplication::Impl*>(data);
  const std::uint16_t key = web::VirtualKeyOfDom(e->key, e->code);
  if (key == 0 || e->repeat) return EM_FALSE;
  WebEvent ev;
  ev.kind = WebEvent::Kind::Key;
  ev.key = key;
  ev.shift = web::ShiftStateOfDom(e->shiftKey, e->altKey, e->ctrlKey, 0);
  d->queue.push_back(ev);
  // The browser keeps its own shortcuts (Ctrl+R, Ctrl+Q and the like).
  return e->ctrlKey || e->altKey || e->metaKey ? EM_FALSE : EM_TRUE;
}

EM_BOOL onFocus(int eventType, const EmscriptenFocusEvent*, void* data) {
  WebEvent ev;
  ev.kind = WebEvent::Kind::Focus;
  ev.gained = eventType == EMSCRIPTEN_EVENT_FOCUS;
  static_cast<TApplication::Impl*>(data)->queue.push_back(ev);
  return EM_FALSE;
}

}  // namespace

void TApplication::Impl::listen() {
  emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, onMouse);
  emscripten_set_mousemove_callback(kCanvas, this, EM_TRUE, onMouse);
  emscripten_set_mouseup_callback(kCanvas, this, EM_TRUE, onMouse);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
  emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onFocus);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onFocus);
}

void TApplication::Impl::unlisten() {
  emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, nullptr);
  emscripten_set_mousemove_callback(kCanvas, nullptr, EM_TRUE, nullptr);
  emscripten_set_mouseup_callback(kCanvas, nullptr, EM_TRUE, nullptr);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
  emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
}

void TApplication::Impl::pump() {
  while (!queue.empty() && !closing()) {
    const WebEvent e = queue.front();
    queue.pop_front();
    dispatch(e);
  }
}

void TApplication::Impl::dispatch(const WebEvent& e) {
  TForm* f = app.MainForm();
  if (f == nullptr) return;
  switch (e.kind) {
    case WebEvent::Kind::Mouse: mouse(e); break;
    case WebEvent::Kind::Key: app.Guard([&] { f->FormKeyDown(e.key, e.shift); }); break;
    case WebEvent::Kind::Focus:
      if (e.gained)
        activate();
      else
        active = false;
      break;
  }
}

void TApplication::Impl::mouse(const WebEvent& e) {
  TForm* f = app.MainForm();
  if (f == nullptr || f->viewer == nullptr) return;
  if (f->PanelCovers(e.x, e.y)) return;  // the panel takes it and does nothing
  TGLSceneViewer* v = f->viewer;
  switch (e.action) {
    case TMouseAction::maDown:
      if (v->OnMouseDown) app.Guard([&] { v->OnMouseDown(e.button, e.shift, e.x, e.y); });
      break;
    case TMouseAction::maMove:
      if (v->OnMouseMove) app.Guard([&] { v->OnMouseMove(e.shift, e.x, e.y); });
      break;
    case TMouseAction::maUp:
      if (v->OnMouseUp) app.Guard([&] { v->OnMouseUp(e.button, e.shift, e.x, e.y); });
      break;
  }
}

}  // namespace platform
