#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// Resolves one of the game's file names ("Image\GUI\panel.png") against the working
// directory: backslashes separate folders, and each folder and file name matches without
// regard to case where the exact spelling is absent. Only regular files count.
std::optional<std::filesystem::path> findGameFile(const std::string& name);

inline bool gameFileExists(const std::string& name) { return findGameFile(name).has_value(); }

}  // namespace platform
