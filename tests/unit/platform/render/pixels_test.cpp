// A picture goes to its texture a band of rows at a time: the bands must give exactly what the
// whole picture converted and halved at once gives.
#include "platform/render/pixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace platform;
using namespace platform::render;

namespace {

// w x h, RGB 8-bit, with the corners' colour repeated inside so that keying shows.
TGLImage Picture(int w, int h, int channels) {
  TGLImage img;
  img.width = w;
  img.height = h;
  img.channels = channels;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < channels; ++c)
        img.pixels.push_back(
            static_cast<std::uint8_t>((x * 37 + y * 11 + c * 5) % 7 == 0 ? 9 * c : x * 13 + y * 29 + c));
  // Top-left and bottom-right colours appear once more in the middle (where there is one: a
  // picture of one row or column has no inside).
  const auto at = [&](int x, int y) { return static_cast<std::size_t>((y * w + x) * channels); };
  for (int c = 0; c < channels && w >= 2 && h >= 2; ++c) {
    img.pixels[at(w / 2, 1) + static_cast<std::size_t>(c)] =
        img.pixels[at(0, 0) + static_cast<std::size_t>(c)];
    img.pixels[at(1, h - 2) + static_cast<std::size_t>(c)] =
        img.pixels[at(w - 1, h - 1) + static_cast<std::size_t>(c)];
  }
  return img;
}

}  // namespace

TEST(Pixels, BandsConvertAsTheWholePicture) {
  const struct {
    TGLTextureImageAlpha rule;
    int channels;
    int band;
  } cases[] = {
      {TGLTextureImageAlpha::tiaDefault, 4, 2},
      {TGLTextureImageAlpha::tiaTopLeftPointColorTransparent, 3, 2},  // the key lies in the first band only
      {TGLTextureImageAlpha::tiaBottomRightPointColorTransparent, 3, 4},  // ... in the last only
      {TGLTextureImageAlpha::tiaInverseLuminance, 1, 6},
  };
  for (const auto& c : cases) {
    const TGLImage img = Picture(7, 9, c.channels);
    std::vector<std::uint8_t> whole, band, joined;
    convertToRgba8(img, c.rule, whole);
    for (int y = 0; y < img.height; y += c.band) {
      convertRowsToRgba8(img, c.rule, y, std::min(c.band, img.height - y), band);
      joined.insert(joined.end(), band.begin(), band.end());
    }
    EXPECT_EQ(joined, whole) << static_cast<int>(c.rule) << " in bands of " << c.band;
  }
}

TEST(Pixels, BandsHalveAsTheWholePicture) {
  const struct {
    int w, h, band;
  } cases[] = {{7, 9, 2}, {7, 9, 4}, {8, 8, 2}, {5, 1, 2}, {1, 6, 4}, {6, 7, 6}};
  for (const auto& c : cases) {
    std::vector<std::uint8_t> rgba;
    convertToRgba8(Picture(c.w, c.h, 4), TGLTextureImageAlpha::tiaDefault, rgba);
    std::vector<std::uint8_t> whole;
    halve(rgba, c.w, c.h, whole);
    std::vector<std::uint8_t> banded(whole.size(), 0xEE);
    const auto rowBytes = static_cast<std::size_t>(c.w) * 4;
    for (int y = 0; y < c.h; y += c.band)
      halveRows(rgba.data() + static_cast<std::size_t>(y) * rowBytes, y, std::min(c.band, c.h - y), c.w, c.h,
                banded.data());
    EXPECT_EQ(banded, whole) << c.w << " x " << c.h << " in bands of " << c.band;
  }
}
