#pragma once
// One frame of the form: its viewer's scene, then its panels, drawn by the renderer into the
// backend's drawable.
#include <memory>

#include "platform/render/renderer.h"
#include "platform/scene/camera.h"
#include "platform/window/splash_panel.h"

namespace platform {

class TFormHost;
class Crosshair;

class FramePainter {
 public:
  explicit FramePainter(TFormHost& app) : app_(app) {}

  // Takes the renderer made for the backend's context (nothing is drawn without one).
  void Attach(std::unique_ptr<Renderer> renderer) { renderer_ = std::move(renderer); }
  // The panels' textures, then the renderer, while the context is still there (or already
  // lost, when nothing reaches the GPU any more).
  void Detach();

  // Draws the main form's frame into a drawable of drawableW x drawableH device pixels, ready
  // to present; finish waits for the GPU. An error is shown through the application and the
  // frame is dropped.
  void Draw(int drawableW, int drawableH, bool finish);
  // Draws crosshair (kept by its owner) over the scene, under the panels, whenever it shows.
  void ShowCrosshair(const Crosshair* crosshair) { crosshair_ = crosshair; }
  // The last frame drawn, RGBA 8-bit, rows top to bottom.
  TGLImage ReadPixels();

 private:
  TFormHost& app_;
  std::unique_ptr<Renderer> renderer_;
  SplashPanel panels_;
  const Crosshair* crosshair_ = nullptr;
  TGLCamera fallbackCamera_;
};

}  // namespace platform
