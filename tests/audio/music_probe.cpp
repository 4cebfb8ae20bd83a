// Runs the game's music the way the main form does, without a window:
//   music_probe <working folder> [seconds to play] [keys pressed, e.g. "MNM"]
// Builds the main form and its manager in the folder, plays on through frames, timer ticks
// (the splash goes) and a level change, waits, presses the keys, closes, and prints what the
// stand-in audio library recorded (nothing when the real one was loaded).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "app/uMain.h"
#include "game/uVorlManager.h"
#include "media/openal.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: music_probe <folder> [seconds] [keys]\n");
    return 2;
  }
  std::filesystem::current_path(argv[1]);
  const double seconds = argc > 2 ? std::atof(argv[2]) : 0;
  const std::string keys = argc > 3 ? argv[3] : "";
  {
    TmainForm form;
    mainForm = &form;
    form.FormCreate();
    if (GameManager != nullptr) {
      for (int tick = 0; tick < 45; ++tick) {
        form.cadencerProgress(0.1, 0.1 * tick);
        form.timerTimer();
      }
      GameManager->StartLevel(GameManager->fLevels[3]);
      form.cadencerProgress(0.1, 5);
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    for (const char key : keys) form.FormKeyDown(static_cast<std::uint16_t>(key), 0);
    form.FormDestroy();
    mainForm = nullptr;
  }
  using LogFn = const char* (*)();
  if (auto log = reinterpret_cast<LogFn>(platform::getSymbol(openal::AudioLibrary(), "fakeal_log")))
    std::fputs(log(), stdout);
  return 0;
}
