// The entry table and the default device with one context: the same whether the entries come
// from a loaded library (the desktop) or a linked one (the browser).
#include "media/openal.h"

namespace openal {

#define CHAINBALLS_AL_DEFINE(name, signature) Entry<signature> name;
CHAINBALLS_AL_ENTRIES(CHAINBALLS_AL_DEFINE)
#undef CHAINBALLS_AL_DEFINE
Entry<void*(const ALchar*)> alGetProcAddress;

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
