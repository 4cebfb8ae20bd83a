// The WAV reader over streams built here byte by byte, and over the fuzzer's corpus.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <system_error>
#include <utility>

#include "media/openal.h"
#include "media/wave_reader.h"
#include "support/build_paths.h"

namespace {

using namespace openal;
using namespace std::string_literals;

std::string U32(std::uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string U16(std::uint16_t v) { return {char(v), char(v >> 8)}; }

std::string Chunk(const std::string& id, const std::string& body, std::optional<std::uint32_t> size = {}) {
  return id + U32(size.value_or(static_cast<std::uint32_t>(body.size()))) + body;
}

// RIFF header and fmt chunk; extra bytes make a longer fmt chunk.
std::string Head(std::uint16_t channels, std::uint16_t bits, std::uint32_t rate = 22050,
                 const std::string& extra = "", std::optional<std::uint32_t> fmtSize = {}) {
  const std::uint16_t align = static_cast<std::uint16_t>(channels * bits / 8);
  const std::string fmt = U16(1) + U16(channels) + U32(rate) + U32(rate * align) + U16(align) + U16(bits) +
                          extra;
  return "RIFF" + U32(0) + "WAVE" + Chunk("fmt ", fmt, fmtSize);
}

const std::string kSamples = "\x01\x02\x03\x04\x05\x06\x07\x08";  // two 16-bit stereo frames
const std::string kOdd = "\x11\x22\x33\x44\x55";                  // five 8-bit samples
const std::string kList = Chunk("LIST", "INFOISFT");

constexpr ALenum kUnwritten = -7;

struct Case {
  const char* name;
  std::string bytes;
  bool result;
  ALenum format;                     // kUnwritten: left as the caller had it
  std::optional<std::string> block;  // nullopt: data and size left as they were
  ALsizei freq;                      // kUnwritten: not written
};

}  // namespace

TEST(WaveReader, FixtureTable) {
  const Case cases[] = {
      {"16-bit stereo", Head(2, 16) + Chunk("data", kSamples), true, AL_FORMAT_STEREO16, kSamples, 22050},
      {"18-byte fmt", Head(2, 16, 22050, "\0\0"s) + Chunk("data", kSamples), true, AL_FORMAT_STEREO16,
       kSamples, 22050},
      {"LIST before the data", Head(1, 16, 8000) + kList + Chunk("data", kSamples), true, AL_FORMAT_MONO16,
       kSamples, 8000},
      {"LIST after the data", Head(2, 8, 11025) + Chunk("data", kSamples) + kList, true, AL_FORMAT_STEREO8,
       kSamples, 11025},
      {"24-bit", Head(2, 24) + Chunk("data", kSamples), true, kUnwritten, kSamples, 22050},
      {"4 channels", Head(4, 16) + Chunk("data", kSamples), true, kUnwritten, kSamples, 22050},
      {"no data chunk", Head(2, 16) + kList, false, AL_FORMAT_STEREO16, std::nullopt, 22050},
      {"chunk past the end", Head(2, 16) + Chunk("LIST", "INFO", 1000) + Chunk("data", kSamples), false,
       AL_FORMAT_STEREO16, std::nullopt, 22050},
      {"empty 16-bit data", Head(2, 16) + Chunk("data", ""), true, AL_FORMAT_STEREO16, "", 22050},
      // The pad byte after an odd chunk is passed over.
      {"odd LIST then data", Head(2, 16) + Chunk("LIST", "INFOabc") + "\0"s + Chunk("data", kSamples), true,
       AL_FORMAT_STEREO16, kSamples, 22050},
      {"odd data then LIST", Head(1, 8) + Chunk("data", kOdd) + "\0"s + kList, true, AL_FORMAT_MONO8, kOdd,
       22050},
      // 8-bit data of N bytes is N bytes, not one more.
      {"8-bit mono", Head(1, 8, 8000) + Chunk("data", kOdd) + "\x7f", true, AL_FORMAT_MONO8, kOdd, 8000},
      {"8-bit at the end of the file", Head(1, 8) + Chunk("data", "\x80\x81"), true, AL_FORMAT_MONO8,
       "\x80\x81", 22050},
      {"empty 8-bit data", Head(1, 8) + Chunk("data", ""), true, AL_FORMAT_MONO8, "", 22050},
      // A size that reaches past the end keeps only the bytes that are there.
      {"lying data size", Head(2, 16) + Chunk("data", kSamples, 0xFFFFFFF0u), true, AL_FORMAT_STEREO16,
       kSamples, 22050},
      // Too short for the header, or a fmt chunk too short: nothing written.
      {"20-byte stream", Head(2, 16).substr(0, 20), false, kUnwritten, std::nullopt, kUnwritten},
      {"35-byte stream", Head(2, 16).substr(0, 35), false, kUnwritten, std::nullopt, kUnwritten},
      {"fmt size 8", Head(2, 16, 22050, "", 8) + Chunk("data", kSamples), false, kUnwritten, std::nullopt,
       kUnwritten},
      {"fmt size 15", Head(2, 16, 22050, "", 15) + Chunk("data", kSamples), false, kUnwritten, std::nullopt,
       kUnwritten},
      // A later data chunk replaces the earlier one (whose block goes: the leak check sees it).
      {"two data chunks", Head(2, 16) + Chunk("data", "\x09\x09\x09\x09") + Chunk("data", kSamples), true,
       AL_FORMAT_STEREO16, kSamples, 22050},
      {"ends inside a chunk header", Head(2, 16) + Chunk("data", kSamples) + "LIS", true, AL_FORMAT_STEREO16,
       kSamples, 22050},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream stream(c.bytes);
    ALenum format = kUnwritten;
    void* const untouched = &format;
    void* data = untouched;
    ALsizei size = kUnwritten, freq = kUnwritten;
    EXPECT_EQ(ReadWave(stream, format, data, size, freq), c.result);
    EXPECT_EQ(format, c.format);
    EXPECT_EQ(freq, c.freq);
    if (!c.block) {
      EXPECT_EQ(data, untouched);
      EXPECT_EQ(size, kUnwritten);
    } else {
      const auto expected = static_cast<ALsizei>(c.block->size());
      EXPECT_EQ(size, expected);
      if (expected == 0) {
        EXPECT_EQ(data, nullptr);
      } else {
        // A size without a block of its own fails here; the bytes are read only from a block.
        EXPECT_NE(data, nullptr);
        EXPECT_NE(data, untouched);
        if (size == expected && data != nullptr && data != untouched) {
          EXPECT_EQ(std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)), *c.block);
        }
      }
    }
    if (data != untouched) FreeWave(data);
  }
}

TEST(WaveReader, ALyingSizeAllocatesOnlyWhatIsThere) {
  // About 100 bytes that claim 4 GB of samples.
  const std::string bytes = Head(2, 16) + Chunk("data", std::string(56, '\x5a'), 0xFFFFFFFFu);
  ASSERT_EQ(bytes.size(), 100u);
  std::istringstream stream(bytes);
  ALenum format = 0;
  void* data = nullptr;
  ALsizei size = 0, freq = 0;
  ASSERT_TRUE(ReadWave(stream, format, data, size, freq));
  EXPECT_EQ(size, 56);
  ASSERT_NE(data, nullptr);
  EXPECT_LE(malloc_usable_size(data), 100u);
  FreeWave(data);
}

TEST(WaveReader, FileByGameNameAndMissingFile) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("chainballs-wave-" + std::to_string(::getpid()));
  fs::create_directories(dir / "Sounds");
  std::ofstream(dir / "Sounds" / "Back.WAV", std::ios::binary) << Head(2, 16) + Chunk("data", kSamples);
  const fs::path old = fs::current_path();
  fs::current_path(dir);

  ALenum format = kUnwritten;
  void* data = nullptr;
  ALsizei size = kUnwritten, freq = kUnwritten;
  EXPECT_TRUE(ReadWaveFile("sounds\\back.wav", format, data, size, freq));  // any case, backslashes
  EXPECT_EQ(size, 8);
  FreeWave(data);

  format = kUnwritten, data = nullptr, size = kUnwritten, freq = kUnwritten;
  EXPECT_THROW(ReadWaveFile("Sounds\\missing.wav", format, data, size, freq), std::system_error);
  EXPECT_EQ(format, kUnwritten);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, kUnwritten);
  EXPECT_EQ(freq, kUnwritten);
  FreeWave(nullptr);  // does nothing

  fs::current_path(old);
  fs::remove_all(dir);
}

// Every file the fuzzer was seeded with (and every crash it ever found) is read again: the
// block never holds more than the file, and reading stops at the end of the file.
TEST(WaveCorpus, EveryFileIsReadWithinItsBytes) {
  namespace fs = std::filesystem;
  int files = 0, read = 0;
  for (const auto& entry : fs::directory_iterator(build_paths::kWavCorpusDir)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ++files;
    std::istringstream stream(bytes);
    ALenum format = 0;
    void* data = nullptr;
    ALsizei size = 0, freq = 0;
    if (ReadWave(stream, format, data, size, freq)) {
      ++read;
      EXPECT_GE(size, 0);
      EXPECT_LE(static_cast<std::size_t>(size), bytes.size());
      EXPECT_EQ(size == 0, data == nullptr);
    }
    FreeWave(data);
  }
  EXPECT_GE(files, 10) << "corpus missing in " << build_paths::kWavCorpusDir;
  EXPECT_GT(read, 0);
  EXPECT_LT(read, files);
}

namespace {

// Head with another format tag in its fmt chunk.
std::string Tagged(std::uint16_t tag, std::string head) { return head.replace(20, 2, U16(tag)); }

// The 24 bytes an extensible fmt chunk adds: its size, valid bits, channel mask, sub-format.
std::string Extension(std::uint16_t bits, std::uint32_t subFormat) {
  return U16(22) + U16(bits) + U32(3) + U32(subFormat) + "\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71"s;
}
constexpr std::uint16_t kExtensible = 0xFFFE;
constexpr std::uint32_t kPcmGuid = 1, kALawGuid = 6;

}  // namespace

// Only PCM gets a format, and then only whole frames: anything else would play as noise or
// be refused by the audio library.
TEST(WaveReader, PcmOnlyAndWholeFrames) {
  const Case cases[] = {
      {"cut mid-sample", Head(2, 16) + Chunk("data", kSamples + "\x09", 1000), true, AL_FORMAT_STEREO16,
       kSamples, 22050},
      {"16-bit mono, odd bytes", Head(1, 16) + Chunk("data", "\x01\x02\x03"), true, AL_FORMAT_MONO16,
       "\x01\x02"s, 22050},
      {"8-bit stereo, odd bytes", Head(2, 8) + Chunk("data", kOdd) + "\0"s, true, AL_FORMAT_STEREO8,
       kOdd.substr(0, 4), 22050},
      {"less than one frame", Head(2, 16) + Chunk("data", "\x01\x02\x03") + "\0"s, true, AL_FORMAT_STEREO16,
       "", 22050},
      {"A-law", Tagged(6, Head(1, 8)) + Chunk("data", kOdd), true, kUnwritten, kOdd, 22050},
      {"mu-law", Tagged(7, Head(2, 8)) + Chunk("data", kOdd), true, kUnwritten, kOdd, 22050},
      {"float", Tagged(3, Head(2, 16)) + Chunk("data", kSamples), true, kUnwritten, kSamples, 22050},
      // The sub-format is read from the fmt chunk; the data chunk after it is found as before.
      {"extensible PCM",
       Tagged(kExtensible, Head(2, 16, 22050, Extension(16, kPcmGuid))) + kList + Chunk("data", kSamples),
       true, AL_FORMAT_STEREO16, kSamples, 22050},
      {"extensible A-law",
       Tagged(kExtensible, Head(1, 8, 22050, Extension(8, kALawGuid))) + Chunk("data", kOdd), true,
       kUnwritten, kOdd, 22050},
      {"extensible without a sub-format",
       Tagged(kExtensible, Head(2, 16, 22050, U16(0))) + Chunk("data", kSamples), true, kUnwritten, kSamples,
       22050},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream stream(c.bytes);
    ALenum format = kUnwritten;
    void* data = nullptr;
    ALsizei size = kUnwritten, freq = kUnwritten;
    EXPECT_EQ(ReadWave(stream, format, data, size, freq), c.result);
    EXPECT_EQ(format, c.format);
    EXPECT_EQ(freq, c.freq);
    ASSERT_TRUE(c.block.has_value());
    const auto expected = static_cast<ALsizei>(c.block->size());
    EXPECT_EQ(size, expected);
    EXPECT_EQ(data == nullptr, size == 0);  // a size never comes without its block
    if (data != nullptr && size == expected) {
      EXPECT_EQ(std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)), *c.block);
    }
    FreeWave(data);
  }
}

namespace {

// A stream of a header followed by zero bytes up to a length, none of them stored.
class LongStream : public std::streambuf {
 public:
  LongStream(std::string head, std::streamoff length) : head_(std::move(head)), length_(length) {}

 protected:
  int_type underflow() override {
    if (next_ >= length_) return traits_type::eof();
    const auto n = static_cast<std::size_t>(std::min<std::streamoff>(sizeof window_, length_ - next_));
    for (std::size_t i = 0; i < n; ++i) {
      const auto at = static_cast<std::size_t>(next_) + i;
      window_[i] = at < head_.size() ? head_[at] : '\0';
    }
    setg(window_, window_, window_ + n);
    next_ += static_cast<std::streamoff>(n);
    return traits_type::to_int_type(window_[0]);
  }
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
    const off_type base = dir == std::ios_base::beg   ? 0
                          : dir == std::ios_base::end ? length_
                                                      : next_ - (egptr() - gptr());
    return seekpos(base + off, std::ios_base::in);
  }
  pos_type seekpos(pos_type at, std::ios_base::openmode) override {
    if (at < 0 || at > length_) return pos_type(off_type(-1));
    next_ = at;
    setg(window_, window_, window_);
    return at;
  }

 private:
  std::string head_;
  std::streamoff length_, next_ = 0;
  char window_[1 << 16];
};

}  // namespace

// The audio library briefly holds a tune twice while it takes it: more than 64 MiB of samples
// are refused before any block is allocated for them.
TEST(WaveReader, TakesAtMost64MiBOfSoundData) {
  constexpr std::uint32_t kLimit = 64u << 20;
  const struct {
    const char* name;
    std::uint32_t bytes;
    bool taken;
  } cases[] = {{"exactly 64 MiB", kLimit, true},
               {"one frame more", kLimit + 4, false},
               // A cut file's stray bytes are dropped before the size is weighed.
               {"64 MiB and a part frame", kLimit + 3, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string head = Head(2, 16) + "data" + U32(c.bytes);
    LongStream bytes(head, static_cast<std::streamoff>(head.size() + c.bytes));
    std::istream stream(&bytes);
    ALenum format = kUnwritten;
    void* const untouched = &format;
    void* data = untouched;
    ALsizei size = kUnwritten, freq = kUnwritten;
    if (c.taken) {
      EXPECT_TRUE(ReadWave(stream, format, data, size, freq));
      EXPECT_EQ(size, static_cast<ALsizei>(kLimit));
      if (data != untouched) FreeWave(data);
    } else {
      EXPECT_THROW(ReadWave(stream, format, data, size, freq), std::length_error);
      EXPECT_EQ(data, untouched);
      EXPECT_EQ(size, kUnwritten);
    }
  }
}

// Something under the tune's name that is not a file is named as such.
TEST(WaveReader, AFolderUnderTheFileNameIsNotARegularFile) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("chainballs-wave-dir-" + std::to_string(::getpid()));
  fs::create_directories(dir / "Sounds" / "back.wav");
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  ALenum format = kUnwritten;
  void* data = nullptr;
  ALsizei size = kUnwritten, freq = kUnwritten;
  try {
    ReadWaveFile("Sounds\\back.wav", format, data, size, freq);
    ADD_FAILURE() << "a folder was read";
  } catch (const std::system_error& e) {
    EXPECT_STREQ(e.what(), "cannot open Sounds/back.wav: not a regular file");
  }
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, kUnwritten);
  fs::current_path(old);
  fs::remove_all(dir);
}

// A file of millions of empty chunks would hold up the window while each is walked: the walk
// stops at kMaxWaveChunks chunks after the fmt chunk, the data chunk counted.
TEST(WaveReader, WalksAtMostMaxWaveChunks) {
  const struct {
    const char* name;
    int chunks;  // the data chunk first, then empty ones
    bool taken;
  } cases[] = {{"one fewer", kMaxWaveChunks - 1, true},
               {"exactly the bound", kMaxWaveChunks, true},
               {"one more", kMaxWaveChunks + 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = Head(2, 16) + Chunk("data", kSamples);
    for (int i = 1; i < c.chunks; ++i) bytes += Chunk("JUNK", "");
    std::istringstream stream(bytes);
    ALenum format = kUnwritten;
    void* const untouched = &format;
    void* data = untouched;
    ALsizei size = kUnwritten, freq = kUnwritten;
    if (c.taken) {
      EXPECT_TRUE(ReadWave(stream, format, data, size, freq));
      EXPECT_EQ(size, 8);
      if (data != untouched) FreeWave(data);
    } else {
      // The data chunk's block goes with the error (the leak check sees it).
      EXPECT_THROW(ReadWave(stream, format, data, size, freq), std::length_error);
      EXPECT_EQ(data, nullptr);
      EXPECT_EQ(size, 0);
    }
  }
}
