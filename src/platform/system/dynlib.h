#pragma once
#include <string>

namespace platform {

// Opaque handle of a loaded dynamic library; nullptr means none.
using LibHandle = void*;

// Loads by file name through the system's search (LD_LIBRARY_PATH, ld.so.cache, ...).
LibHandle loadLibrary(const std::string& fileName);
void* getSymbol(LibHandle lib, const char* name);  // nullptr when absent
void freeLibrary(LibHandle lib);

}  // namespace platform
