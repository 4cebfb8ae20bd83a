#pragma once
// The browser's input in the toolkit's terms: plain functions of the DOM event's fields, so
// they are tested natively like any other code.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/components.h"
#include "platform/window/form_driver.h"

namespace platform::web {

// The largest display scale the browser build draws at: the bitmap font's atlases exist for
// 1 and 2 screen pixels a client pixel.
inline constexpr int kMaxWebScale = 2;

// MouseEvent.button (0 left, 1 middle, 2 right); other buttons count as the middle one.
TMouseButton MouseButtonOfDom(int button);

// KeyboardEvent.key, else KeyboardEvent.code (a letter key on a non-Latin layout), to the
// virtual-key code forms get, as the desktop maps the same keys: 'A'..'Z', '0'..'9', 8, 9, 13,
// 27, 32 and the arrows 37..40; 0 for any other key.
std::uint16_t VirtualKeyOfDom(const char* key, const char* code);

// Every KeyboardEvent.key, then every KeyboardEvent.code, that VirtualKeyOfDom maps, each
// ended by '\n', the two lists parted by an empty line: the page keeps the browser's own action
// from exactly these keys without asking the program, which may run on another thread.
std::string DomKeysTaken();

// The modifier keys and MouseEvent.buttons (1 left, 2 right, 4 middle) as a shift state.
TShiftState ShiftStateOfDom(bool shift, bool alt, bool ctrl, unsigned buttons);

// One finger plays at a time: the first on the canvas, until it lifts (or the browser takes
// it). Its start is the press, its moves the pointer's, its end the release.
class PlayingFinger {
 public:
  enum class Phase { Start, Move, End };  // touchstart; touchmove; touchend or touchcancel
  // What the touch `id` in `phase` is to the game; nothing for a finger that does not play.
  std::optional<TMouseAction> Take(Phase phase, int id);

 private:
  int id_ = -1;  // the finger that plays; -1 while none is down
};

// The canvas's drawing buffer, following the size the page shows the canvas at times the
// pixel ratio. It starts from the buffer the canvas has (whatever the page left there), so
// the first follow always takes effect.
struct CanvasBuffer {
  CanvasBuffer() = default;
  CanvasBuffer(int w, int h) : width(w), height(h) {}
  // The buffer for a canvas shown cssW x cssH CSS pixels at pixel ratio ratio (rounded to
  // whole device pixels, at least 1); true when that is a change. Nothing shown (a size or
  // ratio not above 0) changes nothing.
  bool Follow(double cssW, double cssH, double ratio);
  int width = 0, height = 0;
};

// The page's keys as the driver takes them. A held key moves the crosshair until it is let go,
// so until the page has said that it hands over let-goes (the first chainballs_key_up), a
// press of a key that moves is a tap: it shows the crosshair and moves it nothing, rather
// than for good.
class PageKeys {
 public:
  // A key pressed: KeyboardEvent's key and code; nothing for a key the game has no name for.
  std::vector<InputEvent> Down(const char* key, const char* code, TShiftState shift);
  // A key let go; with no key and no code, only the page saying that let-goes will come.
  std::vector<InputEvent> Up(const char* key, const char* code);

 private:
  bool upsCome_ = false;
};

// A standard-mapping gamepad's button (Gamepad.buttons[index]) by its place on the pad.
PadButton PadButtonOfStandard(int index);

// The Gamepad API has no events for a pad's buttons or sticks: the page polls each pad and
// hands over its state, and this says what changed since the last poll, in the events the
// desktop's pads give.
class PagePads {
 public:
  // Pad `index` (Gamepad.index) as polled: connected or not, bit i of buttons for
  // buttons[i].pressed, the left stick (axes[0], axes[1], -1..1, right and down positive).
  std::vector<InputEvent> Take(int index, bool connected, unsigned buttons, double stickX, double stickY);

 private:
  struct State {
    unsigned buttons = 0;
    double stickX = 0, stickY = 0;
  };
  std::map<int, State> pads_;
};

// The display scale (which pictures and font atlas the game uses) for a canvas whose drawing
// buffer is bufferW device pixels wide for clientW client pixels: the page's choice `asked`
// when it is one the build draws (1..kMaxWebScale), else 2 as soon as the buffer is wider
// than the client area, so pictures are only ever scaled down, never blocky.
int PageScale(int asked, int bufferW, int clientW);

}  // namespace platform::web
