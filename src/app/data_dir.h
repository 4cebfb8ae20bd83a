#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

// Where the game looked for its data folder, first place first, and whether one held it.
struct DataFolderSearch {
  std::vector<std::filesystem::path> looked;
  bool found = false;
};

// The game reads its files relative to the working directory. When that directory does not
// hold the data folders, change to the data folder placed beside the executable (see
// FindDataFolder).
DataFolderSearch EnterDataFolder();

// The places for an executable in exeDir, in the order they are tried: a build tree's
// <exe dir>/data, a plain prefix install's <prefix>/bin + <prefix>/share/chainballs, Debian's
// games layout <prefix>/games + <prefix>/share/games/chainballs.
std::vector<std::filesystem::path> DataFolderPlaces(const std::filesystem::path& exeDir);

// The first of DataFolderPlaces that holds the data.
std::optional<std::filesystem::path> FindDataFolder(const std::filesystem::path& exeDir);

// Whether dir holds the pictures' folder (Image, in any case; a folder, not a file).
bool HoldsGameData(const std::filesystem::path& dir);

// The one line that says no place held the data.
std::string NoDataMessage(const std::vector<std::filesystem::path>& looked);

}  // namespace app
