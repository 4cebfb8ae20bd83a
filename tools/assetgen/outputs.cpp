/*
 * Turns the command line into Options and works out from them the path of each file that form of
 * the tool writes. The naming functions give paths relative to a folder, and the drawing code
 * calls the same ones, so the listing and the written files agree. parse_options has to run first:
 * output_files picks its branch by which folders are set and relies on the combinations having
 * been checked. The list also has to stay in step with the branches of the tool's main function,
 * since the build takes its outputs from it.
 */
#include "outputs.h"

#include <cstdio>
#include <string>

#include "game/uVorlManager.h"
#include "platform/system/files.h"
#include "platform/text/font_atlas.h"

namespace assetgen {
namespace {

int parse_scale(const std::string& text) {
  // Exactly one digit passes, so "", "04" and "10" are refused. Zero is refused too, which leaves
  // 0 in Options::scale to mean that no scale was given.
  if (text.size() == 1 && text[0] >= '1' && text[0] <= '4') return text[0] - '0';
  throw UsageError("--scale takes 1 to 4, not \"" + text + "\"");
}

}  // namespace

// Ends with its own line break, because callers print it last and add none.
const char* const kUsage =
    "usage: assetgen --data <data dir> --generated <generated sources dir> [--preview <dir>] "
    "[--icons <dir>]\n"
    "       assetgen --web-data <dir> --scale <n> --data <data dir> --generated <generated sources dir>\n"
    "       assetgen --web-page <dir>\n"
    "       assetgen --list-outputs <any form above>: the files that form writes, one a line\n";

std::string ball_picture_file(int colour) { return "Image/spheres/sp" + std::to_string(colour) + ".png"; }

std::string panel_picture_file(int scale) { return platform::pictureNameAt("Image/GUI/panel.png", scale); }

// Button "exit" with look "press" gives the plain name Image/GUI/exit_btn_press.png, which
// pictureNameAt then fits to the scale.
std::string button_picture_file(const std::string& button, const std::string& look, int scale) {
  return platform::pictureNameAt("Image/GUI/" + button + "_btn_" + look + ".png", scale);
}

std::string splash_jpeg_file(const std::string& name, int scale) {
  return platform::pictureNameAt("splash/" + name + ".jpg", scale);
}

std::string tune_file() { return platform::shownFileName(kTuneFile); }

std::string icon_file(int size) {
  const std::string side = std::to_string(size);
  return "hicolor/" + side + "x" + side + "/apps/chainballs.png";
}

std::string web_app_icon_file(int size) { return "icon-" + std::to_string(size) + ".png"; }

std::vector<Copy> web_data_copies(const fs::path& out_dir, int scale, const fs::path& data_dir,
                                  const fs::path& generated_dir) {
  std::vector<Copy> copies;
  // The scaled name serves on both sides, so a picture keeps its relative place in the browser's
  // data, while the plain name goes along as gameName.
  const auto picture = [&](const std::string& plain, const std::string& atScale) {
    copies.push_back({data_dir / atScale, out_dir / atScale, plain});
  };
  for (int i = 0; i < kBallPictureCount; ++i) picture(ball_picture_file(i), ball_picture_file(i));
  picture(panel_picture_file(1), panel_picture_file(scale));
  for (const char* button : kGuiButtons)
    for (const char* look : kGuiLooks)
      picture(button_picture_file(button, look, 1), button_picture_file(button, look, scale));
  for (const char* name : kSplashNames) {
    // Only the file name is kept, as the JPEG moves from the generated splash folder to
    // kWebSplashFolder. The generated web source builds its paths the same way, so the two must
    // change together.
    const fs::path jpeg = splash_jpeg_file(name, scale);
    copies.push_back({generated_dir / jpeg, out_dir / kWebSplashFolder / jpeg.filename(), ""});
  }
  return copies;
}

fs::path web_font_atlas_file(const fs::path& out_dir, int scale) {
  return out_dir / platform::FontAtlasFile(scale);
}

std::vector<fs::path> output_files(const Options& o) {
  std::vector<fs::path> files;
  if (!o.webPage.empty()) {
    files.push_back(o.webPage / kPageIcon);
    for (int size : kWebAppIconSizes) files.push_back(o.webPage / web_app_icon_file(size));
    files.push_back(o.webPage / kMaskableIcon);
    return files;
  }
  if (!o.webData.empty()) {
    // Only the targets are listed; the sources are outputs of the first form.
    for (const Copy& c : web_data_copies(o.webData, o.scale, o.data, o.generated)) files.push_back(c.to);
    files.push_back(web_font_atlas_file(o.webData, o.scale));
    return files;
  }
  for (int i = 0; i < kBallPictureCount; ++i) files.push_back(o.data / ball_picture_file(i));
  // Each scale adds one panel and 3 x 3 button pictures, so both together give 20 files. The
  // browser's data is copied from these.
  for (const int s : {1, 2}) {
    files.push_back(o.data / panel_picture_file(s));
    for (const char* button : kGuiButtons)
      for (const char* look : kGuiLooks) files.push_back(o.data / button_picture_file(button, look, s));
  }
  // The preview and icon folders are optional, and their files are listed only when the folder was
  // given, just as they are written only then.
  if (!o.preview.empty())
    for (const char* name : {kPreviewLogo, kPreviewLogoShown, kPreviewTitle, kPreviewLogo2x, kPreviewTitle2x})
      files.push_back(o.preview / name);
  for (const int s : {1, 2})
    for (const char* name : kSplashNames) files.push_back(o.generated / splash_jpeg_file(name, s));
  files.push_back(o.generated / kSplashSource);
  files.push_back(o.generated / kSplashWebSource);
  files.push_back(o.data / tune_file());
  files.push_back(o.generated / kWindowIconSource);
  if (!o.icons.empty())
    for (int size : kIconSizes) files.push_back(o.icons / icon_file(size));
  return files;
}

void print_output_files(const Options& o) {
  for (const fs::path& file : output_files(o)) std::printf("%s\n", file.string().c_str());
}

// Options may come in any order, and a repeated one keeps its last value. --list-outputs takes no
// value and only sets a flag, so the form it lists has to pass the same checks as one that is run.
Options parse_options(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--list-outputs") {
      o.listOutputs = true;
      continue;
    }
    // The options below each read argv[++i], so this test has to come before them to keep that
    // read inside argc.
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
  // Settled before the check for --data and --generated, which this form must not have and would
  // fail.
  if (!o.webPage.empty()) {
    if (!o.data.empty() || !o.generated.empty() || !o.preview.empty() || !o.icons.empty() ||
        !o.webData.empty() || o.scale != 0)
      throw UsageError("--web-page goes alone");
    return o;
  }
  // An empty path stands for an option not given, so --data "" is refused as well.
  if (o.data.empty() || o.generated.empty()) throw UsageError("both --data and --generated are needed");
  if (!o.webData.empty()) {
    if (o.scale == 0) throw UsageError("--web-data needs --scale");
    if (!o.preview.empty() || !o.icons.empty()) throw UsageError("--web-data takes no --preview or --icons");
  } else if (o.scale != 0) {
    // Without --web-data nothing would use the scale, so it is refused rather than silently
    // dropped.
    throw UsageError("--scale goes with --web-data");
  }
  return o;
}

}  // namespace assetgen
