// The bitmap font for builds without FreeType: the game's own rasteriser draws it here, at the
// main form's typeface and size, so the browser shows the very glyphs the desktop does.
#include <filesystem>

#include "app/score_font.h"
#include "common.h"
#include "platform/text/bitmap_font.h"
#include "platform/text/font_atlas.h"

namespace assetgen {

void write_font_atlas(const fs::path& out_dir, int scale) {
  platform::TGLWindowsBitmapFont font;
  font.FontName = app::kScoreFontName;
  font.Height = app::kScoreFontHeight;
  font.FirstChar = app::kScoreFontFirstChar;
  font.LastChar = app::kScoreFontLastChar;
  font.SetPixelScale(scale);

  platform::FontAtlas atlas;
  atlas.face = fs::path(font.ResolvedFile()).filename().string();
  atlas.height = font.Height;
  atlas.pixelScale = font.PixelScale();
  atlas.lineHeight = font.LineHeight();
  atlas.ascent = font.Ascent();
  atlas.firstChar = font.FirstChar;
  atlas.lastChar = font.LastChar;
  for (int code = 0; code < 256; ++code)
    atlas.glyphs[static_cast<std::size_t>(code)] = font.Glyph(static_cast<std::uint8_t>(code));
  atlas.atlas = font.Atlas();

  const fs::path file = web_font_atlas_file(out_dir, scale);
  ensure_dir(file.parent_path());
  platform::WriteFontAtlas(atlas, file.string());
}

}  // namespace assetgen
