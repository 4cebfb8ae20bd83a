// Scenes drawn on the offscreen driver and read back.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/render/renderer.h"
#include "platform/window/client_size.h"
#include "render/gl_fixture.h"
#include "unit/platform/scene/one_glyph_font.h"

using namespace platform;
using rtest::ColourNear;
using rtest::Rgba;

namespace {

// The colour SceneForm clears the view to, so a pixel of this colour counts as undrawn.
constexpr Rgba kBlack{0, 0, 0, 255};
constexpr int kCx = 344, kCy = 223;  // client pixel of scene (0, 0)

// A 4 x 4 picture with the same 16-bit samples in every pixel; sample must hold one value per
// channel.
TGLImage Wide(int channels, std::initializer_list<std::uint16_t> sample) {
  TGLImage img;
  img.width = img.height = 4;
  img.channels = channels;
  img.bitDepth = 16;
  for (int i = 0; i < 16; ++i)
    for (std::uint16_t v : sample) {
      std::uint8_t b[2];
      // Copies the sample in the machine's own byte order. The values used below have two equal
      // bytes, so their results do not depend on that order.
      std::memcpy(b, &v, 2);
      img.pixels.insert(img.pixels.end(), b, b + 2);
    }
  return img;
}

class RendererTest : public rtest::GLTest {};

}  // namespace

TEST_F(RendererTest, UnitSpriteCoversItsSquareAroundTheOrigin) {
  rtest::AddPictureSprite(form->world, 0, 0, {255, 0, 0, 255});
  const TGLImage f = Frame();
  ASSERT_EQ(f.width, kClientWidth);
  ASSERT_EQ(f.height, kClientHeight);
  const rtest::Box b = rtest::BoundsNot(f, kBlack);
  // One scene unit is 24 pixels at z 0, so the square reaches 12 pixels to each side: 344 - 12 =
  // 332 and 344 + 12 = 356, and likewise 211 and 235 down the screen. The slack of 1 covers the
  // right and bottom edges, where the last lit pixel may be 355 or 234.
  EXPECT_NEAR(b.x0, 332, 1);
  EXPECT_NEAR(b.x1, 356, 1);
  EXPECT_NEAR(b.y0, 211, 1);
  EXPECT_NEAR(b.y1, 235, 1);
  // One pixel inside two opposite corners, so the square must be filled and not just have the
  // right bounds.
  EXPECT_TRUE(ColourNear(f, 333, 212, {255, 0, 0, 255}));
  EXPECT_TRUE(ColourNear(f, 355, 234, {255, 0, 0, 255}));
}

TEST_F(RendererTest, SpriteFollowsItsParentsAndTheCamera) {
  // The sprite stays at its parent's origin, so only the parent and the camera move it. Relative
  // to the camera it is at (2 - 1, 1 - 0) = (1, 1), which gives 344 + 24 = 368 and, as scene y
  // points up, 223 - 24 = 199.
  form->world->Position = {2, 1, 0};
  form->camera->Position = {1, 0, 8};
  rtest::AddPictureSprite(form->world, 0, 0, {0, 255, 0, 255});
  const TGLImage f = Frame();
  // Scene (2, 1) seen from x = 1: one unit right of and one up from the middle.
  EXPECT_TRUE(ColourNear(f, 368, 199, {0, 255, 0, 255}));
  // The moved square starts 12 pixels right of the middle, so the middle must be empty.
  EXPECT_TRUE(ColourNear(f, kCx, kCy, kBlack));
}

// One material set-up and the colour it should give at the centre of the frame. The name also
// becomes part of the test's name, so it must be unique and made of characters gtest accepts
// there.
struct MaterialCase {
  const char* name;
  std::function<void(TGLMaterial&)> setup;
  Rgba want;
};

// Found by gtest through the argument's type; without it a failing case would be printed as raw
// bytes.
void PrintTo(const MaterialCase& c, std::ostream* os) { *os << c.name; }

class MaterialTest : public rtest::GLTest, public ::testing::WithParamInterface<MaterialCase> {};

TEST_P(MaterialTest, CentreShowsTheExpectedColour) {
  auto* s = form->world->AddNewChild<TGLSprite>();
  s->Width = s->Height = 2;
  // Enabled before the case's setup runs, so that a case can still switch it off.
  s->Material.Texture.Disabled = false;
  GetParam().setup(s->Material);
  EXPECT_TRUE(ColourNear(Frame(), kCx, kCy, GetParam().want, 3));
}

INSTANTIATE_TEST_SUITE_P(
    Effects, MaterialTest,
    ::testing::Values(MaterialCase{"ReplaceShowsTheTexel",
                                   [](TGLMaterial& m) {
                                     m.Texture.TextureMode = TGLTextureMode::tmReplace;
                                     // Blue would show, or darken the red to black, if the diffuse
                                     // colour had any part in replace mode.
                                     m.FrontProperties.Diffuse = {0, 0, 1, 1};
                                     m.Texture.SetImage(rtest::Solid(8, 8, {255, 0, 0, 255}));
                                   },
                                   {255, 0, 0, 255}},
                      MaterialCase{"ModulateMultipliesByDiffuse",
                                   [](TGLMaterial& m) {
                                     m.Texture.TextureMode = TGLTextureMode::tmModulate;
                                     // Per channel: 200 * 0.5 = 100, 100 * 0.5 = 50 and 50 * 1 =
                                     // 50.
                                     m.FrontProperties.Diffuse = {0.5f, 0.5f, 1, 1};
                                     m.Texture.SetImage(rtest::Solid(8, 8, {200, 100, 50, 255}));
                                   },
                                   {100, 50, 50, 255}},
                      MaterialCase{"ClearTexelLeavesTheBackground",
                                   [](TGLMaterial& m) {
                                     m.Texture.TextureMode = TGLTextureMode::tmReplace;
                                     m.BlendingMode = TBlendingMode::bmTransparency;
                                     // The texel is red under its zero alpha, so drawing it
                                     // without blending would show red.
                                     m.Texture.SetImage(rtest::Solid(8, 8, {255, 0, 0, 0}));
                                   },
                                   kBlack},
                      MaterialCase{"HalfAlphaBlends",
                                   [](TGLMaterial& m) {
                                     m.Texture.TextureMode = TGLTextureMode::tmReplace;
                                     m.BlendingMode = TBlendingMode::bmTransparency;
                                     // Over black this leaves 255 * 128 / 255 = 128 of the red.
                                     m.Texture.SetImage(rtest::Solid(8, 8, {255, 0, 0, 128}));
                                   },
                                   {128, 0, 0, 255}},
                      MaterialCase{"AlphaTest100DropsPartialAlpha",
                                   [](TGLMaterial& m) {
                                     m.Texture.TextureMode = TGLTextureMode::tmReplace;
                                     m.BlendingMode = TBlendingMode::bmAlphaTest100;
                                     // An alpha of 200 would give a clear red if it were blended;
                                     // the alpha test must drop the pixel altogether.
                                     m.Texture.SetImage(rtest::Solid(8, 8, {255, 0, 0, 200}));
                                   },
                                   kBlack},
                      MaterialCase{"AlphaTest100KeepsFullAlpha",
                                   [](TGLMaterial& m) {
                                     m.Texture.TextureMode = TGLTextureMode::tmReplace;
                                     m.BlendingMode = TBlendingMode::bmAlphaTest100;
                                     m.Texture.SetImage(rtest::Solid(8, 8, {255, 0, 0, 255}));
                                   },
                                   {255, 0, 0, 255}},
                      MaterialCase{"NoPictureDrawsDiffuse",
                                   [](TGLMaterial& m) {
                                     // No picture is set although the texture is enabled. The
                                     // wanted colour is the diffuse one times 255: 51, 102 and
                                     // 153.
                                     m.FrontProperties.Diffuse = {0.2f, 0.4f, 0.6f, 1};
                                   },
                                   {51, 102, 153, 255}},
                      MaterialCase{"DisabledTextureDrawsDiffuse",
                                   [](TGLMaterial& m) {
                                     m.Texture.SetImage(rtest::Solid(8, 8, {255, 0, 0, 255}));
                                     // The picture stays in place, so this checks that the flag
                                     // alone brings back the diffuse colour.
                                     m.Texture.Disabled = true;
                                     m.FrontProperties.Diffuse = {0, 0, 1, 1};
                                   },
                                   {0, 0, 255, 255}},
                      MaterialCase{"GreyPictureIsGrey",
                                   [](TGLMaterial& m) {
                                     m.Texture.TextureMode = TGLTextureMode::tmReplace;
                                     // With one channel Solid stores just the 128, which must
                                     // reach red, green and blue alike.
                                     m.Texture.SetImage(rtest::Solid(8, 8, {128, 0, 0, 255}, 1));
                                   },
                                   {128, 128, 128, 255}},
                      MaterialCase{"GreyAlphaPictureIsGrey",
                                   [](TGLMaterial& m) {
                                     m.Texture.TextureMode = TGLTextureMode::tmReplace;
                                     m.BlendingMode = TBlendingMode::bmTransparency;
                                     // Stored as pairs of grey 90 and alpha 255; reading the
                                     // second byte as a colour would not give an even grey.
                                     m.Texture.SetImage(rtest::Solid(8, 8, {90, 0, 0, 255}, 2));
                                   },
                                   {90, 90, 90, 255}},
                      MaterialCase{"RgbPicture",
                                   [](TGLMaterial& m) {
                                     m.Texture.TextureMode = TGLTextureMode::tmReplace;
                                     // Three different samples show up a wrong channel order, and
                                     // 24-byte rows a wrong pixel size.
                                     m.Texture.SetImage(rtest::Solid(8, 8, {10, 200, 30, 255}, 3));
                                   },
                                   {10, 200, 30, 255}},
                      MaterialCase{"SixteenBitRgbPicture",
                                   [](TGLMaterial& m) {
                                     m.Texture.TextureMode = TGLTextureMode::tmReplace;
                                     // 16-bit samples scale down by 257: 65535 / 257 = 255 and
                                     // 32896 / 257 = 128.
                                     m.Texture.SetImage(Wide(3, {65535, 0, 32896}));
                                   },
                                   {255, 0, 128, 255}},
                      MaterialCase{"SixteenBitGreyAlphaPicture",
                                   [](TGLMaterial& m) {
                                     m.Texture.TextureMode = TGLTextureMode::tmReplace;
                                     m.BlendingMode = TBlendingMode::bmTransparency;
                                     // 16448 / 257 = 64 for the grey, and 65535 is full alpha, so
                                     // blending leaves the grey unchanged.
                                     m.Texture.SetImage(Wide(2, {16448, 65535}));
                                   },
                                   {64, 64, 64, 255}}),
    [](const auto& test) { return std::string(test.param.name); });

// The left half of the picture has the colour of its top-left texel and must vanish, while the
// right half stays.
TEST_F(RendererTest, TopLeftColourBecomesTransparent) {
  auto* s = form->world->AddNewChild<TGLSprite>();
  s->Width = s->Height = 4;  // 96 px around the middle
  TGLImage img = rtest::Solid(16, 16, {0, 255, 0, 255});
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) {
      std::uint8_t* p = &img.pixels[static_cast<std::size_t>(y * 16 + x) * 4];
      // Alpha is left at 255, so the transparency can come only from the top-left colour rule and
      // not from the picture itself.
      p[0] = 255, p[1] = 0, p[2] = 255;
    }
  s->Material.Texture.Disabled = false;
  s->Material.Texture.TextureMode = TGLTextureMode::tmReplace;
  s->Material.BlendingMode = TBlendingMode::bmTransparency;
  s->Material.Texture.ImageAlpha = TGLTextureImageAlpha::tiaTopLeftPointColorTransparent;
  s->Material.Texture.SetImage(img);
  const TGLImage f = Frame();
  // The sprite spans about 296 to 392, with the halves meeting at 344: 310 lies in the keyed half
  // and 380 in the green one.
  EXPECT_TRUE(ColourNear(f, 310, kCy, kBlack));
  EXPECT_TRUE(ColourNear(f, 380, kCy, {0, 255, 0, 255}));
}

// Draws one sprite three times, changing its material between frames, so a texture kept from an
// earlier frame would show as the wrong colour.
TEST_F(RendererTest, NewPictureIsUploaded) {
  TGLSprite* s = rtest::AddPictureSprite(form->world, 0, 0, {255, 0, 0, 255});
  EXPECT_TRUE(ColourNear(Frame(), kCx, kCy, {255, 0, 0, 255}));
  // The new picture differs in size as well as colour, so the old texture's dimensions can't be
  // taken for granted.
  s->Material.Texture.SetImage(rtest::Solid(4, 4, {0, 0, 255, 255}));
  EXPECT_TRUE(ColourNear(Frame(), kCx, kCy, {0, 0, 255, 255}));
  // With the picture gone the texture is still enabled, and the sprite must fall back to its
  // diffuse colour instead of the last texture.
  s->Material.Texture.ClearImage();
  s->Material.FrontProperties.Diffuse = {1, 1, 0, 1};
  EXPECT_TRUE(ColourNear(Frame(), kCx, kCy, {255, 255, 0, 255}));
}

// Two materials share a picture under the same alpha rule and a third shares it under another one.
// The first two must end up with the same render data, and the third with its own.
TEST_F(RendererTest, MaterialsHoldingOnePictureShareOneTexture) {
  TGLSprite* a = rtest::AddPictureSprite(form->world, -4, 0, {255, 0, 0, 255});
  // Starts out black, so red at this place can come only from the picture shared below.
  TGLSprite* b = rtest::AddPictureSprite(form->world, 4, 0, {0, 0, 0, 255});
  TGLSprite* keyed = rtest::AddPictureSprite(form->world, 0, 4, {0, 0, 0, 255});
  b->Material.Texture.ShareImage(a->Material.Texture.SharedImage());
  keyed->Material.Texture.ShareImage(a->Material.Texture.SharedImage());
  // The shared picture is red all over, so keying out its top-left colour leaves nothing of this
  // sprite to see.
  keyed->Material.Texture.ImageAlpha = TGLTextureImageAlpha::tiaTopLeftPointColorTransparent;
  keyed->Material.BlendingMode = TBlendingMode::bmTransparency;
  const TGLImage f = Frame();
  // Four units are 4 * 24 = 96 pixels, so a is centred at 248, b at 440, and keyed at 127 down the
  // screen.
  EXPECT_TRUE(ColourNear(f, kCx - 96, kCy, {255, 0, 0, 255}));
  EXPECT_TRUE(ColourNear(f, kCx + 96, kCy, {255, 0, 0, 255}));
  EXPECT_TRUE(ColourNear(f, kCx, kCy - 96, kBlack));  // its own alpha rule, its own texture
  // Read after a frame has been drawn, and checked for null first so that two empty pointers can't
  // pass as a shared texture.
  ASSERT_NE(a->Material.RenderData, nullptr);
  EXPECT_EQ(a->Material.RenderData, b->Material.RenderData);
  EXPECT_NE(keyed->Material.RenderData, a->Material.RenderData);
  // A new picture in one of them gives it a texture of its own and leaves the other alone.
  b->Material.Texture.SetImage(rtest::Solid(8, 8, {0, 255, 0, 255}));
  const TGLImage g = Frame();
  EXPECT_TRUE(ColourNear(g, kCx - 96, kCy, {255, 0, 0, 255}));
  EXPECT_TRUE(ColourNear(g, kCx + 96, kCy, {0, 255, 0, 255}));
  // Checked after the second frame, since drawing is what gives b the texture for its new picture.
  EXPECT_NE(a->Material.RenderData, b->Material.RenderData);
}

TEST_F(RendererTest, PicturesSharingATextureKeepToTheirOwnTexels) {
  // Pictures of one size share a texture; magnified, each edge still shows only its own colour.
  TGLSprite* red = rtest::AddPictureSprite(form->world, 0, 0, {255, 0, 0, 255}, 4);
  // These have the same 8 x 8 size as the red picture but other colours, so a sample taken past
  // the red picture's edge could pick up one of them. They are drawn far up and to the right, away
  // from the checked points.
  for (Rgba c : {Rgba{0, 255, 0, 255}, Rgba{0, 0, 255, 255}, Rgba{255, 255, 255, 255}})
    rtest::AddPictureSprite(form->world, 10, 5, c);
  red->Position.z = 1;  // drawn over the others wherever they lie
  const TGLImage f = Frame();
  // The middles of the four sides and two opposite corners, where filtering would first reach past
  // the picture. The offsets are uneven because kCx and kCy are the first pixels right of and
  // below the middle: 47 before and 46 after lie equally far from it.
  for (auto [x, y] : {std::pair{kCx - 47, kCy},
                      {kCx + 46, kCy},
                      {kCx, kCy - 47},
                      {kCx, kCy + 46},
                      {kCx - 47, kCy - 47},
                      {kCx + 46, kCy + 46}})
    EXPECT_TRUE(ColourNear(f, x, y, {255, 0, 0, 255}, 3)) << x << ", " << y;
}

// A one-texel black and white checkerboard of 64 x 64 drawn w pixels wide: from about 1.41
// texels a pixel down, the halved copy (flat grey) is nearer its size than the picture is.
struct MinifyCase {
  const char* name;
  // Width and height of the drawn square in client pixels.
  int width;
  // True when the averaged copy should be seen, false when the black and white texels should still
  // tell apart.
  bool grey;
};

void PrintTo(const MinifyCase& c, std::ostream* os) { *os << c.name; }

class MinifyTest : public rtest::GLTest, public ::testing::WithParamInterface<MinifyCase> {};

TEST_P(MinifyTest, SmallerDrawsShowTheAveragedPicture) {
  TGLImage checker = rtest::Solid(64, 64, {0, 0, 0, 255});
  // Starting x at the row's parity shifts the white texels by one on each row, which makes a
  // checkerboard and not stripes. Just three bytes are set, as the alpha is already 255.
  for (int y = 0; y < 64; ++y)
    for (int x = (y % 2); x < 64; x += 2)
      std::memset(&checker.pixels[(static_cast<std::size_t>(y) * 64 + static_cast<std::size_t>(x)) * 4], 255,
                  3);
  auto* s = form->world->AddNewChild<TGLSprite>();
  // For example, 64 / 24 is about 2.67 units, which draws the picture at one texel a pixel.
  s->Width = s->Height = static_cast<float>(GetParam().width) / 24.0f;  // 24 pixels a unit
  s->Material.Texture.Disabled = false;
  s->Material.Texture.TextureMode = TGLTextureMode::tmReplace;
  s->Material.Texture.SetImage(checker);
  const TGLImage f = Frame();
  // The largest distance from mid grey along the middle row. An averaged board stays close to 128,
  // while separate black and white texels lie up to 128 away from it.
  int spread = 0;
  // Two pixels are left out at each end, where the sprite's edge may mix with the background. At
  // width 16 this reads x from 338 to 349.
  for (int x = kCx - GetParam().width / 2 + 2; x < kCx + GetParam().width / 2 - 2; ++x)
    spread = std::max(spread, std::abs(rtest::PixelAt(f, x, kCy)[0] - 128));
  if (GetParam().grey)
    EXPECT_LE(spread, 12);
  else
    EXPECT_GE(spread, 40);
}

// The middle two cases stand on either side of the switch at the square root of 2, about 1.414: 64
// / 46 is about 1.39 texels a pixel and 64 / 45 about 1.42. A width of 16 gives 4 texels a pixel.
INSTANTIATE_TEST_SUITE_P(Sizes, MinifyTest,
                         ::testing::Values(MinifyCase{"FullSize", 64, false},
                                           MinifyCase{"JustOverTheHalfLevel", 46, false},
                                           MinifyCase{"JustUnderIt", 45, true},
                                           MinifyCase{"Quarter", 16, true}),
                         [](const auto& test) { return std::string(test.param.name); });

// One way to keep a sprite from being drawn. setup gets the form as well as the sprite, so that a
// case can also hide the parent or the whole scene.
struct HiddenCase {
  const char* name;
  std::function<void(rtest::SceneForm&, TGLSprite&)> setup;
};

void PrintTo(const HiddenCase& c, std::ostream* os) { *os << c.name; }

class DrawsNothingTest : public rtest::GLTest, public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(DrawsNothingTest, FrameStaysBlank) {
  // White at the middle of the view, so it would be seen if the case's setup had no effect.
  TGLSprite* s = rtest::AddPictureSprite(form->world, 0, 0, {255, 255, 255, 255});
  GetParam().setup(*form, *s);
  const rtest::Box b = rtest::BoundsNot(Frame(), kBlack);
  // BoundsNot leaves x0 at -1 just when no pixel differs from the background.
  EXPECT_EQ(b.x0, -1) << "something drawn at " << b.x0 << "," << b.y0;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DrawsNothingTest,
    ::testing::Values(
        HiddenCase{"NegativeScale",
                   [](rtest::SceneForm&, TGLSprite& s) {
                     s.Scale = {-1, 1, 1};
                   }},
        HiddenCase{"NegativeScaleBoth",
                   [](rtest::SceneForm&, TGLSprite& s) {
                     // Two mirrorings make a half turn and restore the winding, so dropping back
                     // faces alone would not hide this one. The sign of the scale itself has to
                     // count.
                     s.Scale = {-1, -1, 1};
                   }},
        HiddenCase{"ZeroScale",
                   [](rtest::SceneForm&, TGLSprite& s) {
                     // A zero height flattens the square to a line, which must not leave a row of
                     // pixels either.
                     s.Scale = {1, 0, 1};
                   }},
        HiddenCase{"HiddenSprite", [](rtest::SceneForm&, TGLSprite& s) { s.Visible = false; }},
        HiddenCase{"HiddenParent", [](rtest::SceneForm& f, TGLSprite&) { f.world->Visible = false; }},
        HiddenCase{"HiddenRoot", [](rtest::SceneForm& f, TGLSprite&) { f.scene.Visible = false; }}),
    [](const auto& test) { return std::string(test.param.name); });

// Two overlapping sprites at the same depth and a HUD sprite show the drawing order by which
// colour wins at three points.
TEST_F(RendererTest, LaterSiblingAndHudLieOnTop) {
  rtest::AddPictureSprite(form->world, 0, 0, {255, 0, 0, 255});
  // Half a unit is 12 pixels: the red square covers about 332 to 355 and this one 344 to 367, so
  // they overlap from 344 to 355.
  rtest::AddPictureSprite(form->world, 0.5f, 0, {0, 255, 0, 255});
  auto* hud = form->gui->AddNewChild<TGLHUDSprite>();
  // HUD positions are client pixels, not scene units. This centres the 8 pixel square on the red
  // one's left edge, from 328 to 335.
  hud->Position = {kCx - 12.0f, kCy, 0};
  hud->Width = 8;
  hud->Height = 8;
  hud->Material.FrontProperties.Diffuse = {0, 0, 1, 1};
  // The HUD sits first among its siblings in draw order but after the whole world.
  const TGLImage f = Frame();
  EXPECT_TRUE(ColourNear(f, kCx + 4, kCy - 8, {0, 255, 0, 255}));  // overlap: the later one
  // x 336 is left of the green square, and 8 pixels above the middle is clear of the HUD square,
  // which reaches up only 4.
  EXPECT_TRUE(ColourNear(f, kCx - 8, kCy - 8, {255, 0, 0, 255}));  // only the first
  EXPECT_TRUE(ColourNear(f, kCx - 12, kCy, {0, 0, 255, 255}));     // HUD over the world
}

TEST_F(RendererTest, NearerSpriteWinsOverALaterFartherOne) {
  TGLSprite* nearSprite = rtest::AddPictureSprite(form->world, 0, 0, {255, 0, 0, 255});
  // Closer to the camera, which stands at z 8. The green sprite is added later and would win at
  // equal depth, so red at the centre shows that depth counts before order.
  nearSprite->Position.z = 1;
  rtest::AddPictureSprite(form->world, 0, 0, {0, 255, 0, 255});
  EXPECT_TRUE(ColourNear(Frame(), kCx, kCy, {255, 0, 0, 255}));
}

TEST_F(RendererTest, HudSpriteIsCentredOnItsPixel) {
  auto* hud = form->gui->AddNewChild<TGLHUDSprite>();
  hud->Position = {100, 50, 0};
  hud->Width = 20;
  hud->Height = 10;
  hud->Material.FrontProperties.Diffuse = {1, 1, 1, 1};
  const rtest::Box b = rtest::BoundsNot(Frame(), kBlack);
  // Half the size goes to each side: 100 - 10 = 90 to 100 + 10 - 1 = 109, and 50 - 5 = 45 to 50 +
  // 5 - 1 = 54. The edges are exact here, without the slack allowed for scene sprites.
  EXPECT_EQ(b.x0, 90);
  EXPECT_EQ(b.x1, 109);
  EXPECT_EQ(b.y0, 45);
  EXPECT_EQ(b.y1, 54);
}

TEST_F(RendererTest, WhiteTextModulatedGreenShowsGreenGlyphs) {
  TGLWindowsBitmapFont font;
  auto* text = form->gui->AddNewChild<TGLHUDText>();
  text->BitmapFont = &font;
  // The text is held as CP1251 codes, one byte a character, and the same bytes go to LayoutCodes
  // below. Latin and Cyrillic letters are both covered.
  text->Text = platform::Utf8ToCp1251("HELLO шарики");
  text->Position = {20, 30, 0};
  text->ModulateColor = {0, 1, 0, 1};
  const TGLImage f = Frame();
  int green = 0, other = 0;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      const Rgba p = rtest::PixelAt(f, x, y);
      // Dim green pixels at the smoothed glyph edges fall in neither count; any real amount of red
      // or blue makes a pixel count as other.
      if (p[1] > 150 && p[0] < 40 && p[2] < 40) ++green;
      if (p[0] > 40 || p[2] > 40) ++other;
    }
  EXPECT_GT(green, 100);
  EXPECT_EQ(other, 0);
  const rtest::Box b = rtest::BoundsNot(f, kBlack);
  float x1 = 0, y1 = 0;
  // Lays out the same text from the same origin to find how far right and down its quads reach;
  // the drawn pixels must stay inside that area.
  for (const TGLGlyphQuad& q : font.LayoutCodes(text->Text, 20, 30)) {
    x1 = std::max(x1, q.x1);
    y1 = std::max(y1, q.y1);
  }
  EXPECT_GE(b.x0, 20);
  EXPECT_GE(b.y0, 30);
  EXPECT_LE(b.x1, x1);
  EXPECT_LE(b.y1, y1);
  // These checks count pixels and compare bounds without ColourNear, so the listener has no frame
  // to write and the test saves it itself.
  if (HasFailure()) rtest::SaveFailure(f);
}

TEST_F(RendererTest, TextIsLaidOutOnceForDrawingAndPicking) {
  ftest::OneGlyphFont font;
  auto* text = form->gui->AddNewChild<TGLHUDText>();
  text->BitmapFont = &font;
  text->Text = "AA";
  text->Position = {20, 30, 0};
  const TGLImage f = Frame();
  EXPECT_TRUE(ColourNear(f, 22, 33, {255, 255, 255, 255}));  // inside the first 4 x 6 box
  EXPECT_TRUE(ColourNear(f, 24, 33, kBlack));                // between the two boxes
  // Noted after the frame, so a rise during GlyphBoxes would mean the text was laid out a second
  // time.
  const int asked = font.asked;
  EXPECT_EQ(text->GlyphBoxes().size(), 2u);
  EXPECT_EQ(font.asked, asked);  // the frame laid it out where picking reads it
  if (HasFailure()) rtest::SaveFailure(f);
}

// Draws one letter with a new renderer and font for each case and reads the scale the font was
// built at.
TEST_F(RendererTest, FontsAreRasterisedAtTheDisplayScaleHandedIn) {
  // The drawable's size says nothing about the font's scale: only SetDisplayScale does.
  struct Case {
    int handedIn;  // 0: never set
    // Chosen to disagree with the scale: a drawable twice the 100 x 50 client area goes with 1 and
    // with 3, and one of equal size goes with 2.
    int drawableW, drawableH;
    // Without a scale set the font is built at 1, and a negative one also ends up as 1.
    int want;
  } cases[] = {
      {0, 200, 100, 1},
      {2, 100, 50, 2},
      {3, 200, 100, 3},
      {-1, 100, 50, 1},
  };
  for (const Case& c : cases) {
    Renderer r;  // in the application's context, which is current
    // Must come before drawing, as the font is built for the scale in force when its text is
    // drawn.
    if (c.handedIn != 0) r.SetDisplayScale(c.handedIn);
    ftest::OneGlyphFont font;
    TGLScene scene;
    TGLCamera camera;
    auto* text = scene.AddNewChild<TGLHUDText>();
    text->BitmapFont = &font;
    text->Text = "A";
    r.BeginFrame(100, 50, c.drawableW, c.drawableH, {0, 0, 0, 1});
    r.DrawScene(scene, camera, 100, 50);
    r.EndFrame();
    EXPECT_EQ(font.builtAtScale, c.want) << c.handedIn << " with a drawable of " << c.drawableW;
  }
}

// The conversion is a static function on plain pixel data, so this test needs no window or GL
// context.
TEST(RendererImage, ConvertsEveryLayoutToRgba) {
  // Two pixels of grey 7 and alpha 9: the grey is repeated into three channels and the alpha is
  // kept as it is.
  const TGLImage grey = Renderer::ToRgba8(rtest::Solid(2, 1, {7, 0, 0, 9}, 2),
                                          TGLTextureImageAlpha::tiaDefault);
  EXPECT_EQ(grey.pixels, (std::vector<std::uint8_t>{7, 7, 7, 9, 7, 7, 7, 9}));
  TGLImage broken = rtest::Solid(4, 4, {1, 2, 3, 4});
  // A 4 x 4 picture of four channels needs 64 bytes. With 10 left the size no longer matches the
  // pixels, and the conversion must give an empty image instead of reading past the end.
  broken.pixels.resize(10);
  EXPECT_EQ(Renderer::ToRgba8(broken, TGLTextureImageAlpha::tiaDefault).width, 0);
}
