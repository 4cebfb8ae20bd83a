/*
 * Draws one frame from whatever is present: without a renderer it does nothing, and without a form
 * or viewer it falls back to the default client size and opaque black. Scene, crosshair and panels
 * are issued in that order between BeginFrame and EndFrame.
 */
#include "platform/window/frame_painter.h"

#include <exception>

#include "platform/window/crosshair.h"
#include "platform/window/form.h"

namespace platform {

void FramePainter::Detach() {
  panels_.Clear();
  renderer_.reset();
}

void FramePainter::Draw(int drawableW, int drawableH, bool finish) {
  if (renderer_ == nullptr) return;
  const TForm* f = app_.MainForm();
  const int cw = f != nullptr ? f->ClientWidth : kClientWidth;
  const int ch = f != nullptr ? f->ClientHeight : kClientHeight;
  const TGLSceneViewer* v = f != nullptr ? f->viewer : nullptr;
  // Static, so a frame without a form builds no vector.
  static const std::vector<TPanel*> kNoPanels;
  Renderer& r = *renderer_;
  // Not through Guard: a std::function holding this much would allocate every frame.
  try {
    r.BeginFrame(cw, ch, drawableW, drawableH, v != nullptr ? v->BackgroundColor : TColor4f{0, 0, 0, 1});
    if (v != nullptr && v->Scene != nullptr)
      r.DrawScene(*v->Scene, v->Camera != nullptr ? *v->Camera : fallbackCamera_, v->Width, v->Height);
    if (crosshair_ != nullptr) crosshair_->Paint(r);
    panels_.Paint(r, f != nullptr ? f->panels : kNoPanels);
    r.EndFrame();
    if (finish) r.Finish();
  } catch (const std::exception& e) {
    // A throw skips the steps left, EndFrame and Finish included.
    app_.ShowException(e.what());
  }
}

TGLImage FramePainter::ReadPixels() { return renderer_ != nullptr ? renderer_->ReadPixels() : TGLImage{}; }

}  // namespace platform
