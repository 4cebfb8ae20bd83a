// The window at a display scale: twice the pixels, the same client-pixel world.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "render/gl_fixture.h"
#include "support/window_driving.h"

using namespace platform;
using rtest::ColourNear;
using rtest::Rgba;

namespace {

constexpr Rgba kBlack{0, 0, 0, 255};

// A window opened at a given scale.
class ScaledTest : public rtest::GLTest {
 protected:
  explicit ScaledTest(const char* scale = "2") : setting_(scale) {}
  rtest::ScaleSetting setting_;
};

// A blue card with a square of another colour in its top-left corner.
TGLImage Card(int w, int h, int corner, Rgba cornerColour) {
  TGLImage img = rtest::Solid(w, h, {0, 0, 200, 255}, 3);
  for (int y = 0; y < corner; ++y)
    for (int x = 0; x < corner; ++x)
      for (int k = 0; k < 3; ++k)
        img.pixels[static_cast<std::size_t>(y * w + x) * 3 + static_cast<std::size_t>(k)] =
            static_cast<std::uint8_t>(cornerColour[static_cast<std::size_t>(k)]);
  return img;
}

// Pixels of a white-on-black frame by brightness: 0 background, 1 edge, 2 inside the glyph.
int Level(const TGLImage& f, int x, int y) {
  const int v = rtest::PixelAt(f, x, y)[1];
  return v < 26 ? 0 : v > 229 ? 2 : 1;
}

// Mean count of edge pixels between background and a glyph's inside, along rows and columns:
// about one pixel for text rasterised at the screen's size, three or more for text rasterised
// at half the size and magnified.
double EdgeWidth(const TGLImage& f) {
  long edges = 0, steps = 0;
  const auto scan = [&](int count, int length, auto level) {
    for (int line = 0; line < count; ++line) {
      int last = -1, lastAt = 0;  // the last pixel that was background or inside
      for (int i = 0; i < length; ++i) {
        const int l = level(line, i);
        if (l == 1) continue;
        if (last >= 0 && last != l) {
          ++steps;
          edges += i - lastAt - 1;
        }
        last = l;
        lastAt = i;
      }
    }
  };
  scan(f.height, f.width, [&](int y, int x) { return Level(f, x, y); });
  scan(f.width, f.height, [&](int x, int y) { return Level(f, x, y); });
  return steps > 0 ? static_cast<double>(edges) / static_cast<double>(steps) : 99.0;
}

TGLImage TextFrame(const char* scale, rtest::Box& box) {
  rtest::ScaleSetting setting(scale);
  TApplication app(drive::Reporter());
  EXPECT_TRUE(app.Initialize());
  rtest::SceneForm* form = nullptr;
  app.CreateForm(form);
  TGLWindowsBitmapFont font;
  auto* text = form->gui->AddNewChild<TGLHUDText>();
  text->BitmapFont = &font;
  text->Text = Utf8ToCp1251("Score 1250 ШАРИКИ");
  text->Position = {20, 30, 0};
  TGLImage f = drive::Screenshot(app);
  box = rtest::BoundsNot(f, kBlack);
  return f;
}

}  // namespace

TEST_F(ScaledTest, WindowIsTwiceTheSizeAndHudSpritesKeepTheirClientSize) {
  EXPECT_EQ(app.Scale(), 2);
  auto* hud = form->gui->AddNewChild<TGLHUDSprite>();
  hud->Position = {100, 50, 0};
  hud->Width = 20;
  hud->Height = 10;
  hud->Material.FrontProperties.Diffuse = {1, 1, 1, 1};
  const TGLImage f = Frame();
  EXPECT_EQ(f.width, 1376);
  EXPECT_EQ(f.height, 892);
  const rtest::Box b = rtest::BoundsNot(f, kBlack);
  EXPECT_EQ(b.x0, 180);
  EXPECT_EQ(b.x1, 219);
  EXPECT_EQ(b.y0, 90);
  EXPECT_EQ(b.y1, 109);
  if (HasFailure()) rtest::SaveFailure(f);
}

TEST_F(ScaledTest, MouseArrivesInClientPixels) {
  std::vector<std::pair<int, int>> got;
  form->view.OnMouseDown = [&](TMouseButton, TShiftState, int x, int y) { got.emplace_back(x, y); };
  // What the window system reports, in window pixels: two of them to a client pixel.
  for (const auto& [x, y] :
       {std::pair{601, 401}, std::pair{600, 400}, std::pair{1375, 891}, std::pair{0, 1}}) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
  drive::Step(app);
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{300, 200}, {300, 200}, {687, 445}, {0, 0}}));
}

TEST_F(ScaledTest, SplashShowsTheTwiceSizeCardAtItsClientSize) {
  // The twice-size card has a 64-pixel green corner: at its client size the corner covers 32
  // client pixels.
  TImage card;
  card.Left = card.Top = 1;
  card.Width = 686;
  card.Height = 444;
  card.Picture = [] { return Card(1376, 892, 64, {0, 200, 0, 255}); };
  card.Density = 2;
  TPanel panel;
  panel.Images = {&card};
  form->panels = {&panel};
  const TGLImage f = Frame();
  EXPECT_TRUE(ColourNear(f, 4, 4, {0, 200, 0, 255}, 12));    // from client (1, 1) on
  EXPECT_TRUE(ColourNear(f, 62, 62, {0, 200, 0, 255}, 12));  // 32 client pixels of corner
  EXPECT_TRUE(ColourNear(f, 70, 70, {0, 0, 200, 255}, 12));
  EXPECT_TRUE(ColourNear(f, 1000, 600, {0, 0, 200, 255}, 12));
  EXPECT_TRUE(ColourNear(f, 1374, 890, {160, 160, 160, 255}, 2));  // the bevel, two pixels wide
  EXPECT_TRUE(ColourNear(f, 1372, 888, {0, 0, 200, 255}, 12));
}

TEST(ScaledText, GlyphsAreAsSharpAsAtScaleOneAndLaidOutAlike) {
  rtest::Box one, two;
  const TGLImage f1 = TextFrame("1", one);
  const TGLImage f2 = TextFrame("2", two);
  ASSERT_EQ(f1.width, 688);
  ASSERT_EQ(f2.width, 1376);
  const double w1 = EdgeWidth(f1), w2 = EdgeWidth(f2);
  EXPECT_LT(w2, 1.5 * w1) << "edge width " << w1 << " px at scale 1, " << w2 << " px at scale 2";
  // The same place and size in client pixels (half-pixel rounding of glyph boxes aside).
  EXPECT_NEAR(two.x0 / 2.0, one.x0, 1.0);
  EXPECT_NEAR(two.y0 / 2.0, one.y0, 1.0);
  EXPECT_NEAR(two.x1 / 2.0, one.x1, 1.5);
  EXPECT_NEAR(two.y1 / 2.0, one.y1, 1.5);
  if (HasFailure()) {
    rtest::SaveFailure(f2);
  }
}

TEST(ScaleSettingFallback, InvalidValuesFallBackToTheDesktopWithOneLine) {
  for (const char* value : {"0", "9", "abc"}) {
    SCOPED_TRACE(value);
    rtest::ScaleSetting setting(value);
    TApplication app(drive::Reporter());
    testing::internal::CaptureStderr();
    const bool up = app.Initialize();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(up);
    EXPECT_EQ(app.Scale(), 1);  // the offscreen desktop's own scale
    EXPECT_EQ(err, std::string("chainballs: CHAINBALLS_SCALE=\"") + value +
                       "\" is not a scale from 1 to 4; using the desktop's scale (1)\n");
  }
}
