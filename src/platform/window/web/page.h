#pragma once
// What the program and its page say to each other (web/page_library.js). Every call falls
// back quietly where the page does not answer it.
extern "C" {

// The display scale whose pictures the page downloaded (1 or 2); 0 when it chose none.
int chainballs_page_scale(void);
// The canvas's WebGL 2 context, made with the page's attributes; 0 when there is none.
int chainballs_page_context(void);
// Shows one whole line in the page; 0 when no page takes it (it goes to stderr then).
int chainballs_page_report(const char* line);
// The game's mute state, whenever it changes.
void chainballs_page_muted(int muted);
// The form closed: the game is over.
void chainballs_page_ended(void);
// The loop's figures: frames, their total and their worst time in ms. 1 when the page asks
// for the count to start afresh.
int chainballs_page_frames(double frames, double totalMs, double worstMs);
// 1 where the device has no hover (a touch screen).
int chainballs_page_no_hover(void);
// The game's score line (UTF-8), whenever it changes.
void chainballs_page_score(const char* line);
// The level (0 to 9) a reload of this page in the same tab comes back to, whenever it changes.
void chainballs_page_level(int level);
// The level the page kept for this tab from an earlier run; 0 when it kept none.
int chainballs_page_kept_level(void);
}
