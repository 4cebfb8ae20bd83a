/*
 * Caches a text's glyph boxes and lays them out again only when the font, its generation, the text
 * or the position differs from the last call.
 */
#include <exception>

#include "platform/scene/glyph_atlas.h"
#include "platform/scene/sprites.h"

namespace platform {

const std::vector<TGLGlyphQuad>& TGLHUDText::GlyphBoxes() {
  LaidOut& l = laidOut_;
  const std::uint64_t generation = BitmapFont != nullptr ? BitmapFont->Generation() : 0;
  if (l.valid && l.font == BitmapFont && l.generation == generation && l.text == Text && l.x == Position.x &&
      l.y == Position.y)
    return l.boxes;
  l.boxes.clear();
  if (BitmapFont != nullptr) {
    try {
      l.boxes = BitmapFont->LayoutCodes(Text, Position.x, Position.y);
    } catch (const std::exception&) {
      // No usable typeface: nothing is drawn there, so nothing can be hit there either.
      l.boxes.clear();
    }
  }
  l.font = BitmapFont;
  // Read again because the layout may have built the font and raised the generation; storing the
  // earlier value would force another layout next time.
  l.generation = BitmapFont != nullptr ? BitmapFont->Generation() : 0;
  l.text = Text;
  l.x = Position.x;
  l.y = Position.y;
  l.valid = true;
  return l.boxes;
}

}  // namespace platform
