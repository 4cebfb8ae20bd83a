// The form's driver through a backend with no window and no GL: one pass of the loop in its
// order, positions to client pixels, what closing stops, and the end; a window nobody sees
// rests and comes back as it was. Also when the form's timer ticks next: on time it keeps its
// cadence, after a stall it merges the missed ticks into the one that fired and waits a full
// interval.
#include "platform/window/form_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/system/clock.h"
#include "unit/platform/window/null_backend.h"

namespace platform {
namespace {

TEST(FormDriverTest, NextTickAfterOnTimeLateAndStalledTicks) {
  const struct {
    double due, now, next;
  } cases[] = {
      {1.0, 1.0, 1.1},    // on time
      {1.0, 1.016, 1.1},  // a frame late: the cadence holds, the splash keeps its seconds
      {1.0, 1.099, 1.1},  // just under one interval late
      {1.0, 1.1, 1.2},    // exactly one interval late: a tick was missed, none comes at once
      {1.0, 16.0, 16.1},  // a 15-s stall: one tick now, the next a full interval later
  };
  for (const auto& c : cases) EXPECT_NEAR(NextTickDue(c.due, c.now, 0.1), c.next, 1e-12) << c.now;
}

// Desktop window units and CSS pixels alike, rounded down: a position left of or above the
// surface stays off the client area, as it would on the other platform.
TEST(FormDriverTest, PositionsToClientPixelsRoundDownOnEveryPlatform) {
  const struct {
    double x, y, surfaceW, surfaceH;
    int wantX, wantY;
  } cases[] = {
      {0, 0, 688, 446, 0, 0},
      {687, 445, 688, 446, 687, 445},    // the last pixel at scale 1
      {688, 446, 688, 446, 688, 446},    // the edge itself is past the last pixel
      {1375, 891, 1376, 892, 687, 445},  // the last window unit at scale 2
      {1, 1, 1376, 892, 0, 0},           // half a client pixel at scale 2: the first
      {-1, -1, 1376, 892, -1, -1},       // just outside at scale 2 (truncating gave 0)
      {-2, 3, 1376, 892, -1, 1},
      {-0.5, 10, 688, 446, -1, 10},        // a CSS position left of the canvas
      {687.9, 445.9, 688, 446, 687, 445},  // never onto the next pixel
      {344, 223, 344, 223, 688, 446},      // a canvas shown at half size
      {100.5, 50.25, 1376, 892, 50, 25},   // shown at twice the size
      {12, 34, 0, 0, 12, 34},              // no size known yet: taken as it is
  };
  for (const auto& c : cases) {
    const ClientPoint p = ToClientPixels(c.x, c.y, c.surfaceW, c.surfaceH, kClientWidth, kClientHeight);
    EXPECT_EQ(p, (ClientPoint{c.wantX, c.wantY})) << c.x << ", " << c.y << " on " << c.surfaceW;
  }
}

// A form that writes down what reaches it.
class LoggingForm : public TForm {
 public:
  explicit LoggingForm(std::vector<std::string>& log) : log_(log) {
    view.OnMouseDown = [this](TMouseButton, TShiftState, int x, int y) {
      log_.push_back("down " + std::to_string(x) + "," + std::to_string(y));
    };
    clock.OnProgress = [this](double, double) { log_.push_back("clock"); };
    timer.Interval = 1;
    timer.OnTimer = [this] { log_.push_back("timer"); };
    viewer = &view;
    frameClock = &clock;
    timers = {&timer};
    panels = {&panel};
    panel.Visible = false;
  }
  void FormActivate() override {
    log_.push_back("activate");
    clock.SetEnabled(true);
  }
  void FormKeyDown(std::uint16_t key, TShiftState) override {
    log_.push_back(std::string("key ") + static_cast<char>(key));
    if (key == 'Q') Close();
  }
  void FormDestroy() override { log_.push_back("destroy"); }

  TGLSceneViewer view;
  TGLCadencer clock;
  TTimer timer;
  TPanel panel;

 private:
  std::vector<std::string>& log_;
};

class Host final : public TFormHost {
 public:
  std::unique_ptr<TForm> form;
  std::vector<std::string> errors;
  TForm* MainForm() const override { return form.get(); }
  bool Guard(const std::function<void()>& handler) override {
    try {
      handler();
      return true;
    } catch (const std::exception& e) {
      ShowException(e.what());
    }
    return false;
  }
  void ShowException(const std::string& message) override { errors.push_back(message); }
  void DestroyMainForm() override {
    if (form) form->FormDestroy();
    form.reset();
  }
};

InputEvent key(char k) {
  InputEvent e;
  e.kind = InputEvent::Kind::Key;
  e.key = static_cast<std::uint16_t>(k);
  return e;
}

InputEvent mouseDown(double x, double y, double surfaceW, double surfaceH) {
  InputEvent e;
  e.action = TMouseAction::maDown;
  e.x = x;
  e.y = y;
  e.surfaceW = surfaceW;
  e.surfaceH = surfaceH;
  return e;
}

InputEvent news(InputEvent::Kind kind) {
  InputEvent e;
  e.kind = kind;
  return e;
}

// Until the clock's next reading lies past the form's 1-ms timer (no assertion on time).
void letTimerFallDue() {
  const double start = hiresSeconds();
  while (hiresSeconds() < start + 0.002) {
  }
}

class FormDriverLoopTest : public ::testing::Test {
 protected:
  FormDriverLoopTest() {
    host.form = std::make_unique<LoggingForm>(log);
    form = static_cast<LoggingForm*>(host.form.get());
  }

  std::vector<std::string> log;
  test::NullBackend backend{log};
  LineReporter reporter{"chainballs"};
  Host host;
  FramePainter painter{host};
  FormDriver driver{host, backend, painter, reporter};
  LoggingForm* form = nullptr;
};

TEST_F(FormDriverLoopTest, OnePassIsEventsThenTimersThenTheClockThenAFramePresented) {
  backend.events = {key('A'), mouseDown(3, 3, 1376, 892)};
  EXPECT_TRUE(driver.Tick());
  // The first pass shows the window and activates the form; the timer is not due yet.
  EXPECT_EQ(log, (std::vector<std::string>{"activate", "key A", "down 1,1", "clock", "present"}));
  EXPECT_EQ(backend.shows, 1);

  log.clear();
  backend.events = {key('B')};
  letTimerFallDue();
  EXPECT_TRUE(driver.Tick());
  EXPECT_EQ(log, (std::vector<std::string>{"key B", "timer", "clock", "present"}));
  EXPECT_EQ(backend.shows, 1);
}

TEST_F(FormDriverLoopTest, AnEventThatClosesTheFormEndsThePassThere) {
  backend.events = {key('Q'), key('B')};
  letTimerFallDue();
  EXPECT_FALSE(driver.Tick());
  EXPECT_EQ(log, (std::vector<std::string>{"activate", "key Q"}));
  EXPECT_EQ(backend.events.size(), 1u) << "the rest wait";
}

TEST_F(FormDriverLoopTest, TheWindowsQuitEndsTheLoopAndTheFormGoesOnce) {
  backend.events = {news(InputEvent::Kind::Quit), key('B')};
  driver.Run();
  EXPECT_EQ(log, (std::vector<std::string>{"activate", "destroy"}));
  EXPECT_EQ(backend.passes, 0);
  EXPECT_EQ(backend.closes, 1);
  EXPECT_EQ(host.form, nullptr);
  EXPECT_FALSE(driver.Tick()) << "nothing runs after the end";
}

TEST_F(FormDriverLoopTest, AVisiblePanelTakesTheMouseAndFocusComesBackAsActivation) {
  // The 1-ms timer would fire in any pass that a slow machine starts a millisecond late.
  form->timer.Enabled = false;
  EXPECT_TRUE(driver.Tick());
  log.clear();
  form->panel.Visible = true;
  form->panel.Left = 10;
  form->panel.Width = 5;
  backend.events = {mouseDown(9, 0, 688, 446), mouseDown(10, 0, 688, 446), mouseDown(14, 0, 688, 446),
                    mouseDown(15, 0, 688, 446)};
  EXPECT_TRUE(driver.Tick());
  EXPECT_EQ(log, (std::vector<std::string>{"down 9,0", "down 15,0", "clock", "present"}));

  log.clear();
  InputEvent lost = news(InputEvent::Kind::Focus), gained = lost;
  gained.gained = true;
  backend.events = {gained, lost, gained};
  EXPECT_TRUE(driver.Tick());
  EXPECT_EQ(log, (std::vector<std::string>{"activate", "clock", "present"})) << "active already, then again";
}

const char* sightName(InputEvent::Kind kind) {
  switch (kind) {
    case InputEvent::Kind::Hidden: return "hidden ";
    case InputEvent::Kind::Shown: return "shown ";
    case InputEvent::Kind::Minimised: return "minimised ";
    case InputEvent::Kind::Restored: return "restored ";
    default: return "? ";
  }
}

// Unmapped and minimised each end by their own news, in whatever order the window system sends
// them (X11: an unmap comes as hidden then minimised, a map as shown then restored): the game
// rests while either holds. A resting pass takes the events, and nothing else happens.
TEST(FormDriverSightTest, APassRestsWhileTheWindowIsHiddenOrMinimised) {
  using K = InputEvent::Kind;
  const K kAway[] = {K::Hidden, K::Minimised};
  const struct {
    std::vector<K> news;
    bool rests;
  } cases[] = {
      {{}, false},
      {{K::Shown}, false},  // shown at the start
      {{K::Hidden}, true},  // another workspace
      {{K::Hidden, K::Shown}, false},
      {{K::Minimised}, true},  // a window system that minimises without unmapping
      {{K::Minimised, K::Restored}, false},
      {{K::Hidden, K::Minimised}, true},               // minimised on X11
      {{K::Hidden, K::Minimised, K::Shown}, true},     // mapped, but still minimised
      {{K::Hidden, K::Minimised, K::Restored}, true},  // restored, but not mapped yet
      {{K::Hidden, K::Minimised, K::Shown, K::Restored}, false},
      {{K::Hidden, K::Minimised, K::Restored, K::Shown}, false},
      {{K::Restored, K::Hidden}, true},
      {{K::Shown, K::Minimised}, true},
      {{K::Hidden, K::Shown, K::Hidden}, true},
  };
  for (const auto& c : cases) {
    std::vector<std::string> log;
    test::NullBackend backend{log};
    LineReporter reporter{"chainballs"};
    Host host;
    host.form = std::make_unique<LoggingForm>(log);
    FramePainter painter{host};
    FormDriver driver{host, backend, painter, reporter};
    ASSERT_TRUE(driver.Tick());
    log.clear();
    for (K kind : c.news) backend.events.push_back(news(kind));
    backend.events.push_back(key('A'));
    letTimerFallDue();
    EXPECT_TRUE(driver.Tick());
    std::string row;
    for (K kind : c.news) row += sightName(kind);
    EXPECT_EQ(driver.Resting(), c.rests) << row;
    // Back from a rest the timer counts a full interval from then: it is not due in this pass.
    const bool away = std::find_first_of(c.news.begin(), c.news.end(), std::begin(kAway), std::end(kAway)) !=
                      c.news.end();
    if (c.rests)
      EXPECT_EQ(log, (std::vector<std::string>{"key A"})) << row;
    else if (away)
      EXPECT_EQ(log, (std::vector<std::string>{"key A", "clock", "present"})) << row;
    else
      EXPECT_EQ(log, (std::vector<std::string>{"key A", "timer", "clock", "present"})) << row;
  }
}

// The time out of sight does not pass for the game: the first step after the window comes back
// is the time since, not the frame clock's longest step.
TEST_F(FormDriverLoopTest, TheTimeOutOfSightDoesNotPassForTheGame) {
  double now = 0;
  form->clock.SetClock([&now] { return now; });
  std::vector<double> steps;
  form->clock.OnProgress = [&steps](double delta, double) { steps.push_back(delta); };
  form->timer.Enabled = false;
  ASSERT_TRUE(driver.Tick());  // activated: the clock counts from 0
  now = 0.05;
  ASSERT_TRUE(driver.Tick());
  backend.events = {news(InputEvent::Kind::Hidden), news(InputEvent::Kind::Minimised)};
  now = 1;
  ASSERT_TRUE(driver.Tick());
  now = 30;
  ASSERT_TRUE(driver.Tick());
  backend.events = {news(InputEvent::Kind::Shown), news(InputEvent::Kind::Restored)};
  ASSERT_TRUE(driver.Tick());
  now = 30.02;
  ASSERT_TRUE(driver.Tick());
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_DOUBLE_EQ(steps[0], 0);
  EXPECT_DOUBLE_EQ(steps[1], 0.05);
  EXPECT_DOUBLE_EQ(steps[2], 0) << "back in sight: the step counts from then";
  EXPECT_NEAR(steps[3], 0.02, 1e-9);
}

// The backend's loop is told when a pass rested, so that it waits for the window system's news
// rather than for the display; the news wakes it, and a window shown again draws.
TEST_F(FormDriverLoopTest, TheLoopWaitsForNewsWhileNobodyLooks) {
  form->timer.Enabled = false;
  backend.events = {news(InputEvent::Kind::Hidden)};
  backend.news = {{key('A')}, {news(InputEvent::Kind::Shown)}, {key('Q')}};
  driver.Run();
  EXPECT_EQ(log, (std::vector<std::string>{"activate", "wait", "key A", "wait", "clock", "present", "key Q",
                                           "destroy"}));
}

}  // namespace
}  // namespace platform
