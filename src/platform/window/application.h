#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "platform/scene/material.h"
#include "platform/window/components.h"

namespace platform {

class TApplication;

// Base of the main window. A subclass builds its components in its constructor and
// registers them; the create handler runs after construction (all components exist), the
// destroy handler before any component is destroyed.
class TForm {
 public:
  TForm() = default;
  virtual ~TForm() = default;
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  int Left = 192, Top = 114;
  int ClientWidth = kClientWidth, ClientHeight = kClientHeight;
  std::string Caption;  // empty
  // The program's name: window class for task bars, the error box's title, the prefix of
  // error lines.
  std::string AppId = "chainballs";
  TGLImage Icon;  // 8-bit RGBA; none when empty

  virtual void FormCreate() {}
  virtual void FormActivate() {}
  virtual void FormDestroy() {}
  // A key went down (repeats of a held key do not count). Key is the window system's
  // virtual-key code: 'A'..'Z' for letters, '0'..'9' for digits, 8, 9, 13, 27, 32.
  virtual void FormKeyDown(std::uint16_t /*Key*/, TShiftState /*Shift*/) {}

  // Asks the message loop to end after the current event.
  void Close();
  bool CloseRequested() const { return closeRequested_; }

  // Components the loop drives (not owned).
  TGLSceneViewer* viewer = nullptr;
  TGLCadencer* frameClock = nullptr;
  std::vector<TTimer*> timers;
  std::vector<TPanel*> panels;  // drawn over the viewer, later ones on top

  // True when a visible panel lies under client pixel (x, y): the panel takes a click there.
  bool PanelCovers(int x, int y) const {
    for (const TPanel* p : panels)
      if (p != nullptr && p->Visible && x >= p->Left && x < p->Left + p->Width && y >= p->Top &&
          y < p->Top + p->Height)
        return true;
    return false;
  }

 private:
  bool closeRequested_ = false;
};

// Shows an error the way the application's default handler does: a message box where one
// can be shown, and always one line on stderr. Tests replace the sink.
using TExceptionSink = std::function<void(const std::string& message)>;

class TApplication {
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
  bool Guard(const std::function<void()>& handler);

  void SetExceptionSink(TExceptionSink sink);
  void ShowException(const std::string& message);

  TForm* MainForm() const { return mainForm_.get(); }

  // Screen pixels per client pixel (1 to 4), known once the display is open: the window is
  // that many times the form's client size, the scene is drawn at full resolution and mouse
  // positions arrive in client pixels.
  int Scale() const;

  // Process pending events once without blocking (tests and the splash use it): delivers
  // what is queued, fires due timers and repaints the window if it is shown.
  void ProcessMessages();

  // Driving the loop by hand (tests, benchmarks, screenshots).
  enum class TMouseAction { maDown, maMove, maUp };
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
  friend class FormDriver;
  bool Adopt(std::unique_ptr<TForm> form);
  // The destroy handler, then the form goes.
  void destroyForm();
  std::unique_ptr<TForm> mainForm_;
  std::unique_ptr<Impl> impl_;
  TExceptionSink sink_;
};

extern TApplication* Application;

}  // namespace platform
