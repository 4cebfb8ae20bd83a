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
      {"1", 1},
      {"2", 2},
      {"3", 3},
      {"4", 4},
      {"0", std::nullopt},
      {"5", std::nullopt},
      {"9", std::nullopt},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {"2x", std::nullopt},
      {" 2", std::nullopt},
      {"02", std::nullopt},
      {"-2", std::nullopt},
      {"2.0", std::nullopt},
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
      {"Xft.dpi:\t143\n", 1},  // 1.49: rounds down
      {"Xft.dpi:\t144\n", 2},  // 1.5: rounds up
      {"Xft.dpi: 120", 1},     // no newline at the end
      {"Xft.dpi:288\n", 3},
      {"Xft.dpi:\t240.0\n", 3},  // 2.5
      {"Xft.dpi:\t384\n", 4},
      {"Xft.dpi:\t480\n", 4},  // kept to the largest scale
      {"Xft.dpi:\t48\n", 1},   // never below 1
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
      // Far beyond any screen, up to where dpi / 96 no longer fits a 64-bit integer and past it.
      {"Xft.dpi:\t1e18\n", 4},
      {"Xft.dpi:\t885443715538058346496\n", 4},  // dpi / 96 + 0.5 just below 2^63
      {"Xft.dpi:\t885443715538058477568\n", 4},  // exactly 96 x 2^63
      {"Xft.dpi:\t1e300\n", 4},
      {"Xft.dpi:\t1.7976931348623157e308\n", 4},
      {"Xft.dpi:\t1e309\n", std::nullopt},  // no finite number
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
      {nullptr, 1, 1, false}, {nullptr, 2, 2, false}, {"", 3, 3, false}, {"1", 2, 1, false},
      {"4", 1, 4, false},     {"2", 2, 2, false},     {"0", 2, 2, true}, {"9", 2, 2, true},
      {"abc", 1, 1, true},    {"abc", 3, 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "(unset)");
    std::string warning = "stale";
    EXPECT_EQ(ChooseDisplayScale(c.setting, c.desktop, warning), c.scale);
    if (c.warns) {
      EXPECT_NE(warning.find(std::string("CHAINBALLS_SCALE=\"") + c.setting + "\""), std::string::npos)
          << warning;
      EXPECT_NE(warning.find("(" + std::to_string(c.desktop) + ")"), std::string::npos) << warning;
      EXPECT_EQ(warning.find('\n'), std::string::npos);
    } else {
      EXPECT_EQ(warning, "");
    }
  }
}

// The warning quotes a short prefix of the setting, nothing in it that a terminal would obey.
TEST(DisplayScale, AnInvalidSettingIsQuotedShort) {
  const struct {
    std::string setting;
    std::string shown;
  } cases[] = {
      {std::string(100000, '5'), '"' + std::string(40, '5') + "\"..."},
      {"\x1b]0;owned\x07", R"("\x1b]0;owned\x07")"},
      {"2\n", R"("2\n")"},
  };
  for (const auto& c : cases) {
    std::string warning;
    EXPECT_EQ(ChooseDisplayScale(c.setting.c_str(), 2, warning), 2);
    EXPECT_EQ(warning,
              "CHAINBALLS_SCALE=" + c.shown + " is not a scale from 1 to 4; using the desktop's scale (2)");
  }
}

// The largest scale whose 688 x 446 window fits the usable area: exactly at each boundary, and
// one unit short of it, for both sides.
TEST(DisplayScale, FitsTheUsableAreaTable) {
  const struct {
    int asked;
    ScreenArea area;
    double pixelsPerUnit;
    int scale;
  } cases[] = {
      {4, {0, 0, 1280, 800}, 1, 1},   // the 1280 x 800 screen: 1376 x 892 is too large
      {4, {0, 0, 2752, 1784}, 1, 4},  // exactly 4 x 688 by 4 x 446
      {4, {0, 0, 2751, 1784}, 1, 3},  // one short in width
      {4, {0, 0, 2752, 1783}, 1, 3},  // one short in height
      {3, {0, 0, 2064, 1338}, 1, 3},  // exactly scale 3
      {3, {0, 0, 2063, 1338}, 1, 2},
      {2, {0, 0, 1376, 892}, 1, 2},  // exactly scale 2
      {2, {0, 0, 1376, 891}, 1, 1},
      {2, {0, 0, 1375, 892}, 1, 1},
      {2, {0, 0, 1920, 1053}, 1, 2},  // a panel takes the bottom of 1920 x 1080
      {4, {0, 0, 2560, 1600}, 1, 3},
      {1, {0, 0, 640, 400}, 1, 1},  // nothing smaller than 1: kept, even too large
      {4, {0, 0, 640, 400}, 1, 1},
      {2, {0, 0, 0, 0}, 1, 2},       // no usable area known: as asked
      {4, {0, 0, 1376, 892}, 2, 4},  // a high-DPI output: 1376 x 892 units are 2752 x 1784 pixels
      {4, {0, 0, 1375, 892}, 2, 3},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FitDisplayScale(c.asked, 688, 446, c.area, c.pixelsPerUnit), c.scale)
        << c.asked << " in " << c.area.w << " x " << c.area.h << " at " << c.pixelsPerUnit;
}

TEST(DisplayScale, LoweredScaleIsSaidInOneLine) {
  const std::string line = LoweredScaleLine(4, 1, {0, 0, 1280, 800});
  EXPECT_EQ(line, "display scale 4 does not fit the screen's usable 1280 x 800; using 1");
}

TEST(DisplayScale, FitsInsideTable) {
  const ScreenArea area{0, 27, 1280, 773};
  EXPECT_TRUE(FitsInside(192, 114, 688, 446, area));
  EXPECT_TRUE(FitsInside(592, 354, 688, 446, area));  // touching the right and bottom edges
  EXPECT_FALSE(FitsInside(593, 114, 688, 446, area));
  EXPECT_FALSE(FitsInside(192, 355, 688, 446, area));
  EXPECT_FALSE(FitsInside(192, 26, 688, 446, area));  // over a panel at the top
  EXPECT_TRUE(FitsInside(192, 27, 688, 446, area));
  EXPECT_FALSE(FitsInside(-1, 114, 688, 446, area));
}
