#pragma once
#include <filesystem>
#include <optional>

namespace app {

// The game reads its files relative to the working directory. When that directory does not
// hold the data folders, change to the data folder placed beside the executable (see
// FindDataFolder). Returns the folder changed to, or nothing when the working directory
// already served or no folder was found.
std::optional<std::filesystem::path> EnterDataFolder();

// The data folder for an executable in exeDir, first match: a build tree's <exe dir>/data, a
// plain prefix install's <prefix>/bin + <prefix>/share/chainballs, Debian's games layout
// <prefix>/games + <prefix>/share/games/chainballs.
std::optional<std::filesystem::path> FindDataFolder(const std::filesystem::path& exeDir);

bool HoldsGameData(const std::filesystem::path& dir);

}  // namespace app
