// Where the game looks for its data folder, seen from the executable's folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/data_dir.h"

namespace fs = std::filesystem;

// Builds a small install tree for each case and searches from its executable's folder. Together
// the cases fix the order: data beside the executable, then ../share/chainballs, then
// ../share/games/chainballs. From usr/games with all three present, usr/games/data wins; without
// it, usr/share/chainballs does.
TEST(DataFolder, EachPlaceBesideTheExecutableAndTheirOrder) {
  struct Case {
    const char* what;
    std::vector<const char*> folders;  // made under a fresh root
    const char* exeDir;
    const char* expected;  // nullptr: none found
  } cases[] = {
      {"build tree", {"build/data/Image"}, "build", "build/data"},
      {"prefix install", {"usr/share/chainballs/Image"}, "usr/bin", "usr/share/chainballs"},
      {"Debian games layout",
       {"usr/share/games/chainballs/image"},
       "usr/games",
       "usr/share/games/chainballs"},
      {"beside the executable first",
       {"usr/games/data/Image", "usr/share/chainballs/Image", "usr/share/games/chainballs/Image"},
       "usr/games",
       "usr/games/data"},
      {"prefix before games",
       {"usr/share/games/chainballs/Image", "usr/share/chainballs/Image"},
       "usr/games",
       "usr/share/chainballs"},
      {"a folder without pictures",
       {"usr/share/games/chainballs/Sounds", "usr/bin/data"},
       "usr/games",
       nullptr},
      {"games data is not beside /usr/bin", {"usr/share/games/chainballs/Image"}, "usr/local/bin", nullptr},
  };
  const fs::path root = fs::temp_directory_path() / ("chainballs-data-dir-" + std::to_string(::getpid()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A leftover tree would change the next answer: usr/share/chainballs from the prefix case
    // would win over the games folder that the Debian case expects.
    fs::remove_all(root);
    for (const char* folder : c.folders) fs::create_directories(root / folder);
    fs::create_directories(root / c.exeDir);
    const std::optional<fs::path> found = app::FindDataFolder(root / c.exeDir);
    if (c.expected == nullptr) {
      // The message is evaluated only when the expectation fails, and then found holds a value to
      // print.
      EXPECT_FALSE(found.has_value()) << *found;
    } else {
      ASSERT_TRUE(found.has_value());
      // Compares resolved paths, so a ".." in the result or a linked temporary folder makes no
      // difference.
      EXPECT_EQ(fs::canonical(*found), fs::canonical(root / c.expected));
    }
  }
  fs::remove_all(root);
}

// Only a folder named Image, in any case, makes a data folder; a file or a link that leads
// nowhere under that name does not.
TEST(DataFolder, OnlyAnImageFolderCounts) {
  // The trace prints these as numbers from 0, so "Image of kind 3" is the link to itself.
  enum Kind { kFolder, kFile, kLinkToFolder, kLinkToItself, kLinkToNothing };
  const struct {
    const char* name;
    Kind kind;
    bool holds;
  } cases[] = {
      {"Image", kFolder, true},        {"image", kFolder, true},         {"IMAGE", kFolder, true},
      {"Images", kFolder, false},      {"Image", kFile, false},          {"Image", kLinkToFolder, true},
      {"Image", kLinkToItself, false}, {"Image", kLinkToNothing, false},
  };
  const fs::path root = fs::temp_directory_path() / ("chainballs-data-image-" + std::to_string(::getpid()));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " of kind " + std::to_string(c.kind));
    // Without this, the Image folder of the first case would still be there when Images is
    // expected not to count.
    fs::remove_all(root);
    fs::create_directories(root / "pictures");
    const fs::path entry = root / c.name;
    switch (c.kind) {
      case kFolder: fs::create_directory(entry); break;
      case kFile: std::ofstream(entry) << "not a folder\n"; break;
      case kLinkToFolder: fs::create_directory_symlink(root / "pictures", entry); break;
      // The target is relative to the link's own folder, so root/Image points at root/Image and
      // following it ends in an error. The check must answer false here rather than throw.
      case kLinkToItself: fs::create_symlink(c.name, entry); break;
      case kLinkToNothing: fs::create_symlink("gone", entry); break;
    }
    EXPECT_EQ(app::HoldsGameData(root), c.holds);
  }
  fs::remove_all(root);
}

// Places are joined by commas with "and" before the last; a single place gets neither. In the
// second call the escape byte 0x1b must come out as the four characters \x1b, while the printable
// "[2J" after it stays as it is.
TEST(DataFolder, TheMessageNamesEveryPlaceLookedIn) {
  EXPECT_EQ(app::NoDataMessage({"/", "/opt/cb/data", "/opt/share/chainballs", "/opt/share/games/chainballs"}),
            "the game's data folder is missing: looked in /, /opt/cb/data, /opt/share/chainballs and "
            "/opt/share/games/chainballs for the Image and Sounds folders that hold the game's pictures and "
            "tune");
  // A folder's name reaches the terminal without its control characters.
  EXPECT_EQ(
      app::NoDataMessage({"/tmp/\x1b[2J"}),
      "the game's data folder is missing: looked in /tmp/\\x1b[2J for the Image and Sounds folders that "
      "hold the game's pictures and tune");
}
