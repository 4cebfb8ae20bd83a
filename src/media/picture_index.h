#pragma once
// Picture files found by their bytes. The browser decodes the page's preloaded pictures
// itself, by file; a decoder handed only bytes (a stream, or a picture stored in the program)
// finds the file that holds exactly them here.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace media {

class PictureIndex {
 public:
  // Every regular file under root whose name ends in one of the extensions (lower case; the
  // file's name is compared without regard to case).
  PictureIndex(const std::filesystem::path& root, const std::vector<std::string>& extensions);

  // The path (as found under root) of a file holding exactly these bytes; empty when none.
  std::string Find(const std::uint8_t* data, std::size_t size) const;
  std::size_t Count() const { return bySize_.size(); }

 private:
  std::unordered_multimap<std::uintmax_t, std::string> bySize_;
};

}  // namespace media
