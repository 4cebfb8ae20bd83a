/*
 * Checks the font atlas file format and the atlases built in it. A small hand-made atlas is
 * serialised and parsed back, and edited copies of its bytes must be refused with an error that
 * names both the file and the fault. The parameterised test then reads a finished atlas from disk
 * for each scale and holds it against two references: the bitmap font class set up with the same
 * score font constants, and FreeType called directly. Both references must open the font file the
 * atlas was made from, so the face name is asserted before anything else is compared.
 */
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "app/score_font.h"
#include "platform/text/bitmap_font.h"
#include "platform/text/font_atlas.h"
#include "support/build_paths.h"

using platform::FontAtlas;
using platform::TGLGlyph;
using platform::TGLWindowsBitmapFont;

// LeakSanitizer looks this hook up by its unmangled name, hence extern "C", and ignores leaks
// whose stack passes through the library named here.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// Reads the fourth byte of an RGBA texel; in a 4-wide image (2, 1) is texel 6, so byte 27. There
// is no bounds check, so x and y must lie inside a 4-channel image.
std::uint8_t AlphaAt(const platform::TGLImage& img, int x, int y) {
  return img.pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) +
                     static_cast<std::size_t>(x)) *
                        4 +
                    3];
}

// FreeType gives metrics in 1/64 pixel. Halves round away from zero: 672 is 10.5 pixels and gives
// 11.
int RoundPixels(FT_Pos v) { return static_cast<int>(std::lround(static_cast<double>(v) / 64.0)); }

// A 4 x 3 atlas with two glyphs, one touching the far corner.
FontAtlas SmallAtlas() {
  FontAtlas f;
  f.face = "Some Face.ttf";
  // Negative, like the score font's height, which is negated below to get the em size; the sign
  // has to survive the file.
  f.height = -21;
  f.pixelScale = 2;
  f.lineHeight = 25;
  f.ascent = 20;
  f.firstChar = 32;
  f.lastChar = 255;
  // A space: an empty box that is still present and still advances the pen by 7.
  f.glyphs[32] = TGLGlyph{0, 0, 0, 0, 0, 0, 7, true};
  // The box ends at 2 + 2 = 4 across and 1 + 2 = 3 down, exactly the atlas size, so moving it by
  // one texel either way takes it outside. The bearing of -1 covers signed values.
  f.glyphs[255] = TGLGlyph{2, 1, 2, 2, -1, 9, 11, true};
  f.atlas.width = 4;
  f.atlas.height = 3;
  f.atlas.channels = 4;
  f.atlas.pixels.assign(4 * 3 * 4, 255);
  // Alpha runs 0, 20, ... 220, different in each texel, so a shifted or swapped row shows up. The
  // colour bytes stay 255.
  for (int i = 0; i < 12; ++i)
    f.atlas.pixels[static_cast<std::size_t>(i) * 4 + 3] = static_cast<std::uint8_t>(i * 20);
  return f;
}

void ExpectSameGlyph(const TGLGlyph& a, const TGLGlyph& b, int code) {
  EXPECT_EQ(a.present, b.present) << code;
  EXPECT_EQ(a.atlasX, b.atlasX) << code;
  EXPECT_EQ(a.atlasY, b.atlasY) << code;
  EXPECT_EQ(a.width, b.width) << code;
  EXPECT_EQ(a.height, b.height) << code;
  EXPECT_EQ(a.bearingX, b.bearingX) << code;
  EXPECT_EQ(a.bearingY, b.bearingY) << code;
  EXPECT_EQ(a.advance, b.advance) << code;
}

}  // namespace

TEST(FontAtlasFile, RoundTripKeepsEverything) {
  const FontAtlas f = SmallAtlas();
  const FontAtlas back = platform::ParseFontAtlas(platform::SerialiseFontAtlas(f), "small");
  EXPECT_EQ(back.face, f.face);
  EXPECT_EQ(back.height, f.height);
  EXPECT_EQ(back.pixelScale, f.pixelScale);
  EXPECT_EQ(back.lineHeight, f.lineHeight);
  EXPECT_EQ(back.ascent, f.ascent);
  EXPECT_EQ(back.firstChar, f.firstChar);
  EXPECT_EQ(back.lastChar, f.lastChar);
  // Goes over all 256 codes, not just the two that were filled in, so a glyph the parser invents
  // is caught as well.
  for (int code = 0; code < 256; ++code) {
    const auto i = static_cast<std::size_t>(code);
    ExpectSameGlyph(back.glyphs[i], f.glyphs[i], code);
  }
  EXPECT_EQ(back.atlas.width, 4);
  EXPECT_EQ(back.atlas.height, 3);
  EXPECT_EQ(back.atlas.channels, 4);
  EXPECT_EQ(back.atlas.pixels, f.atlas.pixels);  // white, with each texel's coverage kept
}

// Each row edits the small atlas's file and names the fault the reader must report.
TEST(FontAtlasFile, MalformedFilesAreRefusedByName) {
  const std::string good = platform::SerialiseFontAtlas(SmallAtlas());
  // Changes the first match only. A pattern that is not found fails the test here; otherwise the
  // row would quietly try the unedited file.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    const std::size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? s : s.replace(at, from.size(), to);
  };
  struct Case {
    std::string bytes;
    const char* fault;  // empty: must be accepted
  };
  // The file ends with 12 coverage bytes, one per texel of the 4 x 3 atlas, so dropping the last
  // byte leaves 11 and adding one makes 13. Renaming glyph 32 to 255 gives two entries for the
  // same code.
  const Case cases[] = {
      {good, ""},
      {replaced("chainballs font atlas 1", "chainballs font atlas 2"), "not a font atlas"},
      {good.substr(0, good.find("coverage")), "ends inside its header"},
      {good.substr(0, good.size() - 1), "coverage holds 11 bytes, the atlas needs 12"},
      {good + "x", "coverage holds 13 bytes"},
      {replaced("glyph 255 2 1 2 2", "glyph 255 3 1 2 2"),
       "glyph box outside the atlas"},  // one past the right edge
      {replaced("glyph 255 2 1 2 2", "glyph 255 2 2 2 2"),
       "glyph box outside the atlas"},  // one past the bottom
      {replaced("glyph 255 2 1 2 2", "glyph 255 -1 1 2 2"), "glyph box outside the atlas"},
      {replaced("chars 32 255", "chars 32 254"), "glyph code outside the character range"},
      {replaced("chars 32 255", "chars 33 255"), "glyph code outside the character range"},  // the space
      {replaced("chars 32 255", "chars 32 256"), "character range out of 0..255"},
      {replaced("glyph 32 ", "glyph 255 "), "glyph 255 given twice"},
      {replaced("atlas 4 3", "atlas 0 3"), "atlas size out of"},
      {replaced("atlas 4 3", "atlas 8193 3"), "atlas size out of"},
      {replaced("scale 2", "scale 9"), "scale out of range"},
      {replaced("scale 2", "scale 2 3"), "malformed line \"scale 2 3\""},
      {replaced("ascent 20", "ascent twenty"), "malformed line"},
      {replaced("ascent 20", "descent 5"), "unknown line \"descent 5\""},
      {replaced("atlas 4 3\n", ""), "a glyph comes before the atlas size"},
  };
  for (const Case& c : cases) {
    if (*c.fault == '\0') {
      EXPECT_NO_THROW(platform::ParseFontAtlas(c.bytes, "fixture.atlas"));
      continue;
    }
    try {
      platform::ParseFontAtlas(c.bytes, "fixture.atlas");
      // Records the failure and goes on, so one wrongly accepted row does not hide the rows after
      // it.
      ADD_FAILURE() << "accepted, expected: " << c.fault;
    } catch (const std::runtime_error& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("fixture.atlas"), std::string::npos) << what;
      EXPECT_NE(what.find(c.fault), std::string::npos) << what << "\nexpected: " << c.fault;
    }
  }
}

TEST(FontAtlasFile, MissingFileIsNamed) {
  try {
    platform::ReadFontAtlas("/nonexistent/score.atlas");
    FAIL() << "read a missing file";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/score.atlas: cannot be opened"), std::string::npos)
        << e.what();
  }
}

// The tool's atlas at scales 1 and 2: the very table and picture the game's rasteriser makes,
// and for a line of score text the metrics and coverage FreeType itself gives.
class ToolAtlas : public ::testing::TestWithParam<int> {};

TEST_P(ToolAtlas, MatchesTheRasteriserAndFreeType) {
  const int scale = GetParam();
  // Each scale's in the browser's data folder for that scale.
  const std::string folder = scale == 1 ? build_paths::kWebData1xDir : build_paths::kWebData2xDir;
  const FontAtlas atlas = platform::ReadFontAtlas(folder + "/" + platform::FontAtlasFile(scale));
  TGLWindowsBitmapFont font;
  font.FontName = app::kScoreFontName;
  font.Height = app::kScoreFontHeight;
  font.FirstChar = app::kScoreFontFirstChar;
  font.LastChar = app::kScoreFontLastChar;
  font.SetPixelScale(scale);
  // Fatal on a mismatch, since metrics of two different fonts say nothing about the atlas. Only
  // the file name is compared because the atlas keeps no folder.
  ASSERT_EQ(atlas.face, std::filesystem::path(font.ResolvedFile()).filename().string());
  EXPECT_EQ(atlas.pixelScale, scale);
  EXPECT_EQ(atlas.height, app::kScoreFontHeight);
  EXPECT_EQ(atlas.firstChar, app::kScoreFontFirstChar);
  EXPECT_EQ(atlas.lastChar, app::kScoreFontLastChar);
  EXPECT_EQ(atlas.lineHeight, font.LineHeight());
  EXPECT_EQ(atlas.ascent, font.Ascent());
  for (int code = 0; code < 256; ++code)
    ExpectSameGlyph(atlas.glyphs[static_cast<std::size_t>(code)], font.Glyph(static_cast<std::uint8_t>(code)),
                    code);
  EXPECT_EQ(atlas.atlas.width, font.Atlas().width);
  EXPECT_EQ(atlas.atlas.height, font.Atlas().height);
  // Compared as a bool, so a failure says the pictures differ without printing their bytes.
  EXPECT_TRUE(atlas.atlas.pixels == font.Atlas().pixels);

  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Face(library, font.ResolvedFile().c_str(), 0, &face), 0);
  const std::u32string text = U"Счёт: 1234 / Level 10 — Ж";
  for (const char32_t cp : text) {
    // Encodes the code point as UTF-8 in one, two or three bytes, enough for this text: U+0421
    // becomes D0 A1, and the dash U+2014 becomes E2 80 94.
    const std::string cp1251 = platform::Utf8ToCp1251(
        cp < 0x80 ? std::string(1, static_cast<char>(cp))
        : cp < 0x800
            ? std::string{static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))}
            : std::string{static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                          static_cast<char>(0x80 | (cp & 0x3F))});
    ASSERT_EQ(cp1251.size(), 1u);
    const auto code = static_cast<unsigned char>(cp1251[0]);
    // The text has no question mark, so this code could only be a substitute for a character that
    // did not convert.
    ASSERT_NE(code, '?');
    const TGLGlyph& g = atlas.glyphs[code];
    ASSERT_TRUE(g.present) << code;

    const auto em = static_cast<FT_UInt>(-app::kScoreFontHeight);
    // The advance is measured at the unscaled em size. It has to be read before the second load
    // below, which overwrites the face's single glyph slot.
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, em), 0);
    ASSERT_EQ(FT_Load_Char(face, cp, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL), 0);
    EXPECT_EQ(g.advance, RoundPixels(face->glyph->advance.x)) << code;  // client pixels at every scale

    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, em * static_cast<FT_UInt>(scale)), 0);
    ASSERT_EQ(FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL), 0);
    const FT_Bitmap& bm = face->glyph->bitmap;
    EXPECT_EQ(g.bearingX, face->glyph->bitmap_left) << code;
    EXPECT_EQ(g.bearingY, face->glyph->bitmap_top) << code;
    // Fatal, because the loop below indexes FreeType's buffer with the atlas's width and height.
    ASSERT_EQ(g.width, static_cast<int>(bm.width)) << code;
    ASSERT_EQ(g.height, static_cast<int>(bm.rows)) << code;
    ASSERT_EQ(bm.pixel_mode, FT_PIXEL_MODE_GRAY);
    int differing = 0;
    // Rows in FreeType's buffer are pitch bytes apart, which may be more than the width.
    // Differences are counted so that a bad glyph gives one failure, not one per pixel.
    for (int y = 0; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x)
        differing += AlphaAt(atlas.atlas, g.atlasX + x, g.atlasY + y) != bm.buffer[y * bm.pitch + x];
    EXPECT_EQ(differing, 0) << code;
  }
  // The face goes first: closing the library also frees the faces it still holds.
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

INSTANTIATE_TEST_SUITE_P(Scales, ToolAtlas, ::testing::Values(1, 2));
