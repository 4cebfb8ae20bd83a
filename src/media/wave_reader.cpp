#include "media/wave_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>
#include <stdexcept>
#include <system_error>

#include "platform/system/files.h"

namespace openal {

namespace {

std::uint32_t U32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// The sub-format of a WAVE_FORMAT_EXTENSIBLE file that holds plain PCM.
constexpr unsigned char kPcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                             0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Something other than a file under the tune's name (a folder, a pipe) is never read.
const std::error_category& NotAFileCategory() {
  static const struct : std::error_category {
    const char* name() const noexcept override { return "wave file"; }
    std::string message(int) const override { return "not a regular file"; }
  } category;
  return category;
}

// Reads up to count bytes; returns how many arrived.
std::streamsize ReadBytes(std::istream& s, void* into, std::streamsize count) {
  s.read(static_cast<char*>(into), count);
  return s.gcount();
}

// The OpenAL format of PCM samples; 0 for a layout OpenAL 1.1 does not take.
ALenum PcmFormat(std::uint16_t channels, std::uint16_t bits) {
  if (channels == 1 && bits == 8) return AL_FORMAT_MONO8;
  if (channels == 1 && bits == 16) return AL_FORMAT_MONO16;
  if (channels == 2 && bits == 8) return AL_FORMAT_STEREO8;
  if (channels == 2 && bits == 16) return AL_FORMAT_STEREO16;
  return 0;
}

// Whether the fmt chunk describes PCM: A-law, mu-law, float or an extensible file of another
// sub-format would play as noise when read as integers. The stream stands after the header.
bool IsPcm(std::istream& stream, const unsigned char* header, std::uint32_t fmtSize) {
  const std::uint16_t tag = U16(header + 20);
  if (tag == kFormatPcm) return true;
  if (tag != kFormatExtensible || fmtSize < 40) return false;
  unsigned char extension[24];  // size, valid bits, channel mask, sub-format
  return ReadBytes(stream, extension, sizeof extension) == static_cast<std::streamsize>(sizeof extension) &&
         std::memcmp(extension + 8, kPcmSubFormat, sizeof kPcmSubFormat) == 0;
}

// The bytes of a data chunk to take: never more than the stream really holds, and whole frames
// where the layout is known (frameBytes > 0), since the audio library refuses a part frame.
std::streamoff DataLength(std::uint32_t chunkSize, std::streamoff remaining, int frameBytes) {
  std::streamoff length = std::min<std::streamoff>({static_cast<std::streamoff>(chunkSize),
                                                    std::max<std::streamoff>(0, remaining),
                                                    std::numeric_limits<ALsizei>::max()});
  if (frameBytes > 0) length -= length % frameBytes;
  return length;
}

// A fresh block of length bytes from the stream (zeros where it comes up short); nullptr for
// none.
void* ReadBlock(std::istream& stream, std::streamoff length) {
  if (length <= 0) return nullptr;
  void* block = std::malloc(static_cast<std::size_t>(length));
  if (block == nullptr) throw std::bad_alloc();
  const std::streamsize got = ReadBytes(stream, block, static_cast<std::streamsize>(length));
  if (got < length) std::memset(static_cast<char*>(block) + got, 0, static_cast<std::size_t>(length - got));
  return block;
}

}  // namespace

bool ReadWave(std::istream& stream, ALenum& format, void*& data, ALsizei& size, ALsizei& freq) {
  bool result = false;
  stream.clear();
  const std::streamoff start = stream.tellg();
  if (start < 0) return false;
  stream.seekg(0, std::ios::end);
  const std::streamoff streamSize = stream.tellg();
  stream.seekg(start);
  if (streamSize < 0 || !stream) return false;

  unsigned char header[36];
  if (ReadBytes(stream, header, sizeof header) != static_cast<std::streamsize>(sizeof header))
    return false;  // too short to be a WAVE file: nothing written
  const std::uint32_t fmtSize = U32(header + 16);
  if (fmtSize < 16) return false;  // a fmt body shorter than PCM's would move us backwards

  const std::uint16_t channels = U16(header + 22);
  const std::uint16_t bits = U16(header + 34);
  freq = static_cast<ALsizei>(U32(header + 24));
  const ALenum pcmFormat = IsPcm(stream, header, fmtSize) ? PcmFormat(channels, bits) : 0;
  if (pcmFormat != 0) format = pcmFormat;
  const int frameBytes = pcmFormat != 0 ? channels * bits / 8 : 0;

  std::streamoff pos = start + 36 + static_cast<std::int32_t>(fmtSize - 16);
  void* block = nullptr;  // the block this call allocated last
  const auto refuse = [&](const std::string& why) {
    if (block != nullptr) {  // an earlier data chunk's block is gone with the call
      std::free(block);
      data = nullptr;
      size = 0;
    }
    throw std::length_error(why);
  };
  int chunks = 0;
  do {
    unsigned char chunk[8];
    stream.clear();
    stream.seekg(pos);
    if (pos < 0 || !stream || ReadBytes(stream, chunk, 8) != 8) break;  // ends inside a header
    if (++chunks > kMaxWaveChunks) refuse("more than " + std::to_string(kMaxWaveChunks) + " chunks");
    pos += 8;
    const std::uint32_t chunkSize = U32(chunk + 4);
    if (std::memcmp(chunk, "data", 4) == 0) {
      const std::streamoff length = DataLength(chunkSize, streamSize - pos, frameBytes);
      if (length > kMaxWaveBytes) refuse("more than 64 MiB of sound data");
      void* fresh = ReadBlock(stream, length);
      std::free(block);  // a later data chunk replaces the earlier one
      block = fresh;
      data = fresh;
      size = static_cast<ALsizei>(length);
      result = true;
    }
    pos += chunkSize;
    pos += chunkSize & 1;  // the pad byte after a chunk of odd size
  } while (pos < streamSize);
  return result;
}

bool ReadWaveFile(const std::string& fileName, ALenum& format, void*& data, ALsizei& size, ALsizei& freq) {
  const auto path = platform::findGameFile(fileName);
  const std::string shown = platform::shownFileName(fileName);
  if (!path) {
    std::error_code ec;
    if (std::filesystem::exists(shown, ec))
      throw std::system_error(1, NotAFileCategory(), "cannot open " + shown);
  }
  if (!path) throw std::system_error(ENOENT, std::generic_category(), "cannot open " + shown);
  std::ifstream file(*path, std::ios::binary);
  if (!file) throw std::system_error(errno ? errno : EIO, std::generic_category(), "cannot open " + shown);
  return ReadWave(file, format, data, size, freq);
}

void FreeWave(void* data) { std::free(data); }

}  // namespace openal
