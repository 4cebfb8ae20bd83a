#pragma once
// Draws scene trees and the splash overlay with OpenGL 3.3 core. The only code that talks GL;
// nothing here needs a GL header. Every call needs the renderer's context to be current.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/camera.h"
#include "platform/scene/material.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/vector.h"

namespace platform {

// A client-pixel rectangle (x, y = top-left).
struct ClientRect {
  float x = 0, y = 0, w = 0, h = 0;
};

// Texture cache for a picture the caller keeps (a splash image): the GL texture lives as long
// as the handle or the renderer, whichever ends first.
struct OverlayImage {
  std::shared_ptr<void> renderData;
  std::uint64_t version = 1;  // raise when the picture changes
};

class Renderer {
 public:
  // Compiles the shaders and sets up buffers; throws std::runtime_error when the current
  // context is not OpenGL 3.3 core capable.
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Screen pixels per client pixel, as the window layer chose it (1 until set): the bitmap
  // fonts of HUD texts are rasterised at this density.
  void SetDisplayScale(int scale);
  // Where the renderer says what it could not draw (one line each; stderr until set).
  void SetReport(std::function<void(const std::string&)> report);

  // Starts a frame: all layout is in clientW x clientH pixels, scaled to the drawable
  // (the whole back buffer), then cleared with background.
  void BeginFrame(int clientW, int clientH, int drawableW, int drawableH, TColor4f background);

  // Queues root's visible descendants depth-first (children in order). Sprites are placed by
  // camera over a viewW x viewH client-pixel view at the client's top-left.
  void DrawScene(const TGLBaseSceneObject& root, const TGLCamera& camera, int viewW, int viewH);

  // Overlay in client pixels, drawn on top of what was queued before.
  void DrawOverlayRect(ClientRect r, TColor4f color);
  // A filled panel with a raised bevel: light top/left edges, dark bottom/right.
  void DrawOverlayPanel(ClientRect r, TColor4f fill, TColor4f light, TColor4f dark, int bevel);
  // The picture scaled into dst; only the part inside clip shows.
  void DrawOverlayImage(OverlayImage& cache, const TGLImage& image, ClientRect dst, ClientRect clip);

  // Sends everything queued to GL (call before swapping or reading back).
  void EndFrame();

  // Waits until the GPU has finished everything sent so far.
  void Finish();

  // The back buffer as RGBA 8-bit, rows top to bottom, at drawable resolution.
  TGLImage ReadPixels();

  // Converts any supported picture to RGBA 8-bit, applying the material's alpha rule.
  static TGLImage ToRgba8(const TGLImage& image, TGLTextureImageAlpha alpha);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
