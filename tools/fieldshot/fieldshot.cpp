// fieldshot: pictures of the running game for the README and for judging its look.
//   fieldshot <data dir> <out dir>
// Plays the last level (60 balls) with a fixed seed, takes the field with every ball at its
// normal size, sets off the ball with the most neighbours and takes the frame in which the
// most explosions are at full swell together. Needs a display (or SDL_VIDEODRIVER=offscreen).
#include <png.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "app/uMain.h"
#include "game/uGameObjectList.h"
#include "game/uSharick.h"
#include "game/uVorlManager.h"
#include "platform/system/random.h"
#include "platform/window/application.h"

namespace {

bool writePng(const platform::TGLImage& frame, const std::filesystem::path& file) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(frame.width);
  img.height = static_cast<png_uint_32>(frame.height);
  img.format = PNG_FORMAT_RGBA;
  // Opaque as shown on screen.
  std::vector<std::uint8_t> px = frame.pixels;
  for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  if (!png_image_write_to_file(&img, file.c_str(), 0, px.data(), 0, nullptr)) {
    std::fprintf(stderr, "fieldshot: %s: %s\n", file.c_str(), img.message);
    return false;
  }
  std::printf("%s\n", file.c_str());
  return true;
}

void frames(platform::TApplication& app, int n) {
  for (int i = 0; i < n; ++i) {
    app.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fieldshot <data dir> <out dir>\n");
    return 2;
  }
  const std::filesystem::path out = std::filesystem::absolute(argv[2]);
  std::filesystem::create_directories(out);
  std::filesystem::current_path(argv[1]);
  std::uint64_t seed = 2026;
  platform::rnd::SetSeedSource([seed]() mutable { return seed++; });

  platform::TApplication app;
  platform::Application = &app;
  if (!app.Initialize()) return 1;
  app.CreateForm(mainForm);
  app.Step();
  while (TimerTicks < 40) mainForm->timerTimer();  // past the splash
  GameManager->StartLevel(GameManager->fLevels[9]);
  frames(app, 40);
  if (!writePng(app.Screenshot(), out / "field.png")) return 1;

  // The ball with the most others close by starts the chain.
  TGameObjectList& balls = *GameManager->fObjects;
  int best = 0, bestNear = -1;
  for (int i = 0; i < balls.Count(); ++i) {
    int near = 0;
    for (int j = 0; j < balls.Count(); ++j) {
      const float dx = balls.Items(i)->Position.x - balls.Items(j)->Position.x;
      const float dy = balls.Items(i)->Position.y - balls.Items(j)->Position.y;
      near += i != j && dx * dx + dy * dy < 9.0f;
    }
    if (near > bestNear) best = i, bestNear = near;
  }
  const TSphere* first = balls.Items(best);
  const int px = static_cast<int>(344 + first->Position.x * 24.08f);
  const int py = static_cast<int>(223 - first->Position.y * 24.08f);
  using Action = platform::TApplication::TMouseAction;
  app.PostMouseEvent(Action::maDown, platform::TMouseButton::mbLeft, px, py);
  app.PostMouseEvent(Action::maUp, platform::TMouseButton::mbLeft, px, py);

  platform::TGLImage chain;
  int most = 0;
  for (int f = 0; f < 600; ++f) {
    frames(app, 1);
    int swollen = 0;
    for (int i = 0; i < balls.Count(); ++i) swollen += balls.Items(i)->Scale.x >= 2.6f;
    if (swollen > most) {
      most = swollen;
      chain = app.Screenshot();
    }
  }
  std::printf("%d explosions near full swell together\n", most);
  if (most == 0 || !writePng(chain, out / "chain.png")) return 1;
  return 0;
}
