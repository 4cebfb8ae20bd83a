// Playing without a pointer: keys and a gamepad's buttons through the form's driver, a small
// field of balls and a frame clock pinned to 1/16-s frames.
#include "platform/window/crosshair.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/camera.h"
#include "platform/scene/pick.h"
#include "platform/scene/sprites.h"
#include "platform/window/form_driver.h"
#include "platform/window/sdl_input.h"
#include "platform/window/web/web_input.h"
#include "unit/platform/window/null_backend.h"

namespace platform {
namespace {

using Log = std::vector<std::string>;

// The field above a bar from row 412 on, as the game's form has it.
constexpr TapBox kArea{0, 0, kClientWidth, 412};
// The middle of the field, not of the window: 206 is half of the 412 rows above the bar.
constexpr int kMidX = kClientWidth / 2, kMidY = 206;
constexpr double kFrame = 0.0625;  // a frame's step; sixteenths add up exactly
// How far the first frame of a held key carries the crosshair.
const double kFirst = (kAimStartSpeed + (kAimTopSpeed - kAimStartSpeed) * kFrame / kAimRampSeconds) * kFrame;

// Turns a fractional crosshair position into the pixel it lies in. Unlike a cast it also goes down
// for negative values: -0.5 gives -1.
int Floor(double v) { return static_cast<int>(std::floor(v)); }

// A form that writes down the keys it gets and the mouse events that reach its viewer.
class AimForm final : public TForm {
 public:
  // Hooks the viewer's mouse events to the log that the rig shares. The handlers keep a pointer to
  // this form, so no mouse event may reach the viewer after the form is gone.
  AimForm(TGLSceneViewer& v, TGLCadencer& clock, Log& log) : log_(log) {
    auto note = [this](const char* what, int x, int y) {
      log_.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    v.OnMouseDown = [note](TMouseButton, TShiftState, int x, int y) { note("down", x, y); };
    v.OnMouseMove = [note](TShiftState, int x, int y) { note("move", x, y); };
    v.OnMouseUp = [note](TMouseButton, TShiftState, int x, int y) { note("up", x, y); };
    viewer = &v;
    frameClock = &clock;
  }
  // Logs every key before acting on it, so Ctrl+Q leaves "key 81 ctrl" even though it closes the
  // form. Q without Ctrl is only logged.
  void FormKeyDown(std::uint16_t key, TShiftState shift) override {
    log_.push_back("key " + std::to_string(key) + ((shift & ssCtrl) != 0 ? " ctrl" : ""));
    if (key == 'Q' && (shift & ssCtrl) != 0) Close();
  }
  TapBox AimArea() const override { return kArea; }
  bool AimOpen() const override { return open; }
  // Stands for a level being played. The Close and Open steps flip it, and AimOpen passes it on
  // when asked.
  bool open = true;

 private:
  Log& log_;
};

class Host final : public TFormHost {
 public:
  std::unique_ptr<TForm> form;
  TForm* MainForm() const override { return form.get(); }
  // Runs the handler with no catch, so an exception thrown in it reaches the test instead of being
  // shown as a message.
  bool Guard(const std::function<void()>& handler) override {
    handler();
    return true;
  }
  void ShowException(const std::string&) override {}
  // Frees the form; from here on MainForm returns null.
  void DestroyMainForm() override { form.reset(); }
};

// One input, or frames passing.
struct Op {
  // Key to Gone, Mouse, Touch and FocusLost become input events, Frames moves the clock, and Close
  // and Open only flip the form's flag.
  enum class What { Key, KeyUp, Pad, PadUp, Stick, Gone, Frames, Mouse, Touch, FocusLost, Close, Open } what;
  int a = 0;  // a key, a button, a count of frames, a pad; a position's x
  // Either a stick's deflection, from -1 to 1 on each axis, or a pointer position in client
  // pixels.
  double x = 0, y = 0;
  int pad = 0;
};
Op Key(std::uint16_t k) { return {Op::What::Key, k}; }
Op KeyUp(std::uint16_t k) { return {Op::What::KeyUp, k}; }
// The pad number is the last field of the aggregate, so the unused x and y before it must be
// filled with zeros.
Op Pad(PadButton b, int pad = 0) { return {Op::What::Pad, static_cast<int>(b), 0, 0, pad}; }
Op PadUp(PadButton b, int pad = 0) { return {Op::What::PadUp, static_cast<int>(b), 0, 0, pad}; }
Op Stick(double x, double y, int pad = 0) { return {Op::What::Stick, 0, x, y, pad}; }
Op Gone(int pad = 0) { return {Op::What::Gone, 0, 0, 0, pad}; }
Op Frames(int n = 1) { return {Op::What::Frames, n}; }
Op MouseTo(int x, int y) { return {Op::What::Mouse, 0, static_cast<double>(x), static_cast<double>(y)}; }
Op TouchAt(int x, int y) { return {Op::What::Touch, 0, static_cast<double>(x), static_cast<double>(y)}; }
Op FocusLost() { return {Op::What::FocusLost}; }
Op CloseLevel() { return {Op::What::Close}; }
Op OpenLevel() { return {Op::What::Open}; }

// A tap where the crosshair aims: the pointer arrives, presses and lets go there.
Log At(int x, int y) {
  // The order is part of what is checked: the logs are compared whole, so a press without the move
  // before it fails.
  const std::string p = std::to_string(x) + "," + std::to_string(y);
  return {"move " + p, "down " + p, "up " + p};
}
// Takes the left log by value, so a chain of sums leaves its operands alone. Log is an alias of a
// std::vector, so this operator is found only from code inside this namespace.
Log operator+(Log a, const Log& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// The log line of a key without Ctrl: K('D') is "key 68".
Log K(int key) { return {"key " + std::to_string(key)}; }

// Drives the real form driver with a fake backend and a hand-moved clock. Each step of a scenario
// becomes an event or some frames, the driver ticks, and whatever the form and viewer received
// ends up in the log.
class Rig {
 public:
  Rig() {
    camera->Position = {0, 0, 8};
    viewer.Scene = &scene;
    viewer.Camera = camera;
    // The frame clock reads this variable, so time passes only when a Frames step adds to it.
    clock.SetClock([this] { return now; });
    clock.SetEnabled(true);
    host.form = std::make_unique<AimForm>(viewer, clock, log);
    // The first tick comes before any input, and the log is emptied after it, so start-up leaves
    // no trace in a test's expected log.
    driver.Tick();  // shown
    log.clear();
  }
  AimForm& form() { return static_cast<AimForm&>(*host.form); }
  // A ball of `across` client pixels centred on (x, y), and the box the pick finds it in.
  PickBox Ball(float x, float y, float across) {
    auto* s = world->AddNewChild<TGLSprite>();
    s->Position = camera->ClientToScene(x, y, viewer.Width, viewer.Height);
    // Converts a width in pixels to a sprite scale: at 60 pixels a unit, a 12-pixel ball gets 0.2.
    const float scale = across / camera->PixelsPerUnit(viewer.Width);
    s->Scale = {scale, scale, 1};
    // The sprite was added last, so its box is taken from the end of the list.
    return SpriteBoxes(scene, *camera, viewer.Width, viewer.Height).back();
  }
  // Plays the steps in order and returns only what they logged. The "present" entries are dropped,
  // as they depend on how many ticks ran, not on the input. The log is then cleared, but the
  // crosshair and held keys carry over to a further call on the same rig.
  Log Play(const std::vector<Op>& ops) {
    for (const Op& op : ops) apply(op);
    Log out = log;
    out.erase(std::remove(out.begin(), out.end(), "present"), out.end());
    log.clear();
    return out;
  }

  Log log;

 private:
  // One event, one tick, with the clock standing still: no time passes while input is delivered,
  // so movement can be counted in Frames alone.
  void send(const InputEvent& e) {
    backend.events.push_back(e);
    driver.Tick();
  }
  void apply(const Op& op) {
    InputEvent e;
    e.pad = op.pad;
    switch (op.what) {
      case Op::What::Key:
      case Op::What::KeyUp:
        e.kind = op.what == Op::What::Key ? InputEvent::Kind::Key : InputEvent::Kind::KeyUp;
        e.key = static_cast<std::uint16_t>(op.a);
        // Q is sent with Ctrl held, the one combination the form acts on; the other keys go
        // without modifiers.
        e.shift = op.a == 'Q' ? ssCtrl : 0;
        return send(e);
      case Op::What::Pad:
      case Op::What::PadUp:
        e.kind = InputEvent::Kind::PadButton;
        e.padButton = static_cast<PadButton>(op.a);
        // Press and release are the same kind of event and differ only in this flag.
        e.down = op.what == Op::What::Pad;
        return send(e);
      case Op::What::Stick:
        e.kind = InputEvent::Kind::PadStick;
        e.stickX = op.x;
        e.stickY = op.y;
        return send(e);
      case Op::What::Gone: e.kind = InputEvent::Kind::PadGone; return send(e);
      case Op::What::Frames:
        for (int i = 0; i < op.a; ++i) {
          // The clock moves before the tick, so each tick sees a step of exactly 1/16 s.
          now += kFrame;
          driver.Tick();
        }
        return;
      case Op::What::Mouse:
      case Op::What::Touch:
        e.touch = op.what == Op::What::Touch;
        // A mouse step only moves the pointer; a touch step starts with the finger going down.
        e.action = e.touch ? TMouseAction::maDown : TMouseAction::maMove;
        e.x = op.x;
        e.y = op.y;
        // The surface is as large as the client area, so event positions are client pixels without
        // scaling.
        e.surfaceW = kClientWidth;
        e.surfaceH = kClientHeight;
        send(e);
        // The finger lifts where it went down, in a tick of its own.
        if (e.touch) {  // a tap
          e.action = TMouseAction::maUp;
          send(e);
        }
        return;
      case Op::What::FocusLost:
        e.kind = InputEvent::Kind::Focus;
        e.gained = false;
        return send(e);
      // No tick here: the driver meets the changed flag with the next event or frame.
      case Op::What::Close: form().open = false; return;
      case Op::What::Open: form().open = true; return;
    }
  }

  // Declaration order matters from here on: the camera and the world are children of the scene,
  // and the driver comes last because it is built from the host, backend, painter and reporter
  // above it.
  TGLScene scene;
  TGLCamera* camera = scene.AddNewChild<TGLCamera>();
  TGLDummyCube* world = scene.AddNewChild<TGLDummyCube>();
  TGLSceneViewer viewer;
  TGLCadencer clock;
  double now = 1;
  test::NullBackend backend{log};
  LineReporter reporter{"chainballs"};
  Host host;
  FramePainter painter{host};
  FormDriver driver{host, backend, painter, reporter};
};

const Op kSpace = Key(32);

// Every key and pad button to what it does. The crosshair first shows in the middle of the
// field; a press while it is hidden only shows it.
TEST(KeyboardAndGamepadTest, EveryKeyAndPadButtonToItsAction) {
  // Where one held frame takes the crosshair, floored to a pixel. With a middle of 100 and a step
  // of 3.2 the right side gives 103 and the left 96, so the two are not mirror images.
  const int right = Floor(kMidX + kFirst), left = Floor(kMidX - kFirst);
  const int down = Floor(kMidY + kFirst), up = Floor(kMidY - kFirst);
  // A key goes to the form as well as to the crosshair, so a row with two Spaces logs "key 32"
  // twice but only one tap, as the first Space just shows the crosshair. In the arrow rows the
  // arrow has already shown it, so a single Space presses. Direction and South buttons log no key;
  // North, Start and Back arrive as R, N and Ctrl+Q.
  const struct {
    const char* what;
    // Times are counted in sixteenths: Back held for 15 frames is 0.9375 s and does nothing, 16
    // frames are the full second that quits. The 32 frames of the border rows are two seconds of
    // travel. The half-out stick is rescaled past its dead zone: if the zone were 0.2, a
    // deflection of 0.6 would count as (0.6 - 0.2) / 0.8 = 0.5. Negative stick y is up.
    std::vector<Op> ops;
    // After a mouse move the crosshair comes back where the mouse was, while after a finger it
    // starts again from the middle, and the pointer is first sent to -1,-1, off the field. Right
    // and bottom borders are exclusive, so the farthest positions are one less.
    Log log;
  } cases[] = {
      {"Space while hidden only shows it; the next sets off",
       {kSpace, kSpace},
       K(32) + K(32) + At(kMidX, kMidY)},
      {"Enter presses as Space does", {Key(13), Key(13)}, K(13) + K(13) + At(kMidX, kMidY)},
      {"right arrow", {Key(kKeyRight), Frames(), KeyUp(kKeyRight), kSpace}, K(39) + K(32) + At(right, kMidY)},
      {"left arrow", {Key(kKeyLeft), Frames(), KeyUp(kKeyLeft), kSpace}, K(37) + K(32) + At(left, kMidY)},
      {"up arrow", {Key(kKeyUp), Frames(), KeyUp(kKeyUp), kSpace}, K(38) + K(32) + At(kMidX, up)},
      {"down arrow", {Key(kKeyDown), Frames(), KeyUp(kKeyDown), kSpace}, K(40) + K(32) + At(kMidX, down)},
      {"D", {Key('D'), Frames(), KeyUp('D'), kSpace}, K('D') + K(32) + At(right, kMidY)},
      {"A", {Key('A'), Frames(), KeyUp('A'), kSpace}, K('A') + K(32) + At(left, kMidY)},
      {"W", {Key('W'), Frames(), KeyUp('W'), kSpace}, K('W') + K(32) + At(kMidX, up)},
      {"S", {Key('S'), Frames(), KeyUp('S'), kSpace}, K('S') + K(32) + At(kMidX, down)},
      {"a key let go moves it no more",
       {Key('D'), Frames(), KeyUp('D'), Frames(3), kSpace},
       K('D') + K(32) + At(right, kMidY)},
      {"R, N, M and Ctrl+Q are the form's alone: they show nothing",
       {Key('R'), Key('N'), Key('M'), kSpace, kSpace, Key('Q')},
       K('R') + K('N') + K('M') + K(32) + K(32) + At(kMidX, kMidY) + Log{"key 81 ctrl"}},
      {"d-pad right",
       {Pad(PadButton::Right), Frames(), PadUp(PadButton::Right), Pad(PadButton::South)},
       At(right, kMidY)},
      {"d-pad left",
       {Pad(PadButton::Left), Frames(), PadUp(PadButton::Left), Pad(PadButton::South)},
       At(left, kMidY)},
      {"d-pad up",
       {Pad(PadButton::Up), Frames(), PadUp(PadButton::Up), Pad(PadButton::South)},
       At(kMidX, up)},
      {"d-pad down",
       {Pad(PadButton::Down), Frames(), PadUp(PadButton::Down), Pad(PadButton::South)},
       At(kMidX, down)},
      {"south while hidden only shows it",
       {Pad(PadButton::South), PadUp(PadButton::South), Pad(PadButton::South)},
       At(kMidX, kMidY)},
      {"north restarts, Start goes on, as R and N",
       {Pad(PadButton::North), Pad(PadButton::Start)},
       K('R') + K('N')},
      {"east and west do nothing", {Pad(PadButton::East), Pad(PadButton::West), Frames(9)}, {}},
      {"Back held under a second: nothing", {Pad(PadButton::Back), Frames(15), PadUp(PadButton::Back)}, {}},
      {"Back held a second quits", {Pad(PadButton::Back), Frames(16)}, {"key 81 ctrl"}},
      {"Back let go starts again from nothing",
       {Pad(PadButton::Back), Frames(15), PadUp(PadButton::Back), Pad(PadButton::Back), Frames(15)},
       {}},
      {"the stick right out",
       {Stick(1, 0), Frames(), Stick(0, 0), Frames(), Pad(PadButton::South)},
       At(right, kMidY)},
      {"the stick half out past its dead zone moves half as far",
       {Stick(0, -(kStickDeadZone + (1 - kStickDeadZone) / 2)), Frames(), Stick(0, 0), Pad(PadButton::South)},
       At(kMidX, Floor(kMidY - kFirst / 2))},
      {"the stick at the dead zone's edge is at rest: it shows nothing",
       {Stick(kStickDeadZone, 0), Frames(4), Pad(PadButton::South), Pad(PadButton::South)},
       At(kMidX, kMidY)},
      {"two pads at once: one moves, the other presses",
       {Pad(PadButton::Right, 3), Frames(), PadUp(PadButton::Right, 3), Pad(PadButton::South, 7)},
       At(right, kMidY)},
      {"an unplugged pad lets go",
       {Pad(PadButton::Right, 3), Frames(), Gone(3), Frames(4), Pad(PadButton::South)},
       At(right, kMidY)},
      {"focus lost lets go of the keys",
       {Key(kKeyRight), Frames(), FocusLost(), Frames(4), kSpace},
       K(39) + K(32) + At(right, kMidY)},
      {"the mouse hides it where it went",
       {Key('D'), KeyUp('D'), MouseTo(100, 50), kSpace, kSpace},
       K('D') + Log{"move 100,50"} + K(32) + K(32) + At(100, 50)},
      {"a finger hides it",
       {kSpace, TouchAt(10, 10), kSpace, kSpace},
       K(32) + Log{"move -1,-1", "move 10,10", "down 10,10", "up 10,10"} + K(32) + K(32) + At(kMidX, kMidY)},
      {"at the field's left border", {Key(kKeyLeft), Frames(32), kSpace}, K(37) + K(32) + At(0, kMidY)},
      {"at the field's top border", {Key(kKeyUp), Frames(32), kSpace}, K(38) + K(32) + At(kMidX, 0)},
      {"at the right border, the last column",
       {Key(kKeyRight), Frames(32), kSpace},
       K(39) + K(32) + At(kArea.right - 1, kMidY)},
      {"at the bottom border, never into the bar",
       {Key(kKeyDown), Frames(32), kSpace},
       K(40) + K(32) + At(kMidX, kArea.bottom - 1)},
      {"a level ended: no move, no press",
       {kSpace, CloseLevel(), Key(kKeyRight), Frames(4), KeyUp(kKeyRight), kSpace, OpenLevel(), kSpace},
       K(32) + K(39) + K(32) + K(32) + At(kMidX, kMidY)},
      {"a level ended: a hidden crosshair does not show",
       {CloseLevel(), kSpace, OpenLevel(), kSpace, kSpace},
       K(32) + K(32) + K(32) + At(kMidX, kMidY)},
  };
  for (const auto& c : cases) {
    // A new rig for each row, so no held key, crosshair position or elapsed time leaks into the
    // next.
    Rig rig;
    EXPECT_EQ(rig.Play(c.ops), c.log) << c.what;
  }
}

// A key or a pad's button does the same on the desktop (SDL's key and controller button) and
// on the page (KeyboardEvent's key and code; the standard gamepad's button index).
TEST(KeyboardAndGamepadTest, TheDesktopAndThePageMapEveryKeyAndButtonAlike) {
  // The desktop's key code is the reference and the page has to produce the same one. R, M and
  // Escape have a code but no aiming action, which leaves them to the form.
  const struct {
    SDL_Keycode sdl;
    const char *key, *code;
    AimAction action;
  } keys[] = {
      {SDLK_LEFT, "ArrowLeft", "ArrowLeft", AimAction::Left},
      {SDLK_RIGHT, "ArrowRight", "ArrowRight", AimAction::Right},
      {SDLK_UP, "ArrowUp", "ArrowUp", AimAction::Up},
      {SDLK_DOWN, "ArrowDown", "ArrowDown", AimAction::Down},
      {SDLK_a, "a", "KeyA", AimAction::Left},
      {SDLK_d, "d", "KeyD", AimAction::Right},
      {SDLK_w, "w", "KeyW", AimAction::Up},
      {SDLK_s, "s", "KeyS", AimAction::Down},
      {SDLK_SPACE, " ", "Space", AimAction::Press},
      {SDLK_RETURN, "Enter", "Enter", AimAction::Press},
      {SDLK_r, "r", "KeyR", AimAction::None},
      {SDLK_m, "m", "KeyM", AimAction::None},
      {SDLK_ESCAPE, "Escape", "Escape", AimAction::None},
  };
  for (const auto& k : keys) {
    const std::uint16_t vk = VirtualKeyOf(k.sdl);
    // Zero means no key of the game. Without this check a key unknown to both mappings would pass
    // as equal.
    EXPECT_NE(vk, 0) << k.key;
    EXPECT_EQ(web::VirtualKeyOfDom(k.key, k.code), vk) << k.key;
    EXPECT_EQ(AimActionOfKey(vk), k.action) << k.key;
  }
  EXPECT_EQ(VirtualKeyOf(SDLK_KP_8), 0) << "the keypad's arrows are no key of the game";

  // SDL and the browser number the buttons differently: the left shoulder is 9 in SDL but 4 in the
  // standard layout, where 9 is Start. Both are therefore compared through PadButton, and buttons
  // the game has no use for must come out as Other.
  const struct {
    SDL_GameControllerButton sdl;
    int standard;  // Gamepad.buttons' index
    PadButton button;
    AimAction action;
  } buttons[] = {
      {SDL_CONTROLLER_BUTTON_A, 0, PadButton::South, AimAction::Press},
      {SDL_CONTROLLER_BUTTON_B, 1, PadButton::East, AimAction::None},
      {SDL_CONTROLLER_BUTTON_X, 2, PadButton::West, AimAction::None},
      {SDL_CONTROLLER_BUTTON_Y, 3, PadButton::North, AimAction::Restart},
      {SDL_CONTROLLER_BUTTON_BACK, 8, PadButton::Back, AimAction::Quit},
      {SDL_CONTROLLER_BUTTON_START, 9, PadButton::Start, AimAction::NextLevel},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, 12, PadButton::Up, AimAction::Up},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 13, PadButton::Down, AimAction::Down},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 14, PadButton::Left, AimAction::Left},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 15, PadButton::Right, AimAction::Right},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 4, PadButton::Other, AimAction::None},
      {SDL_CONTROLLER_BUTTON_GUIDE, 16, PadButton::Other, AimAction::None},
  };
  for (const auto& b : buttons) {
    EXPECT_EQ(PadButtonOf(static_cast<std::uint8_t>(b.sdl)), b.button) << b.standard;
    EXPECT_EQ(web::PadButtonOfStandard(b.standard), b.button) << b.standard;
    EXPECT_EQ(AimActionOfPad(b.button), b.action) << b.standard;
  }
  // A stick's full throw either way is 1; at rest, 0.
  EXPECT_EQ(StickAxisOf(32767), 1.0);
  // The 16-bit range is lopsided: dividing -32768 by 32767 gives slightly more than full throw,
  // yet the result must be exactly -1.
  EXPECT_EQ(StickAxisOf(-32768), -1.0);
  EXPECT_EQ(StickAxisOf(0), 0.0);
}

// The finger's rule: the ball under it, else the nearest within reach; one pixel farther, the
// press stays where it aims.
TEST(CrosshairTest, APressReachesABallExactlyAtTheReachAndNoFarther) {
  const struct {
    // Pixels between the aimed point and the left edge of the ball's box; 0 is on the box itself.
    int gap;
    bool lands;
  } cases[] = {{0, true},
               {static_cast<int>(kFingerReach), true},
               {static_cast<int>(kFingerReach) + 1, false}};
  for (const auto& c : cases) {
    Rig rig;
    const PickBox b = rig.Ball(300, 200, 12);
    // Aimed at half the box's height, so the distance to the ball is purely horizontal and equals
    // the gap.
    const int x = b.left - c.gap, y = (b.top + b.bottom) / 2;
    // The mouse sets the position, the first Space shows the crosshair there and the second
    // presses.
    const Log got = rig.Play({MouseTo(x, y), kSpace, kSpace});
    // Within reach the press moves to the nearest column of the box, its left edge, not to the
    // ball's centre. With a gap of 0 the two points are the same.
    EXPECT_EQ(got, Log{"move " + std::to_string(x) + "," + std::to_string(y)} + K(32) + K(32) +
                       At(c.lands ? b.left : x, y))
        << c.gap;
  }
}

// Held, it creeps, then speeds up: a slow ball can be followed, and the field's far side is
// about a second away.
TEST(CrosshairTest, HeldItCreepsThenCrossesTheFieldInAboutASecond) {
  Crosshair c;
  // Wide enough that the border cannot stop the crosshair during the second measured here, which
  // would hide its real speed.
  const TapBox wide{0, 0, 100000, 10};
  c.Show(wide);
  // Showing it puts it in the middle of the area, so distances are taken from this point and not
  // from 0.
  const double start = c.At().x;
  c.Hold(0, AimAction::Right, true);
  c.Step(0.05, wide, true);
  const double firstTwentieth = c.At().x - start;
  EXPECT_LE(firstTwentieth, 8) << "a tap moves a few pixels, not a ball's width";
  // Starts at 1 because one step was already taken above: 20 steps of 0.05 s make the second, and
  // the distance below includes that first slow step.
  for (int i = 1; i < 20; ++i) c.Step(0.05, wide, true);
  const double inASecond = c.At().x - start;
  EXPECT_GE(inASecond, kClientWidth) << "the field's width within a second";
  // Together with the check above this keeps the speed between 1 and 1.5 field widths in the first
  // second, so changing the start speed, top speed or ramp time may break either bound.
  EXPECT_LE(inASecond, 1.5 * kClientWidth) << "not so fast a ball cannot be stopped on";
}

}  // namespace
}  // namespace platform
