/*
 * Thin wrappers over dlopen, dlsym and dlclose that answer an empty name or a null argument
 * themselves.
 */
#include "platform/system/dynlib.h"

#include <dlfcn.h>

namespace platform {

LibHandle loadLibrary(const std::string& fileName) {
  if (fileName.empty()) return nullptr;
  // RTLD_NOW makes an unresolved function fail here, not at its first call.
  return dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* getSymbol(LibHandle lib, const char* name) {
  if (lib == nullptr || name == nullptr) return nullptr;
  return dlsym(lib, name);
}

void freeLibrary(LibHandle lib) {
  if (lib != nullptr) dlclose(lib);
}

}  // namespace platform
