// The audio binding in the browser: emscripten's OpenAL is linked into the program (there is
// no library to load), so the entry table takes its addresses from the linked functions.
#include <cstring>

#include "media/openal.h"

// The linked library's functions, declared with the table's own signatures (OpenAL's headers
// would bring macros of the same names as the table's constants). The one entry the library
// lacks, alHint, is weak: a null address, an empty entry, as the desktop binding leaves it.
namespace openal::linked {
template <class Signature>
using Function = Signature;
extern "C" {
#define CHAINBALLS_AL_EXTERN(name, signature) Function<signature> name;
CHAINBALLS_AL_ENTRIES(CHAINBALLS_AL_EXTERN)
#undef CHAINBALLS_AL_EXTERN
__attribute__((weak)) Function<void(ALenum, ALenum)> alHint;
}
}  // namespace openal::linked

namespace openal {

namespace {

struct LinkedEntry {
  const char* name;
  void* address;
};

// Every entry of the table, from the linked library.
const LinkedEntry kLinked[] = {
#define CHAINBALLS_AL_LINKED(name, signature) {#name, reinterpret_cast<void*>(&linked::name)},
    CHAINBALLS_AL_ENTRIES(CHAINBALLS_AL_LINKED)
#undef CHAINBALLS_AL_LINKED
};

// Stands for the library: it is part of the program, always there.
int gLinkedLibrary = 0;
bool gBound = false;

}  // namespace

platform::LibHandle AudioLibrary() { return gBound ? &gLinkedLibrary : nullptr; }

bool LoadAudioLibrary(const std::string&) {
#define CHAINBALLS_AL_BIND(name, signature) name.bind(FindAudioEntry(#name));
  CHAINBALLS_AL_ENTRIES(CHAINBALLS_AL_BIND)
#undef CHAINBALLS_AL_BIND
  gBound = true;
  return true;
}

void* FindAudioEntry(const char* name) {
  for (const LinkedEntry& e : kLinked)
    if (std::strcmp(e.name, name) == 0) return e.address;
  return nullptr;
}

}  // namespace openal
