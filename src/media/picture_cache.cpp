/*
 * Maps each file's path to the state it was decoded from and a weak reference to its picture. A
 * caller stamps the file, looks the stamp up and, on a miss, decodes and remembers the picture
 * under that stamp. The stamp should be taken before decoding, so that a change made meanwhile
 * shows as a mismatch later.
 */
#include "media/picture_cache.h"

#include <sys/stat.h>

#include <unordered_map>

namespace media {
namespace {

struct Entry {
  FileStamp stamp;
  std::weak_ptr<const platform::TGLImage> picture;
};

// The path is left out because the map's key has already matched it.
bool SameState(const FileStamp& a, const FileStamp& b) {
  return a.size == b.size && a.modifiedNs == b.modifiedNs && a.device == b.device && a.inode == b.inode;
}

// Pictures are loaded on one thread only.
std::unordered_map<std::string, Entry>& Entries() {
  static std::unordered_map<std::string, Entry> entries;
  return entries;
}

}  // namespace

FileStamp StampFile(const std::filesystem::path& path) {
  FileStamp stamp;
  struct stat st {};
  std::error_code error;
  const auto absolute = std::filesystem::absolute(path, error);
  if (error || ::stat(absolute.c_str(), &st) != 0) return stamp;
  // Folds "a/../b.png" into "b.png" by text alone; links stay unresolved, so two links to one file
  // get separate entries.
  stamp.path = absolute.lexically_normal().string();
  stamp.size = static_cast<std::uintmax_t>(st.st_size);
  stamp.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp.device = static_cast<std::uint64_t>(st.st_dev);
  stamp.inode = static_cast<std::uint64_t>(st.st_ino);
  return stamp;
}

std::shared_ptr<const platform::TGLImage> SharedPicture(const FileStamp& stamp) {
  if (stamp.path.empty()) return nullptr;
  auto& entries = Entries();
  const auto it = entries.find(stamp.path);
  if (it == entries.end() || !SameState(it->second.stamp, stamp)) return nullptr;
  return it->second.picture.lock();
}

void RememberPicture(const FileStamp& stamp, const std::shared_ptr<const platform::TGLImage>& picture) {
  if (stamp.path.empty() || !picture) return;
  auto& entries = Entries();
  // Entries whose picture is gone are swept here, since lookups never remove them.
  std::erase_if(entries, [](const auto& kv) { return kv.second.picture.expired(); });
  entries[stamp.path] = Entry{stamp, picture};
}

}  // namespace media
