// The public calls: each hands over to the frame (frame.cpp), the textures or the shaders.
#include "platform/render/renderer.h"

#include "platform/render/gl_api.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/render/frame.h"
#include "platform/render/pixels.h"

namespace platform {
namespace {

#ifdef __EMSCRIPTEN__
// The page asks for WebGL 2 (OpenGL ES 3.0) and gets nothing less.
void requireGl33() {}
#else
void requireGl33() {
  // The version is major times ten plus minor, so 33 means 3.3. An ES context is refused whatever
  // its number, and the message then ends in " ES".
  if (epoxy_is_desktop_gl() && epoxy_gl_version() >= 33) return;
  const int v = epoxy_gl_version();
  throw std::runtime_error("the context offers OpenGL " + std::to_string(v / 10) + "." +
                           std::to_string(v % 10) + (epoxy_is_desktop_gl() ? "" : " ES"));
}
#endif

}  // namespace

Renderer::Renderer() {
  // Has to come before Impl, whose constructor already makes GL calls. A throw here leaves no GL
  // objects to release.
  requireGl33();
  impl_ = std::make_unique<Impl>();
}

// Defined here because destroying the unique_ptr needs the complete Impl, which frame.h supplies.
// Impl deletes its GL buffers, so the context must still be current.
Renderer::~Renderer() = default;

// Zero and negative scales become 1. The value is handed to each font when its text is next drawn.
void Renderer::SetDisplayScale(int scale) { impl_->displayScale = std::max(scale, 1); }

void Renderer::SetReport(std::function<void(const std::string&)> report) {
  impl_->report = std::move(report);
}

void Renderer::BeginFrame(int clientW, int clientH, int drawableW, int drawableH, TColor4f background) {
  impl_->begin(clientW, clientH, drawableW, drawableH, background);
}

void Renderer::DrawScene(const TGLBaseSceneObject& root, const TGLCamera& camera, int viewW, int viewH) {
  // The walk begins at root's children and tests their visibility, not root's, so a hidden root
  // has to be stopped here. Root itself is never drawn.
  if (!root.Visible) return;
  // The scene's objects keep the renderer's caches (textures, layouts); drawing changes
  // nothing else in them.
  impl_->drawScene(const_cast<TGLBaseSceneObject&>(root), camera, viewW, viewH);
}

void Renderer::DrawOverlayRect(ClientRect r, TColor4f color) {
  if (r.w <= 0 || r.h <= 0) return;
  // A solid colour is the white texel multiplied by that colour, so rectangles use the same queue
  // as pictures. quad flushes waiting sprites first, which puts the rectangle above them.
  const render::TextureRecord& white = impl_->textures.white();
  impl_->quad(white, {white.texture(), render::Blend::Alpha, color, 0, render::kKeepAll},
              {r.x, r.y, r.x + r.w, r.y + r.h}, {});
}

void Renderer::DrawOverlayPanel(ClientRect r, TColor4f fill, TColor4f light, TColor4f dark, int bevel) {
  DrawOverlayRect(r, fill);
  // A negative bevel counts as none and leaves just the fill.
  const auto b = static_cast<float>(std::max(bevel, 0));
  if (b == 0) return;
  DrawOverlayRect({r.x, r.y, r.w, b}, light);
  DrawOverlayRect({r.x, r.y, b, r.h}, light);
  // The dark strips come after the light ones and cover them where they cross, at the top-right
  // and bottom-left corners.
  DrawOverlayRect({r.x, r.y + r.h - b, r.w, b}, dark);
  DrawOverlayRect({r.x + r.w - b, r.y, b, r.h}, dark);
}

void Renderer::DrawOverlayImage(OverlayImage& cache, const TGLImage& image, ClientRect dst, ClientRect clip) {
  if (dst.w <= 0 || dst.h <= 0) return;
  const render::TextureRecord* rec = impl_->textures.overlay(cache, image);
  if (rec == nullptr) return;
  // Clipping cuts the quad and its texture coordinates together, so the visible part keeps its
  // scale and no GL scissor state is needed. With dst.x 10, dst.w 100, clip.x 35 and clip.w 50,
  // the quad runs from 35 to 85 and samples 0.25 to 0.75.
  const float x0 = std::max(dst.x, clip.x), y0 = std::max(dst.y, clip.y);
  const float x1 = std::min(dst.x + dst.w, clip.x + clip.w);
  const float y1 = std::min(dst.y + dst.h, clip.y + clip.h);
  if (x1 <= x0 || y1 <= y0) return;
  impl_->quad(*rec, {rec->texture(), render::Blend::Alpha, {1, 1, 1, 1}, 0, render::kKeepAll},
              {x0, y0, x1, y1},
              {(x0 - dst.x) / dst.w, (y0 - dst.y) / dst.h, (x1 - dst.x) / dst.w, (y1 - dst.y) / dst.h});
}

void Renderer::EndFrame() { impl_->end(); }

void Renderer::Finish() { glFinish(); }

TGLImage Renderer::ReadPixels() {
  TGLImage img;
  // The size is the one given to the last BeginFrame, or 1 x 1 before any.
  img.width = impl_->drawableW;
  img.height = impl_->drawableH;
  img.channels = 4;
  img.bitDepth = 8;
  img.pixels.resize(img.rowBytes() * static_cast<std::size_t>(img.height));
  // Asks GL for rows without padding, so that they match the row size used below. The setting
  // stays on the context afterwards.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<std::uint8_t> raw(img.pixels.size());
  glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  const std::size_t row = img.rowBytes();
  for (int y = 0; y < img.height; ++y)  // GL rows run bottom to top
    std::memcpy(&img.pixels[static_cast<std::size_t>(y) * row],
                &raw[static_cast<std::size_t>(img.height - 1 - y) * row], row);
  return img;
}

TGLImage Renderer::ToRgba8(const TGLImage& image, TGLTextureImageAlpha alpha) {
  TGLImage out;
  // An unusable picture yields a default-constructed image instead of an exception, so callers
  // have to check the result. No GL call is made here, so this works without a renderer.
  if (!render::imageUsable(image)) return out;
  out.width = image.width;
  out.height = image.height;
  out.channels = 4;
  out.bitDepth = 8;
  render::convertToRgba8(image, alpha, out.pixels);
  return out;
}

}  // namespace platform
