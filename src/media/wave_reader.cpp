#include "media/wave_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <new>
#include <system_error>

#include "platform/system/files.h"

namespace openal {

namespace {

std::uint32_t U32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t U16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Reads up to count bytes; returns how many arrived.
std::streamsize ReadBytes(std::istream& s, void* into, std::streamsize count) {
  s.read(static_cast<char*>(into), count);
  return s.gcount();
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
  if (channels == 1 && bits == 8) format = AL_FORMAT_MONO8;
  if (channels == 1 && bits == 16) format = AL_FORMAT_MONO16;
  if (channels == 2 && bits == 8) format = AL_FORMAT_STEREO8;
  if (channels == 2 && bits == 16) format = AL_FORMAT_STEREO16;

  std::streamoff pos = start + 36 + static_cast<std::int32_t>(fmtSize - 16);
  void* block = nullptr;  // the block this call allocated last
  do {
    unsigned char chunk[8];
    stream.clear();
    stream.seekg(pos);
    if (pos < 0 || !stream || ReadBytes(stream, chunk, 8) != 8) break;  // ends inside a header
    pos += 8;
    const std::uint32_t chunkSize = U32(chunk + 4);
    if (std::memcmp(chunk, "data", 4) == 0) {
      // Never trust the declared size further than the bytes that are really there.
      const std::streamoff available = std::max<std::streamoff>(0, streamSize - pos);
      const std::streamoff length =
          std::min<std::streamoff>({static_cast<std::streamoff>(chunkSize), available,
                                    std::numeric_limits<ALsizei>::max()});
      void* fresh = nullptr;
      if (length > 0) {
        fresh = std::malloc(static_cast<std::size_t>(length));
        if (fresh == nullptr) throw std::bad_alloc();
        const std::streamsize got = ReadBytes(stream, fresh, length);
        if (got < length)
          std::memset(static_cast<char*>(fresh) + got, 0, static_cast<std::size_t>(length - got));
      }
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

bool ReadWaveFile(const std::string& fileName, ALenum& format, void*& data, ALsizei& size,
                  ALsizei& freq) {
  const auto path = platform::findGameFile(fileName);
  if (!path) throw std::system_error(ENOENT, std::generic_category(), "cannot open " + fileName);
  std::ifstream file(*path, std::ios::binary);
  if (!file) throw std::system_error(errno ? errno : EIO, std::generic_category(), "cannot open " + fileName);
  return ReadWave(file, format, data, size, freq);
}

void FreeWave(void* data) { std::free(data); }

}  // namespace openal
