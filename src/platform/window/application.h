#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "platform/scene/material.h"
#include "platform/window/components.h"
#include "platform/window/form.h"

namespace platform {

// Shows an error the way the application's default handler does: a message box where one
// can be shown, and always one line on stderr. Tests replace the sink.
using TExceptionSink = std::function<void(const std::string& message)>;

class TApplication final : public TFormHost {
 public:
  TApplication();
  ~TApplication();

  // Opens the display. Returns false (after printing one clear line on stderr) when there is
  // no display or no OpenGL 3.3.
  bool Initialize();

  // Creates the form: ref is assigned before the create handler runs. False when building the
  // form or its create handler raised (the error was shown): the game cannot be played.
  template <class T>
  bool CreateForm(T*& ref) {
    std::unique_ptr<T> form;
    if (!Guard([&form] { form = std::make_unique<T>(); })) return false;
    ref = form.get();
    return Adopt(std::move(form));
  }

  // Runs the message loop until the main form closes, then destroys it (destroy handler first).
  void Run();

  // Runs handler inside the default error handling: an escaping exception is shown and the
  // caller goes on. Returns false when something escaped.
  bool Guard(const std::function<void()>& handler) override;

  void SetExceptionSink(TExceptionSink sink);
  void ShowException(const std::string& message) override;

  TForm* MainForm() const override { return mainForm_.get(); }

  // Screen pixels per client pixel (1 to 4), known once the display is open: the window is
  // that many times the form's client size, the scene is drawn at full resolution and mouse
  // positions arrive in client pixels.
  int Scale() const;

  // Process pending events once without blocking (tests and the splash use it): delivers
  // what is queued, fires due timers and repaints the window if it is shown.
  void ProcessMessages();

  // Driving the loop by hand (tests, benchmarks, screenshots).
  using TMouseAction = platform::TMouseAction;
  // Queues a mouse event at client pixel (x, y) the way the window system delivers one.
  void PostMouseEvent(TMouseAction action, TMouseButton button, int x, int y);
  // Queues a key press with the given virtual-key code (see TForm::FormKeyDown), the
  // modifiers (ssShift, ssAlt, ssCtrl) held with it.
  void PostKeyEvent(std::uint16_t key, TShiftState shift = 0);
  // Queues the window losing or gaining the focus.
  void PostFocusEvent(bool gained);
  // One pass of the loop without waiting: pending messages, due timers, a frame.
  void Step();
  // Draws the scene and panels, waits for the GPU and presents (no frame clock).
  void Redraw();
  // Draws the scene and panels and reads them back: RGBA 8-bit, rows top to bottom.
  TGLImage Screenshot();

  struct Impl;

 private:
  bool Adopt(std::unique_ptr<TForm> form);
  void DestroyMainForm() override;
  std::unique_ptr<TForm> mainForm_;
  std::unique_ptr<Impl> impl_;
  TExceptionSink sink_;
};

extern TApplication* Application;

}  // namespace platform
