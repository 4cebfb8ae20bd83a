// The background music, run in a fresh process each time (music_probe): against the stand-in
// library that records every call, and against the real openal-soft mixing into a WAV file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "media/openal.h"
#include "media/wave_reader.h"
#include "support/build_paths.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// A folder of its own for one test, removed afterwards.
struct Scratch {
  fs::path dir;
  Scratch() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() / ("chainballs-audio-" + std::to_string(getpid()) + "-" + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~Scratch() { fs::remove_all(dir); }
};

struct ProbeRun {
  int status = -1;
  std::string calls;  // what the stand-in recorded, without the entry lookups of the load
  std::string err;
};

ProbeRun RunProbe(const Scratch& s, const std::string& env, const fs::path& workDir,
                  const std::string& args) {
  const fs::path out = s.dir / "probe.out", err = s.dir / "probe.err";
  const std::string cmd = "env " + env + " '" + build_paths::kMusicProbe + "' '" + workDir.string() + "' " +
                          args + " >'" + out.string() + "' 2>'" + err.string() + "'";
  ProbeRun run;
  const int raw = std::system(cmd.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::istringstream lines(ReadText(out));
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("alGetProcAddress(", 0) != 0) run.calls += line + "\n";
  run.err = ReadText(err);
  return run;
}

const std::string kFake = std::string("LD_LIBRARY_PATH=") + build_paths::kFakeAlSystemDir;
// Root reads any file: the probe then runs without the capabilities that allow it.
const std::string kNoOverride =
    geteuid() == 0
        ? " setpriv --bounding-set=-dac_override,-dac_read_search --inh-caps=-dac_override,-dac_read_search"
        : "";

// The same checksum the stand-in writes for alBufferData.
std::uint32_t Checksum(const void* data, int size) {
  std::uint32_t sum = 0;
  for (int i = 0; i < size; ++i) sum = sum * 31 + static_cast<const unsigned char*>(data)[i];
  return sum;
}

std::string Riff(std::uint16_t channels, std::uint16_t bits, const std::string& chunks) {
  auto u32 = [](std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](std::uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  const std::uint16_t align = static_cast<std::uint16_t>(channels * bits / 8);
  const std::string body = "WAVEfmt " + u32(16) + u16(1) + u16(channels) + u32(22050) + u32(22050u * align) +
                           u16(align) + u16(bits) + chunks;
  return "RIFF" + u32(static_cast<std::uint32_t>(body.size())) + body;
}

}  // namespace

// Every call from the manager's construction to its destruction, in order: frames, ticks and
// a level change in between make none.
TEST(Music, PlaysFromConstructionToDestructionAndMKeyMutes) {
  Scratch s;
  openal::ALenum format = 0;
  void* data = nullptr;
  openal::ALsizei size = 0, freq = 0;
  ASSERT_TRUE(openal::ReadWaveFile(std::string(build_paths::kDataDir) + "/Sounds/back.wav", format, data,
                                   size, freq));
  const std::uint32_t sum = Checksum(data, size);
  openal::FreeWave(data);

  // M, then a key that does nothing, then M again: listener gain 0, then 1.
  const ProbeRun run = RunProbe(s, kFake, build_paths::kDataDir, "0 MNM");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const std::string upload = "alBufferData(7,0x1103," + std::to_string(size) +
                             ",44100,sum=" + std::to_string(sum) + ")\n";
  EXPECT_EQ(run.calls,
            "alcOpenDevice(null)\n"
            "alcCreateContext(device,null)\n"
            "alcMakeContextCurrent(context)\n"
            "alGenBuffers(1)\n" +
                upload +
                "alGenSources(1)\n"
                "alSourcei(9,0x1009,7)\n"
                "alSourcef(9,0x1003,1)\n"
                "alSourcef(9,0x100a,1)\n"
                "alSourcefv(9,0x1004,0,0,0)\n"
                "alSourcefv(9,0x1006,0,0,0)\n"
                "alSourcei(9,0x1007,1)\n"
                "alListenerfv(0x1004,0,0,0)\n"
                "alListenerfv(0x1006,0,0,0)\n"
                "alListenerfv(0x100f,0,0,-1,0,1,0)\n"
                "alSourcePlay(9)\n"
                "alListenerf(0x100a,0)\n"
                "alListenerf(0x100a,1)\n"
                "alDeleteSources(1,9)\n"
                "alDeleteBuffers(1,7)\n"
                "alcGetCurrentContext()\n"
                "alcGetContextsDevice(context)\n"
                "alcMakeContextCurrent(null)\n"
                "alcDestroyContext(context)\n"
                "alcCloseDevice(device)\n");
}

// The real game, closed by the window's close button while the tune plays: the music stops,
// then the device closes, then the process exits with status 0.
TEST(Music, CloseButtonStopsTheMusicThenClosesTheDeviceThenTheGameExitsZero) {
  Scratch s;
  const fs::path log = s.dir / "calls.log", err = s.dir / "game.err";
  const std::string cmd = "env " + kFake + " FAKEAL_CLOSE_WINDOW=1 FAKEAL_LOG_FILE='" + log.string() +
                          "' SDL_VIDEODRIVER=offscreen XDG_RUNTIME_DIR='" + build_paths::kXdgRuntimeDir +
                          "' timeout 60 '" + build_paths::kGame + "' >/dev/null 2>'" + err.string() + "'";
  const int raw = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(raw)) << raw;
  EXPECT_EQ(WEXITSTATUS(raw), 0) << ReadText(err);  // 124: the close button did not end it

  std::string calls;  // without the entry lookups of the load
  std::istringstream lines(ReadText(log));
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("alGetProcAddress(", 0) != 0) calls += line + "\n";
  const auto at = [&](const std::string& call) { return calls.find(call + "\n"); };
  const std::size_t play = at("alSourcePlay(9)"), pressed = at("close button pressed");
  const std::size_t stop = std::min(at("alSourceStop(9)"), at("alDeleteSources(1,9)"));
  const std::size_t context = at("alcDestroyContext(context)"), device = at("alcCloseDevice(device)");
  ASSERT_NE(pressed, std::string::npos) << calls;
  EXPECT_LT(play, pressed) << calls;
  EXPECT_LT(pressed, stop) << calls;
  EXPECT_NE(stop, std::string::npos) << calls;
  EXPECT_LT(stop, context) << calls;
  EXPECT_LT(context, device) << calls;
  EXPECT_NE(device, std::string::npos) << calls;
  // Nothing after the device closed but the process's normal end.
  EXPECT_EQ(calls.substr(std::min(device, calls.size())), "alcCloseDevice(device)\nexit\n") << calls;
}

// The real game from a copy of its data whose ball pictures are damaged: the first level fails
// after the tune started. The error is said once, the music stops and the device closes, and
// the game ends with status 1 rather than playing on in an empty window.
TEST(Music, DamagedBallPictureAtStartStopsTheMusicThenEndsWithStatusOne) {
  Scratch s;
  const fs::path data = s.dir / "data", log = s.dir / "calls.log", err = s.dir / "game.err";
  fs::copy(build_paths::kDataDir, data, fs::copy_options::recursive);
  for (const char* ball : {"sp0.png", "sp1.png", "sp2.png", "sp3.png"}) {
    const fs::path picture = data / "Image" / "spheres" / ball;
    const std::string bytes = ReadText(picture);
    WriteBytes(picture, bytes.substr(0, 300));
  }
  const std::string cmd = "cd '" + data.string() + "' && env " + kFake + " FAKEAL_LOG_FILE='" + log.string() +
                          "' SDL_VIDEODRIVER=offscreen XDG_RUNTIME_DIR='" + build_paths::kXdgRuntimeDir +
                          "' timeout 60 '" + build_paths::kGame + "' >/dev/null 2>'" + err.string() + "'";
  const int raw = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(raw)) << raw;
  const std::string said = ReadText(err);
  EXPECT_EQ(WEXITSTATUS(raw), 1) << said;  // 124: a dead window that never ended
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("chainballs: "), std::string::npos) << said;
  EXPECT_NE(said.find("spheres"), std::string::npos) << said;
  EXPECT_NE(said.find("truncated PNG picture"), std::string::npos) << said;

  std::string calls;
  std::istringstream lines(ReadText(log));
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("alGetProcAddress(", 0) != 0) calls += line + "\n";
  const auto at = [&](const std::string& call) { return calls.find(call + "\n"); };
  const std::size_t play = at("alSourcePlay(9)");
  const std::size_t stop = std::min(at("alSourceStop(9)"), at("alDeleteSources(1,9)"));
  const std::size_t context = at("alcDestroyContext(context)"), device = at("alcCloseDevice(device)");
  ASSERT_NE(play, std::string::npos) << calls;  // the tune did start before the level failed
  EXPECT_LT(play, stop) << calls;
  EXPECT_LT(stop, context) << calls;
  EXPECT_LT(context, device) << calls;
  EXPECT_EQ(calls.substr(std::min(device, calls.size())), "alcCloseDevice(device)\nexit\n") << calls;
}

// Whatever keeps the music from playing, the game starts, stays silent (M included), leaves
// nothing open, and says why in exactly one line.
TEST(Music, SilentWithOneLineWhenItCannotPlay) {
  const std::string stereo = Riff(2, 16, std::string("data\4\0\0\0\1\0\2\0", 12));
  struct Case {
    const char* name;
    std::string env;
    const char* tune;  // nullptr: no tune file at all
    std::string calls;
    const char* why;
  } cases[] = {
      {"library that does not load", "LD_LIBRARY_PATH=<broken>", nullptr, "",
       "libopenal.so.1 cannot be loaded"},
      {"library without alSourcePlay", std::string("LD_LIBRARY_PATH=") + build_paths::kFakeAlIncompleteDir,
       "ok", "", "libopenal.so.1 has no alSourcePlay"},
      {"no device", kFake + " FAKEAL_NO_DEVICE=1", "ok", "alcOpenDevice(null)\n", "no audio device"},
      {"no context", kFake + " FAKEAL_NO_CONTEXT=1", "ok",
       "alcOpenDevice(null)\nalcCreateContext(device,null)\nalcCloseDevice(device)\n", "no audio device"},
      {"no tune file", kFake, nullptr, "", "cannot open Sounds/back.wav: No such file or directory"},
      {"unreadable tune file", kFake + kNoOverride, "unreadable", "",
       "cannot open Sounds/back.wav: Permission denied"},
      {"no data chunk", kFake, "nodata", "", "Sounds/back.wav holds no sound data"},
      {"24-bit tune", kFake, "bits24", "", "Sounds/back.wav is not 8 or 16-bit mono or stereo PCM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    const fs::path work = s.dir / "work";
    fs::create_directories(work);
    WriteBytes(s.dir / "broken" / "libopenal.so.1", "not a library");
    std::string env = c.env;
    if (const auto at = env.find("<broken>"); at != std::string::npos)
      env.replace(at, 8, (s.dir / "broken").string());
    if (c.tune != nullptr) {
      const std::string name = c.tune;
      WriteBytes(work / "Sounds" / "back.wav",
                 name == "ok" || name == "unreadable" ? stereo
                 : name == "nodata"                   ? Riff(2, 16, std::string("LIST\4\0\0\0INFO", 12))
                                    : Riff(2, 24, std::string("data\6\0\0\0\1\2\3\4\5\6", 14)));
    }
    if (std::string(c.tune ? c.tune : "") == "unreadable")
      fs::permissions(work / "Sounds" / "back.wav", fs::perms::none);
    const ProbeRun run = RunProbe(s, env, work, "0 M");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.calls, c.calls);
    EXPECT_EQ(run.err.rfind("chainballs: no music: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.why), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

namespace {

std::string AlsoftConf(const Scratch& s, const std::string& general, const fs::path& output = {}) {
  std::string text = "[general]\n" + general;
  if (!output.empty()) text += "[wave]\nfile=" + output.string() + "\n";
  WriteBytes(s.dir / "alsoft.conf", text);
  return "ALSOFT_CONF=" + (s.dir / "alsoft.conf").string();
}

std::vector<double> MonoFrames(const fs::path& file) {
  openal::ALenum format = 0;
  void* data = nullptr;
  openal::ALsizei size = 0, freq = 0;
  EXPECT_TRUE(openal::ReadWaveFile(file.string(), format, data, size, freq)) << file;
  EXPECT_EQ(format, openal::AL_FORMAT_STEREO16) << file;
  EXPECT_EQ(freq, 44100) << file;
  std::vector<double> mono(static_cast<std::size_t>(size / 4));
  const auto* s = static_cast<const std::int16_t*>(data);
  for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = s[2 * i] + s[2 * i + 1];
  openal::FreeWave(data);
  return mono;
}

}  // namespace

// openal-soft mixes into a WAV file instead of a sound card: what it wrote is the tune.
TEST(RealOpenAL, MixesTheTuneIntoTheWaveBackend) {
  Scratch s;
  const fs::path mixed = s.dir / "mixed.wav";
  const std::string conf = AlsoftConf(
      s, "drivers=wave\nfrequency=44100\nchannels=stereo\nsample-type=int16\ndither=false\n", mixed);
  const ProbeRun run = RunProbe(s, conf, build_paths::kDataDir, "1.0");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");

  const std::vector<double> out = MonoFrames(mixed);
  const std::vector<double> tune = MonoFrames(std::string(build_paths::kDataDir) + "/Sounds/back.wav");
  ASSERT_GE(out.size(), 44100u / 2);
  std::size_t first = 0;
  while (first < out.size() && out[first] == 0) ++first;
  const std::size_t window = 44100 / 4;
  ASSERT_LT(first + window + 64, out.size()) << "the mix is silent";
  // The source starts a moment after the device: find the lag where the two line up best.
  double best = -1;
  for (std::size_t lag = first > 64 ? first - 64 : 0; lag <= first + 64; ++lag) {
    double xy = 0, xx = 0, yy = 0;
    for (std::size_t i = 0; i < window; ++i) {
      xy += out[lag + i] * tune[i];
      xx += out[lag + i] * out[lag + i];
      yy += tune[i] * tune[i];
    }
    if (xx > 0 && yy > 0) best = std::max(best, xy / std::sqrt(xx * yy));
  }
  EXPECT_GT(best, 0.95) << "the mix does not follow the tune";
}

TEST(RealOpenAL, NoDeviceMeansSilenceAndOneLine) {
  Scratch s;
  const ProbeRun run = RunProbe(s, AlsoftConf(s, "drivers=none\n"), build_paths::kDataDir, "0 M");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "chainballs: no music: no audio device can be opened\n");
}

namespace {

std::string Le32(std::uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string Le16(std::uint16_t v) { return {char(v), char(v >> 8)}; }

// A tune of any format tag and rate; extension lengthens the fmt chunk.
std::string Tune(std::uint16_t tag, std::uint16_t channels, std::uint16_t bits, std::uint32_t rate,
                 const std::string& chunks, const std::string& extension = "") {
  const std::uint16_t align = static_cast<std::uint16_t>(channels * bits / 8);
  const std::string fmt = Le16(tag) + Le16(channels) + Le32(rate) + Le32(rate * align) + Le16(align) +
                          Le16(bits) + extension;
  const std::string body = "WAVEfmt " + Le32(static_cast<std::uint32_t>(fmt.size())) + fmt + chunks;
  return "RIFF" + Le32(static_cast<std::uint32_t>(body.size())) + body;
}
std::string Data(const std::string& bytes) {
  return "data" + Le32(static_cast<std::uint32_t>(bytes.size())) + bytes;
}
// count empty chunks
std::string Empties(int count) {
  std::string chunks;
  for (int i = 0; i < count; ++i) chunks += std::string("JUNK\0\0\0\0", 8);
  return chunks;
}
// The extensible fmt chunk's 24 more bytes, with the sub-format's first field.
std::string Extensible(std::uint16_t bits, std::uint32_t subFormat) {
  return Le16(22) + Le16(bits) + Le32(3) + Le32(subFormat) +
         std::string("\0\0\x10\0\x80\0\0\xAA\0\x38\x9B\x71", 12);
}

const std::string kFrames = std::string("\1\0\2\0\3\0\4\0", 8);  // two 16-bit stereo frames

// Each tune is made in the working folder (a folder where it is "dir"; a sparse file of 64 MiB
// and one frame of samples where it is "huge").
void MakeTune(const fs::path& work, const std::string& tune) {
  const fs::path file = work / "Sounds" / "back.wav";
  if (tune == "dir") {
    fs::create_directories(file);
  } else if (tune == "huge") {
    const std::uint32_t bytes = (64u << 20) + 4;
    WriteBytes(file, Tune(1, 2, 16, 22050, "data" + Le32(bytes)));
    fs::resize_file(file, fs::file_size(file) + bytes);
  } else {
    WriteBytes(file, tune);
  }
}

const std::string kPlays =
    "alGenSources(1)\nalSourcei(9,0x1009,7)\nalSourcef(9,0x1003,1)\nalSourcef(9,0x100a,1)\n"
    "alSourcefv(9,0x1004,0,0,0)\nalSourcefv(9,0x1006,0,0,0)\nalSourcei(9,0x1007,1)\n"
    "alListenerfv(0x1004,0,0,0)\nalListenerfv(0x1006,0,0,0)\nalListenerfv(0x100f,0,0,-1,0,1,0)\n"
    "alSourcePlay(9)\nalDeleteSources(1,9)\nalDeleteBuffers(1,7)\n";
// The stand-in's line for the upload of kFrames.
std::string Upload(int rate) {
  return "alBufferData(7,0x1103,8," + std::to_string(rate) +
         ",sum=" + std::to_string(Checksum(kFrames.data(), 8)) + ")\n";
}
const std::string kOpen =
    "alcOpenDevice(null)\nalcCreateContext(device,null)\nalcMakeContextCurrent(context)\nalGenBuffers(1)\n";
const std::string kClose =
    "alcGetCurrentContext()\nalcGetContextsDevice(context)\nalcMakeContextCurrent(null)\nalcDestroyContext("
    "context)\n"
    "alcCloseDevice(device)\n";

}  // namespace

// What the tune may be: PCM at 1 to 384000 Hz with at least one frame. A cut file plays its
// whole frames; everything else, and an upload the library refuses, leaves the game silent with
// one line. The "plays" rows name the upload; the rest what the line says.
TEST(Music, PlaysOnlyATuneTheLibraryTakes) {
  struct Case {
    const char* name;
    std::string tune;
    std::string upload;  // the alBufferData line when it plays, else empty
    const char* why;     // the line's reason when silent
  } cases[] = {
      {"1 Hz", Tune(1, 2, 16, 1, Data(kFrames)), Upload(1), nullptr},
      {"384000 Hz", Tune(1, 2, 16, 384000, Data(kFrames)), Upload(384000), nullptr},
      {"0 Hz", Tune(1, 2, 16, 0, Data(kFrames)), "", "Sounds/back.wav has a sample rate of 0 Hz"},
      {"384001 Hz", Tune(1, 2, 16, 384001, Data(kFrames)), "", "has a sample rate of 384001 Hz"},
      {"2^31 Hz", Tune(1, 2, 16, 0x80000000u, Data(kFrames)), "", "has a sample rate of 2147483648 Hz"},
      {"cut mid-sample", Tune(1, 2, 16, 22050, Data(kFrames + "\5")), Upload(22050), nullptr},
      {"empty data chunk", Tune(1, 2, 16, 22050, Data("")), "", "Sounds/back.wav holds no sound data"},
      {"less than a frame", Tune(1, 2, 16, 22050, Data("\1\2\3")), "", "Sounds/back.wav holds no sound data"},
      {"A-law", Tune(6, 1, 8, 8000, Data(kFrames)), "", "is not 8 or 16-bit mono or stereo PCM"},
      {"mu-law", Tune(7, 1, 8, 8000, Data(kFrames)), "", "is not 8 or 16-bit mono or stereo PCM"},
      {"extensible PCM", Tune(0xFFFE, 2, 16, 22050, Data(kFrames), Extensible(16, 1)), Upload(22050),
       nullptr},
      {"extensible float", Tune(0xFFFE, 2, 16, 22050, Data(kFrames), Extensible(16, 3)), "",
       "is not 8 or 16-bit mono or stereo PCM"},
      {"a folder", "dir", "", "cannot open Sounds/back.wav: not a regular file"},
      {"over 64 MiB", "huge", "", "Sounds/back.wav cannot be read: more than 64 MiB of sound data"},
      {"too many chunks", Tune(1, 2, 16, 22050, Data(kFrames) + Empties(openal::kMaxWaveChunks)), "",
       "Sounds/back.wav cannot be read: more than 1024 chunks"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    const fs::path work = s.dir / "work";
    MakeTune(work, c.tune);
    const ProbeRun run = RunProbe(s, kFake, work, "0");
    EXPECT_EQ(run.status, 0);
    if (!c.upload.empty()) {
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(run.calls, kOpen + c.upload + kPlays + kClose);
    } else {
      EXPECT_EQ(run.calls, "");  // the tune is weighed before the device opens
      EXPECT_EQ(run.err.rfind("chainballs: no music: ", 0), 0u) << run.err;
      EXPECT_NE(run.err.find(c.why), std::string::npos) << run.err;
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
  }
}

// The library's error is read right after the upload: a refused tune closes what was opened.
TEST(Music, ARefusedUploadClosesTheDeviceWithOneLine) {
  Scratch s;
  const fs::path work = s.dir / "work";
  MakeTune(work, Tune(1, 2, 16, 22050, Data(kFrames)));
  const ProbeRun run = RunProbe(s, kFake + " FAKEAL_REFUSE_BUFFER=1", work, "0 M");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.calls, kOpen + Upload(22050) + "alDeleteBuffers(1,7)\n" + kClose);
  EXPECT_EQ(run.err, "chainballs: no music: libopenal.so.1 refuses the tune (error 0xa003)\n");
}

namespace {

// openal-soft's own driver list (no config of ours) on a machine without any sound device:
// the sound servers and the ALSA card named here do not exist.
std::string NoSoundCard(const Scratch& s) {
  return "-u ALSOFT_LOGLEVEL " + AlsoftConf(s, "") + " PULSE_SERVER=unix:" + (s.dir / "no-server").string() +
         " ALSA_CARD=chainballs-none JACK_DEFAULT_SERVER=chainballs-none JACK_NO_START_SERVER=1";
}

}  // namespace

// Without a sound card, openal-soft and libasound stay quiet: the game's line is all there is.
TEST(RealOpenAL, WithoutASoundCardTheGamesLineIsTheOnlyOutput) {
  const std::string tune = ReadText(std::string(build_paths::kDataDir) + "/Sounds/back.wav");
  ASSERT_GT(tune.size(), 1000001u);
  struct Case {
    const char* name;
    std::string tune;
    const char* line;
  } cases[] = {
      {"the game's tune", tune, "no audio device can be opened"},
      {"cut mid-sample", tune.substr(0, 1000001), "no audio device can be opened"},
      {"A-law", Tune(6, 1, 8, 8000, Data(kFrames)), "Sounds/back.wav is not 8 or 16-bit mono or stereo PCM"},
      {"mu-law", Tune(7, 1, 8, 8000, Data(kFrames)), "Sounds/back.wav is not 8 or 16-bit mono or stereo PCM"},
      {"0 Hz", Tune(1, 2, 16, 0, Data(kFrames)),
       "Sounds/back.wav has a sample rate of 0 Hz (1 to 384000 Hz play)"},
      {"a folder", "dir", "cannot open Sounds/back.wav: not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    const fs::path work = s.dir / "work";
    MakeTune(work, c.tune);
    const ProbeRun run = RunProbe(s, NoSoundCard(s), work, "0 M");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, std::string("chainballs: no music: ") + c.line + "\n");
  }
}

// A log level the user asked for is kept: openal-soft then says what it tried.
TEST(RealOpenAL, TheUsersOwnLogLevelStays) {
  Scratch s;
  const ProbeRun run = RunProbe(s, NoSoundCard(s) + " ALSOFT_LOGLEVEL=1", build_paths::kDataDir, "0");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.err.find("AL lib: (EE)"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("ALSA lib"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("chainballs: no music: no audio device can be opened\n"), std::string::npos)
      << run.err;
}

// A tune cut mid-sample plays its whole frames through the real library.
TEST(RealOpenAL, ACutTunePlays) {
  Scratch s;
  const fs::path work = s.dir / "work", mixed = s.dir / "mixed.wav";
  MakeTune(work, ReadText(std::string(build_paths::kDataDir) + "/Sounds/back.wav").substr(0, 1000001));
  const std::string conf = AlsoftConf(
      s, "drivers=wave\nfrequency=44100\nchannels=stereo\nsample-type=int16\ndither=false\n", mixed);
  const ProbeRun run = RunProbe(s, conf, work, "0.5");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const std::vector<double> out = MonoFrames(mixed);
  const auto sounding = std::count_if(out.begin(), out.end(), [](double v) { return v != 0; });
  EXPECT_GT(sounding, 44100 / 4) << "the mix is silent";
}
