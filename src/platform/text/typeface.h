#pragma once
// The first step of building a bitmap font: choosing and opening its typeface.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <type_traits>

#include "platform/system/c_handle.h"

namespace platform::text {

using FtLibraryPtr = CHandle<std::remove_pointer_t<FT_Library>, FT_Done_FreeType>;
using FtFacePtr = CHandle<std::remove_pointer_t<FT_Face>, FT_Done_Face>;

// An open face and the FreeType instance it belongs to (the face is closed first).
struct Typeface {
  FtLibraryPtr library;
  FtFacePtr face;
  std::string path;
};

// The typeface `family` as fontconfig knows it, else a sans that covers Cyrillic, else
// fallbackFile when it covers Cyrillic. Throws std::runtime_error when FreeType does not
// start, none of them opens, or the one found is not scalable.
Typeface ChooseTypeface(const std::string& family, const std::string& fallbackFile);

}  // namespace platform::text
