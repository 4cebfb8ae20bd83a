#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/data_dir.h"
#include "app/report.h"
#include "app/uMain.h"
#include "platform/system/quote.h"
#include "platform/window/application.h"
#include "platform/window/display_scale.h"

namespace {

// Says what the manual page says, in short (the scale's limits filled in).
constexpr const char* kUsage =
    "usage: %s [-h | --help | --version]\n"
    "Set off one ball with a click and catch the rest in a chain reaction.\n"
    "\n"
    "Keys:\n"
    "  R            restart the level, as the restart button does\n"
    "  N            next level, as the next-level button does (once the level is passed)\n"
    "  M            mute the music, or bring it back\n"
    "  Ctrl+Q       quit, as the exit button does\n"
    "  Arrows, W, A, S, D\n"
    "               move the crosshair over the field, faster while held\n"
    "  Space, Enter\n"
    "               set off the ball under the crosshair, or the nearest within reach\n"
    "\n"
    "Gamepad buttons (by their place; Xbox names):\n"
    "  D-pad, Stick\n"
    "               move the crosshair (the left stick: as far as it is pushed)\n"
    "  A            set off the ball at the crosshair, as Space does (the lower button)\n"
    "  Y            restart the level, as R does (the upper button)\n"
    "  Start        next level, as N does\n"
    "  Back         quit, once held for a second\n"
    "\n"
    "Options:\n"
    "  -h, --help   print this help and exit\n"
    "  --version    print the version and exit\n"
    "The game takes no other options.\n"
    "\n"
    "Environment:\n"
    "  CHAINBALLS_SCALE   display scale, %d to %d (unset: the desktop's own scale)\n"
    "\n"
    "Exit status: 0 when ended, 1 when the game cannot start (no display, no OpenGL 3.3,\n"
    "no data folder, a damaged picture; a failed write of the help or version),\n"
    "2 for an unknown option.\n";

void printUsage(std::FILE* to) {
  std::fprintf(to, kUsage, app::kProgramName, platform::kMinDisplayScale, platform::kMaxDisplayScale);
}

// What was printed must have arrived: a full disk or a closed stream is said, as coreutils say
// it, and the status is 1.
int FinishOutput() {
  const bool failed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
  const int error = errno;  // the failed write's, kept from when it happened
  if (!failed && std::fclose(stdout) == 0) return 0;
  const int reason = failed ? error : errno;
  app::Reporter().Report(std::string("write error") + (reason != 0 ? ": " : "") +
                         (reason != 0 ? std::strerror(reason) : ""));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // The game itself takes no arguments; these two answer before any window opens.
  if (argc > 1) {
    const bool help = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
    const bool version = std::strcmp(argv[1], "--version") == 0;
    errno = 0;
    if (argc == 2 && help) {
      printUsage(stdout);
      return FinishOutput();
    }
    if (argc == 2 && version) {
      std::printf("%s %s\n", app::kProgramName, CHAINBALLS_VERSION);
      return FinishOutput();
    }
    const char* unknown = help || version ? argv[2] : argv[1];
    app::Reporter().Report("unknown option " + platform::QuoteForMessage(unknown));
    printUsage(stderr);
    return 2;
  }
  const app::DataFolderSearch data = app::EnterDataFolder();
  platform::TApplication application(app::Reporter());
  const bool opened = application.Initialize();
  // Without its pictures the game would open blank: it says where it looked, in the box where
  // a display is open (one line on stderr either way), and does not start.
  if (!data.found) {
    const std::string message = app::NoDataMessage(data.looked);
    if (opened)
      application.ShowException(message);
    else
      app::Reporter().Report(message);
    return 1;
  }
  if (!opened) return 1;
  // A game that failed to set up (a damaged picture, say) is not played in a dead window: the
  // error was shown, and the form is torn down (music first) as the application goes.
  if (!application.CreateForm(mainForm)) return 1;
  application.Run();
  return 0;
}
