// Where the game looks for its data folder, seen from the executable's folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/data_dir.h"

namespace fs = std::filesystem;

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
    fs::remove_all(root);
    for (const char* folder : c.folders) fs::create_directories(root / folder);
    fs::create_directories(root / c.exeDir);
    const std::optional<fs::path> found = app::FindDataFolder(root / c.exeDir);
    if (c.expected == nullptr) {
      EXPECT_FALSE(found.has_value()) << *found;
    } else {
      ASSERT_TRUE(found.has_value());
      EXPECT_EQ(fs::canonical(*found), fs::canonical(root / c.expected));
    }
  }
  fs::remove_all(root);
}
