#pragma once
// Code page 1251, the codes the game's texts and bitmap fonts are in.
#include <string>

namespace platform {

// UTF-8 to code page 1251 (unmappable characters become '?').
std::string Utf8ToCp1251(const std::string& utf8);

// The Unicode code point of a code page 1251 code; 0 for the one unused code (0x98).
char32_t Cp1251ToUnicode(unsigned code);

}  // namespace platform
