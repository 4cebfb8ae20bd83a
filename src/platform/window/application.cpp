#include "platform/window/application.h"

#include "platform/window/form_driver.h"

namespace platform {

TApplication* Application = nullptr;

// The driver, and the platform's backend it drives.
struct TApplication::Impl {
  explicit Impl(TApplication& app) : driver(app), backend(MakeWindowBackend(driver)) {
    driver.SetBackend(backend.get());
  }

  TApplication* previous = nullptr;
  FormDriver driver;
  std::unique_ptr<WindowBackend> backend;
};

// The one place `Application` is set: while this application lives.
TApplication::TApplication() : impl_(std::make_unique<Impl>(*this)) {
  impl_->previous = Application;
  Application = this;
}

TApplication::~TApplication() {
  impl_->driver.Finish();
  if (Application == this) Application = impl_->previous;
}

bool TApplication::Initialize() {
  Impl& d = *impl_;
  if (d.backend->IsOpen()) return true;
  if (!d.backend->Open()) return false;
  if (!d.driver.AttachRenderer()) {
    d.driver.Finish();
    return false;
  }
  return true;
}

bool TApplication::Adopt(std::unique_ptr<TForm> form) {
  mainForm_ = std::move(form);
  TForm* f = mainForm_.get();
  if (impl_->backend->IsOpen()) impl_->backend->Dress(*f);
  return Guard([f] { f->FormCreate(); });
}

void TApplication::DestroyMainForm() {
  if (!mainForm_) return;
  TForm* form = mainForm_.get();
  Guard([form] { form->FormDestroy(); });
  mainForm_.reset();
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

int TApplication::Scale() const { return impl_->backend->Scale(); }

void TApplication::SetExceptionSink(TExceptionSink sink) { sink_ = std::move(sink); }

void TApplication::ShowException(const std::string& message) {
  if (sink_) {
    sink_(message);
    return;
  }
  impl_->backend->ShowError(message);
}

// The browser's backend never returns from Run: it finishes the form itself.
void TApplication::Run() {
  Impl& d = *impl_;
  if (d.backend->IsOpen() && mainForm_ && !mainForm_->CloseRequested()) d.backend->Run();
  d.driver.Finish();
}

void TApplication::ProcessMessages() {
  if (impl_->backend->IsOpen()) impl_->driver.ProcessMessages();
}

void TApplication::PostMouseEvent(TMouseAction action, TMouseButton button, int x, int y) {
  InputEvent e;
  e.action = action;
  e.button = button;
  e.x = x;
  e.y = y;
  impl_->backend->Post(e);
}

void TApplication::PostKeyEvent(std::uint16_t key, TShiftState shift) {
  InputEvent e;
  e.kind = InputEvent::Kind::Key;
  e.key = key;
  e.shift = shift;
  impl_->backend->Post(e);
}

void TApplication::PostFocusEvent(bool gained) {
  InputEvent e;
  e.kind = InputEvent::Kind::Focus;
  e.gained = gained;
  impl_->backend->Post(e);
}

void TApplication::Step() {
  if (impl_->backend->IsOpen() && mainForm_) impl_->driver.Step();
}

void TApplication::Redraw() {
  Impl& d = *impl_;
  if (!d.backend->IsOpen()) return;
  d.driver.Paint(true);
  d.backend->Present();
}

TGLImage TApplication::Screenshot() {
  Impl& d = *impl_;
  if (!d.backend->IsOpen()) return {};
  d.driver.Paint(false);
  return d.driver.Painter().ReadPixels();
}

}  // namespace platform
