// A touch near a ball or a bar button lands on the nearest one; exact hits stay where they are.
#include "platform/window/finger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/camera.h"
#include "platform/scene/pick.h"
#include "platform/scene/sprites.h"
#include "platform/window/form_driver.h"
#include "unit/platform/window/null_backend.h"

namespace platform {
namespace {

TEST(FingerShiftTest, NearestTargetWithinReach) {
  const TapBox button{64, 414, 96, 446};  // a 32 x 32 bar button's hit rectangle
  const TapBox left{0, 0, 10, 10}, right{29, 0, 39, 10}, dot{0, 0, 1, 1};
  const TapBox big{0, 0, 100, 100}, small{102, 50, 105, 53};
  const TapBox empty{10, 10, 10, 20};
  const struct {
    const char* what;
    std::vector<TapBox> targets;
    int x, y;
    double reach;
    ClientPoint shift;
  } cases[] = {
      {"exactly at the reach", {button}, 95 + 24, 430, 24, {-24, 0}},
      {"one pixel past the reach", {button}, 95 + 25, 430, 24, {0, 0}},
      {"above, at the reach", {button}, 80, 414 - 24, 24, {0, 24}},
      {"diagonal at the reach (3, 4, 5)", {dot}, 3, 4, 5, {-3, -4}},
      {"diagonal past the reach", {dot}, 4, 4, 5, {0, 0}},
      {"exact hit on the last pixel inside", {button}, 95, 445, 24, {0, 0}},
      {"right and bottom lie outside", {button}, 96, 446, 24, {-1, -1}},
      {"nearer of two", {left, right}, 18, 5, 24, {-9, 0}},
      {"equally near: the later drawn", {left, right}, 19, 5, 24, {10, 0}},
      {"equally near, other order", {right, left}, 19, 5, 24, {-10, 0}},
      {"exact hit beside a nearer-centred target", {big, small}, 99, 51, 24, {0, 0}},
      {"exact hit listed after a near one", {small, big}, 99, 51, 24, {0, 0}},
      {"an empty box is nothing", {empty}, 12, 12, 24, {0, 0}},
      {"no target", {}, 12, 12, 24, {0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(FingerShift(c.targets, c.x, c.y, c.reach), c.shift) << c.what;
}

// The game's scene in small: balls under the world, and the form's controls as plain boxes in
// the bar's strip (rows 412 to 446).
struct Field {
  TGLScene scene;
  TGLCamera* camera = scene.AddNewChild<TGLCamera>();
  TGLDummyCube* world = scene.AddNewChild<TGLDummyCube>();
  TGLSceneViewer viewer;
  TapControls controls{{}, {0, 412, kClientWidth, 447}};

  Field() {
    camera->Position = {0, 0, 8};
    viewer.Scene = &scene;
    viewer.Camera = camera;
  }
  // A ball of `across` client pixels centred on client pixel (x, y).
  TGLSprite* ball(float x, float y, float across) {
    auto* s = world->AddNewChild<TGLSprite>();
    s->Position = camera->ClientToScene(x, y, viewer.Width, viewer.Height);
    const float scale = across / camera->PixelsPerUnit(viewer.Width);
    s->Scale = {scale, scale, 1};
    return s;
  }
  // A 32 x 32 button centred on (x, y), as the GUI's rectangle gives it.
  void button(int x, int y) { controls.boxes.push_back({x - 16, y - 16, x + 16, y + 16}); }
  ClientPoint place(FingerTrack& finger, TMouseAction action, int x, int y, double reach = 24) {
    return finger.Place(action, {x, y}, viewer, controls, reach);
  }
  TGLBaseSceneObject* picked(ClientPoint p) const { return viewer.GetPickedObject(p.x, p.y); }
};

TEST(FingerTargetsTest, BallsWhereThePickFindsThemThenTheControlsForATouchInTheirStrip) {
  Field f;
  TGLSprite* ball = f.ball(344, 223, 12);
  f.ball(200, 100, 12)->Visible = false;
  f.button(656, 430);
  f.button(80, 430);
  const PickBox b = SpriteBoxes(f.scene, *f.camera, f.viewer.Width, f.viewer.Height).at(0);
  ASSERT_EQ(b.object, ball);
  const struct {
    int x, y;
    std::size_t count;
  } cases[] = {{80, 412, 3}, {80, 411, 1},  {0, 446, 3}, {687, 446, 3},
               {80, 447, 1}, {688, 430, 1}, {-1, 430, 1}};
  for (const auto& c : cases) {
    const std::vector<TapBox> t = TapTargets(f.viewer, f.controls, c.x, c.y);
    ASSERT_EQ(t.size(), c.count) << c.x << "," << c.y;
    EXPECT_EQ(t[0].left, b.left);
    EXPECT_EQ(t[0].top, b.top);
    EXPECT_EQ(t[0].right, b.right + 1) << "the pick's last pixel is inside";
    EXPECT_EQ(t[0].bottom, b.bottom + 1);
    if (c.count == 3) {
      EXPECT_EQ(t[1].left, 640) << "the controls in their own order";
    }
  }
}

TEST(FingerTrackTest, ATouchNearABallLandsWhereThePickFindsIt) {
  Field f;
  TGLSprite* ball = f.ball(344, 223, 12);
  for (const int dx : {18, -18}) {
    FingerTrack finger;
    const ClientPoint p = f.place(finger, TMouseAction::maDown, 344 + dx, 223);
    EXPECT_EQ(f.picked(p), ball) << dx;
    EXPECT_EQ(f.picked({344 + dx, 223}), nullptr) << "the touch itself misses";
  }
  FingerTrack farFinger;  // beyond the reach: where it went down
  EXPECT_EQ(f.place(farFinger, TMouseAction::maDown, 344 + 18, 223, 10), (ClientPoint{344 + 18, 223}));
}

TEST(FingerTrackTest, MovesAndTheLiftFollowTheDownsShiftThenTheNextTouchStartsAfresh) {
  Field f;
  f.button(80, 430);  // restart: hit pixels x 64..95
  FingerTrack finger;
  EXPECT_EQ(f.place(finger, TMouseAction::maDown, 95 + 16, 440), (ClientPoint{95, 440}));
  // The slide goes on from where the touch landed.
  EXPECT_EQ(f.place(finger, TMouseAction::maMove, 95 + 20, 438), (ClientPoint{95 + 4, 438}));
  EXPECT_EQ(f.place(finger, TMouseAction::maUp, 95 + 16, 441), (ClientPoint{95, 441}));
  EXPECT_EQ(f.place(finger, TMouseAction::maMove, 200, 300), (ClientPoint{200, 300}));
  // The next touch, exactly on the button, stays where it is.
  EXPECT_EQ(f.place(finger, TMouseAction::maDown, 70, 420), (ClientPoint{70, 420}));
}

// Above the bar a button reaches nothing: a ball farther off gets the touch, or nothing does.
TEST(FingerTrackTest, AControlReachesNoFartherThanItsStrip) {
  Field f;
  f.button(80, 430);                       // hit rows 414..445; the strip starts at row 412
  TGLSprite* ball = f.ball(140, 380, 12);  // pixels from about 133 on
  FingerTrack finger;
  EXPECT_EQ(f.place(finger, TMouseAction::maDown, 80, 412), (ClientPoint{80, 414})) << "in the strip";
  f.place(finger, TMouseAction::maUp, 80, 412);
  EXPECT_EQ(f.place(finger, TMouseAction::maDown, 80, 411), (ClientPoint{80, 411})) << "above it";
  f.place(finger, TMouseAction::maUp, 80, 411);
  const ClientPoint p = f.place(finger, TMouseAction::maDown, 100, 400, 40);
  EXPECT_EQ(f.picked(p), ball) << "the ball, though the button is nearer";
}

// ---- through the form's driver ------------------------------------------------------------

// A form over the small field that writes down the mouse events that reach its viewer.
class FieldForm : public TForm {
 public:
  explicit FieldForm(Field& field, std::vector<std::string>& log) : log_(log) {
    auto note = [this](const char* what, int x, int y) {
      log_.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    field.viewer.OnMouseDown = [note](TMouseButton, TShiftState, int x, int y) { note("down", x, y); };
    field.viewer.OnMouseMove = [note](TShiftState, int x, int y) { note("move", x, y); };
    field.viewer.OnMouseUp = [note](TMouseButton, TShiftState, int x, int y) { note("up", x, y); };
    viewer = &field.viewer;
    controls_ = &field.controls;
  }
  TapControls ControlsForFinger() const override { return *controls_; }

 private:
  std::vector<std::string>& log_;
  const TapControls* controls_ = nullptr;
};

class FingerDriverTest : public ::testing::Test {
 protected:
  FingerDriverTest() { host.form = std::make_unique<FieldForm>(field, log); }

  // An event on a surface `surface` times the client size (CSS pixels of a canvas shown at
  // that size, desktop window units).
  void post(TMouseAction action, int x, int y, bool touch, double surface = 1) {
    InputEvent e;
    e.action = action;
    e.touch = touch;
    e.x = x * surface;
    e.y = y * surface;
    e.surfaceW = kClientWidth * surface;
    e.surfaceH = kClientHeight * surface;
    backend.events.push_back(e);
  }
  std::vector<std::string> pass() {
    log.clear();
    driver.Tick();
    log.erase(std::remove(log.begin(), log.end(), "present"), log.end());
    return log;
  }

  Field field;
  std::vector<std::string> log;
  test::NullBackend backend{log};
  LineReporter reporter{"chainballs"};
  test::FormOnlyHost host;
  FramePainter painter{host};
  FormDriver driver{host, backend, painter, reporter};
};

using Log = std::vector<std::string>;

TEST_F(FingerDriverTest, AMouseGoesWhereItIsAndATouchLandsOnTheNearestTargetArrivingFirst) {
  field.button(80, 430);  // restart: hit pixels x 64..95
  EXPECT_EQ(pass(), Log{}) << "a mouse's pointer is its own";
  post(TMouseAction::maDown, 110, 440, false);
  post(TMouseAction::maUp, 110, 440, false);
  EXPECT_EQ(pass(), (Log{"down 110,440", "up 110,440"}));
  // The first touch: the pointer comes onto the window off every control, the finger arrives
  // on the button and presses there; its slide and its lift keep the shift.
  post(TMouseAction::maDown, 110, 440, true);
  post(TMouseAction::maMove, 112, 441, true);
  post(TMouseAction::maUp, 111, 441, true);
  EXPECT_EQ(pass(), (Log{"move -1,-1", "move 95,440", "down 95,440", "move 97,441", "up 96,441"}));
  post(TMouseAction::maDown, 70, 420, true);  // exactly on it: where it is, no second arrival
  post(TMouseAction::maUp, 70, 420, true);
  post(TMouseAction::maMove, 110, 440, false);
  EXPECT_EQ(pass(), (Log{"move 70,420", "down 70,420", "up 70,420", "move 110,440"}));
}

// 24 device-independent pixels: 24 client pixels on a surface of the client's size, 12 on
// one twice as large, 48 on one half as large (a phone's canvas).
TEST_F(FingerDriverTest, TheReachIsAFingersWidthOnTheSurfaceAtItsCurrentSize) {
  field.button(80, 430);
  const struct {
    double surface;
    int x;
    bool lands;
  } cases[] = {{1, 95 + 24, true},  {1, 95 + 25, false},  {2, 95 + 12, true},
               {2, 95 + 13, false}, {0.5, 95 + 48, true}, {0.5, 95 + 50, false}};
  for (const auto& c : cases) {
    post(TMouseAction::maDown, c.x, 430, true, c.surface);
    post(TMouseAction::maUp, c.x, 430, true, c.surface);
    const Log got = pass();
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[got.size() - 2], "down " + std::to_string(c.lands ? 95 : c.x) + ",430") << c.surface;
  }
}

TEST_F(FingerDriverTest, WhereNoPointerHoversThePointerIsThereFromTheFirstPass) {
  backend.hovers = false;
  EXPECT_EQ(pass(), (Log{"move -1,-1"}));
  EXPECT_EQ(pass(), Log{});
  post(TMouseAction::maDown, 300, 300, true);
  EXPECT_EQ(pass(), (Log{"move 300,300", "down 300,300"})) << "once";
}

}  // namespace
}  // namespace platform
