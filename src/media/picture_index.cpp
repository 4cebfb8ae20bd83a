/*
 * Walks a folder tree once, filing the path of each matching file under its size. A search then
 * reads only the files of the wanted size and compares their bytes. The index is a snapshot: files
 * added later are not found, while one changed since is caught by the comparison.
 */
#include "media/picture_index.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <system_error>

namespace media {
namespace fs = std::filesystem;

namespace {

// Takes the name by value to lower it in place, ASCII letters only, so "Ball.PNG" matches ".png".
bool EndsWithOneOf(std::string name, const std::vector<std::string>& extensions) {
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  return std::any_of(extensions.begin(), extensions.end(), [&name](const std::string& ext) {
    return name.size() >= ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0;
  });
}

bool HoldsExactly(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes(size);
  if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) return false;
  // The peek rejects a file longer than the wanted bytes, as one that grew after indexing would
  // be; a shorter one already failed the read.
  return in.peek() == std::ifstream::traits_type::eof() && std::memcmp(bytes.data(), data, size) == 0;
}

}  // namespace

PictureIndex::PictureIndex(const fs::path& root, const std::vector<std::string>& extensions) {
  // Folder by folder: one that cannot be read (a device folder under "/") is left out, the
  // rest still counts; links are not followed.
  std::vector<fs::path> folders{root};
  while (!folders.empty()) {
    const fs::path folder = std::move(folders.back());
    folders.pop_back();
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code fileError;
      // Examines a link itself, which is neither folder nor regular file, so a link back to a
      // parent cannot make the walk endless.
      const fs::file_status status = it->symlink_status(fileError);
      if (fileError) continue;
      if (fs::is_directory(status)) {
        folders.push_back(it->path());
      } else if (fs::is_regular_file(status) && EndsWithOneOf(it->path().filename().string(), extensions)) {
        const std::uintmax_t size = it->file_size(fileError);
        if (!fileError) bySize_.emplace(size, it->path().string());
      }
    }
  }
}

std::string PictureIndex::Find(const std::uint8_t* data, std::size_t size) const {
  if (data == nullptr || size == 0) return {};
  // Where several files hold the same bytes, whichever the map yields first is returned.
  const auto [first, last] = bySize_.equal_range(size);
  for (auto it = first; it != last; ++it)
    if (HoldsExactly(it->second, data, size)) return it->second;
  return {};
}

}  // namespace media
