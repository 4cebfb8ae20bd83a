// Pictures found by their bytes among a folder's files (the browser's preloaded pictures).
#include "media/picture_index.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace media {
namespace {
namespace fs = std::filesystem;

// Gives each test its own folder under the system's temporary directory, named after the running
// test so that two tests never share files.
class PictureIndexTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("chainballs-picture-index-" +
             std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that died before TearDown leaves its files behind, and they would upset the expected
    // counts.
    fs::remove_all(root_);
    fs::create_directories(root_ / "Image" / "spheres");
  }
  void TearDown() override { fs::remove_all(root_); }

  // Only Image and Image/spheres exist; a stream opened in another folder fails silently and
  // writes nothing. The temporary stream closes at the end of the statement, so the bytes are on
  // disk before an index is built.
  void write(const fs::path& relative, const std::string& bytes) {
    std::ofstream(root_ / relative, std::ios::binary) << bytes;
  }
  static const std::uint8_t* data(const std::string& s) {
    return reinterpret_cast<const std::uint8_t*>(s.data());
  }

  fs::path root_;
};

TEST_F(PictureIndexTest, FindsTheFileWithExactlyTheseBytes) {
  // Same size, different bytes: only the content tells them apart.
  write("Image/spheres/sp0.png", "ball-zero");
  write("Image/spheres/sp1.png", "ball-one!");
  // The upper-case .JPG must match the ".jpg" given to the index.
  write("Image/title.JPG", "title-picture");
  write("Image/notes.txt", "ball-zero");  // not a picture's name
  const PictureIndex index(root_, {".png", ".jpg"});
  EXPECT_EQ(index.Count(), 3u);
  EXPECT_EQ(index.Find(data("ball-one!"), 9), (root_ / "Image/spheres/sp1.png").string());
  EXPECT_EQ(index.Find(data("ball-zero"), 9), (root_ / "Image/spheres/sp0.png").string());
  EXPECT_EQ(index.Find(data("title-picture"), 13), (root_ / "Image/title.JPG").string());
}

TEST_F(PictureIndexTest, NothingForBytesNoFileHolds) {
  write("Image/a.png", "abcdef");
  const PictureIndex index(root_, {".png"});
  const std::string longer = "abcdefg";
  EXPECT_EQ(index.Find(data("abcdeX"), 6), "");  // same size, one byte off
  EXPECT_EQ(index.Find(data(longer), 5), "");    // a prefix of the file
  EXPECT_EQ(index.Find(data(longer), 7), "");    // the file and one byte more
  EXPECT_EQ(index.Find(nullptr, 6), "");
  EXPECT_EQ(index.Find(data("abcdef"), 0), "");
}

TEST_F(PictureIndexTest, AFileChangedSinceIsNotTakenForItsOldBytes) {
  write("Image/a.png", "first!");
  const PictureIndex index(root_, {".png"});
  // Both texts are six bytes long, so the size cannot reveal the change. The index was built
  // before this write, yet must answer for the new bytes.
  write("Image/a.png", "second");
  EXPECT_EQ(index.Find(data("first!"), 6), "");
  EXPECT_EQ(index.Find(data("second"), 6), (root_ / "Image/a.png").string());
}

TEST_F(PictureIndexTest, AMissingRootIndexesNothing) {
  const PictureIndex index(root_ / "absent", {".png"});
  EXPECT_EQ(index.Count(), 0u);
}

}  // namespace
}  // namespace media
