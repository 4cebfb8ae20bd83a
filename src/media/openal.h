#pragma once
// OpenAL 1.1, bound at run time: the game never links the audio library, so it still starts
// where the library is missing. Every OpenAL call goes through the entry table below.
// The types and constants are our own declarations of what OpenAL 1.1 defines.
#include <cstdint>
#include <istream>
#include <string>
#include <type_traits>

#include "platform/system/dynlib.h"

namespace openal {

using ALboolean = char;
using ALchar = char;
using ALbyte = signed char;
using ALubyte = unsigned char;
using ALshort = std::int16_t;
using ALushort = std::uint16_t;
using ALint = std::int32_t;
using ALuint = std::uint32_t;
using ALsizei = std::int32_t;
using ALenum = std::int32_t;
using ALfloat = float;
using ALdouble = double;
using ALvoid = void;

using ALCboolean = char;
using ALCchar = char;
using ALCbyte = signed char;
using ALCubyte = unsigned char;
using ALCint = std::int32_t;
using ALCuint = std::uint32_t;
using ALCsizei = std::int32_t;
using ALCenum = std::int32_t;
using ALCvoid = void;
struct ALCdevice;   // opaque, the library's own
struct ALCcontext;  // opaque, the library's own

inline constexpr ALboolean AL_FALSE = 0;
inline constexpr ALboolean AL_TRUE = 1;
inline constexpr ALenum AL_PITCH = 0x1003;
inline constexpr ALenum AL_POSITION = 0x1004;
inline constexpr ALenum AL_VELOCITY = 0x1006;
inline constexpr ALenum AL_LOOPING = 0x1007;
inline constexpr ALenum AL_BUFFER = 0x1009;
inline constexpr ALenum AL_GAIN = 0x100A;
inline constexpr ALenum AL_ORIENTATION = 0x100F;
inline constexpr ALenum AL_SOURCE_STATE = 0x1010;
inline constexpr ALenum AL_PLAYING = 0x1012;
inline constexpr ALenum AL_FORMAT_MONO8 = 0x1100;
inline constexpr ALenum AL_FORMAT_MONO16 = 0x1101;
inline constexpr ALenum AL_FORMAT_STEREO8 = 0x1102;
inline constexpr ALenum AL_FORMAT_STEREO16 = 0x1103;
inline constexpr ALenum AL_NO_ERROR = 0;

// One entry of the table: a function pointer that is null until a load binds it. Calling an
// empty entry does nothing and gives a zero result, so no path can jump through null.
template <class Signature>
class Entry;

template <class R, class... A>
class Entry<R(A...)> {
 public:
  using Function = R (*)(A...);

  R operator()(A... args) const {
    if (fn_ != nullptr) return fn_(args...);
    if constexpr (!std::is_void_v<R>) return R{};
  }
  explicit operator bool() const { return fn_ != nullptr; }
  Function get() const { return fn_; }
  void bind(void* address) { fn_ = reinterpret_cast<Function>(address); }
  void clear() { fn_ = nullptr; }

 private:
  Function fn_ = nullptr;
};

// The process-wide library handle: nullptr while no library is loaded.
platform::LibHandle AudioLibrary();

// Frees a loaded library, loads the named one through the system's search and binds the
// table. First it quietens the audio libraries' own error printing (openal-soft's log level
// unless the user set ALSOFT_LOGLEVEL, libasound's printer where libasound exists): the
// game reports a silent start itself. True when the library loaded, whether or not every entry was found.
// After a failed load the handle is none and every entry is empty.
bool LoadAudioLibrary(const std::string& fileName);

// The address of a named entry: through alGetProcAddress when the library has it, else
// through the system's lookup; nullptr when neither finds it.
void* FindAudioEntry(const char* name);

// Opens the default device with one context and makes it current. Returns false when no
// device opened or no context could be made current; nothing is left open then.
bool OpenAudioDevice();
// Releases the current context and closes its device.
void CloseAudioDevice();

// The entry table, in the order of binding.
#define CHAINBALLS_AL_ENTRIES(X)                                                  \
  X(alEnable, void(ALenum))                                                       \
  X(alDisable, void(ALenum))                                                      \
  X(alIsEnabled, ALboolean(ALenum))                                               \
  X(alHint, void(ALenum, ALenum))                                                 \
  X(alGetBooleanv, void(ALenum, ALboolean*))                                      \
  X(alGetIntegerv, void(ALenum, ALint*))                                          \
  X(alGetFloatv, void(ALenum, ALfloat*))                                          \
  X(alGetDoublev, void(ALenum, ALdouble*))                                        \
  X(alGetString, const ALchar*(ALenum))                                           \
  X(alGetBoolean, ALboolean(ALenum))                                              \
  X(alGetInteger, ALint(ALenum))                                                  \
  X(alGetFloat, ALfloat(ALenum))                                                  \
  X(alGetDouble, ALdouble(ALenum))                                                \
  X(alGetError, ALenum())                                                         \
  X(alIsExtensionPresent, ALboolean(const ALchar*))                               \
  X(alGetEnumValue, ALenum(const ALchar*))                                        \
  X(alListenerf, void(ALenum, ALfloat))                                           \
  X(alListener3f, void(ALenum, ALfloat, ALfloat, ALfloat))                        \
  X(alListenerfv, void(ALenum, const ALfloat*))                                   \
  X(alListeneri, void(ALenum, ALint))                                             \
  X(alListener3i, void(ALenum, ALint, ALint, ALint))                              \
  X(alListeneriv, void(ALenum, const ALint*))                                     \
  X(alGetListeneriv, void(ALenum, ALint*))                                        \
  X(alGetListenerfv, void(ALenum, ALfloat*))                                      \
  X(alGenSources, void(ALsizei, ALuint*))                                         \
  X(alDeleteSources, void(ALsizei, const ALuint*))                                \
  X(alIsSource, ALboolean(ALuint))                                                \
  X(alSourcei, void(ALuint, ALenum, ALint))                                       \
  X(alSource3i, void(ALuint, ALenum, ALint, ALint, ALint))                        \
  X(alSourceiv, void(ALuint, ALenum, const ALint*))                               \
  X(alSourcef, void(ALuint, ALenum, ALfloat))                                     \
  X(alSource3f, void(ALuint, ALenum, ALfloat, ALfloat, ALfloat))                  \
  X(alSourcefv, void(ALuint, ALenum, const ALfloat*))                             \
  X(alGetSourcei, void(ALuint, ALenum, ALint*))                                   \
  X(alGetSource3i, void(ALuint, ALenum, ALint*, ALint*, ALint*))                  \
  X(alGetSourceiv, void(ALuint, ALenum, ALint*))                                  \
  X(alGetSourcef, void(ALuint, ALenum, ALfloat*))                                 \
  X(alGetSource3f, void(ALuint, ALenum, ALfloat*, ALfloat*, ALfloat*))            \
  X(alGetSourcefv, void(ALuint, ALenum, ALfloat*))                                \
  X(alSourcePlay, void(ALuint))                                                   \
  X(alSourcePause, void(ALuint))                                                  \
  X(alSourceStop, void(ALuint))                                                   \
  X(alSourceRewind, void(ALuint))                                                 \
  X(alSourcePlayv, void(ALsizei, const ALuint*))                                  \
  X(alSourceStopv, void(ALsizei, const ALuint*))                                  \
  X(alSourceRewindv, void(ALsizei, const ALuint*))                                \
  X(alSourcePausev, void(ALsizei, const ALuint*))                                 \
  X(alGenBuffers, void(ALsizei, ALuint*))                                         \
  X(alDeleteBuffers, void(ALsizei, const ALuint*))                                \
  X(alIsBuffer, ALboolean(ALuint))                                                \
  X(alBufferData, void(ALuint, ALenum, const ALvoid*, ALsizei, ALsizei))          \
  X(alBufferi, void(ALuint, ALenum, ALint))                                       \
  X(alBuffer3i, void(ALuint, ALenum, ALint, ALint, ALint))                        \
  X(alBufferiv, void(ALuint, ALenum, const ALint*))                               \
  X(alBufferf, void(ALuint, ALenum, ALfloat))                                     \
  X(alBuffer3f, void(ALuint, ALenum, ALfloat, ALfloat, ALfloat))                  \
  X(alBufferfv, void(ALuint, ALenum, const ALfloat*))                             \
  X(alGetBufferi, void(ALuint, ALenum, ALint*))                                   \
  X(alGetBuffer3i, void(ALuint, ALenum, ALint*, ALint*, ALint*))                  \
  X(alGetBufferiv, void(ALuint, ALenum, ALint*))                                  \
  X(alGetBufferf, void(ALuint, ALenum, ALfloat*))                                 \
  X(alGetBuffer3f, void(ALuint, ALenum, ALfloat*, ALfloat*, ALfloat*))            \
  X(alGetBufferfv, void(ALuint, ALenum, ALfloat*))                                \
  X(alSourceQueueBuffers, void(ALuint, ALsizei, const ALuint*))                   \
  X(alSourceUnqueueBuffers, void(ALuint, ALsizei, ALuint*))                       \
  X(alDistanceModel, void(ALenum))                                                \
  X(alDopplerFactor, void(ALfloat))                                               \
  X(alDopplerVelocity, void(ALfloat))                                             \
  X(alSpeedOfSound, void(ALfloat))                                                \
  X(alcCreateContext, ALCcontext*(ALCdevice*, const ALCint*))                     \
  X(alcMakeContextCurrent, ALCboolean(ALCcontext*))                               \
  X(alcProcessContext, void(ALCcontext*))                                         \
  X(alcSuspendContext, void(ALCcontext*))                                         \
  X(alcDestroyContext, void(ALCcontext*))                                         \
  X(alcGetError, ALCenum(ALCdevice*))                                             \
  X(alcGetCurrentContext, ALCcontext*())                                          \
  X(alcOpenDevice, ALCdevice*(const ALCchar*))                                    \
  X(alcCloseDevice, ALCboolean(ALCdevice*))                                       \
  X(alcIsExtensionPresent, ALCboolean(ALCdevice*, const ALCchar*))                \
  X(alcGetProcAddress, void*(ALCdevice*, const ALCchar*))                         \
  X(alcGetEnumValue, ALCenum(ALCdevice*, const ALCchar*))                         \
  X(alcGetContextsDevice, ALCdevice*(ALCcontext*))                                \
  X(alcGetString, const ALCchar*(ALCdevice*, ALCenum))                            \
  X(alcGetIntegerv, void(ALCdevice*, ALCenum, ALCsizei, ALCint*))                 \
  X(alcCaptureOpenDevice, ALCdevice*(const ALCchar*, ALCuint, ALCenum, ALCsizei)) \
  X(alcCaptureCloseDevice, ALCboolean(ALCdevice*))                                \
  X(alcCaptureStart, void(ALCdevice*))                                            \
  X(alcCaptureStop, void(ALCdevice*))                                             \
  X(alcCaptureSamples, void(ALCdevice*, ALCvoid*, ALCsizei))

// NOLINTNEXTLINE(bugprone-macro-parentheses): `name` is the variable declared, not an expression.
#define CHAINBALLS_AL_DECLARE(name, signature) extern Entry<signature> name;
CHAINBALLS_AL_ENTRIES(CHAINBALLS_AL_DECLARE)
#undef CHAINBALLS_AL_DECLARE
extern Entry<void*(const ALchar*)> alGetProcAddress;

// The names of the bound entries, in the order of binding (alGetProcAddress not among them).
inline constexpr const char* kEntryNames[] = {
#define CHAINBALLS_AL_NAME(name, signature) #name,
    CHAINBALLS_AL_ENTRIES(CHAINBALLS_AL_NAME)
#undef CHAINBALLS_AL_NAME
};
inline constexpr int kEntryCount = sizeof(kEntryNames) / sizeof(kEntryNames[0]);
static_assert(kEntryCount == 89);

}  // namespace openal
