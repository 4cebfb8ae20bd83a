// The header checks both PNG decoders make: the browser's decoder makes them all before the
// page decodes; the desktop's, through libpng, refuses the same files in the same words.
#include "media/png_checks.h"

#include <gtest/gtest.h>

#include <string>

#include "media/png_decoder.h"
#include "unit/media/png_fixtures.h"

namespace {

using namespace media_test;

// Signature, IHDR, an empty IDAT and IEND: a header with nothing behind it.
Bytes HeaderPng(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t colourType,
                const char* firstChunk = "IHDR") {
  Bytes out = Signature();
  for (const Bytes& c : {Chunk(firstChunk, IhdrData(width, height, depth, colourType)),
                         Chunk("IDAT", Bytes{0x78, 0x9c, 0x03, 0x00}), Chunk("IEND", {})})
    out.insert(out.end(), c.begin(), c.end());
  return out;
}

Bytes Cut(Bytes b, std::size_t size) {
  b.resize(size);
  return b;
}

// What the step refuses the file with, or "" when it takes it.
template <class Step>
std::string RefusalBy(Step step) {
  try {
    step();
  } catch (const media::PngError& e) {
    return e.what();
  }
  return "";
}

std::string Refusal(const Bytes& file) {
  return RefusalBy([&] { media::CheckPngHeader(file.data(), file.size()); });
}

std::string DesktopRefusal(const Bytes& file) {
  return RefusalBy([&] { media::DecodePng(file.data(), file.size()); });
}

}  // namespace

TEST(PngChecks, SignatureFirstChunkAndBoundsEachAtTheirEdge) {
  constexpr std::uint8_t kGrey = 0, kRgb = 2, kPalette = 3, kRgba = 6;
  const Bytes small = HeaderPng(4, 4, 8, kRgba);
  Bytes lastSignatureByte = small;
  lastSignatureByte[7] ^= 1;
  const std::string tooLarge = "picture too large: ";
  const struct {
    const char* name;
    Bytes file;
    std::string refusal;  // empty: passes
    bool desktopAlike;    // the desktop decoder refuses it in the same words
  } cases[] = {
      {"small", small, "", false},
      {"empty", {}, "truncated PNG picture", true},
      {"seven_signature_bytes", Cut(small, 7), "truncated PNG picture", true},
      {"last_signature_byte_wrong", lastSignatureByte, "not a PNG picture", true},
      {"jpeg", JpegBytes(), "not a PNG picture", true},
      {"cut_before_the_colour_type", Cut(small, 25), "truncated PNG picture", true},
      {"another_chunk_first", HeaderPng(4, 4, 8, kRgba, "tEXt"), "damaged PNG picture (no IHDR chunk first)",
       false},
      {"zero_width", HeaderPng(0, 4, 8, kRgba), "damaged PNG picture (unexpected layout)", false},
      {"no_such_colour_type", HeaderPng(4, 4, 8, 5), "damaged PNG picture (unexpected layout)", false},
      // Sides: the limit itself passes, one more is refused, either way round.
      {"widest", HeaderPng(8192, 1, 8, kRgba), "", false},
      {"one_too_wide", HeaderPng(8193, 1, 8, kRgba), tooLarge + "8193 x 1 (limit 8192 x 8192)", true},
      {"one_too_tall", HeaderPng(1, 8193, 8, kRgba), tooLarge + "1 x 8193 (limit 8192 x 8192)", true},
      // Decoded bytes: exactly 64 MiB passes, a row more is refused; the pixel's bytes count.
      {"grey_at_the_byte_bound", HeaderPng(8192, 8192, 8, kGrey), "", false},
      {"rgba_at_the_byte_bound", HeaderPng(4096, 4096, 8, kRgba), "", false},
      {"rgba_a_row_over", HeaderPng(4096, 4097, 8, kRgba),
       tooLarge + "4096 x 4097 takes 65 MiB decoded (limit 64 MiB)", true},
      {"rgba16_at_the_byte_bound", HeaderPng(4096, 2048, 16, kRgba), "", false},
      {"rgba16_a_row_over", HeaderPng(4096, 2049, 16, kRgba),
       tooLarge + "4096 x 2049 takes 65 MiB decoded (limit 64 MiB)", true},
      // A palette decodes to RGB: three bytes a pixel whatever its index depth.
      {"palette_as_rgb", HeaderPng(8192, 2730, 8, kPalette), "", false},
      // (Without a PLTE chunk libpng stops before it learns the size.)
      {"palette_a_row_over", HeaderPng(8192, 2731, 8, kPalette),
       tooLarge + "8192 x 2731 takes 65 MiB decoded (limit 64 MiB)", false},
      {"rgb_a_row_over", HeaderPng(8192, 2731, 8, kRgb),
       tooLarge + "8192 x 2731 takes 65 MiB decoded (limit 64 MiB)", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Refusal(c.file), c.refusal);
    if (c.desktopAlike) {
      EXPECT_EQ(DesktopRefusal(c.file), c.refusal);
    }
  }
}
