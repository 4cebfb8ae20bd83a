#pragma once
// The game's name, and its one reporter of error lines: the window layer's, the music's and
// the command line's all start with that name.
#include "platform/system/report.h"

namespace app {

inline constexpr const char* kProgramName = "chainballs";

inline platform::LineReporter& Reporter() {
  static platform::LineReporter reporter(kProgramName);
  return reporter;
}

}  // namespace app
