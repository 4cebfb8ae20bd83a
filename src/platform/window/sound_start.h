#pragma once
// When the game's sound may start. On the desktop at once. In a browser the page may still be
// composing the tune, and a browser lets audio start only after the player's first touch or
// key (an audio context made earlier stays mute on phones, and costs the first visit its
// smoothness): the sound then joins the running game once both have come.
namespace platform {

// True when the sound may start now. Otherwise `later(who)` runs once it may, unless
// ForgetSoundStart(who) came first.
bool SoundMayStart(void (*later)(void*), void* who);
// `who` is going away: its pending start is dropped.
void ForgetSoundStart(const void* who);

}  // namespace platform
