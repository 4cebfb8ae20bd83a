#pragma once
// The tune's audio context held still while the page is hidden (web/page_library.js).
extern "C" {

// Paused: suspends the context if it plays (and remembers that); not paused: resumes only the
// context it suspended.
void chainballs_tune_paused(int paused);
}
