// The page's events, handed in by the page's script (platform/system/web/page.h) wherever the program runs,
// on the page's thread or in a worker: input queued as it comes, handed to the driver by the loop between
// frames as the desktop's message loop does; the page's visibility and the WebGL context's loss and return.
// Before the game's backend is open, or after it closed, they go nowhere.
#include <emscripten/emscripten.h>

#include <string>

#include "platform/system/web/page.h"
#include "platform/window/web/web_backend.h"
#include "platform/window/web/web_input.h"

namespace platform::web {

namespace {

WebBackend* gListening = nullptr;
PagePads gPads;
PageKeys gKeys;

TShiftState modifiers(int mods, unsigned buttons) {
  return ShiftStateOfDom((mods & 1) != 0, (mods & 2) != 0, (mods & 4) != 0, buttons);
}

// Where on the canvas, shown w x h CSS pixels.
void at(InputEvent& ev, double x, double y, double w, double h) {
  ev.x = x;
  ev.y = y;
  ev.surfaceW = w;
  ev.surfaceH = h;
}

}  // namespace

void WebBackend::listen(bool on) {
  gPads = PagePads{};  // a new game hears every pad afresh
  if (on) {
    gListening = this;
  } else if (gListening == this) {
    gListening = nullptr;
  }
}

}  // namespace platform::web

using platform::web::at;
using platform::web::gKeys;
using platform::web::gListening;
using platform::web::gPads;

extern "C" {

EMSCRIPTEN_KEEPALIVE void chainballs_mouse(int action, int button, int buttons, int mods, double x, double y,
                                           double w, double h) {
  if (gListening == nullptr) return;
  platform::InputEvent ev;
  ev.action = action == 0   ? platform::TMouseAction::maDown
              : action == 1 ? platform::TMouseAction::maUp
                            : platform::TMouseAction::maMove;
  ev.button = platform::web::MouseButtonOfDom(button);
  ev.shift = platform::web::modifiers(mods, static_cast<unsigned>(buttons));
  at(ev, x, y, w, h);
  gListening->Queue(ev);
}

// The finger that plays (PlayingFinger) presses at its start's place (a finger held on a moving
// ball catches it there), moves, and releases at its end.
EMSCRIPTEN_KEEPALIVE void chainballs_touch(int phase, int id, int mods, double x, double y, double w,
                                           double h) {
  if (gListening == nullptr) return;
  using Phase = platform::web::PlayingFinger::Phase;
  const Phase p = phase == 0 ? Phase::Start : phase == 1 ? Phase::Move : Phase::End;
  const std::optional<platform::TMouseAction> action = gListening->Touch(p, id);
  if (!action) return;
  platform::InputEvent ev;
  ev.touch = true;
  ev.action = *action;
  ev.shift = platform::web::modifiers(mods, ev.action == platform::TMouseAction::maUp ? 0u : 1u);
  at(ev, x, y, w, h);
  gListening->Queue(ev);
}

EMSCRIPTEN_KEEPALIVE void chainballs_key(const char* key, const char* code, int mods) {
  if (gListening == nullptr) return;
  for (const platform::InputEvent& ev : gKeys.Down(key, code, platform::web::modifiers(mods, 0)))
    gListening->Queue(ev);
}

// Heard before the game listens too: the page may say at its start that let-goes will come.
EMSCRIPTEN_KEEPALIVE void chainballs_key_up(const char* key, const char* code) {
  const std::vector<platform::InputEvent> events = gKeys.Up(key, code);
  if (gListening == nullptr) return;
  for (const platform::InputEvent& ev : events) gListening->Queue(ev);
}

EMSCRIPTEN_KEEPALIVE void chainballs_pad(int index, int connected, unsigned buttons, double stickX,
                                         double stickY) {
  if (gListening == nullptr) return;
  for (const platform::InputEvent& ev : gPads.Take(index, connected != 0, buttons, stickX, stickY))
    gListening->Queue(ev);
}

EMSCRIPTEN_KEEPALIVE void chainballs_focus(int gained) {
  if (gListening == nullptr) return;
  platform::InputEvent ev;
  ev.kind = platform::InputEvent::Kind::Focus;
  ev.gained = gained != 0;
  gListening->Queue(ev);
}

EMSCRIPTEN_KEEPALIVE void chainballs_hidden(int hidden) {
  if (gListening != nullptr) gListening->SetHidden(hidden != 0);
}

EMSCRIPTEN_KEEPALIVE void chainballs_context(int lost) {
  if (gListening == nullptr) return;
  if (lost != 0)
    gListening->ContextLost();
  else
    gListening->ContextRestored();
}

EMSCRIPTEN_KEEPALIVE const char* chainballs_keys(void) {
  static const std::string keys = platform::web::DomKeysTaken();
  return keys.c_str();
}

}  // extern "C"
