/*
 * Turns the game's file names into paths on a case-sensitive disk. A name is tried as spelled
 * first, and only when that fails is it walked folder by folder, matching each part against the
 * directory's entries. Picture lookup sits on top: it tries the "@2x" name and falls back to the
 * ordinary one, both through the same search.
 */
#include "platform/system/files.h"

#include <system_error>

namespace platform {
namespace {

// Folds ASCII letters only; other bytes, such as those of UTF-8 Cyrillic, must match exactly.
bool equalsNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto la = static_cast<unsigned char>(a[i]);
    auto lb = static_cast<unsigned char>(b[i]);
    if (la >= 'A' && la <= 'Z') la = static_cast<unsigned char>(la - 'A' + 'a');
    if (lb >= 'A' && lb <= 'Z') lb = static_cast<unsigned char>(lb - 'A' + 'a');
    if (la != lb) return false;
  }
  return true;
}

// The entry of dir whose name is part; the exact spelling wins over a case-folded one.
std::optional<std::filesystem::path> matchEntry(const std::filesystem::path& dir, const std::string& part) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path exact = dir / part;
  // symlink_status does not follow links, so a dangling link still counts as the exact entry; the
  // caller's final regular-file test turns it down.
  if (fs::exists(fs::symlink_status(exact, ec))) return exact;
  std::optional<fs::path> found;
  // An empty dir is listed as ".", yet the result is built from dir itself, so a relative name
  // gains no "./" prefix. A folder that cannot be read ends the loop with nothing found.
  for (fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (equalsNoCase(name, part) && (!found || name < found->filename().string()))
      found = dir / name;  // lowest name first, so the choice does not depend on readdir order
  }
  return found;
}

}  // namespace

std::optional<std::filesystem::path> findGameFile(const std::string& name) {
  namespace fs = std::filesystem;
  if (name.empty()) return std::nullopt;
  std::string unified = name;
  for (char& c : unified)
    if (c == '\\') c = '/';

  std::error_code ec;
  // Most names are spelled as on disk: one look settles them.
  if (fs::is_regular_file(unified, ec)) return fs::path(unified);

  // An absolute name starts at the root, a relative one at an empty path that stands for the
  // working directory.
  fs::path current = unified.front() == '/' ? fs::path("/") : fs::path();
  std::size_t pos = 0;
  while (pos <= unified.size()) {
    const std::size_t next = unified.find('/', pos);
    const std::string part = unified.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
    // After the last part pos goes past size(), which ends the loop: "a/b" has size 3 and pos
    // steps 0, 2, 4.
    pos = next == std::string::npos ? unified.size() + 1 : next + 1;
    // Doubled and trailing slashes give empty parts, which change nothing.
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      current /= "..";
      continue;
    }
    // Each part is settled before the next, with no going back: if the chosen folder lacks the
    // rest, a sibling differing only in case is not tried.
    auto entry = matchEntry(current, part);
    if (!entry) return std::nullopt;
    current = *entry;
  }
  // The walk may end on a folder, or on nothing for a name like "./".
  if (current.empty() || !fs::is_regular_file(current, ec)) return std::nullopt;
  return current;
}

std::string shownFileName(std::string name) {
  for (char& c : name)
    if (c == '\\') c = '/';
  return name;
}

std::string denseName(const std::string& name) {
  const std::size_t folder = name.find_last_of("\\/");
  const std::size_t dot = name.rfind('.');
  // A dot in a folder name or at the start of the file name is no extension.
  const bool hasExtension = dot != std::string::npos && dot != 0 &&
                            (folder == std::string::npos || dot > folder + 1);
  if (!hasExtension) return name + "@2x";
  return name.substr(0, dot) + "@2x" + name.substr(dot);
}

std::string pictureNameAt(const std::string& name, int displayScale) {
  return displayScale >= kDenseScale && !name.empty() ? denseName(name) : name;
}

std::optional<PictureFile> findPictureFile(const std::string& name, int displayScale) {
  // Equal names mean an ordinary scale or an empty name, so the same file is not searched for
  // twice.
  if (std::string dense = pictureNameAt(name, displayScale); dense != name) {
    if (auto path = findGameFile(dense)) return PictureFile{std::move(*path), std::move(dense)};
  }
  if (auto path = findGameFile(name)) return PictureFile{std::move(*path), name};
  return std::nullopt;
}

}  // namespace platform
