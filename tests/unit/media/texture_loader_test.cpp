/*
 * Runs the texture loader over real files and checks what it leaves in a material: the settings,
 * the picture, the picture's version number, and the exact text of any error. One helper builds a
 * starting material, another derives from it the settings a load should produce, and a comparison
 * helper checks the two without looking at the picture, which tests examine on their own. The
 * fixture makes a temporary folder the working directory before it writes its files, since names
 * are resolved relative to it, and leaves that folder before deleting it. Sharing, replacement and
 * re-reading show only from the second load on, so those tests load more than once. The last test
 * uses a stream in memory instead of a file.
 */
#include "media/texture_loader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/system/files.h"
#include "support/allocation_counter.h"
#include "unit/media/png_fixtures.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;
using namespace media_test;

// A material with every setting away from both the defaults and what the loader writes.
TGLMaterial CustomMaterial() {
  TGLMaterial m;
  m.MaterialOptions = moIgnoreFog;
  m.Texture.Disabled = true;
  m.Texture.TextureMode = TGLTextureMode::tmReplace;
  m.Texture.MagFilter = TGLMagFilter::maNearest;
  m.Texture.MinFilter = TGLMinFilter::miNearest;
  m.Texture.TextureWrap = TGLTextureWrap::twVertical;
  m.Texture.ImageAlpha = TGLTextureImageAlpha::tiaTopLeftPointColorTransparent;
  // Set before the picture, because changing the image class drops the holder together with the
  // picture in it.
  m.Texture.SetImageClassName("TGLPicFileImage");
  TGLImage tiny;
  tiny.width = tiny.height = 1;
  tiny.channels = 1;
  // One byte is the whole picture: 1 x 1 pixel x 1 channel. The value 42 is what a later test
  // looks for to prove that this picture survived.
  tiny.pixels = {42};
  m.Texture.SetImage(tiny);
  m.BlendingMode = TBlendingMode::bmAdditive;
  m.FrontProperties.Ambient = {0.1f, 0.2f, 0.3f, 0.4f};
  m.FrontProperties.Diffuse = {0.5f, 0.6f, 0.7f, 0.8f};
  m.FrontProperties.Emission = {0.9f, 0.8f, 0.7f, 0.6f};
  m.FrontProperties.Specular = {0.5f, 0.4f, 0.3f, 0.2f};
  // Static, so repeated calls hand out the same pointer. A new one per call would make two
  // materials from this function compare unequal in ExpectSettings.
  static const auto renderData = std::make_shared<int>(7);
  m.RenderData = renderData;
  return m;
}

// The picture and its version are left out on purpose, so the same check serves after a load,
// after a failure and when nothing happened. The checks do not stop at the first mismatch, so one
// run reports every differing setting.
void ExpectSettings(const TGLMaterial& a, const TGLMaterial& b) {
  EXPECT_EQ(a.MaterialOptions, b.MaterialOptions);
  EXPECT_EQ(a.Texture.Disabled, b.Texture.Disabled);
  EXPECT_EQ(a.Texture.TextureMode, b.Texture.TextureMode);
  EXPECT_EQ(a.Texture.MagFilter, b.Texture.MagFilter);
  EXPECT_EQ(a.Texture.MinFilter, b.Texture.MinFilter);
  EXPECT_EQ(a.Texture.TextureWrap, b.Texture.TextureWrap);
  EXPECT_EQ(a.Texture.ImageAlpha, b.Texture.ImageAlpha);
  EXPECT_EQ(a.Texture.ImageClassName(), b.Texture.ImageClassName());
  EXPECT_EQ(a.BlendingMode, b.BlendingMode);
  EXPECT_EQ(a.FrontProperties.Ambient, b.FrontProperties.Ambient);
  EXPECT_EQ(a.FrontProperties.Diffuse, b.FrontProperties.Diffuse);
  EXPECT_EQ(a.FrontProperties.Emission, b.FrontProperties.Emission);
  EXPECT_EQ(a.FrontProperties.Specular, b.FrontProperties.Specular);
  EXPECT_EQ(a.RenderData, b.RenderData);
}

// What the loader writes over CustomMaterial(), picture aside.
TGLMaterial LoadedSettings() {
  // Starting from the custom material covers what the loader must leave alone: both filters, the
  // wrap mode, ImageAlpha and RenderData are not reassigned below, so a loader that touched them
  // would fail the comparison.
  TGLMaterial m = CustomMaterial();
  m.MaterialOptions = moIgnoreFog | moNoLighting;
  m.Texture.Disabled = false;
  m.BlendingMode = TBlendingMode::bmTransparency;
  m.Texture.TextureMode = TGLTextureMode::tmModulate;
  m.FrontProperties.Ambient = {0, 0, 0, 1};
  m.FrontProperties.Diffuse = {1, 1, 1, 1};
  m.FrontProperties.Emission = {1, 1, 1, 1};
  m.FrontProperties.Specular = {0, 0, 0, 1};
  m.Texture.SetImageClassName("TGLCompositeImage");
  return m;
}

// Replaces a file that already exists. The temporary stream is closed at the end of its statement,
// so the bytes are on disk on return and a caller may then set the file's time without a late
// write changing it.
void WriteFile(const fs::path& path, const Bytes& bytes) {
  // A bare name such as "cut.png" has no parent, and an empty path must not reach
  // create_directories.
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Each test runs in a folder of its own, as the game runs in its data folder.
class LoadTextureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps test programs running side by side apart, and the test name does the
    // same for tests within one program.
    dir_ = fs::temp_directory_path() /
           ("chainballs-media-" + std::to_string(::getpid()) + "-" + info->name());
    // Clears what an interrupted run with the same process id may have left.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Must be read before the change of folder below, as TearDown returns here. The relative names
    // written afterwards land in dir_ only because of that change.
    previous_ = fs::current_path();
    fs::current_path(dir_);

    ball_ = WritePng(RgbaPicture(4, 3, 1));
    WriteFile("image/spheres/sp1.png", ball_);
    WriteFile("image/x.png", WritePng(RgbaPicture(2, 5, 2)));
    // A PNG under a .jpg name, and below it JPEG bytes under .png names: the first must load and
    // the others must fail, so the contents decide and not the extension.
    WriteFile("photo.jpg", WritePng(RgbaPicture(3, 3, 3)));
    WriteFile("fake.png", JpegBytes());
    WriteFile("image/spheres/sp2.png", JpegBytes());
    // Losing the last 20 bytes leaves the start of the file intact, so it is recognised as a PNG
    // and fails later, as truncated.
    WriteFile("cut.png", Bytes(ball_.begin(), ball_.begin() + static_cast<long>(ball_.size()) - 20));
    WriteFile("huge.png", HugeHeaderPng(100000, 100000));
    // Three bytes are fewer than the eight of a PNG signature. They match as far as they go, so
    // the expected error is "truncated" and not "not a PNG".
    WriteFile("tiny.png", Bytes(ball_.begin(), ball_.begin() + 3));
    fs::create_directories("folder.png");
  }
  void TearDown() override {
    // Leave the folder first, so that the process is not left standing in a deleted directory.
    fs::current_path(previous_);
    // Deleting entries needs rights on the folder, not on the files, so this is enough even when a
    // test has taken all permissions from a file inside.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }

  fs::path dir_, previous_;
  Bytes ball_;
};

TEST_F(LoadTextureTest, OutcomeOfEachKindOfFile) {
  // A name with no regular file behind it is silently ignored, while a file that exists but cannot
  // be decoded is an error.
  enum Outcome { kUntouched, kLoads, kThrows };
  const struct {
    const char* name;
    Outcome outcome;
    int width = 0, height = 0;
    std::string reason = "";
    std::string onDisk = "";  // the file opened, relative to the test's folder
    std::string shown = "";   // the name the error gives it, where not the one asked for
  } cases[] = {
      {"missing.png", kUntouched},
      {"folder.png", kUntouched},
      {"Image\\spheres\\missing.png", kUntouched},
      {"Image\\spheres\\sp1.png", kLoads, 4, 3},
      {"IMAGE\\X.PNG", kLoads, 2, 5},
      {"photo.jpg", kLoads, 3, 3},
      {"fake.png", kThrows, 0, 0, "not a PNG picture", "fake.png"},
      {"cut.png", kThrows, 0, 0, "truncated PNG picture", "cut.png"},
      {"tiny.png", kThrows, 0, 0, "truncated PNG picture", "tiny.png"},
      {"huge.png", kThrows, 0, 0, "picture too large: 100000 x 100000 (limit 8192 x 8192)", "huge.png"},
      // Errors name folders the Linux way.
      {"Image\\spheres\\sp2.png", kThrows, 0, 0, "not a PNG picture", "image/spheres/sp2.png",
       "Image/spheres/sp2.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TGLMaterial material = CustomMaterial();
    // Compared by address later, which shows that the very same picture object is still held and
    // not an equal copy.
    const TGLImage* before = material.Texture.Image();
    const auto version = material.Texture.ImageVersion();
    switch (c.outcome) {
      case kUntouched:
        EXPECT_NO_THROW(LoadTexture(c.name, material, 1));
        ExpectSettings(material, CustomMaterial());
        EXPECT_EQ(material.Texture.Image(), before);
        EXPECT_EQ(material.Texture.ImageVersion(), version);
        break;
      case kLoads:
        EXPECT_NO_THROW(LoadTexture(c.name, material, 1));
        ExpectSettings(material, LoadedSettings());
        // Fatal, unlike the checks around it, because the lines below dereference the picture.
        ASSERT_NE(material.Texture.Image(), nullptr);
        EXPECT_EQ(material.Texture.Image()->width, c.width);
        EXPECT_EQ(material.Texture.Image()->height, c.height);
        EXPECT_EQ(material.Texture.Image()->channels, 4);
        // Four bytes a pixel with no row padding: sp1.png at 4 x 3 gives 48 bytes.
        EXPECT_EQ(material.Texture.Image()->pixels.size(), std::size_t(c.width) * std::size_t(c.height) * 4);
        EXPECT_GT(material.Texture.ImageVersion(), version);
        break;
      case kThrows:
        try {
          LoadTexture(c.name, material, 1);
          ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
          // The game's own name first, then the file on disk a player can go and look at.
          EXPECT_EQ(std::string(e.what()), (c.shown.empty() ? c.name : c.shown) + " (" +
                                               (fs::current_path() / c.onDisk).string() + "): " + c.reason);
        }
        // The settings are written before the picture is read; the old holder was of
        // another class, so it went with its picture.
        ExpectSettings(material, LoadedSettings());
        EXPECT_EQ(material.Texture.Image(), nullptr);
        break;
    }
  }
}

// The material already has the loader's settings when the second load starts, so this covers
// writing them twice. The widths differ, 4 and then 3, so a picture left over from the first load
// would be noticed.
TEST_F(LoadTextureTest, SecondLoadReplacesThePictureAndKeepsTheSettings) {
  TGLMaterial material = CustomMaterial();
  LoadTexture("Image\\spheres\\sp1.png", material, 1);
  const auto firstVersion = material.Texture.ImageVersion();
  LoadTexture("photo.jpg", material, 1);
  ExpectSettings(material, LoadedSettings());
  ASSERT_NE(material.Texture.Image(), nullptr);
  EXPECT_EQ(material.Texture.Image()->width, 3);
  EXPECT_EQ(material.Texture.Image()->pixels, RgbaPicture(3, 3, 3).rows);
  EXPECT_GT(material.Texture.ImageVersion(), firstVersion);
}

// Here the first load has already set the image class, so the failing load does not change it and
// the holder stays. That is why the picture survives, whereas a failed load into a custom material
// leaves none.
TEST_F(LoadTextureTest, DamagedFileKeepsThePictureLoadedBefore) {
  TGLMaterial material = CustomMaterial();
  LoadTexture("Image\\spheres\\sp1.png", material, 1);
  const TGLImage* picture = material.Texture.Image();
  const auto version = material.Texture.ImageVersion();
  EXPECT_THROW(LoadTexture("cut.png", material, 1), std::runtime_error);
  EXPECT_EQ(material.Texture.Image(), picture);
  EXPECT_EQ(material.Texture.ImageVersion(), version);
  // The same address alone would not reveal a failed decode that had written into the old buffer,
  // so the pixels are compared too.
  EXPECT_EQ(material.Texture.Image()->pixels, RgbaPicture(4, 3, 1).rows);
}

// Each panel file has its own width, so the width tells which one was opened: 6 for the ordinary
// picture, 12 for the twice-size one, which also serves scale 3. A damaged twice-size file is an
// error and does not fall back to the ordinary picture.
TEST_F(LoadTextureTest, DenseScreensTakeTheTwiceSizePictureWhereThereIsOne) {
  WriteFile("image/GUI/panel.png", WritePng(RgbaPicture(6, 2, 4)));
  WriteFile("image/GUI/panel@2x.png", WritePng(RgbaPicture(12, 4, 5)));
  WriteFile("image/GUI/button.png", WritePng(RgbaPicture(3, 3, 6)));
  WriteFile("image/GUI/broken.png", WritePng(RgbaPicture(3, 3, 6)));
  WriteFile("image/GUI/broken@2x.png", JpegBytes());
  const struct {
    int scale;
    const char* name;
    int width;  // 0: an error naming the twice-size file
  } cases[] = {
      {1, "Image\\GUI\\panel.png", 6},  {2, "Image\\GUI\\panel.png", 12}, {3, "Image\\GUI\\panel.png", 12},
      {2, "Image\\GUI\\button.png", 3},  // none drawn at twice the size: the ordinary one
      {1, "Image\\GUI\\broken.png", 3}, {2, "Image\\GUI\\broken.png", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.scale));
    TGLMaterial material = CustomMaterial();
    if (c.width == 0) {
      try {
        LoadTexture(c.name, material, c.scale);
        ADD_FAILURE() << "no error";
      } catch (const std::runtime_error& e) {
        const std::string onDisk = (dir_ / "image" / "GUI" / "broken@2x.png").string();
        EXPECT_EQ(std::string(e.what()), "Image/GUI/broken@2x.png (" + onDisk + "): not a PNG picture");
      }
      continue;
    }
    LoadTexture(c.name, material, c.scale);
    ASSERT_NE(material.Texture.Image(), nullptr);
    EXPECT_EQ(material.Texture.Image()->width, c.width);
  }
}

TEST_F(LoadTextureTest, UnreadableFileNamesTheFileAndTheReason) {
  WriteFile("locked.png", ball_);
  fs::permissions("locked.png", fs::perms::none);
  // Root ignores permission bits, so the open would succeed and there would be no error to check.
  if (::access("locked.png", R_OK) == 0) GTEST_SKIP() << "this user reads any file (root)";
  TGLMaterial material = CustomMaterial();
  try {
    LoadTexture("locked.png", material, 1);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "locked.png (" + (fs::current_path() / "locked.png").string() +
                                         "): cannot open (" + std::strerror(EACCES) + ")");
  }
  // Failing to open comes before any setting is written, so the material is wholly unchanged,
  // unlike after a failed decode.
  ExpectSettings(material, CustomMaterial());
  EXPECT_EQ(material.Texture.Image()->pixels, Bytes{42});
}

TEST_F(LoadTextureTest, MaterialsLoadingTheSameFileShareOnePicture) {
  // Two spellings that resolve to the same file on disk.
  TGLMaterial a = CustomMaterial(), b, other;
  LoadTexture("Image\\spheres\\sp1.png", a, 1);
  LoadTexture("IMAGE\\Spheres\\SP1.PNG", b, 1);
  LoadTexture("image\\x.png", other, 1);
  ASSERT_NE(a.Texture.Image(), nullptr);
  // Equal addresses mean one picture object held by both materials, so the differently spelled
  // names led to the same entry.
  EXPECT_EQ(a.Texture.Image(), b.Texture.Image());
  EXPECT_NE(other.Texture.Image(), a.Texture.Image());
  EXPECT_EQ(b.Texture.Image()->pixels, RgbaPicture(4, 3, 1).rows);
  // The shared picture comes with the same settings as a decoded one.
  ExpectSettings(a, LoadedSettings());
  // Starts from custom settings after the picture is already shared, so a shortcut that handed
  // over the picture without writing the settings would show.
  TGLMaterial fresh = CustomMaterial();
  LoadTexture("Image\\spheres\\sp1.png", fresh, 1);
  ExpectSettings(fresh, LoadedSettings());
  EXPECT_EQ(fresh.Texture.Image(), a.Texture.Image());
}

// The first case changes the contents but keeps the time, the second changes only the time. Either
// difference alone must therefore lead to a new picture.
TEST_F(LoadTextureTest, ChangedFileIsReadAfresh) {
  const fs::path file = "image/spheres/sp1.png";
  const auto written = fs::last_write_time(file);
  const struct {
    const char* name;
    Bytes bytes;
    fs::file_time_type modified;
    Bytes pixels;
  } cases[] = {
      // Another picture, stamped with the old time (a clock that did not move on).
      {"other size", WritePng(RgbaPicture(5, 2, 4)), written, RgbaPicture(5, 2, 4).rows},
      // The same bytes written again later.
      {"later time", ball_, written + std::chrono::seconds(1), RgbaPicture(4, 3, 1).rows},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(file, ball_);
    // Writing stamps the file with the current time, so the original time is put back to give both
    // cases the same starting point.
    fs::last_write_time(file, written);
    // Stays alive through the second load, so its picture's memory cannot be reused and the
    // comparison of addresses below is meaningful.
    TGLMaterial before;
    LoadTexture("Image\\spheres\\sp1.png", before, 1);
    WriteFile(file, c.bytes);
    fs::last_write_time(file, c.modified);
    TGLMaterial after;
    LoadTexture("Image\\spheres\\sp1.png", after, 1);
    ASSERT_NE(after.Texture.Image(), nullptr);
    EXPECT_NE(after.Texture.Image(), before.Texture.Image());
    EXPECT_EQ(after.Texture.Image()->pixels, c.pixels);
    EXPECT_EQ(before.Texture.Image()->pixels, RgbaPicture(4, 3, 1).rows);  // the old one stays
  }
}

// Both sides are exactly at the 8192 limit, so the check on dimensions passes and the byte bound
// has to refuse it: 8192 x 8192 x 4 bytes is 256 MiB.
TEST_F(LoadTextureTest, PictureOverTheByteBoundIsRefusedBeforeItsPixels) {
  // 261 KB on disk would decode to 256 MiB.
  WriteFile("image/spheres/sp2.png", HugeHeaderPng(8192, 8192));
  TGLMaterial material = CustomMaterial();
  std::string message = "(no error)";
  // Reset just before the load, so that building the test file is not counted.
  allocation_counter::ResetLargest();
  try {
    LoadTexture("Image\\spheres\\sp2.png", material, 1);
  } catch (const std::runtime_error& e) {
    message = e.what();
  }
  // Read before the checks below, whose own strings could allocate and disturb the figure.
  const std::size_t largest = allocation_counter::Largest();
  EXPECT_NE(message.find("sp2.png"), std::string::npos) << message;
  const std::string reason = "picture too large: 8192 x 8192 takes 256 MiB decoded (limit 64 MiB)";
  EXPECT_TRUE(message.size() > reason.size() && message.ends_with(": " + reason)) << message;
  // The bound is 64 KiB, less than the file itself, so neither the whole file nor the pixels may
  // have been requested as one block.
  EXPECT_LT(largest, std::size_t{64} << 10);
  EXPECT_EQ(material.Texture.Image(), nullptr);
}

TEST(LoadTextureFromStream, ReadsFromTheStartWhereverTheStreamStands) {
  const Bytes file = WritePng(RgbaPicture(6, 2, 9));
  std::istringstream stream(std::string(file.begin(), file.end()));
  stream.seekg(0, std::ios::end);
  // Reading at the end sets failbit along with eofbit, and a seek fails while failbit is set. The
  // load can succeed only if the stream's state is cleared before going back to the start.
  stream.get();  // at the end, with eofbit set
  TGLMaterial material = CustomMaterial();
  LoadTextureFromStream(stream, material);
  ExpectSettings(material, LoadedSettings());
  ASSERT_NE(material.Texture.Image(), nullptr);
  EXPECT_EQ(material.Texture.Image()->pixels, RgbaPicture(6, 2, 9).rows);
}

}  // namespace
