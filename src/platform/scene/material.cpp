/*
 * Replaces or drops a texture's shared picture and raises the version with each change.
 */
#include "platform/scene/material.h"

#include <utility>

namespace platform {

void TGLTexture::SetImageClassName(const std::string& name) {
  if (name == imageClassName_) return;
  imageClassName_ = name;
  ClearImage();
}

void TGLTexture::SetImage(TGLImage image) { ShareImage(std::make_shared<const TGLImage>(std::move(image))); }

void TGLTexture::ShareImage(std::shared_ptr<const TGLImage> image) {
  image_ = std::move(image);
  ++version_;
}

void TGLTexture::ClearImage() {
  // Clearing an empty texture keeps the version, so it does not look like a new picture.
  if (!image_) return;
  image_.reset();
  ++version_;
}

}  // namespace platform
