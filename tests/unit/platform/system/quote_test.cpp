// How text from outside the game is quoted in a message: a short prefix, nothing the terminal
// would obey.
#include "platform/system/quote.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;
using platform::EscapeForMessage;
using platform::QuoteForMessage;

TEST(QuoteForMessage, Table) {
  const std::string forty(40, 'a');
  const struct {
    std::string text;
    std::string quoted;
  } cases[] = {
      {"", R"("")"},
      {"2x", R"("2x")"},
      {forty, '"' + forty + '"'},            // exactly the limit: all of it
      {forty + "b", '"' + forty + "\"..."},  // one more: cut, and said so
      {std::string(100000, '7'), '"' + std::string(40, '7') + "\"..."},
      {"\x1b[31mred", R"("\x1b[31mred")"},  // ESC, so no colour or title escape runs
      {"a\nb\tc\rd", R"("a\nb\tc\rd")"},
      {"\x07\x7f"s + '\0', R"("\x07\x7f\x00")"},
      {R"(say "hi" \o/)", R"("say \"hi\" \\o/")"},
      {"шарики", R"("шарики")"},                         // UTF-8 letters stay letters
      {"\xc2\x9bK", R"("\xc2\x9bK")"},                   // the C1 control CSI, UTF-8 encoded
      {"\xc2\x9f|\xc2\xa0", "\"\\xc2\\x9f|\xc2\xa0\""},  // the last C1 control, then U+00A0
      {"\x9bK", R"("\x9bK")"},                           // CSI as a bare byte
      {"\xf0\x9f\x8e\xb1", "\"\xf0\x9f\x8e\xb1\""},      // four bytes: the billiard ball
      {"\xf4\x8f\xbf\xbf|\xf4\x90\x80\x80", "\"\xf4\x8f\xbf\xbf|\\xf4\\x90\\x80\\x80\""},  // U+10FFFF, beyond
      {"\xc0\x9b", R"("\xc0\x9b")"},                                                       // an overlong form
      {"\xe2\x82", R"("\xe2\x82")"},                                                       // a cut character
      {"\xed\xa0\x80", R"("\xed\xa0\x80")"},                                               // a surrogate
      {std::string(39, 'a') + "\x1b", '"' + std::string(39, 'a') + "\\x1b\""},             // an escape is one
      {std::string(39, 'a') + "яz", '"' + std::string(39, 'a') + "я\"..."},                // so is a letter
  };
  for (const auto& c : cases) EXPECT_EQ(QuoteForMessage(c.text), c.quoted) << EscapeForMessage(c.text);
}

TEST(EscapeForMessage, KeepsEverythingButTheEscapes) {
  const std::string longPath = "/home/" + std::string(200, 'p') + "/bin";
  EXPECT_EQ(EscapeForMessage(longPath), longPath);
  EXPECT_EQ(EscapeForMessage("/tmp/\x1b]0;x\x07/data \"q\""), "/tmp/\\x1b]0;x\\x07/data \"q\"");
}

TEST(WrapForBox, BreaksAtSpacesWithinTheWidth) {
  const struct {
    const char* text;
    std::size_t width;
    const char* wrapped;
  } cases[] = {
      {"", 10, ""},
      {"short line", 10, "short line"},     // exactly the width: one line
      {"short lines", 10, "short\nlines"},  // one over: broken at the space
      {"a bb ccc dddd", 6, "a bb\nccc\ndddd"},
      {"averyveryverylongword and", 8, "averyveryverylongword\nand"},  // never cut inside a word
      {"two\nlines kept", 20, "two\nlines kept"},
      {"шарики шарики", 6, "шарики\nшарики"},  // letters, not bytes
  };
  for (const auto& c : cases) EXPECT_EQ(platform::WrapForBox(c.text, c.width), c.wrapped) << c.text;
}
