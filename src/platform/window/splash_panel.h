#pragma once
// The panels a form lays over its viewer (the game's splash): a raised bevel and the pictures
// the form hands in, decoded. Each picture is uploaded when it comes on screen and its pixels
// let go; a picture no longer shown gives back its texture.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/render/renderer.h"
#include "platform/window/components.h"

namespace platform {

class SplashPanel {
 public:
  // Queues the visible panels, later ones on top, after the scene of the same frame.
  void Paint(Renderer& renderer, const std::vector<TPanel*>& panels);
  // Forgets every picture (their textures go with the renderer).
  void Clear() { pictures_.clear(); }

 private:
  struct Picture {
    bool asked = false;
    TGLImage image;  // only its size once the texture holds the pixels
    OverlayImage texture;
    std::uint64_t shownIn = 0;  // the last frame that drew it
  };

  void paintPanel(Renderer& renderer, const TPanel& panel);
  void paintPicture(Renderer& renderer, const TImage& image, const ClientRect& area);

  std::uint64_t frames_ = 0;
  std::unordered_map<const TImage*, Picture> pictures_;
};

}  // namespace platform
