/*
 * Rasterises a typeface into one atlas picture and lays text out as quads over it, with code page
 * 1251 as the working character set. UTF-8 text becomes one byte per character, and that byte
 * indexes the table of 256 glyphs. Build() finds the typeface, measures it, packs the glyphs and
 * stores the result; the accessors and the layout call it first, and it returns at once until
 * SetPixelScale() marks the atlas stale. Advances, ascent and line height are in client pixels,
 * while atlas positions, glyph sizes and bearings are in raster pixels, so layout divides the
 * latter by the scale.
 */
#include "platform/scene/bitmap_font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace platform {
namespace {

// Unicode code points of code page 1251's upper half (0x80..0xFF); 0 marks the one unused code.
constexpr char32_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0,      0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // C0: А..я follow in order
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Takes codes 0..255; 0xC6, for example, reads entry 0x46 and gives U+0416. A result of 0 for a
// nonzero code means the code is unused.
char32_t Cp1251ToUnicode(unsigned code) {
  return code < 0x80 ? char32_t(code) : kCp1251High[code - 0x80];
}

unsigned char UnicodeToCp1251(char32_t cp) {
  if (cp < 0x80) return static_cast<unsigned char>(cp);
  // The letters from U+0410 to U+044F are contiguous in both sets, so U+0416 becomes 0xC6 by
  // subtraction. U+0401 lies outside that run and is found by the search below, at 0xA8.
  if (cp >= 0x0410 && cp <= 0x044F) return static_cast<unsigned char>(cp - 0x0410 + 0xC0);
  // A code point of 0 has already returned above, so the 0 that marks the unused code cannot match
  // here.
  for (unsigned i = 0; i < 0x40; ++i)  // the mixed part 0x80..0xBF
    if (kCp1251High[i] == cp) return static_cast<unsigned char>(0x80 + i);
  return '?';
}

// Lies above U+10FFFF, so no decoded character can equal it.
constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes one code point at p and moves p past it. A malformed sequence yields kInvalid
// and consumes only its longest valid-looking start, so the next character survives.
char32_t NextCodePoint(const unsigned char*& p, const unsigned char* end) {
  // Reads without checking, so the caller must make sure p is not at end.
  const unsigned lead = *p++;
  if (lead < 0x80) return lead;
  int more;
  char32_t cp;
  // Only the second byte can have a narrower range; the loop widens it again for the bytes after
  // it.
  unsigned lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1; cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2; cp = lead & 0x0F;
    if (lead == 0xE0) lo = 0xA0;        // overlong
    else if (lead == 0xED) hi = 0x9F;   // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3; cp = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;        // overlong
    else if (lead == 0xF4) hi = 0x8F;   // above U+10FFFF
  } else {
    return kInvalid;  // stray continuation byte or impossible lead
  }
  for (int i = 0; i < more; ++i) {
    if (p == end) return kInvalid;
    const unsigned b = *p;
    // p stays on the offending byte, which is then decoded as a new lead: E2 82 41 yields kInvalid
    // and then 'A'.
    if (b < lo || b > hi) return kInvalid;
    lo = 0x80; hi = 0xBF;
    // Each continuation byte adds six bits: D0 96 starts as 0x10 and becomes 0x400 | 0x16, which
    // is U+0416.
    cp = (cp << 6) | (b & 0x3F);
    ++p;
  }
  return cp;
}

// Malformed input and characters outside the code page both come out as '?', one per decoding
// step.
unsigned char NextCp1251(const unsigned char*& p, const unsigned char* end) {
  const char32_t cp = NextCodePoint(p, end);
  return cp == kInvalid ? '?' : UnicodeToCp1251(cp);
}

// Owners for the C handles Build() creates; each is released once the atlas is done.
struct FtLibraryDeleter { void operator()(FT_Library l) const { FT_Done_FreeType(l); } };
struct FtFaceDeleter { void operator()(FT_Face f) const { FT_Done_Face(f); } };
struct FcPatternDeleter { void operator()(FcPattern* p) const { FcPatternDestroy(p); } };
struct FcCharSetDeleter { void operator()(FcCharSet* c) const { FcCharSetDestroy(c); } };
using FtLibraryPtr = std::unique_ptr<std::remove_pointer_t<FT_Library>, FtLibraryDeleter>;
using FtFacePtr = std::unique_ptr<std::remove_pointer_t<FT_Face>, FtFaceDeleter>;
using FcPatternPtr = std::unique_ptr<FcPattern, FcPatternDeleter>;
using FcCharSetPtr = std::unique_ptr<FcCharSet, FcCharSetDeleter>;

struct FontFile {
  std::string path;
  int index = 0;
};

bool SameName(const char* a, const std::string& b) {
  // Comparing lengths first keeps std::equal from running past the end of a.
  return std::strlen(a) == b.size() &&
         std::equal(b.begin(), b.end(), a, [](char x, char y) {
           // std::tolower is undefined for negative values, which a plain char above 0x7F may
           // hold, hence the casts.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

FontFile FileOf(FcPattern* match) {
  // The string fontconfig hands back belongs to match, so the path is copied into the result
  // before the caller destroys the pattern.
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch || !file) return {};
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  return {reinterpret_cast<const char*>(file), index};
}

// fontconfig's best match for family; with mustHave != 0 the match must also cover that
// character, otherwise its family must be the one asked for (fontconfig always answers
// with something, usually not what was asked).
FontFile MatchFamily(const std::string& family, char32_t mustHave) {
  FcPatternPtr pattern(FcPatternCreate());
  if (!pattern) return {};
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  if (mustHave) {
    FcCharSetPtr wanted(FcCharSetCreate());
    FcCharSetAddChar(wanted.get(), mustHave);
    FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted.get());  // copies the set
  }
  // The configuration's rules and then the defaults have to fill in the pattern before
  // FcFontMatch, which expects both.
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  FcPatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
  if (!match || result != FcResultMatch) return {};
  if (mustHave) {
    FcCharSet* covered = nullptr;
    if (FcPatternGetCharSet(match.get(), FC_CHARSET, 0, &covered) != FcResultMatch ||
        !FcCharSetHasChar(covered, mustHave))
      return {};
  } else {
    // A font can list several family names, such as translated ones, so each is compared until one
    // fits.
    bool same = false;
    FcChar8* name = nullptr;
    for (int i = 0; !same && FcPatternGetString(match.get(), FC_FAMILY, i, &name) == FcResultMatch; ++i)
      same = name && SameName(reinterpret_cast<const char*>(name), family);
    if (!same) return {};
  }
  return FileOf(match.get());
}

FtFacePtr OpenFace(FT_Library library, const FontFile& font) {
  // An empty path is how MatchFamily reports that it found nothing.
  if (font.path.empty()) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(library, font.path.c_str(), font.index, &face) != 0) return nullptr;
  return FtFacePtr(face);
}

// FreeType measures in 1/64 pixel: 736 is 11.5 px and rounds to 12. Halves go away from zero, so
// -224 (-3.5 px) gives -4.
int RoundPixels(FT_Pos v) { return static_cast<int>(std::lround(static_cast<double>(v) / 64.0)); }

// 300 gives 512, a value that is already a power of two stays as it is, and 0 gives 1.
std::uint32_t NextPowerOfTwo(std::uint32_t v) {
  std::uint32_t p = 1;
  while (p < v) p <<= 1;
  return p;
}

}  // namespace

std::string Utf8ToCp1251(const std::string& utf8) {
  std::string out;
  // Each decoding step consumes at least one byte and emits exactly one, so the result never
  // outgrows the input.
  out.reserve(utf8.size());
  auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* end = p + utf8.size();
  while (p != end) out.push_back(static_cast<char>(NextCp1251(p, end)));
  return out;
}

// Works in locals and stores into the members only at the end, so an exception on the way leaves
// the previous atlas in place and built_ false, and the next call tries again. Height must not be
// 0, and the character range must lie within 0..255.
void TGLWindowsBitmapFont::Build() {
  if (built_) return;
  assert(Height != 0);
  assert(FirstChar >= 0 && FirstChar <= LastChar && LastChar <= 255);

  FT_Library rawLibrary = nullptr;
  if (FT_Init_FreeType(&rawLibrary) != 0) throw std::runtime_error("bitmap font: FreeType failed to start");
  // Declared before face so that it is destroyed after it: FT_Done_FreeType also frees the faces
  // still open, and releasing a face afterwards would touch freed memory.
  FtLibraryPtr library(rawLibrary);

  // The typeface asked for, else a sans that covers Cyrillic, else DejaVu's usual file.
  constexpr char32_t kCyrillicZhe = 0x0416;
  FontFile chosen;
  FtFacePtr face;
  if (FcInit()) {
    // No Cyrillic is demanded of the typeface asked for; letters it lacks are left out of the
    // layout.
    chosen = MatchFamily(FontName, 0);
    face = OpenFace(library.get(), chosen);
    // Also taken when a match was found but FreeType could not open its file.
    if (!face) {
      chosen = MatchFamily("DejaVu Sans", kCyrillicZhe);
      face = OpenFace(library.get(), chosen);
    }
  }
  if (!face) {
    chosen = {FallbackFile, 0};
    face = OpenFace(library.get(), chosen);
    // This file was not chosen through fontconfig's coverage check, so the same letter is looked
    // up in the face itself.
    if (face && FT_Get_Char_Index(face.get(), kCyrillicZhe) == 0) face.reset();
  }
  if (!face)
    throw std::runtime_error("bitmap font: no typeface \"" + FontName +
                             "\" and no Cyrillic sans fallback (DejaVu Sans, " + FallbackFile + ")");
  if (!FT_IS_SCALABLE(face.get()))
    throw std::runtime_error("bitmap font: " + chosen.path + " is not a scalable typeface");

  // Negative: the em height in pixels; positive: the whole cell (ascender + descender).
  const auto sizeFace = [&](int factor) {
    FT_Error sizeError;
    // At factor 2, a Height of -20 asks for a 40 px em, while 20 asks for a 40 px cell, passed as
    // 20 * 2 * 64 = 2560 units of 1/64 pixel.
    if (Height < 0) {
      sizeError = FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(-Height * factor));
    } else {
      FT_Size_RequestRec request{};
      request.type = FT_SIZE_REQUEST_TYPE_CELL;
      request.height = static_cast<FT_Long>(Height) * factor * 64;
      sizeError = FT_Request_Size(face.get(), &request);
    }
    if (sizeError != 0)
      throw std::runtime_error("bitmap font: cannot size " + chosen.path + " to " + std::to_string(Height) +
                               " px" + (factor > 1 ? " at scale " + std::to_string(factor) : ""));
  };
  const int scale = pixelScale_;
  sizeFace(1);

  // A reference into the face, which sizeFace(scale) below overwrites. The line measures must
  // therefore be taken here, while the face still has its client size.
  const FT_Size_Metrics& metrics = face->size->metrics;
  const int ascent = RoundPixels(metrics.ascender);
  // FreeType gives the descender as negative below the baseline; negated, it can be added to the
  // ascent.
  const int descent = -RoundPixels(metrics.descender);
  // Never closer than the face's full extent, so descenders do not touch the next line.
  const int lineHeight = std::max(RoundPixels(metrics.height), ascent + descent);

  // Advances come from the face at its client size, so a text lays out alike at every scale;
  // only the glyphs' pictures are rasterised larger.
  std::array<int, 256> clientAdvance;
  // -1 means no advance was measured, either because the scale is 1 or because the glyph did not
  // load; the packing loop then uses the rendered glyph's advance.
  clientAdvance.fill(-1);
  if (scale > 1) {
    for (int code = FirstChar; code <= LastChar; ++code) {
      const char32_t cp = Cp1251ToUnicode(static_cast<unsigned>(code));
      // U+0000 is legitimate only for code 0; for any other code it marks the unused entry, which
      // gets index 0, the missing glyph.
      const FT_UInt index = cp == 0 && code != 0 ? 0 : FT_Get_Char_Index(face.get(), cp);
      if (index != 0 && FT_Load_Glyph(face.get(), index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) == 0)
        clientAdvance[static_cast<std::size_t>(code)] = RoundPixels(face->glyph->advance.x);
    }
    sizeFace(scale);
  }

  // Shelf packing: glyphs left to right, 2 px apart and 1 px off the edges, so linear
  // filtering never mixes neighbours.
  const int kAtlasWidth = 512 * scale;
  constexpr int kPad = 2;
  struct Pending {
    int code;
    std::vector<std::uint8_t> coverage;  // width * height
  };
  std::array<TGLGlyph, 256> glyphs{};
  std::vector<Pending> pending;
  int penX = kPad / 2, penY = kPad / 2, shelf = 0;
  for (int code = FirstChar; code <= LastChar; ++code) {
    const char32_t cp = Cp1251ToUnicode(static_cast<unsigned>(code));
    if (cp == 0 && code != 0) continue;
    const FT_UInt index = FT_Get_Char_Index(face.get(), cp);
    if (index == 0) continue;  // not in the typeface: Layout skips it
    if (FT_Load_Glyph(face.get(), index, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) != 0)
      continue;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    TGLGlyph& g = glyphs[static_cast<std::size_t>(code)];
    // Set before the empty-picture test, so that a space counts as present and moves the pen
    // although it has nothing to draw.
    g.present = true;
    const int advance = clientAdvance[static_cast<std::size_t>(code)];
    // The fallback at scale 1 is the plain rounded advance; at larger scales the division
    // truncates, so 23 px at scale 2 gives 11.
    g.advance = advance >= 0 ? advance : RoundPixels(slot->advance.x) / scale;
    g.bearingX = slot->bitmap_left;
    g.bearingY = slot->bitmap_top;
    g.width = static_cast<int>(bitmap.width);
    g.height = static_cast<int>(bitmap.rows);
    if (g.width == 0 || g.height == 0) {
      g.width = g.height = 0;
      continue;
    }
    // A glyph this wide would not fit even on an empty shelf: at scale 1 the widest allowed is 510
    // px, which leaves 1 px at each side.
    if (g.width + kPad > kAtlasWidth)
      throw std::runtime_error("bitmap font: glyph too wide for the atlas at " + std::to_string(Height) + " px");
    // With a width of 512 and the pen at 500, a glyph of 11 px still fits, whereas one of 12 px
    // opens a new shelf below the tallest glyph of this one.
    if (penX + g.width + kPad / 2 > kAtlasWidth) {
      penX = kPad / 2;
      penY += shelf + kPad;
      shelf = 0;
    }
    g.atlasX = penX;
    g.atlasY = penY;
    penX += g.width + kPad;
    shelf = std::max(shelf, g.height);

    // The glyph slot is reused by the next FT_Load_Glyph, and the atlas height is not known yet,
    // so the coverage is copied aside.
    Pending p{code, std::vector<std::uint8_t>(static_cast<std::size_t>(g.width) * g.height)};
    for (int row = 0; row < g.height; ++row) {
      // Rows are pitch bytes apart, which can differ from the width, so the source steps by pitch
      // and the packed copy by width.
      const unsigned char* src = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
      std::uint8_t* dst = p.coverage.data() + static_cast<std::size_t>(row) * g.width;
      if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        // One bit per pixel, highest bit first: column 10 is bit 0x20 of byte 1.
        for (int col = 0; col < g.width; ++col) dst[col] = (src[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
      } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        const int grays = std::max(2, static_cast<int>(bitmap.num_grays));
        // Stretches other grey ranges to 0..255: with 17 levels, 8 becomes 8 * 255 / 16 = 127. The
        // minimum of 2 levels above keeps the divisor from being 0.
        for (int col = 0; col < g.width; ++col)
          dst[col] = grays == 256 ? src[col] : static_cast<std::uint8_t>(src[col] * 255 / (grays - 1));
      } else {
        throw std::runtime_error("bitmap font: unexpected glyph pixel format in " + chosen.path);
      }
    }
    pending.push_back(std::move(p));
  }

  // White everywhere, even where transparent, so filtering at glyph edges never darkens.
  TGLImage atlas;
  atlas.width = kAtlasWidth;
  // The last shelf's bottom plus the 1 px edge: penY 205 and shelf 20 need 226 rows and get 256.
  atlas.height = static_cast<int>(NextPowerOfTwo(static_cast<std::uint32_t>(penY + shelf + kPad / 2)));
  atlas.channels = 4;
  atlas.bitDepth = 8;
  atlas.pixels.assign(atlas.rowBytes() * static_cast<std::size_t>(atlas.height), 255);
  for (std::size_t i = 3; i < atlas.pixels.size(); i += 4) atlas.pixels[i] = 0;
  for (const Pending& p : pending) {
    const TGLGlyph& g = glyphs[static_cast<std::size_t>(p.code)];
    for (int row = 0; row < g.height; ++row) {
      std::uint8_t* dst = atlas.pixels.data() + static_cast<std::size_t>(g.atlasY + row) * atlas.rowBytes() +
                          static_cast<std::size_t>(g.atlasX) * 4;
      const std::uint8_t* src = p.coverage.data() + static_cast<std::size_t>(row) * g.width;
      // Coverage goes into the alpha byte alone; the colour bytes stay 255.
      for (int col = 0; col < g.width; ++col) dst[col * 4 + 3] = src[col];
    }
  }

  atlas_ = std::move(atlas);
  glyphs_ = glyphs;
  lineHeight_ = lineHeight;
  ascent_ = ascent;
  file_ = chosen.path;
  built_ = true;
  // Whoever keeps an uploaded copy of the atlas can tell from the changed number that it must be
  // uploaded again.
  ++generation_;
}

void TGLWindowsBitmapFont::SetPixelScale(int scale) {
  // Keeps the scale at 1 or more, so the divisions by it in Build() and LayoutCodes() cannot meet
  // 0.
  scale = std::clamp(scale, 1, 8);
  if (scale == pixelScale_) return;
  pixelScale_ = scale;
  built_ = false;  // rasterised again at the next use
}

// The reference is to a member, so its contents and pixel buffer are replaced when a later call
// rebuilds after a scale change.
const TGLImage& TGLWindowsBitmapFont::Atlas() {
  Build();
  return atlas_;
}

// A code that the typeface lacks, or that lies outside FirstChar..LastChar, gives an entry whose
// present flag is not set.
const TGLGlyph& TGLWindowsBitmapFont::Glyph(std::uint8_t code) {
  Build();
  return glyphs_[code];
}

int TGLWindowsBitmapFont::LineHeight() {
  Build();
  return lineHeight_;
}

int TGLWindowsBitmapFont::Ascent() {
  Build();
  return ascent_;
}

std::string TGLWindowsBitmapFont::ResolvedFile() {
  Build();
  return file_;
}

std::vector<TGLGlyphQuad> TGLWindowsBitmapFont::Layout(const std::string& utf8, float x, float y) {
  return LayoutCodes(Utf8ToCp1251(utf8), x, y);
}

// x and y are the top-left corner of the first line in client pixels. Codes without a glyph add
// neither a quad nor an advance, and a newline returns the pen to x, one line height lower.
std::vector<TGLGlyphQuad> TGLWindowsBitmapFont::LayoutCodes(const std::string& cp1251, float x, float y) {
  Build();
  std::vector<TGLGlyphQuad> quads;
  quads.reserve(cp1251.size());
  const auto scale = static_cast<float>(pixelScale_);
  float penX = x;
  float baseline = y + static_cast<float>(ascent_);
  for (const char c : cp1251) {
    const auto code = static_cast<unsigned char>(c);
    if (code == '\n') {
      penX = x;
      baseline += static_cast<float>(lineHeight_);
      continue;
    }
    const TGLGlyph& g = glyphs_[code];
    if (!g.present) continue;
    if (g.width > 0 && g.height > 0) {
      const float x0 = penX + static_cast<float>(g.bearingX) / scale;
      // The bearing counts upwards from the baseline while y grows downwards, hence the
      // subtraction: with baseline 20, bearing 24 and scale 2 the top is at 8.
      const float y0 = baseline - static_cast<float>(g.bearingY) / scale;
      // The corners are in client pixels, but the atlas rectangle stays in raster pixels: at scale
      // 2 a 24 px wide picture covers 12 client pixels.
      quads.push_back({x0, y0, x0 + static_cast<float>(g.width) / scale, y0 + static_cast<float>(g.height) / scale,
                       g.atlasX, g.atlasY, g.width, g.height});
    }
    // Not divided by the scale, because Build() already stored the advance in client pixels.
    penX += static_cast<float>(g.advance);
  }
  return quads;
}

}  // namespace platform
