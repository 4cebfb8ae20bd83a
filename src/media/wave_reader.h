#pragma once
// The game's own RIFF WAVE reader: turns a tune file into one block of samples for OpenAL.
#include <istream>
#include <string>

#include "media/openal.h"

namespace openal {

// Reads a RIFF WAVE stream from its current position into one block the caller owns (give
// it back with FreeWave). True when a data chunk was read. format is written only for 8 or
// 16 bits with 1 or 2 channels; data and size only when a data chunk is read.
bool ReadWave(std::istream& stream, ALenum& format, void*& data, ALsizei& size, ALsizei& freq);
// Opens the file for reading and runs ReadWave over it. A file that cannot be opened raises
// std::system_error; nothing is allocated or written then. The name may use backslashes.
bool ReadWaveFile(const std::string& fileName, ALenum& format, void*& data, ALsizei& size,
                  ALsizei& freq);
void FreeWave(void* data);

}  // namespace openal
