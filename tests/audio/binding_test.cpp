// The run-time binding against two builds of a stand-in library that records its calls: one
// with alGetProcAddress, one without.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "media/openal.h"
#include "support/build_paths.h"

namespace {

// The functions both builds export under their own names.
const std::set<std::string> kExported = {"alcOpenDevice",
                                         "alcCreateContext",
                                         "alcMakeContextCurrent",
                                         "alcGetCurrentContext",
                                         "alcGetContextsDevice",
                                         "alcDestroyContext",
                                         "alcCloseDevice",
                                         "alGenBuffers",
                                         "alDeleteBuffers",
                                         "alGenSources",
                                         "alDeleteSources",
                                         "alBufferData",
                                         "alSourcei",
                                         "alSourcef",
                                         "alSourcefv",
                                         "alListenerf",
                                         "alListenerfv",
                                         "alSourcePlay",
                                         "alSpeedOfSound",
                                         "alGetError"};

// Fetches the log through the library's own symbol, not an openal entry, so reading it adds no
// line. The lookup is repeated on each call because another library may have been loaded since.
std::string Calls() {
  auto log = reinterpret_cast<const char* (*)()>(platform::getSymbol(openal::AudioLibrary(), "fakeal_log"));
  return log != nullptr ? log() : "<no stand-in loaded>";
}
void ResetCalls() {
  auto reset = reinterpret_cast<void (*)()>(platform::getSymbol(openal::AudioLibrary(), "fakeal_reset"));
  // A failure here leaves only ResetCalls: the calling test runs on with its log uncleared.
  ASSERT_NE(reset, nullptr);
  reset();
}

// Every entry's bound address, by name, in the order of binding.
std::vector<std::pair<std::string, void*>> Table() {
  std::vector<std::pair<std::string, void*>> t;
// get() reads the stored pointer without calling it, so an empty entry is listed with a null
// address rather than left out.
#define CHAINBALLS_AL_COLLECT(name, signature) \
  t.emplace_back(#name, reinterpret_cast<void*>(openal::name.get()));
  CHAINBALLS_AL_ENTRIES(CHAINBALLS_AL_COLLECT)
#undef CHAINBALLS_AL_COLLECT
  return t;
}

class Binding : public ::testing::Test {
 protected:
  void TearDown() override {
    // Runs also after a body that returned early, so that no failure switch stays set for the next
    // test.
    unsetenv("FAKEAL_NO_DEVICE");
    unsetenv("FAKEAL_NO_CONTEXT");
  }
};

}  // namespace

TEST_F(Binding, WithGetProcAddressEveryEntryIsAskedForInOrder) {
  ASSERT_TRUE(openal::LoadAudioLibrary(build_paths::kFakeAlProcLib));
  ASSERT_NE(openal::AudioLibrary(), nullptr);
  EXPECT_TRUE(static_cast<bool>(openal::alGetProcAddress));

  // The log is compared whole with no reset before it, so the load may make no other recorded
  // call, and must ask for the names the library lacks too.
  std::string asked;
  for (const char* name : openal::kEntryNames) asked += std::string("alGetProcAddress(") + name + ")\n";
  EXPECT_EQ(Calls(), asked);

  void* lib = openal::AudioLibrary();
  for (const auto& [name, address] : Table()) {
    SCOPED_TRACE(name);
    if (name == "alDopplerFactor") {
      EXPECT_NE(address, nullptr);  // only alGetProcAddress knows it
      // The null here shows that the address above came from alGetProcAddress and not from the
      // system lookup.
      EXPECT_EQ(platform::getSymbol(lib, name.c_str()), nullptr);
    } else if (kExported.count(name) != 0) {
      EXPECT_EQ(address, platform::getSymbol(lib, name.c_str()));  // alSpeedOfSound: the fallback
    } else {
      EXPECT_EQ(address, nullptr);
    }
  }
  ResetCalls();
  openal::alDopplerFactor(2.0f);
  openal::alSpeedOfSound(343.0f);
  openal::alHint(1, 2);  // missing from the library: an empty entry does nothing
  EXPECT_EQ(openal::alGetError(), 0);
  EXPECT_EQ(Calls(), "alDopplerFactor@proc(2)\nalSpeedOfSound(343)\n");
}

TEST_F(Binding, WithoutGetProcAddressTheSystemLookupBindsEveryEntry) {
  ASSERT_TRUE(openal::LoadAudioLibrary(build_paths::kFakeAlPlainLib));
  EXPECT_FALSE(static_cast<bool>(openal::alGetProcAddress));
  void* lib = openal::AudioLibrary();
  int bound = 0;
  for (const auto& [name, address] : Table()) {
    SCOPED_TRACE(name);
    EXPECT_EQ(address, platform::getSymbol(lib, name.c_str()));
    EXPECT_EQ(address != nullptr, kExported.count(name) != 0);
    bound += address != nullptr;
  }
  // The loop sees only names in the table; the total also catches an exported name without an
  // entry there, as fewer than 20 would then be bound.
  EXPECT_EQ(bound, static_cast<int>(kExported.size()));
  ResetCalls();
  openal::alDopplerFactor(2.0f);  // this build lacks it: never called
  openal::alSpeedOfSound(343.0f);
  EXPECT_EQ(Calls(), "alSpeedOfSound(343)\n");
}

TEST_F(Binding, ASecondLoadFreesTheFirstAndBindsAfresh) {
  ASSERT_TRUE(openal::LoadAudioLibrary(build_paths::kFakeAlProcLib));
  ASSERT_TRUE(openal::LoadAudioLibrary(build_paths::kFakeAlPlainLib));
  // RTLD_NOLOAD loads nothing: dlopen gives a handle only if the library is still in the process,
  // so null shows that it was really unloaded.
  EXPECT_EQ(dlopen(build_paths::kFakeAlProcLib, RTLD_NOW | RTLD_NOLOAD), nullptr)
      << "the first library is still loaded";
  EXPECT_FALSE(static_cast<bool>(openal::alGetProcAddress));
  // Only the first build supplied this one, so a leftover pointer would show here.
  EXPECT_FALSE(static_cast<bool>(openal::alDopplerFactor));
  EXPECT_EQ(reinterpret_cast<void*>(openal::alGenBuffers.get()),
            platform::getSymbol(openal::AudioLibrary(), "alGenBuffers"));
}

TEST_F(Binding, ANameThatDoesNotLoadLeavesNoLibraryAndNoEntry) {
  // A successful load comes first so that there are real pointers for the failed one to clear.
  ASSERT_TRUE(openal::LoadAudioLibrary(build_paths::kFakeAlProcLib));
  EXPECT_FALSE(openal::LoadAudioLibrary("/nonexistent/libopenal.so.1"));
  EXPECT_EQ(openal::AudioLibrary(), nullptr);
  EXPECT_FALSE(static_cast<bool>(openal::alGetProcAddress));
  for (const auto& [name, address] : Table()) EXPECT_EQ(address, nullptr) << name;
  // Nothing points into the freed library: the calls are no-ops.
  EXPECT_FALSE(openal::OpenAudioDevice());
  openal::CloseAudioDevice();
  EXPECT_EQ(openal::alcGetCurrentContext(), nullptr);
}

TEST_F(Binding, OpenAndCloseTheDeviceInOrder) {
  struct Case {
    const char* name;
    const char* env;  // the stand-in's failure switch, or nullptr
    bool opens;
    const char* calls;
  } cases[] = {
      {"device and context", nullptr, true,
       "alcOpenDevice(null)\nalcCreateContext(device,null)\nalcMakeContextCurrent(context)\n"
       "alcGetCurrentContext()\nalcGetContextsDevice(context)\nalcMakeContextCurrent(null)\n"
       "alcDestroyContext(context)\nalcCloseDevice(device)\n"},
      {"no device", "FAKEAL_NO_DEVICE", false, "alcOpenDevice(null)\nalcGetCurrentContext()\n"},
      {"no context", "FAKEAL_NO_CONTEXT", false,
       "alcOpenDevice(null)\nalcCreateContext(device,null)\nalcCloseDevice(device)\nalcGetCurrentContext()"
       "\n"},
  };
  ASSERT_TRUE(openal::LoadAudioLibrary(build_paths::kFakeAlPlainLib));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.env != nullptr) setenv(c.env, "1", 1);
    ResetCalls();
    EXPECT_EQ(openal::OpenAudioDevice(), c.opens);
    // Called after a failed open too. In the "no context" case the open has already closed the
    // device, so this only asks for the current context, gets null and stops: alcCloseDevice
    // appears once.
    openal::CloseAudioDevice();
    EXPECT_EQ(Calls(), c.calls);
    if (c.env != nullptr) unsetenv(c.env);
  }
}
