#pragma once
#include <filesystem>
#include <optional>

namespace app {

// The game reads its files relative to the working directory. When that directory does not
// hold the data folders, change to the data folder placed beside the executable (by the
// build: <exe dir>/data; by an install: <exe dir>/../share/chainballs). Returns the folder
// changed to, or nothing when the working directory already served or no folder was found.
std::optional<std::filesystem::path> EnterDataFolder();

bool HoldsGameData(const std::filesystem::path& dir);

}  // namespace app
