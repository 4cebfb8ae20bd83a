#pragma once
// One frame of the form: its viewer's scene, then its panels, drawn by the renderer into the
// window's drawable.
#include <memory>

#include "platform/render/renderer.h"
#include "platform/scene/camera.h"
#include "platform/window/splash_panel.h"

namespace platform {

class GLWindow;
class TApplication;

class FramePainter {
 public:
  FramePainter(TApplication& app, const GLWindow& window) : app_(app), window_(window) {}

  // Takes the renderer made for the window's context (nothing is drawn without one).
  void Attach(std::unique_ptr<Renderer> renderer) { renderer_ = std::move(renderer); }
  // The panels' textures, then the renderer, while the context is still there.
  void Detach();
  bool Attached() const { return renderer_ != nullptr; }

  // Draws the main form's frame, ready to present; finish waits for the GPU. An error is
  // shown through the application and the frame is dropped.
  void Draw(bool finish);
  // The last frame drawn, RGBA 8-bit, rows top to bottom.
  TGLImage ReadPixels();

 private:
  TApplication& app_;
  const GLWindow& window_;
  std::unique_ptr<Renderer> renderer_;
  SplashPanel panels_;
  TGLCamera fallbackCamera_;
};

}  // namespace platform
