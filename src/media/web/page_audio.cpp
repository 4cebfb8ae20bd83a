// The audio binding in the browser: the page plays the game's sound. The OpenAL calls the game
// makes are answered by web/page_library.js, linked into the program, which hands the sound to
// the page wherever the program runs (a worker has no audio of its own). The table takes
// their addresses; every other entry stays empty, as the desktop binding leaves an entry its
// library lacks.
#include <cstring>

#include "media/openal.h"

// The calls the page answers, declared with the table's own signatures (OpenAL's headers
// would bring macros of the same names as the table's constants).
// clang-format off
#define CHAINBALLS_PAGE_AL_ENTRIES(X)                                                        \
  X(alGetError) X(alGenBuffers) X(alDeleteBuffers) X(alBufferData) X(alGenSources)           \
  X(alDeleteSources) X(alSourcei) X(alSourcef) X(alSourcefv) X(alSourcePlay) X(alListenerf)  \
  X(alListenerfv) X(alcOpenDevice) X(alcCloseDevice) X(alcCreateContext) X(alcDestroyContext) \
  X(alcMakeContextCurrent) X(alcGetCurrentContext) X(alcGetContextsDevice)
// clang-format on

namespace openal::page {
// NOLINTNEXTLINE(bugprone-macro-parentheses): `name` is the function declared, not an expression.
#define CHAINBALLS_PAGE_AL_SIGNATURE(name) using name##_t = decltype(openal::name)::Function;
CHAINBALLS_PAGE_AL_ENTRIES(CHAINBALLS_PAGE_AL_SIGNATURE)
#undef CHAINBALLS_PAGE_AL_SIGNATURE
}  // namespace openal::page

extern "C" {
#define CHAINBALLS_PAGE_AL_EXTERN(name) std::remove_pointer_t<openal::page::name##_t> name;
CHAINBALLS_PAGE_AL_ENTRIES(CHAINBALLS_PAGE_AL_EXTERN)
#undef CHAINBALLS_PAGE_AL_EXTERN
}

namespace openal {

namespace {

struct PageEntry {
  const char* name;
  void* address;
};

const PageEntry kPage[] = {
#define CHAINBALLS_PAGE_AL_ADDRESS(name) {#name, reinterpret_cast<void*>(&::name)},
    CHAINBALLS_PAGE_AL_ENTRIES(CHAINBALLS_PAGE_AL_ADDRESS)
#undef CHAINBALLS_PAGE_AL_ADDRESS
};

// Stands for the library: it is part of the program, always there.
int gPageLibrary = 0;
bool gBound = false;

}  // namespace

platform::LibHandle AudioLibrary() { return gBound ? &gPageLibrary : nullptr; }

bool LoadAudioLibrary(const std::string&) {
#define CHAINBALLS_AL_BIND(name, signature) name.bind(FindAudioEntry(#name));
  CHAINBALLS_AL_ENTRIES(CHAINBALLS_AL_BIND)
#undef CHAINBALLS_AL_BIND
  gBound = true;
  return true;
}

void* FindAudioEntry(const char* name) {
  for (const PageEntry& e : kPage)
    if (std::strcmp(e.name, name) == 0) return e.address;
  return nullptr;
}

}  // namespace openal
