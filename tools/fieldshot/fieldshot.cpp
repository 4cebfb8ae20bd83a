// fieldshot: pictures of the running game for the README and for judging its look.
//   fieldshot <data dir> <out dir>
// With a fixed seed: plays the first level until two balls drift close, sets one off and takes
// the frame in which the passed level's chain glows brightest (level-passed.png); then plays
// the last level (60 balls), takes the field with every ball at its normal size (field.png),
// sets off the ball with the most neighbours and takes the frame in which the most explosions
// are at full swell together (chain.png). CHAINBALLS_SCALE works as in the game. Needs a
// display (or SDL_VIDEODRIVER=offscreen).
#include <png.h>

#include <chrono>
#include <cmath>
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
#include "platform/window/client_size.h"
#include "support/window_driving.h"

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
    drive::Step(app);
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
}

void click(platform::TApplication& app, const TSphere* ball) {
  const platform::TClientPoint at = mainForm->camera->SceneToClient(ball->Position, platform::kClientWidth,
                                                                    platform::kClientHeight);
  const int px = static_cast<int>(at.x), py = static_cast<int>(at.y);
  using Action = platform::TMouseAction;
  drive::PostMouseEvent(app, Action::maDown, platform::TMouseButton::mbLeft, px, py);
  drive::PostMouseEvent(app, Action::maUp, platform::TMouseButton::mbLeft, px, py);
}

// The first level passed by a real chain, caught while its explosions still glow. Tries a
// fresh start of the level until a chain catches enough balls; false when none did.
bool levelPassed(platform::TApplication& app, const std::filesystem::path& file) {
  TGameObjectList& balls = *GameManager->fObjects;
  for (int attempt = 0; attempt < 20; ++attempt) {
    GameManager->RestartLevel();
    // Wait for two balls close enough that one's explosion will reach the other, and far
    // enough apart that the two explosions overlap only in part.
    int first = -1;
    for (int f = 0; f < 900 && first < 0; ++f) {
      frames(app, 1);
      for (int i = 0; i < balls.Count() && first < 0; ++i)
        for (int j = i + 1; j < balls.Count(); ++j) {
          const float dx = balls.Items(i)->Position.x - balls.Items(j)->Position.x;
          const float dy = balls.Items(i)->Position.y - balls.Items(j)->Position.y;
          const float d2 = dx * dx + dy * dy;
          if (d2 > 1.5f * 1.5f && d2 < 1.9f * 1.9f && std::abs(balls.Items(i)->Position.y) < 5.5f) {
            first = i;
            break;
          }
        }
    }
    if (first < 0) continue;
    click(app, balls.Items(first));
    platform::TGLImage best;
    float glow = 0;
    for (int f = 0; f < 420; ++f) {
      frames(app, 1);
      if (GameManager->fCaught < GameManager->fTarget) continue;
      float sum = 0;  // how much explosion shows: the caught balls' sizes
      for (int i = 0; i < balls.Count(); ++i)
        if (balls.Items(i)->fSpeed == 0.0f && balls.Items(i)->Visible) sum += balls.Items(i)->Scale.x;
      if (sum > glow) {
        glow = sum;
        best = drive::Screenshot(app);
      }
    }
    if (glow > 0) {
      std::printf("first level passed on attempt %d\n", attempt + 1);
      return writePng(best, file);
    }
  }
  std::fprintf(stderr, "fieldshot: no chain passed the first level\n");
  return false;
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

  platform::TApplication app(drive::Reporter());
  if (!app.Initialize()) return 1;
  app.CreateForm(mainForm);
  drive::Step(app);
  while (TimerTicks < kSplashTicks) mainForm->timerTimer();  // past the splash
  // A player's pointer has crossed the window by now: the buttons take their size at the
  // first mouse move. It rests over the field, away from the bar.
  drive::PostMouseEvent(app, platform::TMouseAction::maMove, platform::TMouseButton::mbLeft, 600, 40);
  if (!levelPassed(app, out / "level-passed.png")) return 1;
  GameManager->StartLevel(GameManager->fLevels[9]);
  frames(app, 40);
  if (!writePng(drive::Screenshot(app), out / "field.png")) return 1;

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
  click(app, balls.Items(best));

  platform::TGLImage chain;
  int most = 0;
  for (int f = 0; f < 600; ++f) {
    frames(app, 1);
    int swollen = 0;
    for (int i = 0; i < balls.Count(); ++i) swollen += balls.Items(i)->Scale.x >= 2.6f;
    if (swollen > most) {
      most = swollen;
      chain = drive::Screenshot(app);
    }
  }
  std::printf("%d explosions near full swell together\n", most);
  if (most == 0 || !writePng(chain, out / "chain.png")) return 1;
  return 0;
}
