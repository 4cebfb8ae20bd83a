/*
 * Encodes small pictures with known pixels, decodes them from memory and from a stream, and
 * compares the results with values worked out by hand. DecodeCases supplies the sound pictures,
 * which WritePng turns into files. Cut, WithFlippedByte and the raw chunk builders make damaged
 * files instead, whose refusals are compared by message on both routes. Input rows are packed as
 * in the file, while expected pixels are in decoded form, so the two differ wherever the decoder
 * expands, scales or reorders samples.
 */
#include "media/png_decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "unit/media/png_fixtures.h"

namespace {

using media::DecodePng;
using media::PngError;
using namespace media_test;

// Built from iterators, so zero bytes inside the file do not end the string.
std::string AsString(const Bytes& b) { return std::string(b.begin(), b.end()); }

// 16-bit samples as TGLImage holds them: host-order uint16.
Bytes HostOrder16(std::initializer_list<std::uint16_t> samples) {
  Bytes out(samples.size() * 2);
  // Copying the raw memory gives the machine's own byte order, so the expected bytes suit
  // little-endian and big-endian hosts alike.
  std::memcpy(out.data(), std::data(samples), out.size());
  return out;
}

// The picture is the input; channels, bitDepth and pixels are what the decoder must return for it.
struct DecodeCase {
  const char* name;
  PngPicture picture;
  int channels;
  int bitDepth;
  Bytes pixels;
};

// Leaves the palette, transparency and interlacing at their defaults; cases that need them set the
// fields afterwards.
PngPicture Pic(int w, int h, int colorType, int depth, Bytes rows) {
  PngPicture p;
  p.width = w;
  p.height = h;
  p.colorType = colorType;
  p.bitDepth = depth;
  p.rows = std::move(rows);
  return p;
}

std::vector<DecodeCase> DecodeCases() {
  std::vector<DecodeCase> cases;
  {
    // Indices 2, 0, 1 are deliberately out of order: the output starts with the third entry, 1, 2,
    // 3.
    PngPicture p = Pic(3, 1, PNG_COLOR_TYPE_PALETTE, 8, {2, 0, 1});
    p.palette = {{200, 10, 20}, {0, 255, 0}, {1, 2, 3}};
    cases.push_back({"palette_to_rgb", p, 3, 8, {1, 2, 3, 200, 10, 20, 0, 255, 0}});
  }
  {
    // 2-bit indices 0,1,2,3; tRNS covers the first two entries only.
    PngPicture p = Pic(4, 1, PNG_COLOR_TYPE_PALETTE, 2, {0b00011011});
    p.palette = {{10, 11, 12}, {20, 21, 22}, {30, 31, 32}, {40, 41, 42}};
    // Entries 2 and 3 have no alpha of their own and must come out opaque, 255.
    p.paletteAlpha = {0, 128};
    cases.push_back({"palette_trns_to_rgba",
                     p,
                     4,
                     8,
                     {10, 11, 12, 0, 20, 21, 22, 128, 30, 31, 32, 255, 40, 41, 42, 255}});
  }
  cases.push_back({"grey1_scaled",
                   Pic(8, 1, PNG_COLOR_TYPE_GRAY, 1, {0b10110001}),
                   1,
                   8,
                   {255, 0, 255, 255, 0, 0, 0, 255}});
  // Two-bit samples scale by 255 / 3 = 85, so 0, 1, 2, 3 become 0, 85, 170, 255.
  cases.push_back({"grey2_scaled", Pic(4, 1, PNG_COLOR_TYPE_GRAY, 2, {0b00011011}), 1, 8, {0, 85, 170, 255}});
  // Four-bit samples scale by 255 / 15 = 17: the nibbles 0, 1, 7, 15 become 0, 17, 119, 255.
  cases.push_back({"grey4_scaled", Pic(4, 1, PNG_COLOR_TYPE_GRAY, 4, {0x01, 0x7F}), 1, 8, {0, 17, 119, 255}});
  cases.push_back({"grey8_kept", Pic(3, 1, PNG_COLOR_TYPE_GRAY, 8, {0, 77, 255}), 1, 8, {0, 77, 255}});
  cases.push_back(
      {"grey_alpha8_kept", Pic(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {9, 8, 7, 6}), 2, 8, {9, 8, 7, 6}});
  {
    PngPicture p = Pic(3, 1, PNG_COLOR_TYPE_GRAY, 8, {50, 51, 49});
    // The last field of png_color_16 is the grey value; 49 and 51 sit on either side of the key
    // and must stay opaque.
    p.keyColour = png_color_16{0, 0, 0, 0, 50};
    cases.push_back({"grey_trns_to_alpha", p, 2, 8, {50, 0, 51, 255, 49, 255}});
  }
  {
    PngPicture p = Pic(2, 1, PNG_COLOR_TYPE_GRAY, 2, {0b00010000});
    // The key is given at the file's depth: sample 1 matches it and gets alpha 0, though its grey
    // comes out scaled to 85. The low four bits of the row byte are padding.
    p.keyColour = png_color_16{0, 0, 0, 0, 1};
    cases.push_back({"grey2_trns_to_8bit_alpha", p, 2, 8, {0, 255, 85, 0}});
  }
  {
    // The second pixel misses the key by one in blue alone, so all three channels have to match
    // before a pixel turns transparent.
    PngPicture p = Pic(2, 2, PNG_COLOR_TYPE_RGB, 8, {10, 20, 30, 10, 20, 31, 0, 0, 0, 10, 20, 30});
    p.keyColour = png_color_16{0, 10, 20, 30, 0};
    cases.push_back(
        {"rgb_trns_to_alpha", p, 4, 8, {10, 20, 30, 0, 10, 20, 31, 255, 0, 0, 0, 255, 10, 20, 30, 0}});
  }
  cases.push_back(
      {"rgba16_kept",
       Pic(2, 1, PNG_COLOR_TYPE_RGBA, 16,
           {0x12, 0x34, 0xAB, 0xCD, 0x00, 0x01, 0xFF, 0xFF, 0x80, 0x00, 0x00, 0x00, 0xFE, 0xDC, 0x01, 0x00}),
       4, 16, HostOrder16({0x1234, 0xABCD, 0x0001, 0xFFFF, 0x8000, 0x0000, 0xFEDC, 0x0100})});
  cases.push_back({"grey16_kept", Pic(2, 1, PNG_COLOR_TYPE_GRAY, 16, {0x01, 0x02, 0xF0, 0x0F}), 1, 16,
                   HostOrder16({0x0102, 0xF00F})});
  cases.push_back({"rgba8_kept",
                   Pic(1, 2, PNG_COLOR_TYPE_RGBA, 8, {1, 2, 3, 4, 5, 6, 7, 8}),
                   4,
                   8,
                   {1, 2, 3, 4, 5, 6, 7, 8}});
  return cases;
}

TEST(PngDecoder, DecodesEveryLayoutFromMemoryAndStream) {
  for (const DecodeCase& c : DecodeCases()) {
    SCOPED_TRACE(c.name);
    const Bytes file = WritePng(c.picture);
    const platform::TGLImage fromMemory = DecodePng(file.data(), file.size());
    EXPECT_EQ(fromMemory.width, c.picture.width);
    EXPECT_EQ(fromMemory.height, c.picture.height);
    EXPECT_EQ(fromMemory.channels, c.channels);
    EXPECT_EQ(fromMemory.bitDepth, c.bitDepth);
    EXPECT_EQ(fromMemory.pixels, c.pixels);

    std::istringstream stream(AsString(file));
    const platform::TGLImage fromStream = DecodePng(stream);
    EXPECT_EQ(fromStream.pixels, c.pixels);
    EXPECT_EQ(fromStream.channels, c.channels);
  }
}

TEST(PngDecoder, InterlacedPictureGivesTheSamePixels) {
  // Used as a flag: 0 tests 8-bit samples, 1 tests 16-bit ones.
  for (int channels16 : {0, 1}) {
    PngPicture plain = RgbaPicture(13, 11, 7);
    if (channels16) {
      plain.bitDepth = 16;
      // Sixteen-bit rows need twice the bytes: 13 * 11 * 4 = 572 grows to 1144, with the new half
      // filled with 0x5A.
      plain.rows.resize(plain.rows.size() * 2, 0x5A);
    }
    PngPicture interlaced = plain;
    interlaced.interlaced = true;
    const Bytes a = WritePng(plain), b = WritePng(interlaced);
    // Equal files would mean the interlacing never reached the writer, and the comparison below
    // would prove nothing.
    ASSERT_NE(a, b);
    const platform::TGLImage pa = DecodePng(a.data(), a.size());
    std::istringstream stream(AsString(b));
    const platform::TGLImage pb = DecodePng(stream);
    EXPECT_EQ(pb.width, 13);
    EXPECT_EQ(pb.height, 11);
    EXPECT_EQ(pb.bitDepth, plain.bitDepth);
    EXPECT_EQ(pa.pixels, pb.pixels);
    // Only 8-bit rows can be compared directly; 16-bit rows are big-endian here but host-order
    // once decoded.
    if (!channels16) {
      EXPECT_EQ(pa.pixels, plain.rows);
    }
  }
}

Bytes Cut(Bytes b, std::size_t size) {
  b.resize(size);
  return b;
}

// Changes a single bit. Offset 29 is the first byte of the IHDR checksum: 8 signature bytes, 4 of
// length, 4 of type and 13 of data come before it. An out-of-range offset throws from at().
Bytes WithFlippedByte(Bytes b, std::size_t at) {
  b.at(at) ^= 0x40;
  return b;
}

TEST(PngDecoder, RefusesDamagedFilesWithAClearMessage) {
  const Bytes good = WritePng(RgbaPicture(40, 40, 3));
  Bytes noIdat = Signature();
  for (const Bytes& c : {Chunk("IHDR", IhdrData(4, 4, 8, PNG_COLOR_TYPE_RGB)), Chunk("IEND", {})})
    noIdat.insert(noIdat.end(), c.begin(), c.end());
  // Unlike noIdat, this file has an IDAT chunk, but one of zero length.
  Bytes emptyIdat = Signature();
  for (const Bytes& c :
       {Chunk("IHDR", IhdrData(4, 4, 8, PNG_COLOR_TYPE_RGB)), Chunk("IDAT", {}), Chunk("IEND", {})})
    emptyIdat.insert(emptyIdat.end(), c.begin(), c.end());
  Bytes zeroWidth = Signature();
  for (const Bytes& c : {Chunk("IHDR", IhdrData(0, 4, 8, PNG_COLOR_TYPE_RGB)), Chunk("IEND", {})})
    zeroWidth.insert(zeroWidth.end(), c.begin(), c.end());

  const struct {
    const char* name;
    Bytes file;
    std::string message;  // the whole message, or its start when it ends in '*'
  } cases[] = {
      {"jpeg", JpegBytes(), "not a PNG picture"},
      {"empty", {}, "truncated PNG picture"},
      {"half_signature", Cut(good, 5), "truncated PNG picture"},
      {"signature_only", Cut(good, 8), "truncated PNG picture"},
      {"cut_in_pixels", Cut(good, good.size() / 2), "truncated PNG picture"},
      {"cut_before_iend", Cut(good, good.size() - 6), "truncated PNG picture"},
      {"huge_header", HugeHeaderPng(100000, 100000),
       "picture too large: 100000 x 100000 (limit 8192 x 8192)"},
      {"one_too_wide", HugeHeaderPng(8193, 1), "picture too large: 8193 x 1 (limit 8192 x 8192)"},
      // The decoded size counts too: 8192 x 8192 RGBA would take 256 MiB from a tiny file.
      {"over_the_byte_bound", HugeHeaderPng(8192, 8192),
       "picture too large: 8192 x 8192 takes 256 MiB decoded (limit 64 MiB)"},
      {"one_row_over_the_byte_bound", HugeHeaderPng(4096, 4097),
       "picture too large: 4096 x 4097 takes 65 MiB decoded (limit 64 MiB)"},
      {"at_the_byte_bound", HugeHeaderPng(4096, 4096), "damaged PNG picture (*"},
      {"huge_header_bad_crc", WithFlippedByte(HugeHeaderPng(1, 90000), 29),
       "picture too large: 1 x 90000 (limit 8192 x 8192)"},
      {"bad_header_crc", WithFlippedByte(good, 29), "damaged PNG picture (*"},
      {"bad_pixel_data", WithFlippedByte(good, 45), "damaged PNG picture (*"},
      {"no_pixel_data", noIdat, "damaged PNG picture (*"},
      {"empty_pixel_data", emptyIdat, "damaged PNG picture (*"},
      {"zero_width", zeroWidth, "damaged PNG picture (*"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool viaStream : {false, true}) {
      // Stays in place when nothing is thrown, so a damaged file that decodes fails the comparison
      // below.
      std::string message = "(no error)";
      try {
        if (viaStream) {
          std::istringstream stream(AsString(c.file));
          DecodePng(stream);
        } else {
          DecodePng(c.file.data(), c.file.size());
        }
      } catch (const PngError& e) {
        message = e.what();
      }
      // Drops the '*' and compares only that many characters. substr shortens itself to fit, so a
      // message that is too short fails the test rather than throwing. Every message in the table
      // is non-empty, which back() needs.
      if (c.message.back() == '*')
        EXPECT_EQ(message.substr(0, c.message.size() - 1), c.message.substr(0, c.message.size() - 1));
      else
        EXPECT_EQ(message, c.message);
    }
  }
}

TEST(PngDecoder, ShortReadOnAStreamThatThrowsIsStillAPngError) {
  const Bytes good = WritePng(RgbaPicture(20, 20, 5));
  std::istringstream stream(AsString(Cut(good, good.size() - 30)));
  // With this mask a short read throws std::ios_base::failure from inside the stream; callers must
  // still see only PngError.
  stream.exceptions(std::ios::failbit | std::ios::badbit | std::ios::eofbit);
  EXPECT_THROW(DecodePng(stream), PngError);
}

TEST(PngDecoder, KnowsTheSignature) {
  const Bytes good = WritePng(RgbaPicture(1, 1, 1));
  EXPECT_TRUE(media::HasPngSignature(good.data(), good.size()));
  // Seven correct bytes are one short of the signature and must not pass.
  EXPECT_FALSE(media::HasPngSignature(good.data(), 7));
  const Bytes jpeg = JpegBytes();
  EXPECT_FALSE(media::HasPngSignature(jpeg.data(), jpeg.size()));
  EXPECT_FALSE(media::HasPngSignature(nullptr, 0));
}

}  // namespace
