#include "platform/window/splash_panel.h"

#include <algorithm>

namespace platform {

void SplashPanel::Paint(Renderer& renderer, const std::vector<TPanel*>& panels) {
  ++frames_;
  for (const TPanel* p : panels)
    if (p != nullptr && p->Visible) paintPanel(renderer, *p);
  // A picture no longer shown gives back its texture (asked for again if it returns).
  if (!pictures_.empty())
    std::erase_if(pictures_, [this](const auto& kv) { return kv.second.shownIn != frames_; });
}

void SplashPanel::paintPanel(Renderer& renderer, const TPanel& p) {
  const ClientRect area{static_cast<float>(p.Left), static_cast<float>(p.Top), static_cast<float>(p.Width),
                        static_cast<float>(p.Height)};
  // Button face with a highlight/shadow bevel, as the toolkit paints a raised panel.
  renderer.DrawOverlayPanel(area, {240 / 255.f, 240 / 255.f, 240 / 255.f, 1}, {1, 1, 1, 1},
                            {160 / 255.f, 160 / 255.f, 160 / 255.f, 1}, p.BevelWidth);
  for (const TImage* img : p.Images)
    if (img != nullptr && img->Visible) paintPicture(renderer, *img, area);
}

void SplashPanel::paintPicture(Renderer& renderer, const TImage& img, const ClientRect& area) {
  Picture& pic = pictures_[&img];
  if (!pic.asked) {
    pic.asked = true;
    pic.image = img.Picture ? img.Picture() : TGLImage{};
    ++pic.texture.version;
  }
  if (pic.image.width <= 0) return;  // nothing to show; asked again next frame
  pic.shownIn = frames_;
  const ClientRect box{area.x + static_cast<float>(img.Left), area.y + static_cast<float>(img.Top),
                       static_cast<float>(img.Width), static_cast<float>(img.Height)};
  const float cx0 = std::max(box.x, area.x), cy0 = std::max(box.y, area.y);
  const float cx1 = std::min(box.x + box.w, area.x + area.w);
  const float cy1 = std::min(box.y + box.h, area.y + area.h);
  if (cx1 <= cx0 || cy1 <= cy0) return;
  const ClientRect clip{cx0, cy0, cx1 - cx0, cy1 - cy0};
  // A picture drawn for a dense screen keeps the client size of the ordinary one.
  const float density = static_cast<float>(std::max(1, img.Density));
  const ClientRect dst = img.Stretch ? box
                                     : ClientRect{box.x, box.y, static_cast<float>(pic.image.width) / density,
                                                  static_cast<float>(pic.image.height) / density};
  renderer.DrawOverlayImage(pic.texture, pic.image, dst, clip);
  // Uploaded: nothing reads the decoded pixels again.
  if (pic.texture.renderData != nullptr && !pic.image.pixels.empty()) {
    pic.image.pixels.clear();
    pic.image.pixels.shrink_to_fit();
  }
}

}  // namespace platform
