// Sanitizer builds only, linked into every program that opens GL. Mesa unloads its GL driver
// and its EGL library when the display closes, before the leak check runs at exit: what they
// hold then looks lost, with no module left to name it by. Opened once more here and never
// closed, both stay until exit: the driver's memory stays reachable, and what Mesa's EGL
// really loses keeps a module name that tests/lsan.supp can match.
#include <dlfcn.h>

#include <cstdio>

namespace {

void Keep(const char* library) {
  if (dlopen(library, RTLD_NOW | RTLD_NODELETE) == nullptr)
    std::fprintf(stderr, "keep_gl_driver: %s\n", dlerror());
}

[[maybe_unused]] const bool kKept = [] {
  Keep(CHAINBALLS_GL_DRIVER);
  Keep("libEGL_mesa.so.0");
  return true;
}();

}  // namespace
