// Checks the generated pictures as the game will read them.
#include <gtest/gtest.h>
#include <png.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/splash_pictures.h"
#include "platform/window/client_size.h"
#include "png_writer.h"
#include "support/build_paths.h"

namespace fs = std::filesystem;

namespace {

struct Rgba {
  int width = 0, height = 0;
  std::uint32_t format = 0;  // as stored in the file
  std::vector<unsigned char> px;
  const unsigned char* at(int x, int y) const { return &px[static_cast<std::size_t>((y * width + x) * 4)]; }
};

Rgba read_png(const fs::path& file) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, file.c_str()))
    throw std::runtime_error(file.string() + ": " + img.message);
  Rgba out;
  out.width = static_cast<int>(img.width);
  out.height = static_cast<int>(img.height);
  out.format = img.format;
  img.format = PNG_FORMAT_RGBA;
  out.px.resize(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, out.px.data(), 0, nullptr))
    throw std::runtime_error(file.string() + ": " + img.message);
  return out;
}

fs::path ball_file(const fs::path& data, int i) {
  return data / "Image" / "spheres" / ("sp" + std::to_string(i) + ".png");
}

double luma(const unsigned char* p) { return 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]; }

std::string read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs assetgen; returns its exit status and what it wrote to stderr.
std::pair<int, std::string> run_assetgen(const std::string& args) {
  // The tool's libraries keep caches until exit; a sanitizer build must not call that a failure.
  const std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 \"") + build_paths::kAssetgen + "\" " +
                          args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {-1, "popen failed"};
  std::string text;
  char buf[256];
  while (std::fgets(buf, sizeof buf, p)) text += buf;
  const int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

class ScratchDir {
 public:
  ScratchDir() : path_(fs::temp_directory_path() / ("assets_test_" + std::to_string(getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~ScratchDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace

// The field the balls are drawn on (the viewer's background).
constexpr double kField[3] = {20, 26, 36};

// The picture's pixel as it shows over the field (straight alpha blending).
std::array<double, 3> over_field(const unsigned char* p) {
  const double a = p[3] / 255.0;
  return {p[0] * a + kField[0] * (1 - a), p[1] * a + kField[1] * (1 - a), p[2] * a + kField[2] * (1 - a)};
}

TEST(BallPictures, SolidRimSeeThroughBodyAndHighlightFillingTheSquare) {
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("sp" + std::to_string(i));
    const Rgba img = read_png(ball_file("data", i));
    ASSERT_EQ(img.width, 128);
    ASSERT_EQ(img.height, 128);
    EXPECT_EQ(img.format, static_cast<std::uint32_t>(PNG_FORMAT_RGBA));

    // Corner blocks clear; the disc reaches to within 3 px of every edge, as the chain rule's
    // reach takes the ball for the whole square.
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x)
        for (auto [cx, cy] : {std::pair{x, y}, {127 - x, y}, {x, 127 - y}, {127 - x, 127 - y}})
          ASSERT_EQ(img.at(cx, cy)[3], 0) << "at " << cx << "," << cy;
    for (auto [x, y] : {std::pair{64, 3}, {124, 64}, {64, 124}, {3, 64}})
      EXPECT_GT(img.at(x, y)[3], 200) << "at " << x << "," << y;

    // An opaque rim all round: the outline holds at 24 px and over other blasts.
    for (int deg = 0; deg < 360; deg += 5) {
      const double t = deg * M_PI / 180;
      const int x = static_cast<int>(std::lround(63.5 + 56 * std::cos(t)));
      const int y = static_cast<int>(std::lround(63.5 + 56 * std::sin(t)));
      EXPECT_GE(img.at(x, y)[3], 250) << "rim at " << deg << " degrees";
    }

    // A see-through body: what lies behind a swollen ball shows, yet not so thin that a
    // small ball looks hollow.
    double alpha = 0;
    for (int y = 66; y < 86; ++y)
      for (int x = 66; x < 86; ++x) alpha += img.at(x, y)[3];
    alpha /= 400 * 255.0;
    EXPECT_GT(alpha, 0.5);
    EXPECT_LT(alpha, 0.85);

    // Lit from the upper left: an opaque white highlight there, brighter than the far side.
    EXPECT_EQ(img.at(43, 37)[3], 255);
    EXPECT_GT(luma(img.at(43, 37)), 235.0);
    const auto hi = over_field(img.at(43, 37)), far = over_field(img.at(88, 88));
    EXPECT_GT(0.2126 * hi[0] + 0.7152 * hi[1] + 0.0722 * hi[2],
              0.2126 * far[0] + 0.7152 * far[1] + 0.0722 * far[2] + 60.0);
  }
}

// How the balls look to eyes without red or without green cones (Machado, Oliveira and
// Fernandes 2009, full severity), applied in linear light.
using Matrix = std::array<std::array<double, 3>, 3>;
constexpr Matrix kNormal = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
constexpr Matrix kProtanopia = {
    {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};
constexpr Matrix kDeuteranopia = {
    {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}};

std::array<double, 3> seen_by(const Matrix& m, const std::array<double, 3>& srgb) {
  std::array<double, 3> lin{}, out{};
  for (std::size_t c = 0; c < 3; ++c) {
    const double v = srgb[c] / 255.0;
    lin[c] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  }
  for (std::size_t r = 0; r < 3; ++r) {
    double v = m[r][0] * lin[0] + m[r][1] * lin[1] + m[r][2] * lin[2];
    v = std::clamp(v, 0.0, 1.0);
    out[r] = 255.0 * (v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055);
  }
  return out;
}

TEST(BallPictures, FourColoursApartForEveryEyeAndFromTheField) {
  // Each ball's mean colour over the field, across its disc.
  std::array<std::array<double, 3>, 4> mean{};
  for (int i = 0; i < 4; ++i) {
    const Rgba img = read_png(ball_file("data", i));
    double sum[3] = {0, 0, 0};
    int n = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x)
        if (std::hypot(x - 63.5, y - 63.5) < 60) {
          const auto p = over_field(img.at(x, y));
          for (std::size_t c = 0; c < 3; ++c) sum[c] += p[c];
          ++n;
        }
    for (std::size_t c = 0; c < 3; ++c) mean[static_cast<std::size_t>(i)][c] = sum[c] / n;
  }
  const std::array<double, 3> field = {kField[0], kField[1], kField[2]};
  const struct {
    const char* eye;
    const Matrix& m;
  } eyes[] = {{"normal", kNormal}, {"protanopia", kProtanopia}, {"deuteranopia", kDeuteranopia}};
  for (const auto& e : eyes) {
    SCOPED_TRACE(e.eye);
    std::array<std::array<double, 3>, 4> seen{};
    for (std::size_t i = 0; i < 4; ++i) seen[i] = seen_by(e.m, mean[i]);
    const auto bg = seen_by(e.m, field);
    for (std::size_t a = 0; a < 4; ++a) {
      EXPECT_GT(std::hypot(seen[a][0] - bg[0], seen[a][1] - bg[1], seen[a][2] - bg[2]), 80.0)
          << "sp" << a << " fades into the field";
      for (std::size_t b = a + 1; b < 4; ++b) {
        const double d = std::hypot(seen[a][0] - seen[b][0], seen[a][1] - seen[b][1],
                                    seen[a][2] - seen[b][2]);
        EXPECT_GT(d, 40.0) << "sp" << a << " and sp" << b << " look alike";
      }
    }
  }
}

TEST(AppIcon, EverySizeDrawnLegibleOnItsOwnTile) {
  std::vector<std::pair<fs::path, int>> icons;
  for (int size : {16, 32, 48, 64, 128, 256}) {
    const std::string dim = std::to_string(size) + "x" + std::to_string(size);
    icons.emplace_back(fs::path("icons") / "hicolor" / dim / "apps" / "chainballs.png", size);
  }
  // The web app's, for its manifest.
  icons.emplace_back(fs::path("web-page") / "icon-192.png", 192);
  icons.emplace_back(fs::path("web-page") / "icon-512.png", 512);
  for (const auto& [file, size] : icons) {
    SCOPED_TRACE(file.string());
    const Rgba img = read_png(file);
    ASSERT_EQ(img.width, size);
    ASSERT_EQ(img.height, size);
    EXPECT_LT(img.at(0, 0)[3], 128) << "rounded corner";
    EXPECT_EQ(img.at(size / 2, size / 2)[3], 255);
    // Bright rings on a dark tile, not a blur: strong contrast between opaque pixels.
    double lo = 255, hi = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        if (img.at(x, y)[3] == 255) {
          lo = std::min(lo, luma(img.at(x, y)));
          hi = std::max(hi, luma(img.at(x, y)));
        }
    EXPECT_GT(hi - lo, 150.0);
  }
}

// For launchers that cut their own shape: the tile to every edge, and nothing but the tile
// (a vertical gradient: each row one colour) outside the middle circle of 0.8 of the side.
TEST(AppIcon, MaskableIconKeepsItsRingsInsideTheSafeCircle) {
  const Rgba img = read_png(fs::path("web-page") / "icon-maskable-512.png");
  ASSERT_EQ(img.width, 512);
  ASSERT_EQ(img.height, 512);
  int outside = 0, inside = 0;
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) {
      ASSERT_EQ(img.at(x, y)[3], 255) << x << "," << y;
      int diff = 0;
      for (int c = 0; c < 3; ++c) diff = std::max(diff, std::abs(img.at(x, y)[c] - img.at(0, y)[c]));
      if (diff <= 2) continue;
      (std::hypot(x + 0.5 - 256, y + 0.5 - 256) <= 0.4 * 512 ? inside : outside) += 1;
    }
  EXPECT_EQ(outside, 0) << "pixels of the rings outside the safe circle";
  EXPECT_GT(inside, 512 * 512 / 10) << "the rings are missing";
}

namespace {

struct Look {
  double luma = 0;        // mean over the opaque pixels
  double cx = 0, cy = 0;  // centre of the opaque pixels
};

Look look_of(const Rgba& img) {
  Look l;
  int n = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      if (img.at(x, y)[3] == 255) {
        l.luma += luma(img.at(x, y));
        l.cx += x;
        l.cy += y;
        ++n;
      }
  if (n > 0) {
    l.luma /= n;
    l.cx /= n;
    l.cy /= n;
  }
  return l;
}

fs::path gui_file(const fs::path& data, const std::string& name) {
  return data / "Image" / "GUI" / (name + ".png");
}

}  // namespace

TEST(GuiPictures, PanelCoversTheBarWithItsOwnAlpha) {
  const Rgba img = read_png(gui_file("data", "panel"));
  ASSERT_EQ(img.width, platform::kClientWidth);
  ASSERT_EQ(img.height, 35);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; x += 7) ASSERT_GT(img.at(x, y)[3], 200) << x << "," << y;
  // Darker than the glyphs of the score line drawn over it, lighter at its top rim.
  EXPECT_LT(look_of(img).luma, 90.0);
  EXPECT_GT(luma(img.at(300, 1)), luma(img.at(300, 30)) + 20.0);
}

TEST(GuiPictures, ButtonsPushedInWhenPressedAndLitUnderThePointer) {
  for (const char* button : {"exit", "next", "restart"}) {
    SCOPED_TRACE(button);
    const std::string base = std::string(button) + "_btn_";
    const Rgba normal = read_png(gui_file("data", base + "normal"));
    const Rgba press = read_png(gui_file("data", base + "press"));
    const Rgba over = read_png(gui_file("data", base + "rollover"));
    for (const Rgba* img : {&normal, &press, &over}) {
      ASSERT_EQ(img->width, 32);
      ASSERT_EQ(img->height, 32);
      EXPECT_EQ(img->format, static_cast<std::uint32_t>(PNG_FORMAT_RGBA));
      for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}}) EXPECT_EQ(img->at(x, y)[3], 0);
      EXPECT_EQ(img->at(16, 16)[3], 255);
    }
    const Look n = look_of(normal), p = look_of(press), r = look_of(over);
    EXPECT_GT(p.cx, n.cx + 0.5);  // the face sits lower and further right
    EXPECT_GT(p.cy, n.cy + 0.5);
    EXPECT_LT(p.luma, n.luma - 10.0);
    EXPECT_GT(r.luma, n.luma + 15.0);
  }
}

TEST(GuiPictures, TwiceSizeSetIsTheSamePictureDrawnSharper) {
  std::vector<std::string> names = {"panel"};
  for (const char* button : {"exit", "next", "restart"})
    for (const char* look : {"normal", "press", "rollover"})
      names.push_back(std::string(button) + "_btn_" + look);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const Rgba small = read_png(gui_file("data", name));
    const Rgba large = read_png(gui_file("data", name + "@2x"));
    ASSERT_EQ(large.width, 2 * small.width);
    ASSERT_EQ(large.height, 2 * small.height);
    EXPECT_EQ(large.format, static_cast<std::uint32_t>(PNG_FORMAT_RGBA));
    // Colours weighted by their alpha, as the blend sees them.
    const auto value = [](const Rgba& img, int x, int y, int k) {
      const unsigned char* p = img.at(x, y);
      return k == 3 ? p[3] : p[k] * p[3] / 255.0;
    };
    double diff = 0, fine = 0;
    for (int y = 0; y < small.height; ++y)
      for (int x = 0; x < small.width; ++x)
        for (int k = 0; k < 4; ++k) {
          double block[4], mean = 0;
          for (int d = 0; d < 4; ++d) mean += block[d] = value(large, 2 * x + d % 2, 2 * y + d / 2, k) / 4.0;
          diff += std::abs(mean - value(small, x, y, k));
          for (double b : block) fine += std::abs(4.0 * b - mean);
        }
    const double n = static_cast<double>(small.width) * small.height * 4;
    // Averaged down, each 2 x 2 block gives the ordinary picture's pixel (about 0.3 to 0.9
    // levels on average: only antialiased edges differ; an icon a quarter thinner gives 2.5).
    EXPECT_LT(diff / n, 1.5);
    // Drawn at twice the size, not copied up: edges inside the blocks (a plain copy has none).
    if (name != "panel") {
      EXPECT_GT(fine / n, 8.0);
    }
  }
}

// Every picture the tool drew: the writer's file for the pixels it decodes to, so the
// compression lost nothing; and in the game's data folder compressed (a stored picture takes
// more than its pixels' bytes).
TEST(PngWriter, DrawnPicturesAreCompressedWithoutLoss) {
  int pictures = 0;
  for (const char* folder : {"data", "icons"}) {
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (entry.path().extension() != ".png") continue;
      SCOPED_TRACE(entry.path().string());
      ++pictures;
      const Rgba img = read_png(entry.path());
      const std::string file = read_bytes(entry.path());
      const std::vector<unsigned char> again = assetgen::encode_png(img.px.data(), img.width, img.height);
      EXPECT_TRUE(std::string(again.begin(), again.end()) == file);
      if (std::string(folder) == "data") {
        EXPECT_LT(static_cast<double>(file.size()), 0.6 * static_cast<double>(img.px.size()));
      }
    }
  }
  EXPECT_EQ(pictures, 4 + 2 + 18 + 6);  // balls, the bar and the buttons at both sizes, icons
}

// Pictures of one pixel, one row, one column and an odd width, with colour kept under
// transparent pixels: what goes in comes out.
TEST(PngWriter, OddShapesComeBackPixelForPixel) {
  ScratchDir dir;
  for (auto [w, h] : {std::pair{1, 1}, {1, 9}, {9, 1}, {33, 5}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    std::vector<unsigned char> px(static_cast<std::size_t>(w * h * 4));
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<unsigned char>(i * 37 + i / 4 * 11);
    const std::vector<unsigned char> png = assetgen::encode_png(px.data(), w, h);
    const fs::path file = dir.path() / "odd.png";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    const Rgba back = read_png(file);
    EXPECT_EQ(back.width, w);
    EXPECT_EQ(back.height, h);
    EXPECT_TRUE(back.px == px);
  }
}

// The program's JPEGs: the files the tool wrote beside its source (the browser's data gets
// those), at their sizes, a dark field with bright things on it.
TEST(SplashPictures, DecodeToTheirSizesWithDarkDetailedContent) {
  struct Case {
    const char* name;
    SplashPicture picture;
    bool dense;
    int width, height;
  };
  const Case cases[] = {
      {"logo", SplashPicture::logo, false, 400, 400},
      {"title", SplashPicture::title, false, platform::kClientWidth, platform::kClientHeight},
      {"logo@2x", SplashPicture::logo, true, 800, 800},
      {"title@2x", SplashPicture::title, true, 2 * platform::kClientWidth, 2 * platform::kClientHeight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const std::vector<std::uint8_t> jpeg = SplashJpeg(c.picture, c.dense, error);
    EXPECT_TRUE(error.empty()) << error;
    const std::string file = read_bytes(fs::path(build_paths::kGeneratedSplashSource).parent_path() /
                                        "splash" / (std::string(c.name) + ".jpg"));
    EXPECT_TRUE(std::string(jpeg.begin(), jpeg.end()) == file);
    const unsigned char* data = jpeg.data();
    const std::size_t size = jpeg.size();
    tjhandle tj = tjInitDecompress();
    ASSERT_NE(tj, nullptr);
    int w = 0, h = 0, subsamp = 0, colorspace = 0;
    ASSERT_EQ(tjDecompressHeader3(tj, data, size, &w, &h, &subsamp, &colorspace), 0) << tjGetErrorStr2(tj);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    std::vector<unsigned char> rgb(static_cast<std::size_t>(w * h * 3));
    ASSERT_EQ(tjDecompress2(tj, data, size, rgb.data(), w, 0, h, TJPF_RGB, 0), 0) << tjGetErrorStr2(tj);
    tjDestroy(tj);

    // A dark field with bright things on it, not a flat fill.
    double sum = 0, sum2 = 0;
    const std::size_t n = rgb.size() / 3;
    for (std::size_t i = 0; i < n; ++i) {
      const double l = luma(&rgb[i * 3]);
      sum += l;
      sum2 += l * l;
    }
    const double count = static_cast<double>(n);
    const double mean = sum / count, sd = std::sqrt(sum2 / count - mean * mean);
    EXPECT_LT(mean, 90.0);
    EXPECT_GT(sd, 15.0);
  }
}

namespace {

std::vector<unsigned char> decode_rgb(const unsigned char* data, std::size_t size, int& w, int& h) {
  tjhandle tj = tjInitDecompress();
  int subsamp = 0, colorspace = 0;
  std::vector<unsigned char> rgb;
  if (tj != nullptr && tjDecompressHeader3(tj, data, size, &w, &h, &subsamp, &colorspace) == 0) {
    rgb.resize(static_cast<std::size_t>(w * h * 3));
    if (tjDecompress2(tj, data, size, rgb.data(), w, 0, h, TJPF_RGB, 0) != 0) rgb.clear();
  }
  if (tj != nullptr) tjDestroy(tj);
  return rgb;
}

}  // namespace

TEST(SplashPictures, TwiceSizeSetShowsTheSamePictureSharper) {
  for (const auto& [name, picture] :
       {std::pair{"logo", SplashPicture::logo}, {"title", SplashPicture::title}}) {
    SCOPED_TRACE(name);
    std::string error;
    const std::vector<std::uint8_t> smallJpeg = SplashJpeg(picture, false, error),
                                    largeJpeg = SplashJpeg(picture, true, error);
    int w = 0, h = 0, w2 = 0, h2 = 0;
    const auto small = decode_rgb(smallJpeg.data(), smallJpeg.size(), w, h);
    const auto large = decode_rgb(largeJpeg.data(), largeJpeg.size(), w2, h2);
    ASSERT_FALSE(small.empty());
    ASSERT_FALSE(large.empty());
    ASSERT_EQ(w2, 2 * w);
    ASSERT_EQ(h2, 2 * h);
    // Each 2 x 2 block of the large picture averages to the small picture's pixel: the same
    // picture at every place, not a corner of it.
    const auto px = [](const std::vector<unsigned char>& p, int width, int x, int y, int k) {
      return static_cast<double>(p[static_cast<std::size_t>((y * width + x) * 3 + k)]);
    };
    const auto blockMean = [&](const std::vector<double>& p, int x, int y, int k) {
      const auto at = [&](int xx, int yy) { return p[static_cast<std::size_t>((yy * w2 + xx) * 3 + k)]; };
      return (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1)) /
             4.0;
    };
    // The small picture blown up (bilinear), to compare the large one's fine detail with.
    std::vector<double> blown(large.size()), real(large.begin(), large.end());
    for (int y = 0; y < h2; ++y)
      for (int x = 0; x < w2; ++x) {
        const double sx = std::clamp((x + 0.5) / 2 - 0.5, 0.0, w - 1.0),
                     sy = std::clamp((y + 0.5) / 2 - 0.5, 0.0, h - 1.0);
        const int x0 = static_cast<int>(sx), y0 = static_cast<int>(sy);
        const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
        const double fx = sx - x0, fy = sy - y0;
        for (int k = 0; k < 3; ++k)
          blown[static_cast<std::size_t>((y * w2 + x) * 3 + k)] =
              (px(small, w, x0, y0, k) * (1 - fx) + px(small, w, x1, y0, k) * fx) * (1 - fy) +
              (px(small, w, x0, y1, k) * (1 - fx) + px(small, w, x1, y1, k) * fx) * fy;
      }
    double diff = 0, fineReal = 0, fineBlown = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int k = 0; k < 3; ++k) {
          const double mean = blockMean(real, x, y, k), meanBlown = blockMean(blown, x, y, k);
          diff += std::abs(mean - px(small, w, x, y, k));
          for (int d = 0; d < 4; ++d) {
            const auto i = static_cast<std::size_t>(((2 * y + d / 2) * w2 + 2 * x + d % 2) * 3 + k);
            fineReal += std::abs(real[i] - mean);
            fineBlown += std::abs(blown[i] - meanBlown);
          }
        }
    EXPECT_LT(diff / (static_cast<double>(w) * h * 3), 4.0);
    // Detail inside each 2 x 2 block: a picture drawn at twice the size has more of it than
    // the small one blown up (about 1.25 against 1.08 for a blown-up copy, JPEG noise included).
    EXPECT_GT(fineReal, 1.15 * fineBlown) << fineReal / fineBlown;
  }
}

// The build's rules take the tool's files from its listing: a form of the tool run into an
// empty folder writes exactly the files `--list-outputs` gives for the same arguments, and
// listing writes nothing.
void ExpectWritesWhatItLists(const ScratchDir& dir, const std::string& form) {
  SCOPED_TRACE(form);
  const auto [listStatus, listed] = run_assetgen("--list-outputs " + form);
  ASSERT_EQ(listStatus, 0) << listed;
  ASSERT_TRUE(fs::is_empty(dir.path()));
  const auto [status, text] = run_assetgen(form);
  ASSERT_EQ(status, 0) << text;
  std::vector<std::string> written;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
    if (entry.is_regular_file()) written.push_back(entry.path().string() + "\n");
  std::sort(written.begin(), written.end());
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = listed.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(listed.substr(at, end + 1 - at));
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, written);
}

TEST(Assetgen, WritesTheSameBytesAgain) {
  ScratchDir dir;
  ExpectWritesWhatItLists(dir, "--data \"" + (dir.path() / "data").string() + "\" --generated \"" +
                                   (dir.path() / "gen").string() + "\" --icons \"" +
                                   (dir.path() / "icons").string() + "\" --preview \"" +
                                   (dir.path() / "preview").string() + "\"");
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(read_bytes(ball_file(dir.path() / "data", i)), read_bytes(ball_file("data", i))) << "sp" << i;
  EXPECT_EQ(read_bytes(dir.path() / "gen" / "splash_pictures.cpp"),
            read_bytes(build_paths::kGeneratedSplashSource));
  for (const char* name : {"panel", "exit_btn_normal", "next_btn_press", "restart_btn_rollover", "panel@2x",
                           "exit_btn_rollover@2x"})
    EXPECT_EQ(read_bytes(gui_file(dir.path() / "data", name)), read_bytes(gui_file("data", name))) << name;
  for (const char* icon : {"hicolor/16x16/apps/chainballs.png", "hicolor/256x256/apps/chainballs.png"})
    EXPECT_EQ(read_bytes(dir.path() / "icons" / icon), read_bytes(fs::path("icons") / icon)) << icon;
  EXPECT_EQ(read_bytes(dir.path() / "gen" / "window_icon.cpp"),
            read_bytes(fs::path(build_paths::kGeneratedSplashSource).parent_path() / "window_icon.cpp"));
}

TEST(Assetgen, FailsWithAMessageWhenItCannotWrite) {
  ScratchDir dir;
  const fs::path blocker = dir.path() / "not_a_folder";
  std::ofstream(blocker) << "x";
  // Each case: the arguments and a piece the message must contain (the path it could not use).
  struct Case {
    std::string args;
    std::string mentions;
  };
  const std::string data = (dir.path() / "data").string(), gen = (dir.path() / "gen").string();
  const Case cases[] = {
      {"--data \"" + blocker.string() + "\" --generated \"" + gen + "\"", "not_a_folder"},
      {"--data \"" + data + "\" --generated \"" + blocker.string() + "\"", "not_a_folder"},
      {"--data \"" + data + "\"", "--generated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const auto [status, text] = run_assetgen(c.args);
    EXPECT_NE(status, 0);
    EXPECT_NE(text.find("assetgen: "), std::string::npos) << text;
    EXPECT_NE(text.find(c.mentions), std::string::npos) << text;
  }
}

// The browser's forms, from the build's data.
TEST(Assetgen, WebFormsWriteWhatTheyList) {
  const std::string built = "--data \"" + fs::absolute("data").string() + "\" --generated \"" +
                            fs::path(build_paths::kGeneratedSplashSource).parent_path().string() + "\"";
  for (std::string args :
       {"--web-data @ --scale 1 " + built, "--web-data @ --scale 2 " + built, std::string("--web-page @")}) {
    ScratchDir dir;
    args.replace(args.find('@'), 1, "\"" + (dir.path() / "out").string() + "\"");
    ExpectWritesWhatItLists(dir, args);
  }
}
