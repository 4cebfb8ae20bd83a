#pragma once
// Resident memory figures of this process from /proc, for benches that weigh one load's peak.
#include <malloc.h>

#include <cstdio>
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

// Resident memory around one load, in MiB: before it (the heap trimmed), its peak, and after.
struct PeakFigure {
  double steady, peak, held;
};

// Runs load with the peak started afresh from the trimmed resident set; a kernel that cannot
// reset the peak makes the figure meaningless, so the bench stops there.
template <class Load>
PeakFigure WeighPeak(const char* bench, Load&& load) {
  malloc_trim(0);
  const double steady = StatusMiB("VmRSS:");
  if (!ResetPeak()) {
    std::fprintf(stderr, "%s: cannot reset the peak (/proc/self/clear_refs)\n", bench);
    std::exit(1);
  }
  load();
  return {steady, StatusMiB("VmHWM:"), StatusMiB("VmRSS:")};
}

// One load's figures as a row under a heading of "steady      peak   held after".
inline void PrintPeakRow(const char* label, const PeakFigure& f) {
  std::printf("  %-34s %8.1f  %8.1f  %8.1f\n", label, f.steady, f.peak, f.held);
}

// A ratio as the ratio reporter prints one, for benches that weigh memory rather than time.
inline void PrintRatio(const char* label, double ratio) {
  std::printf("RATIO %-40s %8.3f x\n", label, ratio);
}

}  // namespace bench
