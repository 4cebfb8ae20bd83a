#pragma once
// The game's own RIFF WAVE reader: turns a tune file into one block of samples for OpenAL.
#include <istream>
#include <string>

#include "media/openal.h"

namespace openal {

// The most sound data the reader takes (over six minutes of CD-quality stereo): the upload
// to the audio library briefly holds it twice.
inline constexpr ALsizei kMaxWaveBytes = 64 << 20;

// The most chunks the reader walks after the fmt chunk: a tune has a handful, and a file of
// millions of empty ones would hold up the game's start while each is looked at.
inline constexpr int kMaxWaveChunks = 1024;

// Reads a RIFF WAVE stream from its current position into one block the caller owns (give
// it back with FreeWave). True when a data chunk was read. format is written only for PCM
// (plain or extensible) of 8 or 16 bits with 1 or 2 channels, and then size is a whole
// number of frames; data and size only when a data chunk is read. A data chunk of more than
// kMaxWaveBytes raises std::length_error before anything is allocated for it, and so does a
// chunk beyond kMaxWaveChunks; a block read before then is released (data null, size 0).
bool ReadWave(std::istream& stream, ALenum& format, void*& data, ALsizei& size, ALsizei& freq);
// Opens the file for reading and runs ReadWave over it. A file that cannot be opened raises
// std::system_error (also a folder or anything else that is not a regular file); nothing is
// allocated or written then. The name may use backslashes.
bool ReadWaveFile(const std::string& fileName, ALenum& format, void*& data, ALsizei& size, ALsizei& freq);
void FreeWave(void* data);

}  // namespace openal
