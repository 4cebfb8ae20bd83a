#include "platform/window/sound_start.h"

// The desktop's: the sound starts where the game asks for it.
namespace platform {

bool SoundMayStart(void (*)(void*), void*) { return true; }

void ForgetSoundStart(const void*) {}

}  // namespace platform
