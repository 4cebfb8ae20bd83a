#include "platform/window/sound_start.h"

#include "platform/window/web/page.h"

// The browser's: the page says when (web/page_library.js).
namespace platform {

namespace {

struct Pending {
  void (*later)(void*) = nullptr;
  void* who = nullptr;
};
Pending gPending;
bool gMayStart = false;

void startNow() {
  gMayStart = true;
  const Pending pending = gPending;
  gPending = {};
  if (pending.later != nullptr) pending.later(pending.who);
}

}  // namespace

bool SoundMayStart(void (*later)(void*), void* who) {
  if (gMayStart) return true;
  gPending = {later, who};
  // Without a page that has a say, now.
  if (chainballs_page_sound_later(&startNow) != 0) return false;
  gPending = {};
  gMayStart = true;
  return true;
}

void ForgetSoundStart(const void* who) {
  if (gPending.who == who) gPending = {};
}

}  // namespace platform
