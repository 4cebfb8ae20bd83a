#include "platform/system/quote.h"

#include <algorithm>

namespace platform {
namespace {

// The length of the well-formed UTF-8 character at the start of s; 0 for a byte that starts
// none (a stray continuation byte, an overlong form, a surrogate, a cut sequence) and for the
// C1 controls U+0080 to U+009F, which some terminals obey like ESC sequences.
std::size_t Utf8Length(std::string_view s) {
  const auto byte = [&s](std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
  const unsigned lead = byte(0);
  std::size_t length = 0;
  unsigned low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    if (lead == 0xC2) low = 0xA0;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return length;
}

// Appends one character of s (escaped where it must be) and returns how many bytes it took.
std::size_t AppendOne(std::string& out, std::string_view s, bool quoted) {
  const auto c = static_cast<unsigned char>(s[0]);
  if (c >= 0x80) {
    if (const std::size_t n = Utf8Length(s); n > 0) {
      out.append(s.substr(0, n));
      return n;
    }
  }
  switch (c) {
    case '\n': out += "\\n"; return 1;
    case '\t': out += "\\t"; return 1;
    case '\r': out += "\\r"; return 1;
    case '"':
    case '\\':
      if (quoted) out += '\\';
      out += static_cast<char>(c);
      return 1;
    default: break;
  }
  if (c < 0x20 || c >= 0x7F) {
    constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 15];
    return 1;
  }
  out += static_cast<char>(c);
  return 1;
}

}  // namespace

std::string QuoteForMessage(std::string_view text, std::size_t maxChars) {
  std::string out = "\"";
  std::size_t shown = 0;
  while (!text.empty() && shown < maxChars) {
    text.remove_prefix(AppendOne(out, text, true));
    ++shown;
  }
  out += '"';
  if (!text.empty()) out += "...";
  return out;
}

std::string EscapeForMessage(std::string_view text) {
  std::string out;
  while (!text.empty()) text.remove_prefix(AppendOne(out, text, false));
  return out;
}

namespace {

std::size_t charsOf(std::string_view s) {
  std::size_t n = 0;
  for (const char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0u) != 0x80u) ++n;
  return n;
}

}  // namespace

std::string WrapForBox(std::string_view text, std::size_t width) {
  std::string out;
  std::size_t column = 0;  // characters on the current line
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t end = std::min(text.find_first_of(" \n", at), text.size());
    const std::string_view word = text.substr(at, end - at);
    if (!word.empty()) {
      const std::size_t n = charsOf(word);
      if (column > 0 && column + 1 + n > width) {
        out += '\n';
        column = 0;
      } else if (column > 0) {
        out += ' ';
        ++column;
      }
      out += word;
      column += n;
    }
    if (end < text.size() && text[end] == '\n') {
      out += '\n';
      column = 0;
    }
    at = end + 1;
  }
  return out;
}

}  // namespace platform
