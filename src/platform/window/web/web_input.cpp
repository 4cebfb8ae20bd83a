/*
 * Translates the plain values the page hands over (key names, button numbers, touch ids, pad
 * states, canvas sizes) into the toolkit's events, codes and sizes. The free functions keep no
 * state. The finger, key and pad classes remember just enough between calls to tell a press from a
 * repeat, a tap or a release, and hand back nothing when the game has nothing to hear. One table
 * of named keys serves both the key lookup and the list of keys given to the page, so the two
 * agree on those names.
 */
#include "platform/window/web/web_input.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/window/crosshair.h"

namespace platform::web {

TMouseButton MouseButtonOfDom(int button) {
  switch (button) {
    case 0: return TMouseButton::mbLeft;
    case 2: return TMouseButton::mbRight;
    default: return TMouseButton::mbMiddle;
  }
}

namespace {

// Letters fold to upper case, so 'm' and 'M' both give 77; 0 means neither letter nor digit.
std::uint16_t letterOrDigit(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<std::uint16_t>(c - 'a' + 'A');
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<std::uint16_t>(c);
  return 0;
}

}  // namespace

namespace {

constexpr struct {
  const char* name;
  std::uint16_t vk;
} kNamed[] = {{"Backspace", 8},  {"Tab", 9},      {"Enter", 13},      {"Escape", 27},   {" ", 32},
              {"ArrowLeft", 37}, {"ArrowUp", 38}, {"ArrowRight", 39}, {"ArrowDown", 40}};

}  // namespace

std::uint16_t VirtualKeyOfDom(const char* key, const char* code) {
  if (key != nullptr) {
    // Only a one-byte key gets in. A Cyrillic letter takes two bytes in UTF-8, so it falls through
    // to code, where "KeyM" gives 77. A space gets in but is no letter or digit, and is found in
    // the table below.
    if (key[0] != '\0' && key[1] == '\0') {
      if (const std::uint16_t vk = letterOrDigit(key[0])) return vk;
    }
    for (const auto& n : kNamed)
      if (std::strcmp(key, n.name) == 0) return n.vk;
  }
  // "KeyM", "Digit1": the key's place, whatever the layout writes on it.
  if (code != nullptr) {
    // The tests run left to right, so code[4] is read only once code[3] is known to be a letter,
    // never past the terminator.
    if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && code[4] == '\0')
      return static_cast<std::uint16_t>(code[3]);
    if (std::strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9' && code[6] == '\0')
      return static_cast<std::uint16_t>(code[5]);
  }
  return 0;
}

std::string DomKeysTaken() {
  std::string keys;
  for (char c = 'a'; c <= 'z'; ++c) keys += std::string{c, '\n', static_cast<char>(c - 'a' + 'A'), '\n'};
  for (char c = '0'; c <= '9'; ++c) keys += std::string{c, '\n'};
  for (const auto& n : kNamed) keys += std::string(n.name) + '\n';
  // The space key's line holds a blank, so this stays the only empty line as long as lines are not
  // trimmed.
  keys += '\n';
  for (char c = 'A'; c <= 'Z'; ++c) keys += std::string("Key") + c + '\n';
  for (char c = '0'; c <= '9'; ++c) keys += std::string("Digit") + c + '\n';
  return keys;
}

// Buttons add up: 5 (left and middle) gives 8 + 32 = 40, on top of the modifiers.
TShiftState ShiftStateOfDom(bool shift, bool alt, bool ctrl, unsigned buttons) {
  TShiftState s = 0;
  if (shift) s |= ssShift;
  if (alt) s |= ssAlt;
  if (ctrl) s |= ssCtrl;
  // The same bits the desktop's mouse state sets.
  if ((buttons & 1u) != 0) s |= 8u;
  if ((buttons & 2u) != 0) s |= 16u;
  if ((buttons & 4u) != 0) s |= 32u;
  return s;
}

bool CanvasBuffer::Follow(double cssW, double cssH, double ratio) {
  // Written as negations so that NaN is turned away too.
  if (!(cssW > 0) || !(cssH > 0) || !(ratio > 0)) return false;
  const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
  const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
  // Compared in whole pixels: 333.3 at ratio 1.5 rounds to 500, as does 333.4, so such a change
  // leaves the buffer alone. Setting a canvas's size clears it even when the size is the same.
  if (w == width && h == height) return false;
  width = w;
  height = h;
  return true;
}

std::optional<TMouseAction> PlayingFinger::Take(Phase phase, int id) {
  if (phase == Phase::Start) {
    if (id_ >= 0) return std::nullopt;
    id_ = id;
    return TMouseAction::maDown;
  }
  // With finger 5 down, finger 7's start, moves and end are all dropped; once 5 lifts, 7 still
  // needs a new start to play. Ids must not be negative, as -1 marks no finger.
  if (id != id_) return std::nullopt;
  if (phase == Phase::Move) return TMouseAction::maMove;
  id_ = -1;
  return TMouseAction::maUp;
}

std::vector<InputEvent> PageKeys::Down(const char* key, const char* code, TShiftState shift) {
  std::vector<InputEvent> out;
  InputEvent e;
  e.kind = InputEvent::Kind::Key;
  e.key = VirtualKeyOfDom(key, code);
  e.shift = shift;
  if (e.key == 0) return out;
  out.push_back(e);
  const AimAction action = AimActionOfKey(e.key);
  // The release follows in the same batch, with the same key and shift.
  if (!upsCome_ && action != AimAction::None && action != AimAction::Press) {
    e.kind = InputEvent::Kind::KeyUp;
    out.push_back(e);
  }
  return out;
}

std::vector<InputEvent> PageKeys::Up(const char* key, const char* code) {
  // Set before the key is looked up, so a call that maps to no key still counts.
  upsCome_ = true;
  std::vector<InputEvent> out;
  InputEvent e;
  e.kind = InputEvent::Kind::KeyUp;
  e.key = VirtualKeyOfDom(key, code);
  if (e.key != 0) out.push_back(e);
  return out;
}

PadButton PadButtonOfStandard(int index) {
  switch (index) {
    case 0: return PadButton::South;
    case 1: return PadButton::East;
    case 2: return PadButton::West;
    case 3: return PadButton::North;
    case 8: return PadButton::Back;
    case 9: return PadButton::Start;
    case 12: return PadButton::Up;
    case 13: return PadButton::Down;
    case 14: return PadButton::Left;
    case 15: return PadButton::Right;
    default: return PadButton::Other;
  }
}

std::vector<InputEvent> PagePads::Take(int index, bool connected, unsigned buttons, double stickX,
                                       double stickY) {
  std::vector<InputEvent> out;
  InputEvent e;
  e.pad = index;
  const auto known = pads_.find(index);
  if (!connected) {
    if (known == pads_.end()) return out;
    // Forgetting the state makes a pad that returns start from nothing held, and a repeated "not
    // connected" stay silent.
    pads_.erase(known);
    e.kind = InputEvent::Kind::PadGone;
    out.push_back(e);
    return out;
  }
  // A pad seen for the first time starts with no buttons and a centred stick, so buttons already
  // held are reported as presses.
  State& was = pads_[index];
  // XOR leaves the bits that differ: from 1 to 4096 gives 4097, so South goes up and Up goes down.
  const unsigned changed = buttons ^ was.buttons;
  e.kind = InputEvent::Kind::PadButton;
  for (int i = 0; i < 32; ++i) {
    const unsigned bit = 1u << i;
    if ((changed & bit) == 0 || PadButtonOfStandard(i) == PadButton::Other) continue;
    e.padButton = PadButtonOfStandard(i);
    e.down = (buttons & bit) != 0;
    out.push_back(e);
  }
  if (stickX != was.stickX || stickY != was.stickY) {
    e.kind = InputEvent::Kind::PadStick;
    e.stickX = stickX;
    e.stickY = stickY;
    out.push_back(e);
  }
  was = {buttons, stickX, stickY};
  return out;
}

// For a 688 pixel client, a buffer of 688 gives 1 and one of 1032 gives 2; a choice of 0 or 3 is
// passed over.
int PageScale(int asked, int bufferW, int clientW) {
  if (asked >= 1 && asked <= kMaxWebScale) return asked;
  return clientW > 0 && bufferW > clientW ? kMaxWebScale : 1;
}

}  // namespace platform::web
