// Gamepads as SDL's game controller delivers them to the real main form: virtual pads plugged
// in during play, their buttons and sticks set through SDL, the events through the loop.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/uMain.h"
#include "game/uGameObjectList.h"
#include "game/uSharick.h"
#include "game/uVorlManager.h"
#include "platform/window/crosshair.h"
#include "render/app/main_form_fixture.h"
#include "render/gl_fixture.h"
#include "support/window_driving.h"

namespace {

constexpr double kFrame = 0.0625;  // a frame's step of the pinned frame clock

class GamepadGL : public rtest::MainFormTest {
 protected:
  GamepadGL() : MainFormTest(99) {}

  void SetUp() override {
    // SDL passes a pad's events only to a window with the keyboard focus, which an offscreen
    // window never gets.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    MainFormTest::SetUp();
    while (TimerTicks < kSplashTicks) mainForm->timerTimer();
    mainForm->cadencer->SetClock([this] { return now_; });
  }
  void TearDown() override {
    for (SDL_Joystick* pad : pads_) SDL_JoystickClose(pad);
    MainFormTest::TearDown();
  }

  // A pad with a game controller's buttons and axes, plugged in now.
  SDL_Joystick* Plug() {
    SDL_VirtualJoystickDesc d;
    SDL_zero(d);
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    d.name = "virtual pad";
    const int index = SDL_JoystickAttachVirtualEx(&d);
    EXPECT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    EXPECT_NE(pad, nullptr) << SDL_GetError();
    pads_.push_back(pad);
    Frames(1);  // the loop hears of it
    return pad;
  }
  void Unplug(SDL_Joystick* pad) {
    const int index = DeviceIndexOf(pad);
    std::erase(pads_, pad);
    SDL_JoystickClose(pad);
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
  }
  static int DeviceIndexOf(SDL_Joystick* pad) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == SDL_JoystickInstanceID(pad)) return i;
    return -1;
  }
  void Button(SDL_Joystick* pad, SDL_GameControllerButton b, bool down) {
    ASSERT_EQ(SDL_JoystickSetVirtualButton(pad, b, down ? SDL_PRESSED : SDL_RELEASED), 0) << SDL_GetError();
    Frames(1);
  }
  void Tap(SDL_Joystick* pad, SDL_GameControllerButton b) {
    Button(pad, b, true);
    Button(pad, b, false);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      now_ += kFrame;
      drive::Step(*app_);
    }
  }
  // The crosshair's aimed pixel, from the first pure white pixels of its left and top arms
  // (15 pixels off it), left of x = 378 (where the field's ball begins) and right of the balls
  // parked at the field's left edge.
  platform::ClientPoint Crosshair() {
    const platform::TGLImage shot = drive::Screenshot(*app_);
    int x0 = shot.width, y0 = shot.height;
    for (int y = 0; y < 400; ++y)
      for (int x = 60; x < 378; ++x) {
        const std::uint8_t* p =
            &shot.pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(shot.width) +
                          static_cast<std::size_t>(x)) *
                         4];
        if (p[0] == 255 && p[1] == 255 && p[2] == 255) x0 = std::min(x0, x), y0 = std::min(y0, y);
      }
    if (x0 == shot.width) return {-1, -1};
    return {x0 + 15, y0 + 15};
  }

  double now_ = 1000;
  std::vector<SDL_Joystick*> pads_;
};

// The field's middle (above the bar) is where it first shows; the ball at (392, 199) is 36
// pixels to its right, beyond a finger's reach until the d-pad moves the crosshair.
TEST_F(GamepadGL, GamepadDpadMovesTheCrosshairAndTheSouthButtonSetsTheBallOff) {
  TSphere* ball = GameManager->fObjects->Items(0);
  ball->Position = {2, 1, 0};  // client (392.16, 198.92), 24 pixels square
  ball->fSpeed = 0;
  ParkBallsFrom(1);
  SDL_Joystick* pad = Plug();
  EXPECT_EQ(Crosshair(), (platform::ClientPoint{-1, -1})) << "nothing shows before the pad is used";

  Tap(pad, SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(Crosshair(), (platform::ClientPoint{344, 206})) << "the first press only shows it";
  Tap(pad, SDL_CONTROLLER_BUTTON_A);
  EXPECT_FALSE(ball->fExploding) << "36 pixels off: out of reach";
  EXPECT_TRUE(GameManager->fCanShoot);

  Button(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  Frames(1);
  Button(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
  const platform::ClientPoint at = Crosshair();
  EXPECT_GT(at.x, 392 - 12 - static_cast<int>(platform::kFingerReach)) << "within reach";
  EXPECT_LT(at.x, 392 - 12) << "not on the ball";
  EXPECT_EQ(at.y, 206);
  Tap(pad, SDL_CONTROLLER_BUTTON_A);
  EXPECT_TRUE(ball->fExploding);
  EXPECT_FALSE(GameManager->fCanShoot);

  Button(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  Frames(4);
  EXPECT_EQ(Crosshair(), at) << "the level's shot is spent: it stands still";
}

TEST_F(GamepadGL, GamepadsTwoAtOnceStickAtRestMovesNothingUnpluggedLetsGoHeldBackQuits) {
  ParkBallsFrom(0);
  SDL_Joystick* first = Plug();
  SDL_Joystick* second = Plug();
  Tap(second, SDL_CONTROLLER_BUTTON_A);
  const platform::ClientPoint start = Crosshair();
  ASSERT_EQ(start, (platform::ClientPoint{344, 206}));

  // A stick resting a little off its centre moves nothing; leaning, it moves the crosshair.
  ASSERT_EQ(SDL_JoystickSetVirtualAxis(first, SDL_CONTROLLER_AXIS_LEFTX, 6000), 0);
  Frames(8);
  EXPECT_EQ(Crosshair(), start);
  ASSERT_EQ(SDL_JoystickSetVirtualAxis(first, SDL_CONTROLLER_AXIS_LEFTX, 0), 0);
  ASSERT_EQ(SDL_JoystickSetVirtualAxis(first, SDL_CONTROLLER_AXIS_LEFTY, 32767), 0);
  Frames(2);
  const platform::ClientPoint moved = Crosshair();
  EXPECT_GT(moved.y, start.y + 5);
  EXPECT_EQ(moved.x, start.x);

  Unplug(first);  // while leaning
  Frames(4);
  EXPECT_EQ(Crosshair(), moved) << "an unplugged pad moves nothing";

  Button(second, SDL_CONTROLLER_BUTTON_BACK, true);
  Frames(12);
  EXPECT_FALSE(mainForm->CloseRequested()) << "Back held under a second";
  Frames(6);
  EXPECT_TRUE(mainForm->CloseRequested()) << "Back held a second quits";
}

}  // namespace
