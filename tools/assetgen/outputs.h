#pragma once
// Every file the asset tool writes, named here once: the drawing writes under these names, and
// `assetgen --list-outputs` prints them for the build, which names none of them itself.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace assetgen {

namespace fs = std::filesystem;

// ---- under the data folder -----------------------------------------------------------------

// The four ball pictures, index = colour: one size serves every display scale.
inline constexpr int kBallPictureCount = 4;
std::string ball_picture_file(int colour);  // Image/spheres/sp<colour>.png

// The bar's pictures, each with a twin drawn at twice the size (the game's "@2x" name).
inline constexpr const char* kGuiButtons[] = {"exit", "next", "restart"};
inline constexpr const char* kGuiLooks[] = {"normal", "press", "rollover"};
std::string panel_picture_file(int scale);  // Image/GUI/panel.png
std::string button_picture_file(const std::string& button, const std::string& look,
                                int scale);  // <button>_btn_<look>

// The looping background tune, where the game reads it (Sounds/back.wav).
std::string tune_file();

// ---- under the generated folder ------------------------------------------------------------

inline constexpr const char* kSplashSource = "splash_pictures.cpp";
inline constexpr const char* kSplashWebSource = "splash_pictures_web.cpp";
inline constexpr const char* kWindowIconSource = "window_icon.cpp";
inline constexpr const char* kSplashNames[] = {"logo", "title"};
// splash/<name>.jpg, or its twice-size twin at scale 2.
std::string splash_jpeg_file(const std::string& name, int scale);
// Where the browser's data keeps the splash JPEGs: Splash/<name>.jpg.
inline constexpr const char* kWebSplashFolder = "Splash";

// ---- the application icon ------------------------------------------------------------------

inline constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};
std::string icon_file(int size);  // hicolor/<n>x<n>/apps/chainballs.png under the icon folder
// The page's folder: its own icon and the icons of its web app manifest.
inline constexpr const char* kPageIcon = "chainballs.png";
inline constexpr int kPageIconSize = 64;
inline constexpr int kWebAppIconSizes[] = {192, 512};
std::string web_app_icon_file(int size);  // icon-<n>.png
inline constexpr const char* kMaskableIcon = "icon-maskable-512.png";
inline constexpr int kMaskableIconSize = 512;

// The splash pictures as PNG under a preview folder, for whoever works on their look.
inline constexpr const char* kPreviewLogo = "splash_logo.png";
inline constexpr const char* kPreviewLogoShown = "splash_logo_shown.png";  // as the window shows it
inline constexpr const char* kPreviewTitle = "splash_title.png";
inline constexpr const char* kPreviewLogo2x = "splash_logo@2x.png";
inline constexpr const char* kPreviewTitle2x = "splash_title@2x.png";

// ---- the tool's forms, as their files ------------------------------------------------------

struct Options {
  fs::path data;
  fs::path generated;
  fs::path preview;
  fs::path icons;
  fs::path webData;
  int scale = 0;
  fs::path webPage;
  bool listOutputs = false;
};

// Where each picture of the browser's data at a scale comes from: the file of the data folder
// the game's lookup takes at that scale, or the splash JPEG of that density.
struct Copy {
  fs::path from, to;
  std::string gameName;  // a picture's name as the game asks for it; empty for the splash
};
std::vector<Copy> web_data_copies(const fs::path& out_dir, int scale, const fs::path& data_dir,
                                  const fs::path& generated_dir);
// The font's atlas at a scale under a browser data folder (the game's own name for it).
fs::path web_font_atlas_file(const fs::path& out_dir, int scale);

// Every file the tool writes when started with these options, in a fixed order.
std::vector<fs::path> output_files(const Options& o);

// Reads the command line; throws UsageError.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
Options parse_options(int argc, char** argv);
extern const char* const kUsage;

// What `--list-outputs` prints: output_files, one a line.
void print_output_files(const Options& o);

}  // namespace assetgen
