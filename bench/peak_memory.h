#pragma once
// Resident memory figures of this process from /proc, for benches that weigh one load's peak.
#include <cstdlib>
#include <fstream>
#include <string>

namespace bench {

// A /proc/self/status figure ("VmRSS:", "VmHWM:") in MiB (its KiB read as a double: no count
// reaches 2^53); -1 when the field is missing.
inline double StatusMiB(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0)
      return std::strtod(line.c_str() + std::string(field).size(), nullptr) / 1024.0;
  return -1;
}

// Starts the peak (VmHWM) again from the present resident set.
inline bool ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

}  // namespace bench
