// The browser's splash pictures: read from the page's data when shown, not carried in the
// program. Built here against the JPEG files the asset tool wrote beside the desktop's source.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/splash_pictures.h"

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A page's data folder in miniature: the working directory, holding only the files given.
class PageData {
 public:
  explicit PageData(const std::vector<std::string>& splashFiles)
      : dir_(fs::temp_directory_path() / ("splash_web_test_" + std::to_string(getpid()))),
        home_(fs::current_path()) {
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "Splash");
    for (const std::string& name : splashFiles) fs::copy_file(Drawn(name), dir_ / "Splash" / name);
    fs::current_path(dir_);
  }
  ~PageData() {
    fs::current_path(home_);
    fs::remove_all(dir_);
  }
  static fs::path Drawn(const std::string& name) { return fs::path(SPLASH_JPEG_DIR) / name; }

 private:
  fs::path dir_, home_;
};

}  // namespace

TEST(SplashFromPageData, EachPictureAtEachDensityIsItsFile) {
  const PageData data({"logo.jpg", "title.jpg", "logo@2x.jpg", "title@2x.jpg"});
  struct Case {
    SplashPicture picture;
    bool dense;
    const char* file;
  };
  for (const Case& c :
       {Case{SplashPicture::logo, false, "logo.jpg"}, Case{SplashPicture::title, false, "title.jpg"},
        Case{SplashPicture::logo, true, "logo@2x.jpg"}, Case{SplashPicture::title, true, "title@2x.jpg"}}) {
    SCOPED_TRACE(c.file);
    std::string error;
    const std::vector<std::uint8_t> jpeg = SplashJpeg(c.picture, c.dense, error);
    EXPECT_TRUE(error.empty()) << error;
    ASSERT_FALSE(jpeg.empty());
    EXPECT_TRUE(std::string(jpeg.begin(), jpeg.end()) == ReadBytes(PageData::Drawn(c.file)));
  }
}

// A page drawing at scale 1 has only the small pictures: asked for a large one it says which
// file it could not read.
TEST(SplashFromPageData, AMissingFileGivesNoBytesAndNamesIt) {
  const PageData data({"logo.jpg", "title.jpg"});
  std::string error;
  EXPECT_TRUE(SplashJpeg(SplashPicture::logo, true, error).empty());
  EXPECT_EQ(error, "cannot read Splash/logo@2x.jpg");
  error.clear();
  EXPECT_FALSE(SplashJpeg(SplashPicture::logo, false, error).empty());
  EXPECT_TRUE(error.empty()) << error;
}
