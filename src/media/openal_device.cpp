// The default device with one context: the same calls whether the entries come from a loaded
// library (the desktop) or a linked one (the browser).
#include "media/openal.h"

namespace openal {

bool OpenAudioDevice() {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (device == nullptr) return false;
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (context == nullptr) {
    alcCloseDevice(device);
    return false;
  }
  if (!alcMakeContextCurrent(context)) {
    alcDestroyContext(context);
    alcCloseDevice(device);
    return false;
  }
  return true;
}

void CloseAudioDevice() {
  ALCcontext* context = alcGetCurrentContext();
  if (context == nullptr) return;  // nothing is open
  ALCdevice* device = alcGetContextsDevice(context);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context);
  alcCloseDevice(device);
}

}  // namespace openal
