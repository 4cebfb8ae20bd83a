// Checks the generated pictures as the game will read them.
#include <gtest/gtest.h>
#include <png.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/splash_pictures.h"

namespace fs = std::filesystem;

namespace {

struct Rgba {
  int width = 0, height = 0;
  std::uint32_t format = 0;  // as stored in the file
  std::vector<unsigned char> px;
  const unsigned char* at(int x, int y) const { return &px[(static_cast<std::size_t>(y) * width + x) * 4]; }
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
  const std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 \"") + ASSETGEN_PATH + "\" " + args + " 2>&1";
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

TEST(BallPictures, AreRoundGlossySpritesWithClearSurroundings) {
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("sp" + std::to_string(i));
    const Rgba img = read_png(ball_file("data", i));
    ASSERT_EQ(img.width, 128);
    ASSERT_EQ(img.height, 128);
    EXPECT_EQ(img.format, static_cast<std::uint32_t>(PNG_FORMAT_RGBA));

    // Corner blocks clear, the middle solid, the ball reaching close to the edges.
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x)
        for (auto [cx, cy] : {std::pair{x, y}, {127 - x, y}, {x, 127 - y}, {127 - x, 127 - y}})
          ASSERT_EQ(img.at(cx, cy)[3], 0) << "at " << cx << "," << cy;
    for (int y = 54; y < 74; ++y)
      for (int x = 54; x < 74; ++x) ASSERT_EQ(img.at(x, y)[3], 255) << "at " << x << "," << y;
    int opaque = 0;
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) opaque += img.at(x, y)[3] == 255;
    EXPECT_GT(opaque, 128 * 128 * 0.70);
    EXPECT_GT(img.at(64, 6)[3], 200);
    EXPECT_GT(img.at(121, 64)[3], 200);

    // Lit from the upper left: a highlight there, shade towards the lower right.
    EXPECT_GT(luma(img.at(43, 37)), 235.0);
    EXPECT_GT(luma(img.at(43, 37)), luma(img.at(88, 88)) + 60.0);
  }
}

TEST(BallPictures, FourColoursClearlyApart) {
  std::array<std::array<double, 3>, 4> mean{};
  for (int i = 0; i < 4; ++i) {
    const Rgba img = read_png(ball_file("data", i));
    double sum[3] = {0, 0, 0};
    int n = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x)
        if (img.at(x, y)[3] == 255) {
          for (int c = 0; c < 3; ++c) sum[c] += img.at(x, y)[c];
          ++n;
        }
    ASSERT_GT(n, 0);
    for (int c = 0; c < 3; ++c) mean[i][c] = sum[c] / n;
  }
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b) {
      const double d = std::hypot(mean[a][0] - mean[b][0], mean[a][1] - mean[b][1], mean[a][2] - mean[b][2]);
      EXPECT_GT(d, 60.0) << "sp" << a << " and sp" << b << " look alike";
    }
}

namespace {

struct Look {
  double luma = 0;       // mean over the opaque pixels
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

fs::path gui_file(const fs::path& data, const std::string& name) { return data / "Image" / "GUI" / (name + ".png"); }

}  // namespace

TEST(GuiPictures, PanelCoversTheBarWithItsOwnAlpha) {
  const Rgba img = read_png(gui_file("data", "panel"));
  ASSERT_EQ(img.width, 688);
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

TEST(SplashPictures, DecodeToTheirSizesWithDarkDetailedContent) {
  struct Case {
    const char* name;
    const unsigned char* data;
    std::size_t size;
    int width, height;
  };
  const Case cases[] = {
      {"logo", kSplashLogoJpeg, kSplashLogoJpegSize, 400, 400},
      {"title", kSplashTitleJpeg, kSplashTitleJpegSize, 688, 446},
      {"logo@2x", kSplashLogoJpeg2x, kSplashLogoJpeg2xSize, 800, 800},
      {"title@2x", kSplashTitleJpeg2x, kSplashTitleJpeg2xSize, 1376, 892},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tjhandle tj = tjInitDecompress();
    ASSERT_NE(tj, nullptr);
    int w = 0, h = 0, subsamp = 0, colorspace = 0;
    ASSERT_EQ(tjDecompressHeader3(tj, c.data, c.size, &w, &h, &subsamp, &colorspace), 0) << tjGetErrorStr2(tj);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3);
    ASSERT_EQ(tjDecompress2(tj, c.data, c.size, rgb.data(), w, 0, h, TJPF_RGB, 0), 0) << tjGetErrorStr2(tj);
    tjDestroy(tj);

    // A dark field with bright things on it, not a flat fill.
    double sum = 0, sum2 = 0;
    const std::size_t n = rgb.size() / 3;
    for (std::size_t i = 0; i < n; ++i) {
      const double l = luma(&rgb[i * 3]);
      sum += l;
      sum2 += l * l;
    }
    const double mean = sum / n, sd = std::sqrt(sum2 / n - mean * mean);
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
    rgb.resize(static_cast<std::size_t>(w) * h * 3);
    if (tjDecompress2(tj, data, size, rgb.data(), w, 0, h, TJPF_RGB, 0) != 0) rgb.clear();
  }
  if (tj != nullptr) tjDestroy(tj);
  return rgb;
}

}  // namespace

TEST(SplashPictures, TwiceSizeSetShowsTheSamePictureSharper) {
  struct Case {
    const char* name;
    const unsigned char *small, *large;
    std::size_t smallSize, largeSize;
  };
  const Case cases[] = {
      {"logo", kSplashLogoJpeg, kSplashLogoJpeg2x, kSplashLogoJpegSize, kSplashLogoJpeg2xSize},
      {"title", kSplashTitleJpeg, kSplashTitleJpeg2x, kSplashTitleJpegSize, kSplashTitleJpeg2xSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int w = 0, h = 0, w2 = 0, h2 = 0;
    const auto small = decode_rgb(c.small, c.smallSize, w, h);
    const auto large = decode_rgb(c.large, c.largeSize, w2, h2);
    ASSERT_FALSE(small.empty());
    ASSERT_FALSE(large.empty());
    ASSERT_EQ(w2, 2 * w);
    ASSERT_EQ(h2, 2 * h);
    // Each 2 x 2 block of the large picture averages to the small picture's pixel: the same
    // picture at every place, not a corner of it.
    const auto px = [](const std::vector<unsigned char>& p, int width, int x, int y, int k) {
      return static_cast<double>(p[(static_cast<std::size_t>(y) * width + x) * 3 + k]);
    };
    const auto blockMean = [&](const std::vector<double>& p, int x, int y, int k) {
      const auto at = [&](int xx, int yy) { return p[(static_cast<std::size_t>(yy) * w2 + xx) * 3 + k]; };
      return (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1)) / 4.0;
    };
    // The small picture blown up (bilinear), to compare the large one's fine detail with.
    std::vector<double> blown(large.size()), real(large.begin(), large.end());
    for (int y = 0; y < h2; ++y)
      for (int x = 0; x < w2; ++x) {
        const double sx = std::clamp((x + 0.5) / 2 - 0.5, 0.0, w - 1.0), sy = std::clamp((y + 0.5) / 2 - 0.5, 0.0, h - 1.0);
        const int x0 = static_cast<int>(sx), y0 = static_cast<int>(sy);
        const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
        const double fx = sx - x0, fy = sy - y0;
        for (int k = 0; k < 3; ++k)
          blown[(static_cast<std::size_t>(y) * w2 + x) * 3 + k] =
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
            const std::size_t i = (static_cast<std::size_t>(2 * y + d / 2) * w2 + 2 * x + d % 2) * 3 + k;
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

TEST(Assetgen, WritesTheSameBytesAgain) {
  ScratchDir dir;
  const auto [status, text] =
      run_assetgen("--data \"" + (dir.path() / "data").string() + "\" --generated \"" + (dir.path() / "gen").string() + "\"");
  ASSERT_EQ(status, 0) << text;
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(read_bytes(ball_file(dir.path() / "data", i)), read_bytes(ball_file("data", i))) << "sp" << i;
  EXPECT_EQ(read_bytes(dir.path() / "gen" / "splash_pictures.cpp"), read_bytes(GENERATED_SPLASH_SOURCE));
  for (const char* name : {"panel", "exit_btn_normal", "next_btn_press", "restart_btn_rollover"})
    EXPECT_EQ(read_bytes(gui_file(dir.path() / "data", name)), read_bytes(gui_file("data", name))) << name;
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
