// The application loop on the offscreen driver: splash panel, mouse routing, timers, error
// handling, the frame clock.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "platform/system/clock.h"
#include "render/gl_fixture.h"
#include "support/window_driving.h"

using namespace platform;
using rtest::ColourNear;
using rtest::Rgba;

namespace {

constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kTitleBlue{0, 0, 200, 255};
constexpr Rgba kTitleRed{220, 0, 0, 255};
constexpr Rgba kLogo{255, 128, 0, 255};

// Title card: blue with a red 32 x 32 corner, so its placement shows.
TGLImage TitleCard() {
  // The card is two pixels wider and taller than the 686 x 444 box it is shown in, so an unscaled
  // draw has to clip its right and bottom edges.
  TGLImage img = rtest::Solid(688, 446, kTitleBlue, 3);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // Rows are packed with three bytes to a pixel: (x, y) = (1, 1) starts at byte (688 + 1) * 3
      // = 2067.
      std::uint8_t* p = &img.pixels[static_cast<std::size_t>(y * 688 + x) * 3];
      p[0] = kTitleRed[0], p[1] = kTitleRed[1], p[2] = kTitleRed[2];
    }
  return img;
}

// Covers the form with a panel holding two overlapping pictures. The form is given plain pointers
// to these members, so a test changes what is drawn by editing title, logo or panel between
// frames.
class SplashTest : public rtest::GLTest {
 protected:
  void SetUp() override {
    rtest::GLTest::SetUp();
    // The box starts at (1, 1) and ends at (686, 444), which leaves a one-pixel border of the 688
    // x 446 client area for the panel's bevel.
    for (TImage* i : {&title, &logo}) {
      i->Left = i->Top = 1;
      i->Width = 686;
      i->Height = 444;
    }
    title.Picture = [] { return TitleCard(); };
    logo.Picture = [] { return rtest::Solid(400, 400, kLogo, 3); };
    // Stretched, the 400 x 400 square fills the whole box, so the logo's colour is expected right
    // up to the corners.
    logo.Stretch = true;
    // Order matters: the logo comes after the title and hides it while both are visible.
    panel.Images = {&title, &logo};
    form->panels = {&panel};
  }
  TImage title, logo;
  TPanel panel;
};

}  // namespace

TEST_F(SplashTest, ShowsLogoThenTitleCardThenScene) {
  // Green at the centre of the scene, under the panel: it may show only once the panel is hidden.
  rtest::AddPictureSprite(form->world, 0, 0, {0, 255, 0, 255});
  TGLImage f = Frame();
  EXPECT_TRUE(ColourNear(f, 344, 223, kLogo, 12));
  EXPECT_TRUE(ColourNear(f, 2, 2, kLogo, 12));
  EXPECT_TRUE(ColourNear(f, 685, 443, kLogo, 12));
  EXPECT_TRUE(ColourNear(f, 0, 200, {255, 255, 255, 255}, 2));    // bevel: light left
  EXPECT_TRUE(ColourNear(f, 300, 0, {255, 255, 255, 255}, 2));    // light top
  EXPECT_TRUE(ColourNear(f, 687, 200, {160, 160, 160, 255}, 2));  // dark right
  EXPECT_TRUE(ColourNear(f, 300, 445, {160, 160, 160, 255}, 2));  // dark bottom

  logo.Visible = false;
  f = Frame();
  EXPECT_TRUE(ColourNear(f, 344, 223, kTitleBlue, 12));
  // The red corner is 32 pixels wide and starts at 1, so it covers client pixels 1 to 32: 30 is
  // still red and 36 is already blue.
  EXPECT_TRUE(ColourNear(f, 2, 2, kTitleRed, 12));  // unscaled from (1, 1)
  EXPECT_TRUE(ColourNear(f, 30, 30, kTitleRed, 12));
  EXPECT_TRUE(ColourNear(f, 36, 36, kTitleBlue, 12));
  EXPECT_TRUE(ColourNear(f, 687, 445, {160, 160, 160, 255}, 2));  // clipped inside the bevel

  panel.Visible = false;
  f = Frame();
  EXPECT_TRUE(ColourNear(f, 344, 223, {0, 255, 0, 255}));
  EXPECT_TRUE(ColourNear(f, 0, 0, kBlack));
}

TEST_F(SplashTest, MissingPictureDrawsNothing) {
  logo.Picture = [] { return TGLImage{}; };  // the form could not decode it
  title.Picture = nullptr;                   // none handed in
  const TGLImage f = Frame();
  EXPECT_TRUE(ColourNear(f, 344, 223, {240, 240, 240, 255}, 2));  // the bare panel
  EXPECT_TRUE(errors.empty());
}

TEST_F(SplashTest, PictureIsAskedForOnceWhileShownAndAgainWhenItReturns) {
  int asked = 0;
  logo.Picture = [&asked] {
    ++asked;
    return rtest::Solid(400, 400, kLogo, 3);
  };
  Frame();
  Frame();
  // Two frames, one request: the picture is kept while the logo stays visible.
  EXPECT_EQ(asked, 1);
  logo.Visible = false;
  // This frame is needed: it is the one drawn with the logo hidden, after which showing the logo
  // asks for the picture again.
  Frame();
  logo.Visible = true;
  const TGLImage f = Frame();
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(ColourNear(f, 344, 223, kLogo, 12));
}

// One mouse event, used both for what a test posts and for what the viewer's handlers record, so
// the two can be compared field by field.
struct Click {
  platform::TMouseAction action;
  TMouseButton button;
  int x, y;
};

// Records the mouse events that get past the panel to the viewer. The panel from SplashTest is
// still up, so a test must shrink or hide it to receive anything.
class MouseTest : public SplashTest {
 protected:
  void SetUp() override {
    SplashTest::SetUp();
    form->view.OnMouseDown = [this](TMouseButton b, TShiftState, int x, int y) {
      got.push_back({platform::TMouseAction::maDown, b, x, y});
    };
    form->view.OnMouseMove = [this](TShiftState, int x, int y) {
      // The move handler is told no button, so mbLeft is filled in; moves that a test compares
      // must be sent with mbLeft too.
      got.push_back({platform::TMouseAction::maMove, TMouseButton::mbLeft, x, y});
    };
    form->view.OnMouseUp = [this](TMouseButton b, TShiftState, int x, int y) {
      got.push_back({platform::TMouseAction::maUp, b, x, y});
    };
  }
  // Queues the whole list first and then runs a single step, so the events are handled together
  // and in order.
  void Send(const std::vector<Click>& clicks) {
    for (const Click& c : clicks) drive::PostMouseEvent(app, c.action, c.button, c.x, c.y);
    drive::Step(app);
  }
  std::vector<Click> got;
};

TEST_F(MouseTest, VisiblePanelSwallowsEveryMouseEvent) {
  using A = platform::TMouseAction;
  Send({{A::maDown, TMouseButton::mbLeft, 100, 100},
        {A::maMove, TMouseButton::mbLeft, 120, 110},
        {A::maUp, TMouseButton::mbLeft, 120, 110}});
  EXPECT_TRUE(got.empty());
}

TEST_F(MouseTest, EventsOutsidePanelsReachTheViewerInClientPixels) {
  using A = platform::TMouseAction;
  panel.Width = panel.Height = 100;  // now it covers only the top-left corner
  const std::vector<Click> sent{{A::maDown, TMouseButton::mbLeft, 300, 200},
                                {A::maMove, TMouseButton::mbLeft, 301, 202},
                                {A::maUp, TMouseButton::mbLeft, 302, 203},
                                {A::maDown, TMouseButton::mbRight, 687, 445},
                                {A::maUp, TMouseButton::mbMiddle, 100, 100},
                                {A::maDown, TMouseButton::mbLeft, 99, 99}};
  Send(sent);
  // Five of six: (99, 99) lies in the 100-pixel panel and is swallowed, while (100, 100) is just
  // outside. The swallowed click is sent last so that the indices of got and sent line up, and the
  // assertion stops the loop from running past the end of sent.
  ASSERT_EQ(got.size(), 5u);
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].action, sent[i].action) << i;
    EXPECT_EQ(got[i].button, sent[i].button) << i;
    EXPECT_EQ(got[i].x, sent[i].x) << i;
    EXPECT_EQ(got[i].y, sent[i].y) << i;
  }
}

TEST_F(MouseTest, HandlerExceptionIsShownAndTheLoopGoesOn) {
  using A = platform::TMouseAction;
  panel.Visible = false;
  int downs = 0;
  // Replaces the recording handler. Only the first press throws; the second waits in the same step
  // and must still be delivered.
  form->view.OnMouseDown = [&](TMouseButton, TShiftState, int, int) {
    if (++downs == 1) throw std::runtime_error("Image/GUI/x.png: broken");
  };
  Send({{A::maDown, TMouseButton::mbLeft, 10, 10}, {A::maDown, TMouseButton::mbLeft, 20, 20}});
  EXPECT_EQ(downs, 2);
  EXPECT_EQ(errors, std::vector<std::string>{"Image/GUI/x.png: broken"});
}

TEST_F(MouseTest, ViewerPicksTheSpriteUnderAPixel) {
  // The world's origin falls on the middle of the window, 688 / 2 = 344 and 446 / 2 = 223; (10,
  // 10) is well away from the sprite.
  TGLSprite* s = rtest::AddPictureSprite(form->world, 0, 0, {1, 1, 1, 255});
  EXPECT_EQ(form->view.GetPickedObject(344, 223), s);
  EXPECT_EQ(form->view.GetPickedObject(10, 10), nullptr);
}

TEST_F(SplashTest, ExceptionInAFrameStopsTheClockUntilActivation) {
  int frames = 0;
  form->clock.OnProgress = [&](double, double) {
    if (++frames == 1) throw std::runtime_error("frame failed");
  };
  // The clock starts only through activation, so a later activation is also what restarts it after
  // the failure.
  form->onActivate = [this] { form->clock.SetEnabled(true); };
  drive::Step(app);  // shows the window, activates, runs the failing frame
  EXPECT_EQ(form->activations, 1);
  EXPECT_EQ(frames, 1);
  EXPECT_FALSE(form->clock.Enabled());
  EXPECT_EQ(errors, std::vector<std::string>{"frame failed"});
  // Neither a plain step nor losing the focus may run another frame; only regaining the focus
  // does.
  drive::Step(app);
  drive::PostFocusEvent(app, false);
  drive::Step(app);
  EXPECT_EQ(frames, 1);
  drive::PostFocusEvent(app, true);
  drive::Step(app);
  EXPECT_EQ(form->activations, 2);
  EXPECT_EQ(frames, 2);
  EXPECT_TRUE(form->clock.Enabled());
}

TEST_F(SplashTest, RunDrivesTimersAndFramesThenDestroysTheForm) {
  TTimer ticker, idle;
  ticker.Interval = 20;
  idle.Interval = 1;
  // With a 1 ms period this timer would fire many times during the run if Enabled were ignored.
  idle.Enabled = false;
  int ticks = 0, idleTicks = 0, frames = 0;
  ticker.OnTimer = [&] {
    // The fourth tick ends Run; a count of exactly four also shows that no tick follows the close.
    if (++ticks == 4) form->Close();
  };
  idle.OnTimer = [&] { ++idleTicks; };
  form->timers = {&ticker, &idle};
  form->onActivate = [this] { form->clock.SetEnabled(true); };
  form->clock.OnProgress = [&](double dt, double) {
    EXPECT_GT(dt, 0.0);
    ++frames;
  };
  std::vector<std::string> order;
  // Counts the scene's objects inside the destroy handler, to show that it runs before the scene
  // is taken apart.
  form->onDestroy = [&] { order.push_back(form->scene.Count() == 3 ? "handler, scene whole" : "?"); };
  const double start = hiresSeconds();
  app.Run();
  const double elapsed = hiresSeconds() - start;
  EXPECT_EQ(ticks, 4);
  EXPECT_EQ(idleTicks, 0);
  EXPECT_EQ(order, std::vector<std::string>{"handler, scene whole"});
  // Run has destroyed the form by now, so form must not be used from here on.
  EXPECT_EQ(app.MainForm(), nullptr);
  // Four ticks of 20 ms take about 80 ms; the bound leaves 5 ms of slack.
  EXPECT_GE(elapsed, 0.075);
  // Paced near 60 Hz after a few unpaced frames that find out whether swapping waits for the
  // display (uncapped, llvmpipe would draw hundreds).
  EXPECT_GE(frames, 1);
  // For a run of 0.08 s this allows 7 + 14 = 21 frames.
  EXPECT_LE(frames, static_cast<int>(elapsed * 60 * 1.5) + 14);
}

namespace {
struct FailingForm : TForm {
  void FormCreate() override { throw std::runtime_error("Image/GUI/panel.png: not a PNG file"); }
};
}  // namespace

TEST(Application, CreateHandlerErrorIsShown) {
  TApplication app(drive::Reporter());
  std::vector<std::string> errors;
  // Set before the form is created, because the error is raised during CreateForm.
  drive::SetExceptionSink(app, [&](const std::string& m) { errors.push_back(m); });
  ASSERT_TRUE(app.Initialize());
  EXPECT_EQ(Application, &app);
  FailingForm* form = nullptr;
  app.CreateForm(form);
  // The form stays the main form although its create handler threw.
  EXPECT_EQ(app.MainForm(), form);
  EXPECT_EQ(errors, std::vector<std::string>{"Image/GUI/panel.png: not a PNG file"});
}

TEST(Cadencer, ReportsTrueDeltasAndIgnoresASecondActivation) {
  double now = 10;
  TGLCadencer c;
  // The cadencer reads now through this reference, so the test moves time by hand and never
  // sleeps.
  c.SetClock([&] { return now; });
  std::vector<double> deltas;
  c.OnProgress = [&](double dt, double) { deltas.push_back(dt); };
  c.Progress();  // disabled: nothing
  now = 11;
  c.SetEnabled(true);
  now = 11.05;
  c.Progress();
  now = 11.07;
  // Had this restarted the count at 11.07, the next delta would be 0.03 instead of 0.05.
  c.SetEnabled(true);  // already running: must not restart the count
  now = 11.1;
  c.Progress();
  c.SetEnabled(false);
  now = 20;
  c.SetEnabled(true);  // the 8.9 s away do not count
  now = 20.08;
  c.Progress();
  ASSERT_EQ(deltas.size(), 3u);
  EXPECT_NEAR(deltas[0], 0.05, 1e-9);
  EXPECT_NEAR(deltas[1], 0.05, 1e-9);
  EXPECT_NEAR(deltas[2], 0.08, 1e-9);
  // The cadencer's own time is the sum of the deltas, 0.05 + 0.05 + 0.08, without the pause.
  EXPECT_NEAR(c.CurrentTime(), 0.18, 1e-9);
}

// A gap longer than the timer's period is time that does not pass: the step stops at 0.1 s,
// and the game's clock moves by what was handed out.
TEST(Cadencer, StepsNeverExceedTheTimersPeriod) {
  const struct {
    double gap, step;
  } cases[] = {
      {0.0, 0.0},                                      // two frames in one clock reading
      {1.0 / 60, 1.0 / 60},                            // a normal frame keeps its true length
      {TGLCadencer::kMaxStep, TGLCadencer::kMaxStep},  // exactly the cap
      {0.1000001, TGLCadencer::kMaxStep},              // just over
      {15.0, TGLCadencer::kMaxStep},                   // a stopped process, a hidden page
  };
  for (const auto& k : cases) {
    double now = 0;  // from 0, the cap's row is exactly 0.1 apart
    TGLCadencer c;
    c.SetClock([&] { return now; });
    // Starts at -1, a value no row expects, so a handler that is never called fails even the row
    // with a zero gap.
    double step = -1, time = -1;
    c.OnProgress = [&](double dt, double t) { step = dt, time = t; };
    c.SetEnabled(true);
    now += k.gap;
    c.Progress();
    EXPECT_DOUBLE_EQ(step, k.step) << "gap " << k.gap;
    // After one step from a fresh start the total equals that step: a gap of 15 s moves both by
    // 0.1.
    EXPECT_DOUBLE_EQ(time, k.step) << "gap " << k.gap;
  }
}
