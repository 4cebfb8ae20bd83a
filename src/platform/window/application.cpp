#include "platform/window/application.h"

#include <SDL.h>

#include "platform/render/renderer.h"
#include "platform/window/event_loop.h"
#include "platform/window/frame_painter.h"
#include "platform/window/gl_window.h"
#include "platform/window/message_box.h"
#include "platform/window/sdl_input.h"

namespace platform {

TApplication* Application = nullptr;

void TForm::Close() { closeRequested_ = true; }

namespace {

// The process-wide application the game reaches through `Application`.
TApplication gDefaultApplication;

}  // namespace

// The window (which decides the display scale), the frame drawn into it, and the loop.
struct TApplication::Impl {
  explicit Impl(TApplication& app) : painter(app, window), loop(app, window, painter) {}

  void teardown() {
    painter.Detach();
    window.Close();
    loop.Reset();
  }

  TApplication* previous = nullptr;
  GLWindow window;
  FramePainter painter;
  EventLoop loop;
};

TApplication::TApplication() : impl_(std::make_unique<Impl>(*this)) {
  impl_->previous = Application;
  Application = this;
}

TApplication::~TApplication() {
  if (mainForm_) {
    TForm* form = mainForm_.get();
    Guard([form] { form->FormDestroy(); });
    mainForm_.reset();
  }
  impl_->teardown();
  if (Application == this) Application = impl_->previous;
}

bool TApplication::Initialize() {
  Impl& d = *impl_;
  if (d.window.IsOpen()) return true;
  if (!d.window.Open()) return false;
  std::unique_ptr<Renderer> renderer;
  try {
    renderer = std::make_unique<Renderer>();
  } catch (const std::exception& e) {
    PrintErrorLine(std::string("OpenGL 3.3 is not available: ") + e.what());
    d.teardown();
    return false;
  }
  // The scale the window chose is handed on here, once; the splash and the picture loading
  // read it through Scale().
  renderer->SetDisplayScale(d.window.Scale());
  d.painter.Attach(std::move(renderer));
  d.loop.StartPacing();
  return true;
}

bool TApplication::Adopt(std::unique_ptr<TForm> form) {
  mainForm_ = std::move(form);
  TForm* f = mainForm_.get();
  impl_->window.Dress(*f);
  return Guard([f] { f->FormCreate(); });
}

bool TApplication::Guard(const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (const std::exception& e) {
    ShowException(e.what());
  } catch (...) {
    ShowException("unknown error");
  }
  return false;
}

int TApplication::Scale() const { return impl_->window.Scale(); }

void TApplication::SetExceptionSink(TExceptionSink sink) { sink_ = std::move(sink); }

void TApplication::ShowException(const std::string& message) {
  if (sink_) {
    sink_(message);
    return;
  }
  PrintErrorLine(message);
  const GLWindow& w = impl_->window;
  if (w.VideoStarted() && !w.Headless()) ShowErrorBox(message, w.Handle());
}

void TApplication::Run() {
  Impl& d = *impl_;
  if (d.window.IsOpen() && mainForm_) d.loop.Run();
  if (mainForm_) {
    TForm* form = mainForm_.get();
    Guard([form] { form->FormDestroy(); });
    mainForm_.reset();
  }
  d.teardown();
}

void TApplication::ProcessMessages() {
  if (impl_->window.IsOpen()) impl_->loop.ProcessMessages();
}

void TApplication::PostMouseEvent(TMouseAction action, TMouseButton button, int x, int y) {
  const TForm* f = mainForm_.get();
  QueueMouseEvent(impl_->window.Handle(), f != nullptr ? f->ClientWidth : 0,
                  f != nullptr ? f->ClientHeight : 0, action, button, x, y);
}

void TApplication::PostKeyEvent(std::uint16_t key, TShiftState shift) {
  QueueKeyEvent(impl_->window.Handle(), key, shift);
}

void TApplication::PostFocusEvent(bool gained) { QueueFocusEvent(impl_->window.Handle(), gained); }

void TApplication::Step() {
  if (impl_->window.IsOpen() && mainForm_) impl_->loop.Step();
}

void TApplication::Redraw() {
  Impl& d = *impl_;
  if (!d.window.IsOpen()) return;
  d.painter.Draw(true);
  SDL_GL_SwapWindow(d.window.Handle());
}

TGLImage TApplication::Screenshot() {
  Impl& d = *impl_;
  if (!d.window.IsOpen()) return {};
  d.painter.Draw(false);
  return d.painter.ReadPixels();
}

}  // namespace platform
