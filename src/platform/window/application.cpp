/*
 * Ties the global Application pointer, the main form's lifetime and the default error handling to
 * one window driver. The form's create and destroy handlers run through Guard, which turns an
 * escaping exception into a shown message and a false result.
 */
#include "platform/window/application.h"

#include "platform/window/application_parts.h"

namespace platform {

TApplication* Application = nullptr;

// The one place `Application` is set: while this application lives.
TApplication::TApplication(LineReporter& reporter) : impl_(std::make_unique<Impl>(*this, reporter)) {
  // Remembered so that a nested application hands the pointer back when it ends.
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
  // Happens before the create handler, and only with an open display; otherwise the handler runs
  // on an undressed form.
  if (impl_->driver.IsOpen()) impl_->driver.Dress(*f);
  return Guard([f] { f->FormCreate(); });
}

void TApplication::DestroyMainForm() {
  if (!mainForm_) return;
  TForm* form = mainForm_.get();
  // The form is destroyed even if its handler throws, since Guard swallows the exception.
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

GamePage* TApplication::Page() const { return impl_->driver.Page(); }

void TApplication::ShowException(const std::string& message) {
  if (impl_->sink) {
    impl_->sink(message);
    return;
  }
  impl_->driver.ShowError(message);
}

// The browser's loop never comes back: its last pass destroys the form.
void TApplication::Run() { impl_->driver.Run(); }

}  // namespace platform
