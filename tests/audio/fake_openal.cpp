// A stand-in for the audio library: records every call it gets, in order, as one line each,
// and hands out fixed names. Built twice: with alGetProcAddress (FAKEAL_PROC) and without.
// FAKEAL_NO_DEVICE=1 makes the device fail to open, FAKEAL_NO_CONTEXT=1 the context.
// alBufferData refuses what openal-soft refuses (a part frame, a rate below 1), and anything
// under FAKEAL_REFUSE_BUFFER=1; alGetError reports it without a line of its own, as a check
// rather than an action.
// FAKEAL_LOG_FILE names a file the log goes to when the process exits (for the real game);
// in the build with FAKEAL_WINDOW, FAKEAL_CLOSE_WINDOW=1 presses the window's close button
// once the tune starts.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#ifdef FAKEAL_WINDOW
#include <SDL.h>
#include <dlfcn.h>
#endif

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// Built in place and destroyed only by WriteLogFile, the last code of this library to run:
// the log is written out after the process's static objects are gone.
alignas(std::string) unsigned char gLogStorage[sizeof(std::string)];
std::string& gLog = *new (gLogStorage) std::string;
int gDevice, gContext;  // their addresses are the handles
void* gCurrent = nullptr;

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  gLog += line;
  gLog += '\n';
}

const char* Handle(const void* p) {
  if (p == nullptr) return "null";
  if (p == &gDevice) return "device";
  if (p == &gContext) return "context";
  return "other";
}

std::string Floats(const float* v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    char one[32];
    std::snprintf(one, sizeof one, ",%g", static_cast<double>(v[i]));
    s += one;
  }
  return s;
}

bool Env(const char* name) { return std::getenv(name) != nullptr && std::getenv(name)[0] == '1'; }

constexpr std::uint32_t kBuffer = 7, kSource = 9;
constexpr int kInvalidValue = 0xA003;
int gError = 0;  // the first error since the last alGetError

void SetError(int error) {
  if (gError == 0) gError = error;
}

// Runs when the library goes, at the latest as the process exits normally (not on a crash
// or _exit): the file then holds every call up to the end, then "exit".
__attribute__((destructor)) void WriteLogFile() {
  const char* name = std::getenv("FAKEAL_LOG_FILE");
  if (name != nullptr) {
    if (std::FILE* f = std::fopen(name, "w")) {
      std::fputs(gLog.c_str(), f);
      std::fputs("exit\n", f);
      std::fclose(f);
    }
  }
  gLog.~basic_string();
}

#ifdef FAKEAL_WINDOW
// What SDL queues when the close button of the only window is pressed: the window's close
// event, then quit. Reached through the game's own SDL; nothing here links it.
void PressCloseButton() {
  auto push = reinterpret_cast<int (*)(SDL_Event*)>(dlsym(RTLD_DEFAULT, "SDL_PushEvent"));
  auto current = reinterpret_cast<SDL_Window* (*)()>(dlsym(RTLD_DEFAULT, "SDL_GL_GetCurrentWindow"));
  auto id = reinterpret_cast<Uint32 (*)(SDL_Window*)>(dlsym(RTLD_DEFAULT, "SDL_GetWindowID"));
  if (push == nullptr || current == nullptr || id == nullptr || current() == nullptr) {
    Log("close button: no window");
    return;
  }
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = id(current());
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  push(&e);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  push(&quit);
  Log("close button pressed");
}
#endif
}  // namespace

EXPORT const char* fakeal_log() { return gLog.c_str(); }
EXPORT void fakeal_reset() { gLog.clear(); }

EXPORT void* alcOpenDevice(const char* name) {
  Log("alcOpenDevice(%s)", name ? name : "null");
  return Env("FAKEAL_NO_DEVICE") ? nullptr : &gDevice;
}
EXPORT void* alcCreateContext(void* device, const int* attributes) {
  Log("alcCreateContext(%s,%s)", Handle(device), attributes ? "attributes" : "null");
  return Env("FAKEAL_NO_CONTEXT") ? nullptr : &gContext;
}
EXPORT char alcMakeContextCurrent(void* context) {
  Log("alcMakeContextCurrent(%s)", Handle(context));
  gCurrent = context;
  return 1;
}
EXPORT void* alcGetCurrentContext() {
  Log("alcGetCurrentContext()");
  return gCurrent;
}
EXPORT void* alcGetContextsDevice(void* context) {
  Log("alcGetContextsDevice(%s)", Handle(context));
  return context == &gContext ? &gDevice : nullptr;
}
EXPORT void alcDestroyContext(void* context) { Log("alcDestroyContext(%s)", Handle(context)); }
EXPORT char alcCloseDevice(void* device) {
  Log("alcCloseDevice(%s)", Handle(device));
  return 1;
}
EXPORT void alGenBuffers(int n, std::uint32_t* names) {
  Log("alGenBuffers(%d)", n);
  for (int i = 0; i < n; ++i) names[i] = kBuffer + static_cast<std::uint32_t>(i);
}
EXPORT void alDeleteBuffers(int n, const std::uint32_t* names) { Log("alDeleteBuffers(%d,%u)", n, names[0]); }
EXPORT void alGenSources(int n, std::uint32_t* names) {
  Log("alGenSources(%d)", n);
  for (int i = 0; i < n; ++i) names[i] = kSource + static_cast<std::uint32_t>(i);
}
EXPORT void alDeleteSources(int n, const std::uint32_t* names) { Log("alDeleteSources(%d,%u)", n, names[0]); }
EXPORT void alBufferData(std::uint32_t buffer, int format, const void* data, int size, int freq) {
  // A checksum of the bytes shows that the whole block arrived.
  std::uint32_t sum = 0;
  for (int i = 0; i < size; ++i) sum = sum * 31 + static_cast<const unsigned char*>(data)[i];
  Log("alBufferData(%u,0x%x,%d,%d,sum=%u)", buffer, static_cast<unsigned>(format), size, freq, sum);
  const int frame = format == 0x1103 ? 4 : format == 0x1101 || format == 0x1102 ? 2 : 1;
  if (Env("FAKEAL_REFUSE_BUFFER") || size % frame != 0 || freq < 1) SetError(kInvalidValue);
}
EXPORT int alGetError() {
  const int error = gError;
  gError = 0;
  return error;
}
EXPORT void alSourcei(std::uint32_t source, int param, int value) {
  Log("alSourcei(%u,0x%x,%d)", source, static_cast<unsigned>(param), value);
}
EXPORT void alSourcef(std::uint32_t source, int param, float value) {
  Log("alSourcef(%u,0x%x,%g)", source, static_cast<unsigned>(param), static_cast<double>(value));
}
EXPORT void alSourcefv(std::uint32_t source, int param, const float* v) {
  Log("alSourcefv(%u,0x%x%s)", source, static_cast<unsigned>(param), Floats(v, 3).c_str());
}
EXPORT void alListenerf(int param, float value) {
  Log("alListenerf(0x%x,%g)", static_cast<unsigned>(param), static_cast<double>(value));
}
EXPORT void alListenerfv(int param, const float* v) {
  Log("alListenerfv(0x%x%s)", static_cast<unsigned>(param), Floats(v, param == 0x100F ? 6 : 3).c_str());
}
#ifndef FAKEAL_WITHOUT_PLAY
EXPORT void alSourcePlay(std::uint32_t source) {
  Log("alSourcePlay(%u)", source);
#ifdef FAKEAL_WINDOW
  if (Env("FAKEAL_CLOSE_WINDOW")) PressCloseButton();
#endif
}
#endif
EXPORT void alSpeedOfSound(float value) { Log("alSpeedOfSound(%g)", static_cast<double>(value)); }

#ifdef FAKEAL_PROC
namespace {
// Only reachable through alGetProcAddress: not exported under its name.
void HiddenDopplerFactor(float value) { Log("alDopplerFactor@proc(%g)", static_cast<double>(value)); }
}  // namespace

EXPORT void* alGetProcAddress(const char* name) {
  Log("alGetProcAddress(%s)", name);
  if (std::strcmp(name, "alDopplerFactor") == 0) return reinterpret_cast<void*>(&HiddenDopplerFactor);
  if (std::strcmp(name, "alSpeedOfSound") == 0) return nullptr;  // left to the system's lookup
// A run of statements without semicolons, one look-up each: the formatter would stair them.
// clang-format off
#define FAKEAL_ENTRY(f) \
  if (std::strcmp(name, #f) == 0) return reinterpret_cast<void*>(&f);
  FAKEAL_ENTRY(alcOpenDevice) FAKEAL_ENTRY(alcCreateContext) FAKEAL_ENTRY(alcMakeContextCurrent)
  FAKEAL_ENTRY(alcGetCurrentContext) FAKEAL_ENTRY(alcGetContextsDevice) FAKEAL_ENTRY(alcDestroyContext)
  FAKEAL_ENTRY(alcCloseDevice) FAKEAL_ENTRY(alGenBuffers) FAKEAL_ENTRY(alDeleteBuffers)
  FAKEAL_ENTRY(alGenSources) FAKEAL_ENTRY(alDeleteSources) FAKEAL_ENTRY(alBufferData)
  FAKEAL_ENTRY(alSourcei) FAKEAL_ENTRY(alSourcef) FAKEAL_ENTRY(alSourcefv) FAKEAL_ENTRY(alListenerf)
  FAKEAL_ENTRY(alListenerfv) FAKEAL_ENTRY(alSourcePlay) FAKEAL_ENTRY(alGetError)
#undef FAKEAL_ENTRY
      // clang-format on
      return nullptr;
}
#endif
