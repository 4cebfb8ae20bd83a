// The page's events: input queued as it comes (positions in CSS pixels of the canvas), handed
// to the driver by the loop between frames as the desktop's message loop does; the page's
// visibility and the WebGL context's loss and return.
#include <emscripten/html5.h>

#include "platform/window/web/web_backend.h"
#include "platform/window/web/web_input.h"

namespace platform::web {

namespace {

TMouseAction actionOf(int eventType) {
  if (eventType == EMSCRIPTEN_EVENT_MOUSEDOWN) return TMouseAction::maDown;
  if (eventType == EMSCRIPTEN_EVENT_MOUSEUP) return TMouseAction::maUp;
  return TMouseAction::maMove;
}

EM_BOOL onMouse(int eventType, const EmscriptenMouseEvent* e, void* data) {
  InputEvent ev;
  ev.action = actionOf(eventType);
  ev.button = MouseButtonOfDom(e->button);
  ev.shift = ShiftStateOfDom(e->shiftKey, e->altKey, e->ctrlKey, e->buttons);
  ev.x = static_cast<double>(e->targetX);
  ev.y = static_cast<double>(e->targetY);
  emscripten_get_element_css_size(kCanvas, &ev.surfaceW, &ev.surfaceH);
  static_cast<WebBackend*>(data)->Queue(ev);
  return EM_TRUE;
}

// The finger that plays (PlayingFinger) presses at its start's place (a finger held on a moving
// ball catches it there), moves, and releases at its end. Taking the events (default
// prevented) keeps the browser from sending its own mouse events for the same touch after the
// finger lifts.
EM_BOOL onTouch(int eventType, const EmscriptenTouchEvent* e, void* data) {
  auto* b = static_cast<WebBackend*>(data);
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    const auto phase = eventType == EMSCRIPTEN_EVENT_TOUCHSTART  ? PlayingFinger::Phase::Start
                       : eventType == EMSCRIPTEN_EVENT_TOUCHMOVE ? PlayingFinger::Phase::Move
                                                                 : PlayingFinger::Phase::End;
    const std::optional<TMouseAction> action = b->Touch(phase, t.identifier);
    if (!action) continue;
    InputEvent ev;
    ev.touch = true;
    ev.action = *action;
    ev.shift = ShiftStateOfDom(e->shiftKey, e->altKey, e->ctrlKey, ev.action == TMouseAction::maUp ? 0u : 1u);
    ev.x = static_cast<double>(t.targetX);
    ev.y = static_cast<double>(t.targetY);
    emscripten_get_element_css_size(kCanvas, &ev.surfaceW, &ev.surfaceH);
    b->Queue(ev);
  }
  return EM_TRUE;
}

EM_BOOL onKey(int, const EmscriptenKeyboardEvent* e, void* data) {
  const std::uint16_t key = VirtualKeyOfDom(e->key, e->code);
  if (key == 0 || e->repeat) return EM_FALSE;
  InputEvent ev;
  ev.kind = InputEvent::Kind::Key;
  ev.key = key;
  ev.shift = ShiftStateOfDom(e->shiftKey, e->altKey, e->ctrlKey, 0);
  static_cast<WebBackend*>(data)->Queue(ev);
  // The browser keeps its own shortcuts (Ctrl+R, Ctrl+Q and the like).
  return e->ctrlKey || e->altKey || e->metaKey ? EM_FALSE : EM_TRUE;
}

EM_BOOL onFocus(int eventType, const EmscriptenFocusEvent*, void* data) {
  InputEvent ev;
  ev.kind = InputEvent::Kind::Focus;
  ev.gained = eventType == EMSCRIPTEN_EVENT_FOCUS;
  static_cast<WebBackend*>(data)->Queue(ev);
  return EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* data) {
  static_cast<WebBackend*>(data)->SetHidden(e->hidden != 0);
  return EM_FALSE;
}

// Consumed (default prevented): the browser may then give the context back.
EM_BOOL onContextLost(int, const void*, void* data) {
  static_cast<WebBackend*>(data)->ContextLost();
  return EM_TRUE;
}

EM_BOOL onContextRestored(int, const void*, void* data) {
  static_cast<WebBackend*>(data)->ContextRestored();
  return EM_TRUE;
}

}  // namespace

// Every callback set, or every one taken back.
void WebBackend::listen(bool on) {
  void* self = on ? this : nullptr;
  emscripten_set_mousedown_callback(kCanvas, self, EM_TRUE, on ? onMouse : nullptr);
  emscripten_set_mousemove_callback(kCanvas, self, EM_TRUE, on ? onMouse : nullptr);
  emscripten_set_mouseup_callback(kCanvas, self, EM_TRUE, on ? onMouse : nullptr);
  emscripten_set_touchstart_callback(kCanvas, self, EM_TRUE, on ? onTouch : nullptr);
  emscripten_set_touchmove_callback(kCanvas, self, EM_TRUE, on ? onTouch : nullptr);
  emscripten_set_touchend_callback(kCanvas, self, EM_TRUE, on ? onTouch : nullptr);
  emscripten_set_touchcancel_callback(kCanvas, self, EM_TRUE, on ? onTouch : nullptr);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, on ? onKey : nullptr);
  emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, on ? onFocus : nullptr);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, on ? onFocus : nullptr);
  emscripten_set_visibilitychange_callback(self, EM_TRUE, on ? onVisibility : nullptr);
  emscripten_set_webglcontextlost_callback(kCanvas, self, EM_TRUE, on ? onContextLost : nullptr);
  emscripten_set_webglcontextrestored_callback(kCanvas, self, EM_TRUE, on ? onContextRestored : nullptr);
}

}  // namespace platform::web
