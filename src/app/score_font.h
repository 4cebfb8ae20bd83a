#pragma once

// The score line's font as the main form sets it up; the asset tool draws the same one into
// the atlas of builds without FreeType.
namespace app {

inline constexpr const char* kScoreFontName = "Rublik";
inline constexpr int kScoreFontHeight = -21;    // negative: the em height in client pixels
inline constexpr int kScoreFontFirstChar = 32;  // code page 1251
inline constexpr int kScoreFontLastChar = 255;

}  // namespace app
