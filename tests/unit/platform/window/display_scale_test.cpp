// How the display scale is read from the player's setting and the desktop's.
#include "platform/window/display_scale.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace platform;

TEST(DisplayScale, PlayerSettingTable) {
  const struct {
    const char* text;
    std::optional<int> scale;
  } cases[] = {
      {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4},
      {"0", std::nullopt}, {"5", std::nullopt}, {"9", std::nullopt}, {"abc", std::nullopt},
      {"", std::nullopt},  {"2x", std::nullopt}, {" 2", std::nullopt}, {"02", std::nullopt},
      {"-2", std::nullopt}, {"2.0", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseScaleSetting(c.text), c.scale) << '"' << c.text << '"';
}

TEST(DisplayScale, XftDpiTable) {
  const struct {
    const char* resources;
    std::optional<int> scale;
  } cases[] = {
      {"Xft.dpi:\t96\n", 1},
      {"Xft.dpi:\t192\n", 2},
      {"Xft.dpi:\t143\n", 1},    // 1.49: rounds down
      {"Xft.dpi:\t144\n", 2},    // 1.5: rounds up
      {"Xft.dpi: 120", 1},       // no newline at the end
      {"Xft.dpi:288\n", 3},
      {"Xft.dpi:\t240.0\n", 3},  // 2.5
      {"Xft.dpi:\t384\n", 4},
      {"Xft.dpi:\t480\n", 4},    // kept to the largest scale
      {"Xft.dpi:\t48\n", 1},     // never below 1
      {"Xcursor.size:\t48\nXft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n", 2},
      {"  Xft.dpi:  192  \r\n", 2},
      {"Xft.dpi:\t96\nXft.dpi:\t192\n", 2},  // the later entry wins, as in the resource database
      {"", std::nullopt},
      {"Xft.antialias:\t1\n", std::nullopt},
      {"Xft.dpi:\tlarge\n", std::nullopt},
      {"Xft.dpi:\t0\n", std::nullopt},
      {"Xft.dpi:\t-192\n", std::nullopt},
      {"Xft.dpi:\t192dpi\n", std::nullopt},
      {"Xft.dpis:\t192\n", std::nullopt},
      {"XXft.dpi:\t192\n", std::nullopt},
      {"Xft.dpi:\n", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ScaleFromXResources(c.resources), c.scale) << c.resources;
}

TEST(DisplayScale, X11DesktopPrefersGdkScaleThenXftDpi) {
  const struct {
    const char* gdk;
    const char* resources;
    int scale;
  } cases[] = {
      {nullptr, nullptr, 1},
      {nullptr, "Xft.dpi:\t192\n", 2},
      {"3", "Xft.dpi:\t192\n", 3},
      {"1", "Xft.dpi:\t192\n", 1},
      {"8", nullptr, 4},
      {"0", "Xft.dpi:\t192\n", 2},  // not a scale: Xft.dpi decides
      {"two", "Xft.dpi:\t192\n", 2},
      {"", "Xft.dpi:\t288\n", 3},
      {"2", "Xft.dpi:\tlarge\n", 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(X11DesktopScale(c.gdk, c.resources), c.scale)
        << (c.gdk ? c.gdk : "(unset)") << " / " << (c.resources ? c.resources : "(none)");
}

TEST(DisplayScale, SettingWinsAndAnInvalidOneFallsBackWithOneLine) {
  const struct {
    const char* setting;
    int desktop;
    int scale;
    bool warns;
  } cases[] = {
      {nullptr, 1, 1, false}, {nullptr, 2, 2, false}, {"", 3, 3, false},
      {"1", 2, 1, false},     {"4", 1, 4, false},     {"2", 2, 2, false},
      {"0", 2, 2, true},      {"9", 2, 2, true},      {"abc", 1, 1, true},
      {"abc", 3, 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "(unset)");
    std::string warning = "stale";
    EXPECT_EQ(ChooseDisplayScale(c.setting, c.desktop, warning), c.scale);
    if (c.warns) {
      EXPECT_NE(warning.find(std::string("CHAINBALLS_SCALE=\"") + c.setting + "\""), std::string::npos) << warning;
      EXPECT_NE(warning.find("(" + std::to_string(c.desktop) + ")"), std::string::npos) << warning;
      EXPECT_EQ(warning.find('\n'), std::string::npos);
    } else {
      EXPECT_EQ(warning, "");
    }
  }
}
