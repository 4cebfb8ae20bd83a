#include "app/data_dir.h"

#include <system_error>

namespace app {
namespace fs = std::filesystem;

bool HoldsGameData(const fs::path& dir) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    for (char& c : name)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (name == "image" && it->is_directory(ec)) return true;
  }
  return false;
}

std::optional<fs::path> FindDataFolder(const fs::path& exeDir) {
  const fs::path share = exeDir / ".." / "share";
  for (const fs::path& candidate : {exeDir / "data", share / "chainballs", share / "games" / "chainballs"})
    if (HoldsGameData(candidate)) return candidate;
  return std::nullopt;
}

std::optional<fs::path> EnterDataFolder() {
  std::error_code ec;
  if (HoldsGameData(fs::current_path(ec))) return std::nullopt;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  const std::optional<fs::path> folder = FindDataFolder(exe.parent_path());
  if (!folder) return std::nullopt;
  fs::current_path(*folder, ec);
  if (ec) return std::nullopt;
  return fs::canonical(*folder, ec);
}

}  // namespace app
