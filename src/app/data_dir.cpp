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

std::optional<fs::path> EnterDataFolder() {
  std::error_code ec;
  if (HoldsGameData(fs::current_path(ec))) return std::nullopt;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  const fs::path dir = exe.parent_path();
  for (const fs::path& candidate : {dir / "data", dir / ".." / "share" / "chainballs"}) {
    if (HoldsGameData(candidate)) {
      fs::current_path(candidate, ec);
      if (!ec) return fs::canonical(candidate, ec);
    }
  }
  return std::nullopt;
}

}  // namespace app
