/*
 * Checks how platform::findGameFile finds a file by a name written with either slash and in any
 * letter case. The fixture builds a small tree in the temporary directory and makes it the current
 * directory, because the names in the table are relative. A name that is empty, missing or belongs
 * to a directory must give no result.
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
    // Leave the tree before deleting it, so that the process does not stay in a removed directory.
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
      // equivalent compares the files themselves, so the spelling of the returned path does not
      // matter.
      EXPECT_TRUE(fs::equivalent(*found, root_ / c.expected));
    }
  }
}
