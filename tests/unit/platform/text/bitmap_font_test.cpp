/*
 * Checks the way from UTF-8 text to placed glyph quads. The text becomes CP1251 bytes, each byte
 * selects a glyph in the atlas, and Layout places the glyph boxes in client pixels. The conversion
 * is compared with iconv, and the font tests look at the real atlas texels. The BitmapFont tests
 * share one built font and only read from it, while the build tests make their own because they
 * change the height or the scale.
 */
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <iconv.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/text/bitmap_font.h"

using platform::TGLGlyph;
using platform::TGLGlyphQuad;
using platform::TGLImage;
using platform::TGLWindowsBitmapFont;
using platform::Utf8ToCp1251;

// fontconfig keeps a little of its parsed configuration for the life of the process;
// sanitizer builds should not report that as ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

constexpr std::uint8_t kSha = 0xD8;  // 'Ш'

std::uint8_t AlphaAt(const TGLImage& img, int x, int y) {
  // Texels are stored row by row, four bytes each, with alpha as the fourth. There is no range
  // check, so x and y must lie inside the image.
  return img.pixels[static_cast<std::size_t>((y * img.width + x) * 4 + 3)];
}

// glibc's converter is the reference for the code page.
std::string Cp1251ByteToUtf8(unsigned char byte) {
  iconv_t cd = iconv_open("UTF-8", "CP1251");
  // An empty string stands both for a converter that cannot be opened and for a byte without a
  // character; the caller skips either.
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  char in[1] = {static_cast<char>(byte)};
  char out[8] = {};
  char* inp = in;
  char* outp = out;
  std::size_t inLeft = 1, outLeft = sizeof out;
  const std::size_t rc = iconv(cd, &inp, &inLeft, &outp, &outLeft);
  // Closed before the result is looked at, so the failure path releases the converter too.
  iconv_close(cd);
  if (rc == static_cast<std::size_t>(-1)) return {};
  // iconv lowers outLeft by what it wrote: a two-byte letter leaves 6 of the 8 bytes, so the
  // string takes 8 - 6 = 2.
  return std::string(out, sizeof out - outLeft);
}

}  // namespace

TEST(Utf8ToCp1251, Table) {
  struct Case {
    const char* utf8;
    std::string cp1251;
  } cases[] = {
      {"шарики: 3/5 из 14", "\xF8\xE0\xF0\xE8\xEA\xE8: 3/5 \xE8\xE7 14"},
      {" ВЫ ПРОШЛИ ИГРУ", " \xC2\xDB \xCF\xD0\xCE\xD8\xCB\xC8 \xC8\xC3\xD0\xD3"},
      {"Ёё", "\xA8\xB8"},
      {"«№»—А-я", "\xAB\xB9\xBB\x97\xC0-\xFF"},
      {"a\nb", "a\nb"},
      {"中Äz", "??z"},          // valid, but not in the code page
      {"a\xD0", "a?"},          // cut off at the end
      {"\xD0x", "?x"},          // lead byte without its continuation keeps the next letter
      {"\x80\xBFш", "??\xF8"},  // stray continuation bytes
      {"\xC0\xAF", "??"},       // overlong '/'
      {"\xE0\x80\x80", "???"},  // overlong zero
      {"\xED\xA0\x80", "???"},  // surrogate
      {"\xF0\x9F\x98", "?"},    // 4-byte sequence cut short
      {"\xFF\xFEz", "??z"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToCp1251(c.utf8), c.cp1251) << c.utf8;
}

TEST(Utf8ToCp1251, AgreesWithIconvOnUpperHalf) {
  int checked = 0;
  for (int code = 0x80; code <= 0xFF; ++code) {
    const std::string utf8 = Cp1251ByteToUtf8(static_cast<unsigned char>(code));
    if (utf8.empty()) continue;  // 0x98 is unassigned
    EXPECT_EQ(Utf8ToCp1251(utf8), std::string(1, static_cast<char>(code))) << std::hex << code;
    ++checked;
  }
  // The range holds 128 codes and one is unassigned. The count also makes the test fail if iconv
  // does not know the code page, when every code would be skipped.
  EXPECT_EQ(checked, 127);
}

// Holds one font that is built before the suite's first test and released after its last. The
// members are static because the suite's set-up and tear-down run without a fixture object. A test
// that changed the font would affect those after it.
class BitmapFont : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    font_ = std::make_unique<TGLWindowsBitmapFont>();
    font_->Height = -21;  // the score line's size
    font_->Build();
  }
  static void TearDownTestSuite() { font_.reset(); }
  static std::unique_ptr<TGLWindowsBitmapFont> font_;
};
std::unique_ptr<TGLWindowsBitmapFont> BitmapFont::font_;

TEST_F(BitmapFont, ResolvesToTypefaceCoveringCyrillic) {
  const std::string file = font_->ResolvedFile();
  ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;

  FT_Library lib = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Face(lib, file.c_str(), 0, &face), 0) << file;
  const std::string family = face->family_name ? face->family_name : "";
  // "Rublik" is not normally installed; DejaVu Sans stands in.
  EXPECT_TRUE(family == "Rublik" || family == "DejaVu Sans") << family << " from " << file;
  // Glyph index 0 means that the face lacks the character. This range covers А to я; Ё and ё lie
  // outside it and are checked on their own below.
  for (char32_t cp = 0x0410; cp <= 0x044F; ++cp)
    EXPECT_NE(FT_Get_Char_Index(face, cp), 0u) << std::hex << static_cast<unsigned>(cp);
  EXPECT_NE(FT_Get_Char_Index(face, 0x0401), 0u);
  EXPECT_NE(FT_Get_Char_Index(face, 0x0451), 0u);
  // The face goes before the library, because closing the library also destroys the faces opened
  // from it.
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}

TEST_F(BitmapFont, ShaIsAntiAliasedWhiteAndPadded) {
  const TGLGlyph& g = font_->Glyph(kSha);
  const TGLImage& atlas = font_->Atlas();
  ASSERT_TRUE(g.present);
  EXPECT_GE(g.height, 12);
  EXPECT_LE(g.height, 21);
  EXPECT_GT(g.width, 8);
  EXPECT_GE(g.advance, g.width);
  EXPECT_EQ(g.bearingY, g.height);  // a capital sits on the baseline
  EXPECT_LE(g.bearingY, font_->Ascent());
  ASSERT_GE(g.atlasX, 1);
  ASSERT_GE(g.atlasY, 1);
  ASSERT_LT(g.atlasX + g.width, atlas.width);
  ASSERT_LT(g.atlasY + g.height, atlas.height);

  // Partly covered texels are what shows smoothing: a glyph drawn in plain black and white would
  // have only 0 and 255.
  int solid = 0, partial = 0;
  for (int y = g.atlasY; y < g.atlasY + g.height; ++y)
    for (int x = g.atlasX; x < g.atlasX + g.width; ++x) {
      const std::uint8_t a = AlphaAt(atlas, x, y);
      solid += a == 255;
      partial += a > 0 && a < 255;
    }
  EXPECT_GT(solid, 20);
  EXPECT_GT(partial, 0);
  // The one-texel ring around the box is empty, so linear filtering picks up nothing else.
  for (int x = g.atlasX - 1; x <= g.atlasX + g.width; ++x) {
    EXPECT_EQ(AlphaAt(atlas, x, g.atlasY - 1), 0);
    EXPECT_EQ(AlphaAt(atlas, x, g.atlasY + g.height), 0);
  }
  for (int y = g.atlasY; y < g.atlasY + g.height; ++y) {
    EXPECT_EQ(AlphaAt(atlas, g.atlasX - 1, y), 0);
    EXPECT_EQ(AlphaAt(atlas, g.atlasX + g.width, y), 0);
  }
}

TEST_F(BitmapFont, AtlasIsWhiteAndBoxesDoNotTouch) {
  const TGLImage& atlas = font_->Atlas();
  ASSERT_EQ(atlas.channels, 4);
  ASSERT_EQ(atlas.bitDepth, 8);
  ASSERT_EQ(atlas.pixels.size(), static_cast<std::size_t>(atlas.width * atlas.height) * 4);

  // Which glyph owns each texel; boxes grown by one texel must not meet.
  std::vector<int> owner(static_cast<std::size_t>(atlas.width * atlas.height), -1);
  for (int code = font_->FirstChar; code <= font_->LastChar; ++code) {
    const TGLGlyph& g = font_->Glyph(static_cast<std::uint8_t>(code));
    // A glyph without width, such as a blank, owns no texels and so has no box to check.
    if (!g.present || g.width == 0) continue;
    ASSERT_GE(g.atlasX, 1) << code;
    ASSERT_GE(g.atlasY, 1) << code;
    ASSERT_LT(g.atlasX + g.width, atlas.width) << code;
    ASSERT_LT(g.atlasY + g.height, atlas.height) << code;
    // Each glyph claims its box and a ring of one texel around it. A texel claimed twice means
    // that two rings overlap, so passing leaves at least two texels between neighbouring boxes.
    for (int y = g.atlasY - 1; y <= g.atlasY + g.height; ++y)
      for (int x = g.atlasX - 1; x <= g.atlasX + g.width; ++x) {
        int& o = owner[static_cast<std::size_t>(y * atlas.width + x)];
        ASSERT_EQ(o, -1) << "glyphs " << o << " and " << code << " touch at " << x << "," << y;
        o = code;
      }
  }
  for (int y = 0; y < atlas.height; ++y)
    for (int x = 0; x < atlas.width; ++x) {
      const std::uint8_t* px = &atlas.pixels[static_cast<std::size_t>((y * atlas.width + x) * 4)];
      // The colour of a fully clear texel is not checked. Any other texel must be pure white and
      // lie in a claimed area.
      if (px[3] == 0) continue;
      ASSERT_EQ(px[0], 255);
      ASSERT_EQ(px[1], 255);
      ASSERT_EQ(px[2], 255);
      ASSERT_NE(owner[static_cast<std::size_t>(y * atlas.width + x)], -1)
          << "ink outside any glyph at " << x << "," << y;
    }
  // Every Russian letter has ink.
  for (int code : {0xA8, 0xB8}) EXPECT_GT(font_->Glyph(static_cast<std::uint8_t>(code)).width, 0) << code;
  // These 64 codes are А to я in the code page; Ё and ё sit apart at 0xA8 and 0xB8, hence the
  // separate loop above.
  for (int code = 0xC0; code <= 0xFF; ++code)
    EXPECT_GT(font_->Glyph(static_cast<std::uint8_t>(code)).width, 0) << code;
}

TEST_F(BitmapFont, LayoutOfAWord) {
  const float x = 10.5f, y = 40;
  const std::string word = "шарики";
  // The word is 12 bytes in UTF-8 but 6 in CP1251, one for each letter, so codes[i] belongs to
  // quads[i]. This holds only because no letter here is blank.
  const std::string codes = Utf8ToCp1251(word);
  const std::vector<TGLGlyphQuad> quads = font_->Layout(word, x, y);
  ASSERT_EQ(quads.size(), 6u);
  const int lh = font_->LineHeight();
  EXPECT_GE(lh, 21);
  EXPECT_LE(lh, 30);
  for (std::size_t i = 0; i < quads.size(); ++i) {
    const TGLGlyphQuad& q = quads[i];
    const TGLGlyph& g = font_->Glyph(static_cast<std::uint8_t>(codes[i]));
    EXPECT_EQ(q.atlasX, g.atlasX);
    EXPECT_EQ(q.atlasY, g.atlasY);
    EXPECT_FLOAT_EQ(q.x1 - q.x0, static_cast<float>(g.width));
    EXPECT_FLOAT_EQ(q.y1 - q.y0, static_cast<float>(g.height));
    // A glyph may start slightly left of the pen position, so up to 2 px is allowed.
    EXPECT_GE(q.x0, x - 2) << i;
    EXPECT_GE(q.y0, y) << i;
    EXPECT_LE(q.y1, y + static_cast<float>(lh)) << i;
    if (i > 0) {
      EXPECT_GT(q.x0, quads[i - 1].x0) << i;
    }
  }
  // 'р' reaches below the baseline, 'ш' sits on it.
  EXPECT_GT(quads[2].y1, quads[0].y1);
  // The baseline lies Ascent() below the given y, and y grows downwards. The bottom edge of a
  // letter that sits on the baseline is therefore exactly there.
  EXPECT_FLOAT_EQ(quads[0].y1, y + static_cast<float>(font_->Ascent()));
}

TEST_F(BitmapFont, SpacesAdvanceAndNewlinesReturn) {
  const std::vector<TGLGlyphQuad> quads = font_->Layout("Ш Ш\nШ", 0, 0);
  ASSERT_EQ(quads.size(), 3u);  // the space draws nothing
  const int advance = font_->Glyph(kSha).advance + font_->Glyph(' ').advance;
  EXPECT_GT(font_->Glyph(' ').advance, 0);
  // Both quads show the same letter, so its side bearing cancels out and the distance is purely
  // the advance of one 'Ш' and one space.
  EXPECT_FLOAT_EQ(quads[1].x0 - quads[0].x0, static_cast<float>(advance));
  EXPECT_FLOAT_EQ(quads[2].x0, quads[0].x0);
  EXPECT_FLOAT_EQ(quads[2].y0 - quads[0].y0, static_cast<float>(font_->LineHeight()));
}

TEST_F(BitmapFont, BrokenUtf8IsLaidOutSafely) {
  const TGLGlyph& question = font_->Glyph('?');
  ASSERT_TRUE(question.present);
  struct Case {
    std::string text;
    std::size_t quads;
  } cases[] = {
      {"", 0},      {"\xD0", 1},         {"\xF0\x9F\x98", 1},
      {"a\xFF", 2}, {"\x80\x80\x80", 3}, {std::string("\0a", 2), 1},
  };
  // A zero byte draws nothing, so "\0a" gives one quad. That row passes its length because a plain
  // literal would end at the zero.
  for (const Case& c : cases) {
    const std::vector<TGLGlyphQuad> quads = font_->Layout(c.text, 0, 0);
    EXPECT_EQ(quads.size(), c.quads) << c.text;
    // Quads exist only if the text is not empty, so back() is valid here. Where the last byte is
    // 0x80 or above, the text ends in broken UTF-8 and its last quad must be the question mark.
    if (!quads.empty() && static_cast<unsigned char>(c.text.back()) >= 0x80) {
      EXPECT_EQ(quads.back().atlasX, question.atlasX) << c.text;
    }
  }
}

TEST(BitmapFontBuild, LazyAndHonoursHeight) {
  TGLWindowsBitmapFont big;
  big.Height = -42;
  EXPECT_FALSE(big.Built());
  // Nothing calls Build here: the first layout must do it, after Height has been set.
  EXPECT_EQ(big.Layout("Ш", 0, 0).size(), 1u);
  EXPECT_TRUE(big.Built());

  TGLWindowsBitmapFont small;
  small.Height = -21;
  const double ratio = static_cast<double>(big.Glyph(kSha).height) / small.Glyph(kSha).height;
  // Glyph sizes are whole pixels, so doubling the height from 21 to 42 gives a ratio only near 2.
  EXPECT_NEAR(ratio, 2.0, 0.2);
  EXPECT_NEAR(static_cast<double>(big.LineHeight()) / small.LineHeight(), 2.0, 0.2);
}

TEST(BitmapFontBuild, PixelScaleRasterisesLargerAndLaysOutAlike) {
  const std::string text = "Score 1250 ШАРИКИ\nyg";
  TGLWindowsBitmapFont plain;
  const std::vector<TGLGlyphQuad> one = plain.Layout(text, 20, 30);

  TGLWindowsBitmapFont dense;
  // Builds the font at scale 1 first, so that the change of scale has a finished build to discard
  // and an earlier generation to compare with.
  dense.Layout(text, 20, 30);
  const auto before = dense.Generation();
  dense.SetPixelScale(2);
  EXPECT_FALSE(dense.Built());  // rasterised afresh at the next use
  const std::vector<TGLGlyphQuad> two = dense.Layout(text, 20, 30);
  EXPECT_GT(dense.Generation(), before);
  EXPECT_EQ(dense.PixelScale(), 2);

  // Glyph pictures twice as large; advances, line height and ascent as at scale 1.
  EXPECT_NEAR(static_cast<double>(dense.Glyph(kSha).height) / plain.Glyph(kSha).height, 2.0, 0.15);
  EXPECT_EQ(dense.Glyph(kSha).advance, plain.Glyph(kSha).advance);
  EXPECT_EQ(dense.Glyph(' ').advance, plain.Glyph(' ').advance);
  EXPECT_EQ(dense.LineHeight(), plain.LineHeight());
  EXPECT_EQ(dense.Ascent(), plain.Ascent());
  ASSERT_EQ(two.size(), one.size());
  for (std::size_t i = 0; i < one.size(); ++i) {
    SCOPED_TRACE(i);
    // Boxes at scale 2 can fall on half client pixels and are rounded at another size, so the
    // edges may differ by up to one pixel.
    EXPECT_NEAR(two[i].x0, one[i].x0, 1.0);
    EXPECT_NEAR(two[i].y0, one[i].y0, 1.0);
    EXPECT_NEAR(two[i].x1, one[i].x1, 1.0);
    EXPECT_NEAR(two[i].y1, one[i].y1, 1.0);
    // Each quad shows its whole atlas box, two texels to a client pixel.
    EXPECT_FLOAT_EQ(two[i].x1 - two[i].x0, static_cast<float>(two[i].width) / 2.0f);
    EXPECT_FLOAT_EQ(two[i].y1 - two[i].y0, static_cast<float>(two[i].height) / 2.0f);
  }

  dense.SetPixelScale(2);  // the same scale again: nothing to redo
  EXPECT_TRUE(dense.Built());
}
