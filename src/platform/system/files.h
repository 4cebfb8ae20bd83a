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

// A game's file name as messages show it: slashes between folders ("Sounds/back.wav").
std::string shownFileName(std::string name);

// Pictures drawn for dense screens lie beside their ordinary file with "@2x" before the
// extension ("Image\GUI\panel@2x.png"), twice as many pixels each way for the same client
// size.

// The "@2x" name for a picture's file name.
std::string denseName(const std::string& name);

// The display scale from which a picture's "@2x" twin is taken.
inline constexpr int kDenseScale = 2;
// The name the game looks for first for a picture at a display scale: its "@2x" twin from
// kDenseScale on, else its own.
std::string pictureNameAt(const std::string& name, int displayScale);

// findGameFile for a picture: at a display scale (screen pixels per client pixel) of 2 or
// more its "@2x" file where one exists, otherwise the ordinary file. name is the game's name
// of the file found.
struct PictureFile {
  std::filesystem::path path;
  std::string name;
};
std::optional<PictureFile> findPictureFile(const std::string& name, int displayScale);

}  // namespace platform
