#include "platform/window/application.h"

#include "platform/window/form_driver.h"

namespace platform {

TApplication* Application = nullptr;

// The platform's backend, and the driver that drives it.
struct TApplication::Impl {
  Impl(TApplication& app, LineReporter& reporter)
      : backend(MakeWindowBackend(reporter)), driver(app, *backend, reporter) {}

  TApplication* previous = nullptr;
  std::unique_ptr<WindowBackend> backend;
  FormDriver driver;
};

// The one place `Application` is set: while this application lives.
TApplication::TApplication(LineReporter& reporter) : impl_(std::make_unique<Impl>(*this, reporter)) {
  impl_->previous = Application;
  Application = this;
}

TApplication::~TApplication() {
  impl_->driver.Finish();
  if (Application == this) Application = impl_->previous;
}

bool TApplication::Initialize() { return impl_->driver.Open(); }

bool TApplication::Adopt(std::unique_ptr<TForm> form) {
  mainForm_ = std::move(form);
  TForm* f = mainForm_.get();
  if (impl_->driver.IsOpen()) impl_->driver.Dress(*f);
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

int TApplication::Scale() const { return impl_->driver.Scale(); }

FormDriver& TApplication::Driver() { return impl_->driver; }

void TApplication::SetExceptionSink(TExceptionSink sink) { sink_ = std::move(sink); }

void TApplication::ShowException(const std::string& message) {
  if (sink_) {
    sink_(message);
    return;
  }
  impl_->driver.ShowError(message);
}

// The browser's loop never comes back: its last pass destroys the form.
void TApplication::Run() { impl_->driver.Run(); }

}  // namespace platform
