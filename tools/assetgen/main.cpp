// assetgen: draws the game's pictures at build time.
//   assetgen --data <data dir> --generated <generated sources dir> [--preview <dir>] [--icons <dir>]
// Writes Image/spheres/sp0..3.png, Image/GUI/*.png and Sounds/back.wav under the data folder and
// splash_pictures.cpp (the two splash JPEGs, and both again at twice the size, as byte arrays),
// splash_pictures_web.cpp and the JPEG files into the generated folder. Exit status 1 with a
// message on any failure, so the build stops instead of shipping a half-written picture.
// --icons writes the application icon in the hicolor sizes under that folder.
// --preview also writes the splash pictures as PNG, for whoever works on their look.
//   assetgen --web-data <dir> --scale <n> --data <data dir> --generated <generated sources dir>
// writes the browser's data for a page drawing at display scale n from what the first form
// wrote (never into the game's data).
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
  assetgen::fs::path webData;
  int scale = 0;
  assetgen::fs::path webPage;
};

int parse_scale(const std::string& text) {
  if (text.size() == 1 && text[0] >= '1' && text[0] <= '4') return text[0] - '0';
  throw UsageError("--scale takes 1 to 4, not \"" + text + "\"");
}

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) throw UsageError("unknown argument \"" + a + "\"");
    if (a == "--data") {
      o.data = argv[++i];
    } else if (a == "--generated") {
      o.generated = argv[++i];
    } else if (a == "--preview") {
      o.preview = argv[++i];
    } else if (a == "--icons") {
      o.icons = argv[++i];
    } else if (a == "--web-data") {
      o.webData = argv[++i];
    } else if (a == "--scale") {
      o.scale = parse_scale(argv[++i]);
    } else if (a == "--web-page") {
      o.webPage = argv[++i];
    } else {
      throw UsageError("unknown argument \"" + a + "\"");
    }
  }
  if (!o.webPage.empty()) {
    if (!o.data.empty() || !o.generated.empty() || !o.preview.empty() || !o.icons.empty() ||
        !o.webData.empty() || o.scale != 0)
      throw UsageError("--web-page goes alone");
    return o;
  }
  if (o.data.empty() || o.generated.empty()) throw UsageError("both --data and --generated are needed");
  if (!o.webData.empty()) {
    if (o.scale == 0) throw UsageError("--web-data needs --scale");
    if (!o.preview.empty() || !o.icons.empty()) throw UsageError("--web-data takes no --preview or --icons");
  } else if (o.scale != 0) {
    throw UsageError("--scale goes with --web-data");
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options o = parse(argc, argv);
    if (!o.webPage.empty()) {
      assetgen::write_web_app_icons(o.webPage);
      return 0;
    }
    if (!o.webData.empty()) {
      assetgen::write_web_data(o.webData, o.scale, o.data, o.generated);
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
    std::fprintf(
        stderr,
        "usage: assetgen --data <data dir> --generated <generated sources dir> [--preview <dir>] "
        "[--icons <dir>]\n"
        "       assetgen --web-data <dir> --scale <n> --data <data dir> --generated <generated sources "
        "dir>\n"
        "       assetgen --web-page <dir>\n");
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "assetgen: %s\n", e.what());
    return 1;
  }
}
