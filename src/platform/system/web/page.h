#pragma once
// What the program and its page say to each other, all of it. The program tells the page by
// name (chainballs_page_tell: the host passes each on, the page's table answers it), asks it
// for a fact by name, and takes the context it made; the page calls the program's exported
// calls below by name. A name lives in its use: the C++ that tells it and the page's table
// that hears it (web/page/link.js), or the export here and the page's input that calls it.
// Everything falls back quietly where there is no page.
#include <string>

extern "C" {

// ---- The program tells, or asks, the page (web/page_library.js) ----

// Tells the page `name` with an optional text (UTF-8, null for none) and the first `count` of
// the numbers a, b, c. The host's answer: 1 where a page took it (report, frames: 1 when the
// page asks for a fresh count), else 0.
int chainballs_page_tell(const char* name, const char* text, int count, double a, double b, double c);
// A fact the host holds, by name ("scale", "noHover", "keptLevel", "sound", "cssWidth",
// "cssHeight", "ratio", "bufferWidth", "bufferHeight"); 0 where it has none.
double chainballs_page_fact(const char* name);
// The canvas's WebGL 2 context, the one the host made with the page's attributes; 0 when
// there is none.
int chainballs_page_context(void);

// ---- The page calls the program (exported, reached as Module._chainballs_...) ----

// The page's input, as it comes, on the canvas (positions in CSS pixels from its corner, the
// canvas shown w x h) or on the page. Modifier bits: 1 Shift, 2 Alt, 4 Ctrl.
// A mouse button pressed (action 0), released (1), or the mouse moved (2); `button` and
// `buttons` as MouseEvent has them.
void chainballs_mouse(int action, int button, int buttons, int mods, double x, double y, double w, double h);
// One changed touch: started (phase 0), moved (1), ended or cancelled (2).
void chainballs_touch(int phase, int id, int mods, double x, double y, double w, double h);
// A key pressed (not a repeat), as KeyboardEvent's key and code; the page's Sound button is
// the M key.
void chainballs_key(const char* key, const char* code, int mods);
// A key let go, as KeyboardEvent's key and code: the crosshair's keys move it while held. Until
// the first call a press of such a key moves it nothing (a page that sends no let-goes leaves
// no crosshair drifting for good); a page may call it once with both null, at its start, to say
// that let-goes will come.
void chainballs_key_up(const char* key, const char* code);
// A gamepad's state, as navigator.getGamepads() gives it where the page polls (once a frame):
// `index` is Gamepad.index; `connected` 0 once it is gone (said once: what it held is let go);
// bit i of `buttons` is buttons[i].pressed of the standard mapping (0 south, 3 north, 8 back,
// 9 start, 12..15 the d-pad's up, down, left, right; others go unused); stickX and stickY are
// axes[0] and axes[1], -1..1. Only changes count, so the same state every frame is cheap.
void chainballs_pad(int index, int connected, unsigned buttons, double stickX, double stickY);
// The page's window got (1) or lost (0) the focus.
void chainballs_focus(int gained);
// The page hidden (1) or shown again (0).
void chainballs_hidden(int hidden);
// The canvas's WebGL context lost (1) or given back (0).
void chainballs_context(int lost);
// The keys and codes the game takes (DomKeysTaken, web_input.h), for the page to keep their
// default actions from the browser.
const char* chainballs_keys(void);
}

namespace page {

inline int Tell(const char* name) { return chainballs_page_tell(name, nullptr, 0, 0, 0, 0); }
inline int Tell(const char* name, const std::string& text) {
  return chainballs_page_tell(name, text.c_str(), 0, 0, 0, 0);
}
inline int Tell(const char* name, double a) { return chainballs_page_tell(name, nullptr, 1, a, 0, 0); }
inline int Tell(const char* name, double a, double b) {
  return chainballs_page_tell(name, nullptr, 2, a, b, 0);
}
inline int Tell(const char* name, double a, double b, double c) {
  return chainballs_page_tell(name, nullptr, 3, a, b, c);
}
inline double Fact(const char* name) { return chainballs_page_fact(name); }

}  // namespace page
