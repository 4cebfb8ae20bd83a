#pragma once
// What an application is made of: the platform's backend, the frame painter and the driver
// that drives them both. The application's header keeps them out of sight; code that drives
// the loop by hand (tests/support/window_driving: the GL tests, the benchmarks, the field-shot
// tool) reaches them here.
#include <functional>
#include <memory>
#include <string>

#include "platform/window/application.h"
#include "platform/window/form_driver.h"
#include "platform/window/frame_painter.h"

namespace platform {

// Takes the errors the application would show (a box and its line) instead.
using TExceptionSink = std::function<void(const std::string& message)>;

struct TApplication::Impl {
  Impl(TApplication& app, LineReporter& reporter)
      : backend(MakeWindowBackend(reporter)), painter(app), driver(app, *backend, painter, reporter) {}

  static Impl& Of(TApplication& app) { return *app.impl_; }

  TApplication* previous = nullptr;
  std::unique_ptr<WindowBackend> backend;
  FramePainter painter;
  FormDriver driver;
  TExceptionSink sink;  // when set, errors go here and are not shown
};

}  // namespace platform
