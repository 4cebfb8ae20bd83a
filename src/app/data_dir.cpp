/*
 * Searches the working folder, then the places derived from the running executable, for a folder
 * named image in any case. The first match that can be entered becomes the working directory, so
 * relative paths resolve there afterwards. The folders tried are kept in order for the failure
 * message.
 */
#include "app/data_dir.h"

#include <algorithm>
#include <system_error>

#include "platform/system/quote.h"

namespace app {
namespace fs = std::filesystem;

bool HoldsGameData(const fs::path& dir) {
  std::error_code ec;
  // A missing or unreadable folder sets ec, which ends the loop and counts as holding no data.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    for (char& c : name)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    std::error_code entryError;  // a dangling or looping link ends no more than its own look
    if (name == "image" && it->is_directory(entryError)) return true;
  }
  return false;
}

std::vector<fs::path> DataFolderPlaces(const fs::path& exeDir) {
  const fs::path share = exeDir / ".." / "share";
  // Normalising works on the text alone: /usr/bin/../share/chainballs becomes
  // /usr/share/chainballs, which the duplicate check in EnterDataFolder can match against the
  // working folder.
  return {(exeDir / "data").lexically_normal(), (share / "chainballs").lexically_normal(),
          (share / "games" / "chainballs").lexically_normal()};
}

std::optional<fs::path> FindDataFolder(const fs::path& exeDir) {
  for (const fs::path& candidate : DataFolderPlaces(exeDir))
    if (HoldsGameData(candidate)) return candidate;
  return std::nullopt;
}

DataFolderSearch EnterDataFolder() {
  DataFolderSearch search;
  std::error_code ec;
  const fs::path work = fs::current_path(ec);
  if (!ec) {
    search.looked.push_back(work);
    if (HoldsGameData(work)) {
      search.found = true;
      return search;
    }
  }
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return search;
  for (const fs::path& place : DataFolderPlaces(exe.parent_path())) {
    if (std::find(search.looked.begin(), search.looked.end(), place) == search.looked.end())
      search.looked.push_back(place);
    if (!HoldsGameData(place)) continue;
    fs::current_path(place, ec);
    // A place that holds the data but cannot be entered does not end the search.
    if (!ec) {
      search.found = true;
      return search;
    }
  }
  return search;
}

std::string NoDataMessage(const std::vector<fs::path>& looked) {
  std::string places;
  for (std::size_t i = 0; i < looked.size(); ++i) {
    // Three places read as "a, b and c": only the gap before the last gets the word.
    if (i > 0) places += i + 1 == looked.size() ? " and " : ", ";
    places += platform::EscapeForMessage(looked[i].string());
  }
  if (places.empty()) places = "no folder (neither the working folder nor the game's own can be read)";
  return "the game's data folder is missing: looked in " + places +
         " for the Image and Sounds folders that hold the game's pictures and tune";
}

}  // namespace app
