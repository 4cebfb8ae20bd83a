// Memory of the music start: the game's peak resident set above its steady state while it
// reads a 64 MiB tune and hands it to openal-soft (its null output, no sound card needed),
// as a ratio to the tune's PCM size. A second game is built beside a running one, so the
// pictures are shared and the tune is what the peak shows; a tune one frame over the limit
// is measured the same way. All in one run.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/uMain.h"
#include "outputs.h"
#include "peak_memory.h"
#include "support/build_paths.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kMiB = 1u << 20;

std::string Le32(std::uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

// A 16-bit stereo tune at 44100 Hz with bytes of samples; a sparse file when quiet.
void WriteTune(const fs::path& file, std::uint32_t bytes, bool quiet) {
  const std::string fmt = std::string("\1\0\2\0", 4) + Le32(44100) + Le32(44100 * 4) +
                          std::string("\4\0\x10\0", 4);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << "RIFF" << Le32(36 + bytes) << "WAVEfmt " << Le32(16) << fmt << "data" << Le32(bytes);
  if (quiet) {
    out.close();
    fs::resize_file(file, fs::file_size(file) + bytes);
    return;
  }
  std::string block(kMiB, '\0');
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 7 % 251);
  for (std::uint32_t done = 0; done < bytes; done += kMiB)
    out.write(block.data(), std::min<std::uint32_t>(kMiB, bytes - done));
}

using Figure = bench::PeakFigure;

// Builds a second game beside the running one and weighs its start.
Figure SecondGame() {
  std::optional<TmainForm> form;
  const Figure f = bench::WeighPeak("tune_bench", [&form] {
    form.emplace();
    mainForm = &*form;
    form->FormCreate();
  });
  form->FormDestroy();
  return f;
}

}  // namespace

int main() {
  const fs::path work = fs::temp_directory_path() / ("chainballs-tune-bench-" + std::to_string(getpid()));
  // The game's data, its tune's folder a copy the bench can write into.
  const fs::path tune = assetgen::tune_file();
  fs::create_directories(work / tune.parent_path());
  for (const auto& entry : fs::directory_iterator(build_paths::kDataDir))
    if (entry.path().filename() != *tune.begin())
      fs::create_directory_symlink(entry.path(), work / entry.path().filename());
  fs::copy_file(fs::path(build_paths::kDataDir) / tune, work / tune);
  std::ofstream(work / "alsoft.conf") << "[general]\ndrivers=null\n";
  setenv("ALSOFT_CONF", (work / "alsoft.conf").c_str(), 1);
  fs::current_path(work);

  // Each game's start loads the sound library afresh, and the second's would unmap it under
  // the running game's mixing thread: pinned, it stays mapped (the game itself loads it once).
  if (dlopen("libopenal.so.1", RTLD_NOW | RTLD_NODELETE) == nullptr) {
    std::fprintf(stderr, "tune_bench: %s\n", dlerror());
    return 1;
  }
  // The running game: libraries loaded, pictures decoded, its own tune playing.
  TmainForm running;
  mainForm = &running;
  running.FormCreate();

  const std::uint32_t pcm = 64 * kMiB;
  WriteTune(work / tune, pcm, false);
  const Figure taken = SecondGame();
  WriteTune(work / tune, pcm + 4, true);
  const Figure refused = SecondGame();

  mainForm = &running;
  running.FormDestroy();
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(work);

  std::printf("second game's start (MiB)           steady      peak   held after\n");
  bench::PrintPeakRow("64 MiB tune", taken);
  bench::PrintPeakRow("64 MiB + 1 frame (refused)", refused);
  const double pcmMiB = pcm / double(kMiB);
  bench::PrintRatio("tune peak over steady / PCM size", (taken.peak - taken.steady) / pcmMiB);
  bench::PrintRatio("tune held after the start / PCM size", (taken.held - taken.steady) / pcmMiB);
  bench::PrintRatio("refused tune peak over steady / PCM size", (refused.peak - refused.steady) / pcmMiB);
  return 0;
}
