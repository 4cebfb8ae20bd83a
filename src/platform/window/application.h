#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/system/report.h"
#include "platform/window/components.h"
#include "platform/window/form.h"

namespace platform {

class GamePage;

class TApplication final : public TFormHost {
 public:
  // Error lines go through reporter, which outlives the application.
  explicit TApplication(LineReporter& reporter);
  ~TApplication();

  // Opens the display. Returns false (after printing one clear line on stderr) when there is
  // no display or no usable GL.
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

  // Shows an error the way the application's default handler does: a message box where one
  // can be shown, and always its line.
  void ShowException(const std::string& message) override;

  TForm* MainForm() const override { return mainForm_.get(); }

  // Screen pixels per client pixel, known once the display is open: the window is that many
  // times the form's client size, the scene is drawn at full resolution and mouse positions
  // arrive in client pixels.
  int Scale() const;

  // The page that shows the game beside its window (a browser's); null where there is none.
  GamePage* Page() const;

  // Its backend, painter and driver (application_parts.h).
  struct Impl;

 private:
  bool Adopt(std::unique_ptr<TForm> form);
  void DestroyMainForm() override;
  std::unique_ptr<TForm> mainForm_;
  std::unique_ptr<Impl> impl_;
};

extern TApplication* Application;

}  // namespace platform
