#pragma once
// Text that comes from outside the game (an option, an environment variable, a folder's name)
// as a message on the terminal or in a box shows it.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::size_t kQuotedChars = 40;

// text in double quotes: at most maxChars characters of it, then "..." after the closing quote
// when more follow. Control characters, quotes, backslashes and bytes that are no UTF-8 show
// as C escapes (\n, \", \x1b), so a crafted value neither floods the terminal nor drives it;
// an escape counts as one character.
std::string QuoteForMessage(std::string_view text, std::size_t maxChars = kQuotedChars);

// text as is, but for the escapes QuoteForMessage makes; nothing is cut.
std::string EscapeForMessage(std::string_view text);

// text broken into lines of at most width characters (UTF-8 sequences count as one) at its
// spaces, for a message box that does not wrap; a word longer than a line stands alone on its
// own. Line breaks already there stay.
std::string WrapForBox(std::string_view text, std::size_t width = 80);

}  // namespace platform
