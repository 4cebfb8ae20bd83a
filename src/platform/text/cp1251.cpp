#include "platform/text/cp1251.h"

namespace platform {
namespace {

// Unicode code points of code page 1251's upper half (0x80..0xFF); 0 marks the one unused code.
constexpr char32_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0,      0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // C0: А..я follow in order
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

unsigned char UnicodeToCp1251(char32_t cp) {
  if (cp < 0x80) return static_cast<unsigned char>(cp);
  if (cp >= 0x0410 && cp <= 0x044F) return static_cast<unsigned char>(cp - 0x0410 + 0xC0);
  for (unsigned i = 0; i < 0x40; ++i)  // the mixed part 0x80..0xBF
    if (kCp1251High[i] == cp) return static_cast<unsigned char>(0x80 + i);
  return '?';
}

constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes one code point at p and moves p past it. A malformed sequence yields kInvalid
// and consumes only its longest valid-looking start, so the next character survives.
char32_t NextCodePoint(const unsigned char*& p, const unsigned char* end) {
  const unsigned lead = *p++;
  if (lead < 0x80) return lead;
  // Each lead byte's count of continuation bytes, its payload bits and the range allowed for
  // the second byte, narrowed where the sequence would be overlong, a surrogate or above
  // U+10FFFF.
  struct Lead {
    unsigned first, last;
    int more;
    unsigned payload, lo, hi;
  };
  static constexpr Lead kLeads[] = {
      {0xC2, 0xDF, 1, 0x1F, 0x80, 0xBF}, {0xE0, 0xE0, 2, 0x0F, 0xA0, 0xBF}, {0xE1, 0xEC, 2, 0x0F, 0x80, 0xBF},
      {0xED, 0xED, 2, 0x0F, 0x80, 0x9F}, {0xEE, 0xEF, 2, 0x0F, 0x80, 0xBF}, {0xF0, 0xF0, 3, 0x07, 0x90, 0xBF},
      {0xF1, 0xF3, 3, 0x07, 0x80, 0xBF}, {0xF4, 0xF4, 3, 0x07, 0x80, 0x8F},
  };
  const Lead* found = nullptr;
  for (const Lead& l : kLeads)
    if (lead >= l.first && lead <= l.last) found = &l;
  if (!found) return kInvalid;  // stray continuation byte or impossible lead
  const int more = found->more;
  char32_t cp = lead & found->payload;
  unsigned lo = found->lo, hi = found->hi;  // allowed range of the second byte
  for (int i = 0; i < more; ++i) {
    if (p == end) return kInvalid;
    const unsigned b = *p;
    if (b < lo || b > hi) return kInvalid;
    lo = 0x80;
    hi = 0xBF;
    cp = (cp << 6) | (b & 0x3F);
    ++p;
  }
  return cp;
}

unsigned char NextCp1251(const unsigned char*& p, const unsigned char* end) {
  const char32_t cp = NextCodePoint(p, end);
  return cp == kInvalid ? '?' : UnicodeToCp1251(cp);
}

}  // namespace

char32_t Cp1251ToUnicode(unsigned code) { return code < 0x80 ? char32_t(code) : kCp1251High[code - 0x80]; }

std::string Utf8ToCp1251(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* end = p + utf8.size();
  while (p != end) out.push_back(static_cast<char>(NextCp1251(p, end)));
  return out;
}

}  // namespace platform
