// The browser's data, one folder per display scale, and the browser's splash source that
// reads its pictures from there (compiled natively here): a page drawing at a scale finds in
// its folder every file it asks for, the same bytes the desktop finds at that scale, and the
// folder holds nothing else.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/splash_pictures.h"
#include "platform/system/files.h"
#include "platform/text/font_atlas.h"
#include "support/build_paths.h"

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path DrawnSplash(const std::string& name) { return fs::path(build_paths::kSplashJpegDir) / name; }

// Runs with the working directory in a folder, as the game runs in its data folder.
class InFolder {
 public:
  explicit InFolder(const fs::path& dir) : home_(fs::current_path()) { fs::current_path(dir); }
  ~InFolder() { fs::current_path(home_); }

 private:
  fs::path home_;
};

// The picture file the game's lookup finds for a name in a folder; empty when none.
fs::path Lookup(const fs::path& folder, const std::string& name, int scale) {
  const InFolder in(folder);
  const auto found = platform::findPictureFile(name, scale);
  return found ? fs::absolute(found->path) : fs::path();
}

}  // namespace

TEST(BrowserData, EachScalesFolderHoldsWhatAPageAtThatScaleReadsAndNothingElse) {
  const fs::path desktop = fs::absolute(build_paths::kDataDir);
  struct Folder {
    int scale;
    fs::path dir;
  };
  for (const Folder& f : {Folder{1, build_paths::kWebData1xDir}, Folder{2, build_paths::kWebData2xDir}}) {
    SCOPED_TRACE(f.dir.string());
    std::set<fs::path> read;  // what a page at this scale reads, relative to its folder

    // Every picture the game may ask for: the plain names of the desktop's pictures, spelt
    // as the game spells them.
    int pictures = 0;
    for (const auto& entry : fs::recursive_directory_iterator(desktop)) {
      const fs::path relative = entry.path().lexically_relative(desktop);
      const std::string stem = relative.stem().string();
      if (relative.extension() != ".png" || stem.find("@2x") != std::string::npos) continue;
      std::string name = relative.string();
      std::replace(name.begin(), name.end(), '/', '\\');
      SCOPED_TRACE(name);
      ++pictures;
      const fs::path there = Lookup(f.dir, name, f.scale), here = Lookup(desktop, name, f.scale);
      ASSERT_FALSE(there.empty()) << "missing: the page would draw a blank sprite";
      EXPECT_EQ(there.filename(), here.filename());
      EXPECT_TRUE(ReadBytes(there) == ReadBytes(here));
      read.insert(there.lexically_relative(fs::absolute(f.dir)));
    }
    EXPECT_EQ(pictures, 4 + 1 + 9);  // balls, the bar, the buttons

    const std::string atlas = platform::FontAtlasFile(f.scale);
    EXPECT_EQ(platform::ReadFontAtlas((f.dir / atlas).string()).pixelScale, f.scale);
    read.insert(atlas);

    for (const auto& [picture, name] :
         {std::pair{SplashPicture::logo, "logo"}, {SplashPicture::title, "title"}}) {
      const std::string file = std::string(name) + (f.scale >= 2 ? "@2x.jpg" : ".jpg");
      SCOPED_TRACE(file);
      std::string error;
      std::vector<std::uint8_t> jpeg;
      {
        const InFolder in(f.dir);
        jpeg = SplashJpeg(picture, f.scale >= 2, error);
      }
      EXPECT_TRUE(error.empty()) << error;
      EXPECT_TRUE(std::string(jpeg.begin(), jpeg.end()) == ReadBytes(DrawnSplash(file)));
      read.insert(fs::path("Splash") / file);
    }

    // The tune is composed in the page; nothing of another scale, nothing left over.
    for (const auto& entry : fs::recursive_directory_iterator(f.dir)) {
      if (entry.is_regular_file()) {
        EXPECT_EQ(read.count(entry.path().lexically_relative(f.dir)), 1u) << "not read: " << entry.path();
      }
    }
  }
}

// A page drawing at scale 1 has only the small splash pictures: asked for a large one, the
// browser's source says which file it could not read.
TEST(SplashFromPageData, AMissingFileGivesNoBytesAndNamesIt) {
  const fs::path dir = fs::temp_directory_path() / ("web_data_test_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "Splash");
  fs::copy_file(DrawnSplash("logo.jpg"), dir / "Splash" / "logo.jpg");
  {
    const InFolder in(dir);
    std::string error;
    EXPECT_TRUE(SplashJpeg(SplashPicture::logo, true, error).empty());
    EXPECT_EQ(error, "cannot read Splash/logo@2x.jpg");
    error.clear();
    EXPECT_FALSE(SplashJpeg(SplashPicture::logo, false, error).empty());
    EXPECT_TRUE(error.empty()) << error;
  }
  fs::remove_all(dir);
}
