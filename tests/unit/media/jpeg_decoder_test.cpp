// The splash pictures' decoder: what it gives for a JPEG, and for bytes that are not one.
#include "media/jpeg_decoder.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <string>
#include <vector>

#include "unit/media/png_fixtures.h"

namespace {

using platform::TGLImage;

// A 3-channel picture as JPEG (quality 95, no chroma subsampling); empty on failure.
std::vector<std::uint8_t> EncodeJpeg(const TGLImage& rgb) {
  tjhandle tj = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  const int rc = tjCompress2(tj, rgb.pixels.data(), rgb.width, 0, rgb.height, TJPF_RGB, &out, &size,
                             TJSAMP_444, 95, 0);
  std::vector<std::uint8_t> bytes;
  if (rc == 0) bytes.assign(out, out + size);
  tjFree(out);
  tjDestroy(tj);
  return bytes;
}

// Left half red, right half blue: a decoder that swaps channels or mirrors shows it.
TGLImage TwoColours(int w, int h) {
  TGLImage img;
  img.width = w;
  img.height = h;
  img.channels = 3;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.pixels.insert(img.pixels.end(), x < w / 2 ? std::initializer_list<std::uint8_t>{220, 0, 0}
                                                    : std::initializer_list<std::uint8_t>{0, 0, 200});
  return img;
}

}  // namespace

TEST(DecodeJpeg, GivesRgbAtTheEncodedSize) {
  const auto bytes = EncodeJpeg(TwoColours(40, 24));
  ASSERT_FALSE(bytes.empty());
  std::string error;
  const TGLImage img = media::DecodeJpeg(bytes.data(), bytes.size(), error);
  EXPECT_TRUE(error.empty()) << error;
  ASSERT_EQ(img.width, 40);
  ASSERT_EQ(img.height, 24);
  EXPECT_EQ(img.channels, 3);
  EXPECT_EQ(img.bitDepth, 8);
  ASSERT_EQ(img.pixels.size(), std::size_t{40 * 24 * 3});
  const auto at = [&](int x, int y, int k) {
    return int{img.pixels[static_cast<std::size_t>((y * 40 + x) * 3 + k)]};
  };
  EXPECT_NEAR(at(5, 12, 0), 220, 8);
  EXPECT_NEAR(at(5, 12, 2), 0, 8);
  EXPECT_NEAR(at(35, 12, 0), 0, 8);
  EXPECT_NEAR(at(35, 12, 2), 200, 8);
}

TEST(DecodeJpeg, BytesThatAreNoPictureGiveNothingAndAReason) {
  const media_test::Bytes notJpeg = media_test::JpegBytes();  // a JPEG header over noise
  static const std::uint8_t junk[] = {0xFF, 0xD8, 0x00, 0x01, 0x02};
  const struct {
    const char* name;
    const std::uint8_t* data;
    std::size_t size;
  } cases[] = {
      {"no bytes", nullptr, 0},
      {"empty", junk, 0},
      {"junk", junk, sizeof junk},
      {"header over noise", notJpeg.data(), notJpeg.size()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const TGLImage img = media::DecodeJpeg(c.data, c.size, error);
    EXPECT_EQ(img.width, 0);
    EXPECT_TRUE(img.pixels.empty());
    EXPECT_FALSE(error.empty());
  }
}
