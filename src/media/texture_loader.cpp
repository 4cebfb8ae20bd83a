#include "media/texture_loader.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "media/picture_cache.h"
#include "media/png_decoder.h"
#include "platform/system/files.h"

namespace {

void ApplyPictureSettings(platform::TGLMaterial& material) {
  using namespace platform;
  material.MaterialOptions = moIgnoreFog | moNoLighting;
  material.Texture.Disabled = false;
  material.BlendingMode = TBlendingMode::bmTransparency;
  material.Texture.TextureMode = TGLTextureMode::tmModulate;
  material.FrontProperties.Ambient = {0, 0, 0, 1};
  material.FrontProperties.Diffuse = {1, 1, 1, 1};
  material.FrontProperties.Emission = {1, 1, 1, 1};
  material.FrontProperties.Specular = {0, 0, 0, 1};
  material.Texture.SetImageClassName("TGLCompositeImage");
}

}  // namespace

void LoadTexture(const std::string& requested, platform::TGLMaterial& material, int displayScale) {
  // On a dense screen the "@2x" picture beside the file, where there is one.
  const auto picture = platform::findPictureFile(requested, displayScale);
  if (!picture) return;  // a missing picture leaves a blank sprite, as the game expects
  const std::string& fileName = picture->name;  // errors name the file actually read
  const std::filesystem::path& path = picture->path;

  // A level start loads the same few files for dozens of balls: an unchanged file gives
  // the picture decoded before, as long as some material still holds it.
  const media::FileStamp stamp = media::StampFile(path);
  if (auto shared = media::SharedPicture(stamp)) {
    ApplyPictureSettings(material);
    material.Texture.ShareImage(std::move(shared));
    return;
  }

  // One read brings in a whole picture: a level start loads 60 of them, and each system call
  // counts. Pictures load one at a time on one thread, so the buffer can be shared.
  // Errors name the file as the game asks for it and where it was found on disk.
  const std::string shown = platform::shownFileName(fileName) + " (" +
                            (stamp.path.empty() ? path.string() : stamp.path) + ")";

  static char buffer[1 << 17];
  std::ifstream file;
  file.rdbuf()->pubsetbuf(buffer, sizeof buffer);
  errno = 0;
  file.open(path, std::ios::binary);
  if (!file) {
    const int error = errno;
    throw std::runtime_error(shown + ": cannot open (" + (error ? std::strerror(error) : "unknown reason") +
                             ")");
  }
  try {
    LoadTextureFromStream(file, material);
    media::RememberPicture(stamp, material.Texture.SharedImage());
  } catch (const std::exception& e) {
    throw std::runtime_error(shown + ": " + e.what());
  }
}

void LoadTextureFromStream(std::istream& stream, platform::TGLMaterial& material) {
  stream.clear();  // a stream read to its end before can still be rewound
  if (!stream.seekg(0)) throw media::PngError("cannot rewind the picture stream");

  ApplyPictureSettings(material);

  // Decoded in full before it replaces the held picture: a damaged file changes nothing.
  material.Texture.SetImage(media::DecodePng(stream));
}
