#include <cstdio>
#include <cstring>

#include "app/data_dir.h"
#include "app/uMain.h"
#include "platform/window/application.h"

namespace {

// Says what the manual page says, in short.
constexpr const char* kUsage =
    "usage: chainballs [-h | --help | --version]\n"
    "Set off one ball with a click and catch the rest in a chain reaction.\n"
    "\n"
    "Keys:\n"
    "  R            restart the level, as the restart button does\n"
    "  N            next level, as the next-level button does (once the level is passed)\n"
    "  M            mute the music, or bring it back\n"
    "  Ctrl+Q       quit, as the exit button does\n"
    "\n"
    "Options:\n"
    "  -h, --help   print this help and exit\n"
    "  --version    print the version and exit\n"
    "The game takes no other options.\n"
    "\n"
    "Environment:\n"
    "  CHAINBALLS_SCALE   display scale, 1 to 4 (unset: the desktop's own scale)\n"
    "\n"
    "Exit status: 0 when ended, 1 when the game cannot start (no display, no OpenGL 3.3,\n"
    "a damaged picture), 2 for an unknown option.\n";

}  // namespace

int main(int argc, char** argv) {
  // The game itself takes no arguments; these two answer before any window opens.
  if (argc > 1) {
    const bool help = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
    const bool version = std::strcmp(argv[1], "--version") == 0;
    if (argc == 2 && help) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (argc == 2 && version) {
      std::printf("chainballs %s\n", CHAINBALLS_VERSION);
      return 0;
    }
    const char* unknown = help || version ? argv[2] : argv[1];
    std::fprintf(stderr, "chainballs: unknown option \"%s\"\n%s", unknown, kUsage);
    return 2;
  }
  app::EnterDataFolder();
  platform::TApplication application;
  if (!application.Initialize()) return 1;
  // A game that failed to set up (a damaged picture, say) is not played in a dead window: the
  // error was shown, and the form is torn down (music first) as the application goes.
  if (!application.CreateForm(mainForm)) return 1;
  application.Run();
  return 0;
}
