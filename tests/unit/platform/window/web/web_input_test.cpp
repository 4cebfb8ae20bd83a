// The browser backend's input mapping, as plain functions of the DOM event's fields.
#include "platform/window/web/web_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::web {
namespace {

TEST(WebInputTest, KeysByWhatTheKeyWritesElseWhereItSits) {
  const struct {
    const char* key;
    const char* code;
    std::uint16_t vk;
  } cases[] = {
      {"m", "KeyM", 'M'},
      {"M", "KeyM", 'M'},
      {"q", "KeyQ", 'Q'},
      {"a", "KeyA", 'A'},
      {"z", "KeyZ", 'Z'},
      {"0", "Digit0", '0'},
      {"9", "Digit9", '9'},
      {" ", "Space", 32},
      {"Enter", "Enter", 13},
      {"Escape", "Escape", 27},
      {"Backspace", "Backspace", 8},
      {"Tab", "Tab", 9},
      {"ь", "KeyM", 'M'},  // a Cyrillic layout: the key's place decides
      {"щ", "KeyO", 'O'},
      {"Shift", "ShiftLeft", 0},
      {"F1", "F1", 0},
      {"ArrowLeft", "ArrowLeft", 37},  // the arrows as the desktop maps them
      {"ArrowUp", "ArrowUp", 38},
      {"ArrowRight", "ArrowRight", 39},
      {"ArrowDown", "ArrowDown", 40},
      {"Left", "ArrowLeft", 0},  // the old name is no key of the game
      {"w", "KeyW", 'W'},
      {"!", "Digit1", '1'},
      {"", "", 0},
      {"m", nullptr, 'M'},
      {nullptr, "KeyR", 'R'},
      {nullptr, nullptr, 0},
      {"?", "Slash", 0},
      {"Ь", "KeyM", 'M'},
      {"@", "KeyAB", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(VirtualKeyOfDom(c.key, c.code), c.vk)
        << (c.key ? c.key : "null") << " / " << (c.code ? c.code : "null");
}

// The page's list is the mapping itself: a key or code is listed exactly when it maps.
TEST(WebInputTest, TheKeysThePageKeepsAreTheKeysThatMap) {
  const std::string taken = DomKeysTaken();
  const std::size_t parting = taken.find("\n\n");
  ASSERT_NE(parting, std::string::npos);
  const std::string keys = "\n" + taken.substr(0, parting + 1);
  const std::string codes = taken.substr(parting + 2);
  const auto listed = [](const std::string& list, const std::string& name) {
    return list.find("\n" + name + "\n") != std::string::npos;
  };
  std::vector<std::string> candidates = {"Backspace", "Tab",   "Enter",   "Escape",    "Shift",
                                         "F1",        "F5",    "ArrowUp", "ArrowLeft", "ArrowRight",
                                         "ArrowDown", "Space", "Delete",  "Dead",      "Unidentified",
                                         "",          "ь",     "KeyAB",   "Digit10"};
  for (int c = 32; c < 127; ++c) candidates.emplace_back(1, static_cast<char>(c));
  for (char c = 'A'; c <= 'Z'; ++c) candidates.push_back(std::string("Key") + c);
  for (char c = '0'; c <= '9'; ++c) candidates.push_back(std::string("Digit") + c);
  for (const std::string& name : candidates) {
    EXPECT_EQ(listed(keys, name), VirtualKeyOfDom(name.c_str(), nullptr) != 0) << "key '" << name << "'";
    EXPECT_EQ(listed("\n" + codes, name), VirtualKeyOfDom(nullptr, name.c_str()) != 0)
        << "code '" << name << "'";
  }
}

// Until the page says let-goes come, a key that moves the crosshair is a tap: a page that never
// says so leaves no crosshair drifting for good. Every key still reaches the form as before.
TEST(WebInputTest, KeyboardKeysHeldOnlyOnceThePageSendsLetGoes) {
  const auto says = [](const std::vector<InputEvent>& events) {
    std::string out;
    for (const InputEvent& e : events)
      out += (e.kind == InputEvent::Kind::Key     ? "down "
              : e.kind == InputEvent::Kind::KeyUp ? "up "
                                                  : "? ") +
             std::to_string(e.key) + (e.shift != 0 ? " shift" : "") + ";";
    return out;
  };
  PageKeys keys;
  EXPECT_EQ(says(keys.Down("ArrowLeft", "ArrowLeft", 0)), "down 37;up 37;");
  EXPECT_EQ(says(keys.Down("w", "KeyW", 0)), "down 87;up 87;");
  EXPECT_EQ(says(keys.Down(" ", "Space", 0)), "down 32;") << "a press is no hold";
  EXPECT_EQ(says(keys.Down("r", "KeyR", ssShift)), "down 82 shift;");
  EXPECT_EQ(says(keys.Down("F1", "F1", 0)), "");
  EXPECT_EQ(says(keys.Up(nullptr, nullptr)), "") << "the page says let-goes will come";
  EXPECT_EQ(says(keys.Down("ArrowLeft", "ArrowLeft", 0)), "down 37;");
  EXPECT_EQ(says(keys.Up("ArrowLeft", "ArrowLeft")), "up 37;");
  EXPECT_EQ(says(keys.Up("F1", "F1")), "");
  PageKeys later;  // a page that never says so at its start: its first let-go does
  EXPECT_EQ(says(later.Down("d", "KeyD", 0)), "down 68;up 68;");
  EXPECT_EQ(says(later.Up("d", "KeyD")), "up 68;");
  EXPECT_EQ(says(later.Down("d", "KeyD", 0)), "down 68;");
}

// A polled pad's state to the changes since the last poll: each button pressed or let go,
// the stick when it moved, and a pad gone once.
TEST(WebInputTest, GamepadPollsBecomeTheChangesSinceTheLastPoll) {
  const auto says = [](const std::vector<InputEvent>& events) {
    std::string out;
    for (const InputEvent& e : events) {
      out += std::to_string(e.pad) + ":";
      switch (e.kind) {
        case InputEvent::Kind::PadButton:
          out += std::to_string(static_cast<int>(e.padButton)) + (e.down ? " down " : " up ");
          break;
        case InputEvent::Kind::PadStick:
          out += "stick " + std::to_string(e.stickX).substr(0, 4) + "," +
                 std::to_string(e.stickY).substr(0, 4) + " ";
          break;
        case InputEvent::Kind::PadGone: out += "gone "; break;
        default: out += "? "; break;
      }
    }
    return out;
  };
  const auto n = [](PadButton b) { return std::to_string(static_cast<int>(b)); };
  constexpr unsigned kSouth = 1u << 0, kNorth = 1u << 3, kBack = 1u << 8, kStart = 1u << 9, kUp = 1u << 12,
                     kDown = 1u << 13, kLeft = 1u << 14, kRight = 1u << 15, kTrigger = 1u << 6;
  PagePads pads;
  EXPECT_EQ(says(pads.Take(0, true, 0, 0, 0)), "") << "a pad at rest says nothing";
  EXPECT_EQ(says(pads.Take(0, true, kSouth | kRight, 0, 0)),
            "0:" + n(PadButton::South) + " down 0:" + n(PadButton::Right) + " down ");
  EXPECT_EQ(says(pads.Take(0, true, kSouth | kRight, 0, 0)), "") << "held: no news";
  EXPECT_EQ(says(pads.Take(0, true, kRight, 0, 0)), "0:" + n(PadButton::South) + " up ");
  EXPECT_EQ(says(pads.Take(0, true, kRight | kTrigger, 0.5, -1)), "0:stick 0.50,-1.0 ")
      << "a trigger is no button of the game's";
  EXPECT_EQ(says(pads.Take(2, true, kNorth | kBack | kStart | kUp | kDown | kLeft, 0, 0)),
            "2:" + n(PadButton::North) + " down 2:" + n(PadButton::Back) + " down 2:" + n(PadButton::Start) +
                " down 2:" + n(PadButton::Up) + " down 2:" + n(PadButton::Down) +
                " down 2:" + n(PadButton::Left) + " down ")
      << "a second pad, its buttons in the mapping's order";
  EXPECT_EQ(says(pads.Take(0, false, 0, 0, 0)), "0:gone ");
  EXPECT_EQ(says(pads.Take(0, false, 0, 0, 0)), "") << "gone once";
  EXPECT_EQ(says(pads.Take(0, true, kRight, 0, 0)), "0:" + n(PadButton::Right) + " down ") << "back: afresh";
  EXPECT_EQ(PadButtonOfStandard(1), PadButton::East);
  EXPECT_EQ(PadButtonOfStandard(2), PadButton::West);
  EXPECT_EQ(PadButtonOfStandard(16), PadButton::Other);
}

TEST(WebInputTest, MouseButtonsAndModifiers) {
  EXPECT_EQ(MouseButtonOfDom(0), TMouseButton::mbLeft);
  EXPECT_EQ(MouseButtonOfDom(1), TMouseButton::mbMiddle);
  EXPECT_EQ(MouseButtonOfDom(2), TMouseButton::mbRight);
  EXPECT_EQ(MouseButtonOfDom(3), TMouseButton::mbMiddle);  // back, forward: as the desktop counts them
  EXPECT_EQ(ShiftStateOfDom(false, false, false, 0), 0u);
  EXPECT_EQ(ShiftStateOfDom(true, false, false, 0), ssShift);
  EXPECT_EQ(ShiftStateOfDom(false, true, false, 0), ssAlt);
  EXPECT_EQ(ShiftStateOfDom(false, false, true, 0), ssCtrl);
  // DOM's buttons: 1 left, 2 right, 4 middle; the desktop's bits 8, 16, 32 in that order.
  EXPECT_EQ(ShiftStateOfDom(false, false, false, 1), 8u);
  EXPECT_EQ(ShiftStateOfDom(false, false, false, 2), 16u);
  EXPECT_EQ(ShiftStateOfDom(false, false, false, 4), 32u);
  EXPECT_EQ(ShiftStateOfDom(true, false, true, 5), ssShift | ssCtrl | 8u | 32u);
}

// The drawing buffer starts from the canvas's own size, whatever the page set there: the first
// follow to the size shown always takes effect, even when that equals the client size.
// One finger plays from its start to its end; others are not the game's meanwhile, and the
// next start after the end plays.
TEST(WebInputTest, TheFirstFingerDownPlaysUntilItLifts) {
  using Phase = PlayingFinger::Phase;
  constexpr auto kNone = std::optional<TMouseAction>{};
  const struct {
    Phase phase;
    int id;
    std::optional<TMouseAction> action;
  } steps[] = {
      {Phase::Move, 0, kNone},  // no finger down yet: a stray move is nobody's
      {Phase::Start, 0, TMouseAction::maDown},
      {Phase::Start, 1, kNone},  // a second finger while the first is down
      {Phase::Move, 1, kNone},
      {Phase::Move, 0, TMouseAction::maMove},
      {Phase::End, 1, kNone},
      {Phase::Move, 0, TMouseAction::maMove},  // the second finger's end left the first playing
      {Phase::End, 0, TMouseAction::maUp},
      {Phase::Move, 0, kNone},  // lifted: its id plays no more
      {Phase::Start, 1, TMouseAction::maDown},
      {Phase::End, 1, TMouseAction::maUp},
  };
  PlayingFinger finger;
  int i = 0;
  for (const auto& s : steps) {
    EXPECT_EQ(finger.Take(s.phase, s.id), s.action) << "step " << i;
    ++i;
  }
}

TEST(WebInputTest, CanvasBufferFollowsTheShownSizeFromTheCanvassOwn) {
  const struct {
    int canvasW, canvasH;  // the buffer the page left
    double cssW, cssH, ratio;
    bool changes;
    int wantW, wantH;
  } cases[] = {
      {1376, 892, 688, 446, 1, true, 688, 446},     // a 2x page's buffer on a 688 x 446 canvas
      {1376, 892, 344, 223, 2, true, 688, 446},     // the same at ratio 2
      {688, 446, 688, 446, 2, true, 1376, 892},     // the client size at ratio 2 grows
      {688, 446, 688, 446, 1, false, 688, 446},     // exactly what it has: nothing to set
      {1376, 892, 816, 446, 1, true, 816, 446},     // a wider screen
      {300, 150, 344.4, 223.6, 2, true, 689, 447},  // whole device pixels, rounded
      {688, 446, 0, 446, 1, false, 688, 446},       // not laid out yet: kept
      {688, 446, 688, 446, 0, false, 688, 446},     // no ratio: kept
      {688, 446, 0.2, 0.2, 1, true, 1, 1},          // at least one pixel
  };
  for (const auto& c : cases) {
    CanvasBuffer b(c.canvasW, c.canvasH);
    EXPECT_EQ(b.Follow(c.cssW, c.cssH, c.ratio), c.changes) << c.canvasW << " " << c.cssW << " " << c.ratio;
    EXPECT_EQ(b.width, c.wantW) << c.canvasW << " " << c.cssW << " " << c.ratio;
    EXPECT_EQ(b.height, c.wantH) << c.canvasW << " " << c.cssW << " " << c.ratio;
  }
}

TEST(WebInputTest, PageScaleIsThePagesChoiceElseTwoOnceTheBufferOutgrowsTheClient) {
  const struct {
    int asked, bufferW, clientW, scale;
  } cases[] = {
      {0, 688, 688, 1},  {0, 689, 688, 2},   // one device pixel more: the larger pictures
      {0, 1376, 688, 2}, {0, 2064, 688, 2},  // 3: the atlases stop at 2
      {0, 300, 688, 1},  {0, 0, 688, 1},     {0, 688, 0, 1},
      {1, 2000, 688, 1}, {2, 300, 688, 2},    // the page picked the data it loads
      {3, 300, 688, 1},  {-1, 1376, 688, 2},  // a scale the build has no pictures for
  };
  for (const auto& c : cases)
    EXPECT_EQ(PageScale(c.asked, c.bufferW, c.clientW), c.scale) << c.asked << " " << c.bufferW;
}

}  // namespace
}  // namespace platform::web
