/*
 * Checks the way from a picture's name to the file that is used. findGameFile ignores letter case
 * and takes either slash, denseName forms the name of the double-size picture, and findPictureFile
 * chooses between the two by the screen's scale. The lookup tests share a fixture that builds a
 * small tree and makes it the current directory, because their names are relative.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/system/files.h"

namespace fs = std::filesystem;

class FileLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("chainballs-files-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "Image" / "GUI");
    fs::create_directories(root_ / "Image" / "spheres" / "sp9.png");  // a directory, not a file
    std::ofstream(root_ / "Image" / "GUI" / "panel.png") << "x";
    std::ofstream(root_ / "Image" / "GUI" / "exit_btn_normal.png") << "x";
    old_ = fs::current_path();
    fs::current_path(root_);
  }
  void TearDown() override {
    // The current directory is restored first, since the tree about to be removed is the one the
    // process stands in.
    fs::current_path(old_);
    fs::remove_all(root_);
  }
  fs::path root_, old_;
};

TEST_F(FileLookup, BackslashesAndCaseTable) {
  struct Case {
    const char* name;
    const char* expected;  // relative to root, nullptr when not found
  } cases[] = {
      {"Image\\GUI\\panel.png", "Image/GUI/panel.png"},
      {"image\\GUI\\exit_btn_normal.png", "Image/GUI/exit_btn_normal.png"},
      {"IMAGE\\gui\\PANEL.PNG", "Image/GUI/panel.png"},
      {"Image/GUI/panel.png", "Image/GUI/panel.png"},
      {"Image\\GUI\\missing.png", nullptr},
      {"Image\\spheres\\sp9.png", nullptr},  // directory of that name
      {"Image\\GUI", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto found = platform::findGameFile(c.name);
    if (c.expected == nullptr) {
      EXPECT_FALSE(found.has_value());
    } else {
      ASSERT_TRUE(found.has_value());
      EXPECT_TRUE(fs::equivalent(*found, root_ / c.expected));
    }
  }
}

TEST(DensePicture, NameTable) {
  const struct {
    const char* name;
    const char* dense;
  } cases[] = {
      {"Image\\GUI\\panel.png", "Image\\GUI\\panel@2x.png"},
      {"image/GUI/exit_btn_normal.PNG", "image/GUI/exit_btn_normal@2x.PNG"},
      {"a.b\\c.d.png", "a.b\\c.d@2x.png"},
      {"a.b\\picture", "a.b\\picture@2x"},  // the dot is the folder's
      {"Image\\.hidden", "Image\\.hidden@2x"},
      {"panel.png", "panel@2x.png"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::denseName(c.name), c.dense);
}

TEST_F(FileLookup, DensePictureIsPreferredOnlyOnDenseScreens) {
  std::ofstream(root_ / "Image" / "GUI" / "Panel@2X.png") << "x";  // found regardless of case
  struct Case {
    int scale;
    const char* name;
    const char* expected;  // relative to root, nullptr when not found
    // The name handed back keeps the caller's slashes and letter case, and carries the suffix only
    // when the dense file was chosen.
    const char* expectedName;
  } cases[] = {
      {1, "Image\\GUI\\panel.png", "Image/GUI/panel.png", "Image\\GUI\\panel.png"},
      {2, "Image\\GUI\\panel.png", "Image/GUI/Panel@2X.png", "Image\\GUI\\panel@2x.png"},
      {4, "image\\gui\\panel.png", "Image/GUI/Panel@2X.png", "image\\gui\\panel@2x.png"},
      {2, "Image\\GUI\\exit_btn_normal.png", "Image/GUI/exit_btn_normal.png",
       "Image\\GUI\\exit_btn_normal.png"},
      {2, "Image\\GUI\\missing.png", nullptr, nullptr},
  };
  // Scale 4 takes the same "@2x" file as scale 2. The exit button has no dense file, so at scale 2
  // it falls back to the plain one, and a name with neither file gives nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.scale));
    const auto found = platform::findPictureFile(c.name, c.scale);
    if (c.expected == nullptr) {
      EXPECT_FALSE(found.has_value());
    } else {
      ASSERT_TRUE(found.has_value());
      EXPECT_TRUE(fs::equivalent(found->path, root_ / c.expected));
      EXPECT_EQ(found->name, c.expectedName);
    }
  }
}
