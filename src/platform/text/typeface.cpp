/*
 * Finds a font file and opens it with FreeType, trying the requested family, then a Cyrillic sans,
 * then the caller's fallback file. The fontconfig steps yield only a path and face index, which
 * OpenFace turns into an open face. An empty path stands for "not found", so a failed lookup and a
 * failed open both lead on to the next candidate.
 */
#include "platform/text/typeface.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>

namespace platform::text {
namespace {

using FcPatternPtr = CHandle<FcPattern, FcPatternDestroy>;
using FcCharSetPtr = CHandle<FcCharSet, FcCharSetDestroy>;

// One letter stands for Cyrillic coverage as a whole: a fallback that has it is accepted.
constexpr char32_t kCyrillicZhe = 0x0416;

struct FontFile {
  std::string path;
  int index = 0;
};

// Lengths are compared first because std::equal reads b.size() characters from a.
bool SameName(const char* a, const std::string& b) {
  return std::strlen(a) == b.size() && std::equal(b.begin(), b.end(), a, [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The string belongs to the pattern, so it is copied into the result before the caller destroys
// the match. The index stays 0 when the pattern gives none.
FontFile FileOf(FcPattern* match) {
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch || !file) return {};
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  return {reinterpret_cast<const char*>(file), index};
}

// Whether fontconfig's answer is what was asked for: one of its families is `family`.
bool IsFamily(FcPattern* match, const std::string& family) {
  FcChar8* name = nullptr;
  // A font may list several family names; the loop stops at the first index with no entry.
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
    if (name && SameName(reinterpret_cast<const char*>(name), family)) return true;
  return false;
}

bool Covers(FcPattern* match, char32_t character) {
  FcCharSet* covered = nullptr;
  return FcPatternGetCharSet(match, FC_CHARSET, 0, &covered) == FcResultMatch &&
         FcCharSetHasChar(covered, character);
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
  // Both substitutions have to precede FcFontMatch, which expects a pattern already completed by
  // the configuration and defaults.
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  FcPatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
  if (!match || result != FcResultMatch) return {};
  const bool fits = mustHave ? Covers(match.get(), mustHave) : IsFamily(match.get(), family);
  return fits ? FileOf(match.get()) : FontFile{};
}

FtFacePtr OpenFace(FT_Library library, const FontFile& font) {
  if (font.path.empty()) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(library, font.path.c_str(), font.index, &face) != 0) return nullptr;
  return FtFacePtr(face);
}

}  // namespace

Typeface ChooseTypeface(const std::string& family, const std::string& fallbackFile) {
  FT_Library rawLibrary = nullptr;
  if (FT_Init_FreeType(&rawLibrary) != 0) throw std::runtime_error("bitmap font: FreeType failed to start");
  Typeface t;
  // Owned from here on, so the throws below also shut the library down.
  t.library.reset(rawLibrary);

  FontFile chosen;
  if (FcInit()) {
    chosen = MatchFamily(family, 0);
    t.face = OpenFace(t.library.get(), chosen);
    if (!t.face) {
      chosen = MatchFamily("DejaVu Sans", kCyrillicZhe);
      t.face = OpenFace(t.library.get(), chosen);
    }
  }
  if (!t.face) {
    chosen = {fallbackFile, 0};
    t.face = OpenFace(t.library.get(), chosen);
    // This file did not come through fontconfig's coverage check, so the opened face is asked
    // directly; dropping it leads to the error below.
    if (t.face && FT_Get_Char_Index(t.face.get(), kCyrillicZhe) == 0) t.face.reset();
  }
  if (!t.face)
    throw std::runtime_error("bitmap font: no typeface \"" + family +
                             "\" and no Cyrillic sans fallback (DejaVu Sans, " + fallbackFile + ")");
  // Glyphs are requested at arbitrary pixel heights, while a bitmap-only face offers just its
  // fixed sizes.
  if (!FT_IS_SCALABLE(t.face.get()))
    throw std::runtime_error("bitmap font: " + chosen.path + " is not a scalable typeface");
  t.path = chosen.path;
  return t;
}

}  // namespace platform::text
