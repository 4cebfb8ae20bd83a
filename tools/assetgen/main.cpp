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
// icon-maskable-512.png) and the page's own icon (chainballs.png).
//   assetgen --list-outputs <any form above>
// prints the files that form writes, one a line, and writes nothing: the build's rules take
// their outputs from it (outputs.h names every file).
#include <cstdio>
#include <exception>

#include "common.h"

int main(int argc, char** argv) {
  try {
    const assetgen::Options o = assetgen::parse_options(argc, argv);
    if (o.listOutputs) {
      assetgen::print_output_files(o);
      return 0;
    }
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
  } catch (const assetgen::UsageError& e) {
    std::fprintf(stderr, "assetgen: %s\n%s", e.what(), assetgen::kUsage);
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "assetgen: %s\n", e.what());
    return 1;
  }
}
