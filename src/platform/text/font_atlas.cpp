/*
 * Turns a bitmap font's metrics and atlas into one byte string and back, and moves that string to
 * and from disk. A text header of one item per line ends at the line "coverage", and one raw alpha
 * byte per texel follows; colour is not stored, so parsing fills it in as white. The parser feeds
 * header lines one by one into a FontAtlas, with HeaderSeen remembering which of the lines that
 * glyphs depend on have come, then checks that the remaining bytes match the atlas size.
 */
#include "platform/text/font_atlas.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace platform {
namespace {

// A text header a person can read, then the coverage bytes row by row.
constexpr const char* kMagic = "chainballs font atlas 1";
constexpr int kMaxSide = 8192;
constexpr int kMaxScale = 8;

[[noreturn]] void Fail(const std::string& name, const std::string& why) {
  throw std::runtime_error("font atlas " + name + ": " + why);
}

}  // namespace

std::string SerialiseFontAtlas(const FontAtlas& font) {
  // Checking the size here keeps the number of coverage bytes written equal to the width times
  // height that the parser will demand.
  if (font.atlas.channels != 4 || font.atlas.bitDepth != 8 ||
      font.atlas.pixels.size() != font.atlas.rowBytes() * static_cast<std::size_t>(font.atlas.height))
    throw std::invalid_argument("font atlas: the picture must be RGBA 8-bit");
  std::ostringstream out;
  out << kMagic << '\n'
      << "face " << font.face << '\n'
      << "height " << font.height << '\n'
      << "scale " << font.pixelScale << '\n'
      << "line " << font.lineHeight << '\n'
      << "ascent " << font.ascent << '\n'
      << "chars " << font.firstChar << ' ' << font.lastChar << '\n'
      << "atlas " << font.atlas.width << ' ' << font.atlas.height << '\n';
  // Glyph lines follow "chars" and "atlas" because ParseGlyph refuses a glyph that comes before
  // either.
  for (int code = 0; code < 256; ++code) {
    const TGLGlyph& g = font.glyphs[static_cast<std::size_t>(code)];
    if (!g.present) continue;
    out << "glyph " << code << ' ' << g.atlasX << ' ' << g.atlasY << ' ' << g.width << ' ' << g.height << ' '
        << g.bearingX << ' ' << g.bearingY << ' ' << g.advance << '\n';
  }
  out << "coverage\n";
  std::string body;
  body.reserve(font.atlas.pixels.size() / 4);
  // Starts at the first texel's alpha and steps a whole RGBA texel: 8 pixel bytes give bytes 3 and
  // 7.
  for (std::size_t i = 3; i < font.atlas.pixels.size(); i += 4)
    body.push_back(static_cast<char>(font.atlas.pixels[i]));
  return out.str() + body;
}

namespace {

// Flags are needed because the values cannot tell: "chars 0 0" is a valid range and equals
// FontAtlas's defaults.
struct HeaderSeen {
  bool atlas = false;
  bool chars = false;
};

void ParseGlyph(std::istringstream& in, const std::string& line, const std::string& name,
                const HeaderSeen& seen, FontAtlas& font) {
  int code = -1;
  TGLGlyph g;
  in >> code >> g.atlasX >> g.atlasY >> g.width >> g.height >> g.bearingX >> g.bearingY >> g.advance;
  // A failed read makes the later ones fail too, so one test covers a missing or non-numeric value
  // anywhere in the line.
  if (!in) Fail(name, "malformed line \"" + line + "\"");
  if (!seen.atlas || !seen.chars) Fail(name, "a glyph comes before the atlas size and character range");
  if (code < font.firstChar || code > font.lastChar)
    Fail(name, "glyph code outside the character range in \"" + line + "\"");
  if (font.glyphs[static_cast<std::size_t>(code)].present)
    Fail(name, "glyph " + std::to_string(code) + " given twice");
  // A box may touch the far edge: in an atlas 512 wide, x 500 with width 12 ends at 512 and
  // passes, while width 13 is refused.
  if (g.width < 0 || g.height < 0 || g.atlasX < 0 || g.atlasY < 0 || g.atlasX + g.width > font.atlas.width ||
      g.atlasY + g.height > font.atlas.height)
    Fail(name, "glyph box outside the atlas in \"" + line + "\"");
  g.present = true;
  font.glyphs[static_cast<std::size_t>(code)] = g;
}

// One "key values" line of the header; every value must be read and nothing may follow.
void ParseHeaderLine(const std::string& line, const std::string& name, HeaderSeen& seen, FontAtlas& font) {
  std::istringstream in(line);
  std::string key;
  in >> key;
  if (key == "face") {
    // Takes the rest of the line after "face ", so a file name with spaces survives, and returns
    // early because the check for trailing words would reject it.
    font.face = line.size() > 5 ? line.substr(5) : std::string();
    return;
  }
  if (key == "height") {
    in >> font.height;
  } else if (key == "scale") {
    in >> font.pixelScale;
    // Tested only after a successful read; a failed one is reported as malformed at the end.
    if (in && (font.pixelScale < 1 || font.pixelScale > kMaxScale))
      Fail(name, "scale out of range in \"" + line + "\"");
  } else if (key == "line") {
    in >> font.lineHeight;
  } else if (key == "ascent") {
    in >> font.ascent;
  } else if (key == "chars") {
    in >> font.firstChar >> font.lastChar;
    if (in && (font.firstChar < 0 || font.firstChar > font.lastChar || font.lastChar > 255))
      Fail(name, "character range out of 0..255 in \"" + line + "\"");
    seen.chars = true;
  } else if (key == "atlas") {
    in >> font.atlas.width >> font.atlas.height;
    if (in && (font.atlas.width < 1 || font.atlas.height < 1 || font.atlas.width > kMaxSide ||
               font.atlas.height > kMaxSide))
      Fail(name, "atlas size out of 1.." + std::to_string(kMaxSide) + " in \"" + line + "\"");
    seen.atlas = true;
  } else if (key == "glyph") {
    ParseGlyph(in, line, name, seen, font);
  } else {
    // An empty line ends up here too, since its key stays empty.
    Fail(name, "unknown line \"" + line + "\"");
  }
  std::string rest;
  // "scale 2 x" fails because "x" is left over; trailing blanks alone pass.
  if (!in || (in >> rest)) Fail(name, "malformed line \"" + line + "\"");
}

}  // namespace

FontAtlas ParseFontAtlas(const std::string& bytes, const std::string& name) {
  FontAtlas font;
  std::size_t pos = 0;
  const auto nextLine = [&]() -> std::string {
    const std::size_t end = bytes.find('\n', pos);
    if (end == std::string::npos) Fail(name, "ends inside its header");
    std::string line = bytes.substr(pos, end - pos);
    pos = end + 1;
    return line;
  };
  if (nextLine() != kMagic)
    Fail(name, "not a font atlas (first line is not \"" + std::string(kMagic) + "\")");
  HeaderSeen seen;
  // nextLine leaves pos just past each newline, so when the loop ends pos is at the first coverage
  // byte.
  for (std::string line = nextLine(); line != "coverage"; line = nextLine())
    ParseHeaderLine(line, name, seen, font);
  if (!seen.atlas) Fail(name, "no atlas size");
  if (!seen.chars) Fail(name, "no character range");

  const std::size_t texels = static_cast<std::size_t>(font.atlas.width) *
                             static_cast<std::size_t>(font.atlas.height);
  // Coverage is measured by length, not by lines, since a coverage byte may itself equal a
  // newline.
  if (bytes.size() - pos != texels)
    Fail(name, "coverage holds " + std::to_string(bytes.size() - pos) + " bytes, the atlas needs " +
                   std::to_string(texels));
  font.atlas.channels = 4;
  font.atlas.bitDepth = 8;
  font.atlas.pixels.assign(texels * 4, 255);
  for (std::size_t i = 0; i < texels; ++i)
    font.atlas.pixels[i * 4 + 3] = static_cast<std::uint8_t>(bytes[pos + i]);
  return font;
}

FontAtlas ReadFontAtlas(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(path, "cannot be opened");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) Fail(path, "cannot be read");
  return ParseFontAtlas(bytes, path);
}

void WriteFontAtlas(const FontAtlas& font, const std::string& path) {
  // Serialising before opening means a rejected atlas throws while the old file is still intact.
  const std::string bytes = SerialiseFontAtlas(font);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes buffered bytes, so the test below also catches a write that fails only then,
  // as well as a failed open.
  out.close();
  if (!out) throw std::runtime_error("font atlas " + path + ": cannot be written");
}

}  // namespace platform
