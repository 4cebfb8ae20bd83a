#include "media/openal.h"

#include <cstdlib>

namespace openal {

namespace {

platform::LibHandle gLibrary = nullptr;

void ClearEntries() {
#define CHAINBALLS_AL_CLEAR(name, signature) name.clear();
  CHAINBALLS_AL_ENTRIES(CHAINBALLS_AL_CLEAR)
#undef CHAINBALLS_AL_CLEAR
  alGetProcAddress.clear();
}

void BindEntries() {
#define CHAINBALLS_AL_BIND(name, signature) name.bind(FindAudioEntry(#name));
  CHAINBALLS_AL_ENTRIES(CHAINBALLS_AL_BIND)
#undef CHAINBALLS_AL_BIND
}

// libasound's error printer, as snd_lib_error_set_handler takes it.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card, openal-soft and the libasound it loads would print a screen of lines
// before the game's own one saying why it is silent.
void QuietenAudioLogs() {
  // openal-soft reads its log level as it starts; a level the user set stays.
  setenv("ALSOFT_LOGLEVEL", "0", 0);
  // openal-soft loads the same libasound when it tries ALSA; loaded first, its process-wide
  // printer can be replaced. It stays loaded: the handler is held inside it. A system without
  // libasound has nothing to quieten.
  static const platform::LibHandle alsa = platform::loadLibrary("libasound.so.2");
  using SetHandler = int (*)(AlsaErrorHandler);
  if (auto set = reinterpret_cast<SetHandler>(platform::getSymbol(alsa, "snd_lib_error_set_handler")))
    set(&IgnoreAlsaError);
}

}  // namespace

platform::LibHandle AudioLibrary() { return gLibrary; }

bool LoadAudioLibrary(const std::string& fileName) {
  QuietenAudioLogs();
  // Entries of a library that is about to go must never be reachable again.
  ClearEntries();
  if (gLibrary != nullptr) {
    platform::freeLibrary(gLibrary);
    gLibrary = nullptr;
  }
  gLibrary = platform::loadLibrary(fileName);
  alGetProcAddress.bind(platform::getSymbol(gLibrary, "alGetProcAddress"));
  if (gLibrary == nullptr) return false;
  BindEntries();
  return true;
}

void* FindAudioEntry(const char* name) {
  if (alGetProcAddress) {
    if (void* address = alGetProcAddress(name)) return address;
  }
  return platform::getSymbol(gLibrary, name);
}

}  // namespace openal
