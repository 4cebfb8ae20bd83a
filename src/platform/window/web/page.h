#pragma once
// What the program and its page say to each other, all of it: the page's calls the program
// makes (web/page_library.js, an emscripten --js-library), and the program's calls the page
// makes (exported by web/CMakeLists.txt, reached from the page through Module). Every call into
// the page falls back quietly where the page does not answer it.
extern "C" {

// ---- The program asks, or tells, the page ----

// The display scale whose pictures the page downloaded; 0 when it chose none.
int chainballs_page_scale(void);
// The canvas's WebGL 2 context, made with the page's attributes; 0 when there is none.
int chainballs_page_context(void);
// Shows one whole line in the page; 0 when no page takes it (it goes to stderr then).
int chainballs_page_report(const char* line);
// The game's mute state, whenever it changes (the page's Sound button shows it). The desktop,
// which has no page, answers this one with nothing (platform/window/no_page.cpp): the game
// tells it on every platform.
void chainballs_page_muted(int muted);
// The first frame is drawn (the browser shows it as the frame's callback returns).
void chainballs_page_shown(void);
// The form closed: the game is over.
void chainballs_page_ended(void);
// The loop's figures: frames, their total and their worst time in ms. 1 when the page asks
// for the count to start afresh.
int chainballs_page_frames(double frames, double totalMs, double worstMs);
// 1 where the device has no hover (a touch screen).
int chainballs_page_no_hover(void);
// 1 when the page will call `start` once the game's sound may start (the tune is in its
// folder and the player has touched the page); 0 when it has no say.
int chainballs_page_sound_later(void (*start)(void));
// The game's score line (UTF-8), on every count of the score (every timer tick): the page
// shows it in its own text, for a screen reader too. The desktop answers with nothing.
void chainballs_page_score(const char* line);
// The level (0 to 9) a reload of the page in the same tab comes back to, on every count of
// the score. The desktop answers with nothing.
void chainballs_page_level(int level);
// The level the page kept for this tab from an earlier run of it; 0 when it kept none, and
// always on the desktop, which keeps nothing: a game starts at the first level.
int chainballs_page_kept_level(void);
// The tune held still while the page is hidden. Paused: suspends the tune's audio context if
// it plays (and remembers that); not paused: resumes only the context it suspended.
void chainballs_tune_paused(int paused);

// The canvas as the page shows it: its size in CSS pixels and the device pixel ratio, and its
// drawing buffer in device pixels. All 0 while the page has not said.
void chainballs_page_canvas(double* cssW, double* cssH, double* ratio, int* bufferW, int* bufferH);
// The canvas's drawing buffer set to w x h device pixels.
void chainballs_page_buffer(int w, int h);
// The page's title.
void chainballs_page_title(const char* title);

// ---- The page tells the program (Module._chainballs_...) ----

// The page's input, as it comes, on the canvas (positions in CSS pixels from its corner, the
// canvas shown w x h) or on the page. Modifier bits: 1 Shift, 2 Alt, 4 Ctrl.
// A mouse button pressed (action 0), released (1), or the mouse moved (2); `button` and
// `buttons` as MouseEvent has them.
void chainballs_mouse(int action, int button, int buttons, int mods, double x, double y, double w, double h);
// One changed touch: started (phase 0), moved (1), ended or cancelled (2).
void chainballs_touch(int phase, int id, int mods, double x, double y, double w, double h);
// A key pressed (not a repeat), as KeyboardEvent's key and code.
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

// The page's Sound button: the tune muted or sounding again, as the M key does; the game
// answers with chainballs_page_muted. Defined by the game (app/uMain.cpp).
void chainballs_toggle_mute(void);
}
