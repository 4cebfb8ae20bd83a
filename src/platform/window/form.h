#pragma once
// The main window as the platform drives it, and what hosts it: the form's properties and
// handlers, and the few calls the form's driver makes on its host.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/scene/material.h"
#include "platform/window/components.h"

namespace platform {

// Where the main window opens on the desktop, in window units from the screen's top-left
// corner (centred instead when it would not lie on the screen there).
inline constexpr int kFormLeft = 192;
inline constexpr int kFormTop = 114;

// A client pixel, or a step between two.
struct ClientPoint {
  int x = 0, y = 0;
  bool operator==(const ClientPoint&) const = default;
};

// Client pixels as a GUI hits them: left and top inside, right and bottom outside.
struct TapBox {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Holds(int x, int y) const { return left <= x && x < right && top <= y && y < bottom; }
};

// The form's own controls as a finger may press them: each one's hit rectangle, from the code
// that decides its hits, in drawing order, and the strip they lie in. A touch outside the strip
// is never drawn onto them.
struct TapControls {
  std::vector<TapBox> boxes;
  TapBox strip;
};

// Base of the main window. A subclass builds its components in its constructor and
// registers them; the create handler runs after construction (all components exist), the
// destroy handler before any component is destroyed.
class TForm {
 public:
  TForm() = default;
  virtual ~TForm() = default;
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  int Left = kFormLeft, Top = kFormTop;
  int ClientWidth = kClientWidth, ClientHeight = kClientHeight;
  std::string Caption;  // empty
  TGLImage Icon;        // 8-bit RGBA; none when empty

  virtual void FormCreate() {}
  virtual void FormActivate() {}
  virtual void FormDestroy() {}
  // The controls shown now (finger.h); none by default.
  virtual TapControls ControlsForFinger() const { return {}; }
  // Where a crosshair may aim (crosshair.h), in client pixels: the whole client area by
  // default.
  virtual TapBox AimArea() const { return {0, 0, ClientWidth, ClientHeight}; }
  // False while nothing on the field can be set off: the crosshair stands still and its press
  // does nothing.
  virtual bool AimOpen() const { return true; }
  // A key went down (repeats of a held key do not count). Key is the window system's
  // virtual-key code: 'A'..'Z' for letters, '0'..'9' for digits, 8, 9, 13, 27, 32, and the
  // arrows 37 (left), 38 (up), 39 (right), 40 (down).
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

// What the form's driver needs of the application that owns the form.
class TFormHost {
 public:
  virtual TForm* MainForm() const = 0;
  // Runs handler inside the default error handling; false when something escaped (shown).
  virtual bool Guard(const std::function<void()>& handler) = 0;
  virtual void ShowException(const std::string& message) = 0;
  // The destroy handler, then the form goes.
  virtual void DestroyMainForm() = 0;

 protected:
  ~TFormHost() = default;
};

}  // namespace platform
