#include "app/textures.h"

#include "platform/window/application.h"

void LoadTexture(const std::string& fileName, platform::TGLMaterial& material) {
  // The window owns the scale; until it opens (tests without a window) it is 1.
  const int scale = platform::Application != nullptr ? platform::Application->Scale() : 1;
  LoadTexture(fileName, material, scale);
}
