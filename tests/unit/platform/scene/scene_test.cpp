/*
 * Checks the scene tree from headings and ownership up to picking and text layout. Objects are
 * made through AddNewChild, so the tree owns them and the tests hold bare pointers that are good
 * only while the parent lives. The camera test pins the mapping between client pixels and scene
 * units, and the pixel positions in the picking tests follow from that scale. The text test counts
 * requests to a font to tell a kept layout from a new one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "platform/scene/camera.h"
#include "platform/scene/pick.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/sprites.h"
#include "platform/window/client_size.h"
#include "unit/platform/scene/one_glyph_font.h"

using namespace platform;

TEST(Heading, AssigningXThenYNormalisesAfterEach) {
  TGLBaseSceneObject o;
  // Up starts as (0, 1, 0). The length of (-0.75, 1, 0) is 1.25, which gives (-0.6, 0.8, 0). The
  // normalised vector is what is stored, so the next assignment works from -0.6 and not from
  // -0.75.
  o.Up.SetX(-0.75f);  // (-0.75, 1, 0) normalised
  EXPECT_NEAR(o.Up.X(), -0.6f, 1e-6);
  EXPECT_NEAR(o.Up.Y(), 0.8f, 1e-6);
  o.Up.SetY(0.5f);  // (-0.6, 0.5, 0) normalised
  const float n = std::sqrt(0.36f + 0.25f);
  EXPECT_NEAR(o.Up.X(), -0.6f / n, 1e-6);
  EXPECT_NEAR(o.Up.Y(), 0.5f / n, 1e-6);
  EXPECT_FLOAT_EQ(o.Direction().z, 1.0f);
  EXPECT_NEAR(length(o.Up.AsVector()), 1.0f, 1e-6);
}

TEST(Heading, ZeroVectorBecomesUp) {
  TGLBaseSceneObject o;
  o.Up.SetX(0);
  // Up is still (0, 1, 0) after X is cleared. Clearing Y leaves a vector of length zero, which has
  // no direction to normalise, so it falls back to (0, 1, 0).
  o.Up.SetY(0);
  EXPECT_EQ(o.Up.X(), 0.0f);
  EXPECT_EQ(o.Up.Y(), 1.0f);
  EXPECT_EQ(o.Up.Z(), 0.0f);
}

TEST(Heading, RollTurnsByTheDifferenceCounterClockwise) {
  TGLBaseSceneObject o;
  o.Up.SetX(1);
  o.Up.SetY(0);       // heading +x
  o.SetRollAngle(0);  // same value: nothing
  EXPECT_FLOAT_EQ(o.Up.X(), 1.0f);
  o.SetRollAngle(90);  // +x turns to +y, seen from the camera
  EXPECT_NEAR(o.Up.X(), 0.0f, 1e-6);
  EXPECT_NEAR(o.Up.Y(), 1.0f, 1e-6);
  // The angle is absolute but the turn is the difference from the last one: 60 - 90 = -30 turns +y
  // clockwise to (0.5, 0.866).
  o.SetRollAngle(60);  // back by 30 degrees
  EXPECT_NEAR(o.Up.X(), std::sin(30 * M_PI / 180), 1e-6);
  EXPECT_NEAR(o.Up.Y(), std::cos(30 * M_PI / 180), 1e-6);
  EXPECT_FLOAT_EQ(o.RollAngle(), 60.0f);
  EXPECT_NEAR(o.Direction().z, 1.0f, 1e-6);
}

// Records its destruction so ownership can be observed.
struct Probe : TGLBaseSceneObject {
  Probe(TGLBaseSceneObject* owner, int* deaths) : TGLBaseSceneObject(owner), deaths_(deaths) {}
  ~Probe() override { ++*deaths_; }
  // Points at a counter in the test, which must outlive the probe because the destructor writes
  // through it.
  int* deaths_;
};

TEST(SceneTree, OwnershipAndChildOrder) {
  int deaths = 0;
  {
    // The inner block destroys the scene before the final count is read.
    TGLScene scene;
    auto* world = scene.AddNewChild<TGLDummyCube>();
    auto* a = world->AddNewChild<Probe>(&deaths);
    auto* b = world->AddNewChild<Probe>(&deaths);
    auto* c = world->AddNewChild<Probe>(&deaths);
    EXPECT_EQ(a->Owner(), world);
    EXPECT_EQ(b->Parent(), world);
    ASSERT_EQ(world->Count(), 3);
    EXPECT_EQ(world->Children(0), a);
    EXPECT_EQ(world->Children(2), c);

    delete b;  // a destroyed child leaves its parent
    EXPECT_EQ(deaths, 1);
    ASSERT_EQ(world->Count(), 2);
    EXPECT_EQ(world->Children(0), a);
    EXPECT_EQ(world->Children(1), c);

    auto* grand = a->AddNewChild<Probe>(&deaths);
    grand->Visible = true;
    // The child's own flag stays true; a hidden parent is enough to hide it.
    a->Visible = false;
    EXPECT_FALSE(grand->IsVisibleInTree());
  }
  EXPECT_EQ(deaths, 4);  // b before; the scene took a, its child and c with it
}

TEST(Camera, ClientSceneMappingBothWays) {
  TGLCamera cam;
  cam.Position = {0, 0, 8};
  // The three figures depend on each other: half the client width is 344 px, 344 / 14.2857 = 24.08
  // px per unit, and half the height, 223 px, is 223 / 24.08 = 9.2608 units.
  EXPECT_NEAR(cam.HalfWidth(), 14.2857f, 1e-4);
  EXPECT_NEAR(cam.HalfHeight(kClientWidth, kClientHeight), 9.2608f, 1e-4);
  EXPECT_NEAR(cam.PixelsPerUnit(kClientWidth), 24.08f, 1e-4);
  constexpr float w = kClientWidth, h = kClientHeight;
  struct Case {
    float px, py, x, y;
  } cases[] = {
      {w / 2, h / 2, 0, 0},
      {0, 0, -14.2857f, 9.2608f},
      {w, h, 14.2857f, -9.2608f},
      {w / 2 + 24.08f * 14, h / 2 + 24.08f * 7, 14, -7},
  };
  // Client y grows downwards and scene y upwards, so a point 7 * 24.08 px below the centre has y =
  // -7 in the scene.
  for (const Case& c : cases) {
    const TVector3f s = cam.ClientToScene(c.px, c.py, kClientWidth, kClientHeight);
    EXPECT_NEAR(s.x, c.x, 1e-3);
    EXPECT_NEAR(s.y, c.y, 1e-3);
    const TClientPoint p = cam.SceneToClient({c.x, c.y, 0}, kClientWidth, kClientHeight);
    EXPECT_NEAR(p.x, c.px, 1e-2);
    EXPECT_NEAR(p.y, c.py, 1e-2);
  }
}

TEST(Pick, SpriteSquareAtCurrentSizeAndHiddenNever) {
  TGLScene scene;
  TGLCamera cam;
  auto* world = scene.AddNewChild<TGLDummyCube>();
  auto* hud = scene.AddNewChild<TGLHUDSprite>();
  hud->Position = {400, 223, 0};  // 16 x 16: 392 to 408, clear of the sprite
  auto* s = world->AddNewChild<TGLSprite>();
  // Square of side 1 unit = 24.08 px around (344, 223): corners at about 332 and 356.
  EXPECT_EQ(PickObject(scene, cam, kClientWidth, kClientHeight, 344, 223), s);
  EXPECT_EQ(PickObject(scene, cam, kClientWidth, kClientHeight, 333, 212), s);        // corner of the square
  EXPECT_EQ(PickObject(scene, cam, kClientWidth, kClientHeight, 400, 223), nullptr);  // HUD sprite never
  s->Scale = {2, 2, 1};
  // At scale 2 the half side is 24.08 px, so 22 px right of the centre is inside; at scale 1 the
  // half side was 12.04 px and the same point would miss.
  EXPECT_EQ(PickObject(scene, cam, kClientWidth, kClientHeight, 366, 223), s);
  s->Visible = false;
  EXPECT_EQ(PickObject(scene, cam, kClientWidth, kClientHeight, 344, 223), nullptr);
}

// A sprite's box is exactly the set of pixels at which the pick finds it: checked pixel by
// pixel around sprites of whole, half and odd sizes at whole and fractional places.
TEST(Pick, SpriteBoxesAreThePixelsThePickFinds) {
  TGLScene scene;
  TGLCamera cam;
  auto* world = scene.AddNewChild<TGLDummyCube>();
  auto* s = world->AddNewChild<TGLSprite>();
  const struct {
    TVector3f at;
    float scale;
  } cases[] = {{{0, 0, 0}, 1}, {{3.31f, -2.07f, 0}, 0.5f}, {{-6.5f, 4.125f, 0}, 1.37f}, {{1, 1, 0}, 0.05f}};
  for (const auto& c : cases) {
    s->Position = c.at;
    s->Scale = {c.scale, c.scale, 1};
    const std::vector<PickBox> boxes = SpriteBoxes(scene, cam, 688, 446);
    ASSERT_EQ(boxes.size(), 1u);
    const PickBox& b = boxes[0];
    EXPECT_EQ(b.object, s);
    // The edges are inclusive, so left == right is still one pixel wide. The smallest case, scale
    // 0.05, has a side of only about 1.2 px.
    ASSERT_LE(b.left, b.right);
    ASSERT_LE(b.top, b.bottom);
    // The margin of two pixels on each side also catches a box that is too small, since the pick
    // would then succeed outside it.
    for (int y = b.top - 2; y <= b.bottom + 2; ++y) {
      for (int x = b.left - 2; x <= b.right + 2; ++x) {
        const bool inside = x >= b.left && x <= b.right && y >= b.top && y <= b.bottom;
        EXPECT_EQ(PickObject(scene, cam, 688, 446, x, y) == s, inside) << c.scale << " at " << x << ", " << y;
      }
    }
  }
  s->Visible = false;
  EXPECT_TRUE(SpriteBoxes(scene, cam, 688, 446).empty());
  s->Visible = true;
  world->Visible = false;
  EXPECT_TRUE(SpriteBoxes(scene, cam, 688, 446).empty());
}

TEST(HudText, LaidOutOnceAndAgainOnlyWhenItsFontTheBuildTheWordingOrThePositionChanges) {
  // The fonts are declared before the scene, so they outlive the text that points to them.
  ftest::OneGlyphFont font, other;
  TGLScene scene;
  auto* text = scene.AddNewChild<TGLHUDText>();
  text->BitmapFont = &font;
  text->Text = "AAA";
  text->Position = {10, 20, 0};
  struct Step {
    const char* change;
    std::function<void()> apply;
    bool laidOutAgain;
  } steps[] = {
      {"first use", [] {}, true},
      {"nothing", [] {}, false},
      {"wording", [&] { text->Text = "AAAA"; }, true},
      {"the same wording", [&] { text->Text = "AAAA"; }, false},
      {"x", [&] { text->Position.x = 11; }, true},
      {"y", [&] { text->Position.y = 21; }, true},
      {"depth only", [&] { text->Position.z = 5; }, false},
      {"colour only",
       [&] {
         text->ModulateColor = {1, 0, 0, 1};
       },
       false},
      {"the font's build", [&] { font.SetPixelScale(2), font.Rebuild(); }, true},
      {"another font", [&] { text->BitmapFont = &other; }, true},
      {"back to the first font", [&] { text->BitmapFont = &font; }, true},
  };
  // The steps run in order on one text object and each builds on the state left by the last. Going
  // back to the first font must lay out again, although that font was used earlier.
  for (const Step& s : steps) {
    s.apply();
    // Read after the change is applied, so that only what GlyphBoxes asks for is counted. The font
    // counts a request even when it is already built, which is why a repeated layout shows.
    const int before = font.asked + other.asked;
    const std::vector<TGLGlyphQuad>& boxes = text->GlyphBoxes();
    EXPECT_EQ(font.asked + other.asked - before, s.laidOutAgain ? 1 : 0) << s.change;
    // What comes back is the layout of the text as it is now.
    ASSERT_EQ(boxes.size(), text->Text.size()) << s.change;
    EXPECT_EQ(boxes[1].x0, text->Position.x + 5) << s.change;
    EXPECT_EQ(boxes[1].y0, text->Position.y) << s.change;
    // The width is in atlas texels, 4 at scale 1 and 8 at scale 2, while x0 and y0 stay in client
    // pixels.
    EXPECT_EQ(boxes[1].width, 4 * text->BitmapFont->PixelScale()) << s.change;
  }
}
