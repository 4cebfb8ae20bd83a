#include <cstdio>
#include <cstring>

#include "app/data_dir.h"
#include "app/uMain.h"
#include "platform/window/application.h"

namespace {

constexpr const char* kUsage =
    "usage: chainballs [--help | --version]\n"
    "Set off one ball with a click and catch the rest in a chain reaction.\n"
    "The game takes no other options.\n";

}  // namespace

int main(int argc, char** argv) {
  // The game itself takes no arguments; these two answer before any window opens.
  if (argc > 1) {
    const bool help = std::strcmp(argv[1], "--help") == 0;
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
  platform::Application = &application;
  if (!application.Initialize()) return 1;
  application.CreateForm(mainForm);
  application.Run();
  return 0;
}
