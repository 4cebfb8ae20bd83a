#pragma once
// Decoded pictures by file, so that materials loading the same unchanged file share one
// picture (and, in the renderer, one texture) instead of decoding it again each time.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/scene/material.h"

namespace media {

// What tells one state of a file from another: where it is, its size and its last change.
struct FileStamp {
  std::string path;  // absolute; empty when the file could not be examined
  std::uintmax_t size = 0;
  std::int64_t modifiedNs = 0;
  std::uint64_t device = 0, inode = 0;
};

FileStamp StampFile(const std::filesystem::path& path);

// The picture decoded from the file in exactly this state, while any material still holds
// it; nullptr otherwise (never seen, changed since, or no longer held by anyone).
std::shared_ptr<const platform::TGLImage> SharedPicture(const FileStamp& stamp);

// Remembers the picture decoded from the file in this state (without keeping it alive).
void RememberPicture(const FileStamp& stamp, const std::shared_ptr<const platform::TGLImage>& picture);

}  // namespace media
