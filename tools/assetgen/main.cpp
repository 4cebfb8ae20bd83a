// assetgen: draws the game's pictures at build time.
//   assetgen --data <data dir> --generated <generated sources dir> [--preview <dir>] [--icons <dir>]
// Writes Image/spheres/sp0..3.png, Image/GUI/*.png and Sounds/back.wav under the data folder and
// splash_pictures.cpp (the two splash JPEGs, and both again at twice the size, as byte arrays)
// into the generated folder. Exit status 1 with a message on any failure, so the build stops
// instead of shipping a half-written picture.
// --icons writes the application icon in the hicolor sizes under that folder.
// --preview also writes the splash pictures as PNG, for whoever works on their look.
//   assetgen --web-font <dir>
// writes only the bitmap font's atlases for the browser build (never into the game's data).
//   assetgen --web-page <dir>
// writes the icons of the page's web app manifest (icon-192.png, icon-512.png and
// icon-maskable-512.png).
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

#include "common.h"

namespace {

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Options {
  assetgen::fs::path data;
  assetgen::fs::path generated;
  assetgen::fs::path preview;
  assetgen::fs::path icons;
  assetgen::fs::path webFont;
  assetgen::fs::path webPage;
};

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--icons" && i + 1 < argc) {
      o.icons = argv[++i];
    } else if (a == "--web-font" && i + 1 < argc) {
      o.webFont = argv[++i];
    } else if (a == "--web-page" && i + 1 < argc) {
      o.webPage = argv[++i];
    } else if ((a == "--data" || a == "--generated" || a == "--preview") && i + 1 < argc) {
      (a == "--data" ? o.data : a == "--generated" ? o.generated : o.preview) = argv[++i];
    } else {
      throw UsageError("unknown argument \"" + a + "\"");
    }
  }
  const bool desktop = !o.data.empty() || !o.generated.empty() || !o.preview.empty() || !o.icons.empty();
  if (!o.webFont.empty() || !o.webPage.empty()) {
    if (desktop || (!o.webFont.empty() && !o.webPage.empty()))
      throw UsageError(!o.webFont.empty() ? "--web-font goes alone" : "--web-page goes alone");
    return o;
  }
  if (o.data.empty() || o.generated.empty()) throw UsageError("both --data and --generated are needed");
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options o = parse(argc, argv);
    if (!o.webFont.empty()) {
      assetgen::write_font_atlases(o.webFont);
      return 0;
    }
    if (!o.webPage.empty()) {
      assetgen::write_web_app_icons(o.webPage);
      return 0;
    }
    assetgen::write_ball_pictures(o.data);
    assetgen::write_gui_pictures(o.data);
    assetgen::write_splash_source(o.generated, o.preview);
    assetgen::write_tune(o.data);
    assetgen::write_window_icon_source(o.generated);
    if (!o.icons.empty()) assetgen::write_icons(o.icons);
    return 0;
  } catch (const UsageError& e) {
    std::fprintf(stderr, "assetgen: %s\n", e.what());
    std::fprintf(stderr,
                 "usage: assetgen --data <data dir> --generated <generated sources dir> [--preview <dir>] "
                 "[--icons <dir>]\n"
                 "       assetgen --web-font <dir>\n"
                 "       assetgen --web-page <dir>\n");
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "assetgen: %s\n", e.what());
    return 1;
  }
}
