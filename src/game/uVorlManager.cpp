#include "game/uVorlManager.h"

#include <cmath>
#include <string>
#include <utility>

#include "app/uMain.h"
#include "game/uGameObjectList.h"
#include "game/uSharick.h"
#include "gui/uVorlGUI.h"

namespace {
constexpr std::int32_t kBallCounts[10] = {5, 10, 14, 20, 30, 40, 45, 50, 55, 60};
constexpr std::int32_t kLastLevel = 9;
}

TGameManager::TGameManager() {
  fObjects = std::make_unique<TGameObjectList>();
  fGUI = std::make_unique<TVorlGUI>();
  fGUI->fRestart_lvl_btn->fOnClick = [this] { RestartLevel(); };
  fGUI->fNext_lvl_btn->fOnClick = [this] { NextLevel(); };
  fGUI->fExit_btn->fOnClick = [this] { ExitGame(); };
  InitSound();
  InitLevels();
  fLevel = 0;
  StartLevel(fLevels[0]);
}

TGameManager::~TGameManager() {
  fGUI.reset();
  fObjects.reset();
  // The music's source, buffer and device are released here once the game has music.
}

void TGameManager::InitLevels() {
  for (std::size_t i = 0; i < fLevels.size(); ++i) {
    fLevels[i].BallCount = kBallCounts[i];
    // Extended-precision product, narrowed to single, rounded half to even.
    const auto product = static_cast<float>(static_cast<long double>(kBallCounts[i]) * 0.36L);
    fLevels[i].Target = static_cast<std::int32_t>(std::nearbyint(product));
  }
}

void TGameManager::StartLevel(TLevelEntry entry) {
  fBallCount = entry.BallCount;
  fTarget = entry.Target;
  fCaught = 0;
  fCanShoot = true;
  fObjects->Clear();
  platform::TGLDummyCube* world = mainForm->world;
  for (std::int32_t i = 0; i < fBallCount; ++i) {
    // A ball whose construction fails never reaches the scene or the list.
    auto ball = std::make_unique<TSphere>(world);
    world->AddChild(ball.get());
    fObjects->Add(std::move(ball));
  }
  fGUI->fscoreTxt->ModulateColor = {1, 1, 1, 1};
}

void TGameManager::MouseDown(std::int32_t X, std::int32_t Y) {
  platform::TGLBaseSceneObject* picked = mainForm->Viewer->GetPickedObject(X, Y);
  if (auto* ball = dynamic_cast<TSphere*>(picked); ball != nullptr && fCanShoot) {
    ball->fExploding = true;
    ball->fSpeed = 0;
    fCanShoot = false;
  }
  fGUI->MouseDown(X, Y);
}

void TGameManager::MouseMove(std::int32_t X, std::int32_t Y) { fGUI->MouseMove(X, Y); }

void TGameManager::MouseUp(std::int32_t X, std::int32_t Y) { fGUI->MouseUp(X, Y); }

void TGameManager::Progress(float dt) { fObjects->Progress(dt); }

void TGameManager::UpdateScore() {
  fCaught = 0;
  const int count = fObjects->Count();
  for (int i = 0; i < count; ++i)
    if (fObjects->Items(i)->fSpeed == 0.0f) ++fCaught;

  const bool passed = fCaught >= fTarget;
  const bool lastLevel = fLevel == kLastLevel;
  std::string line = "шарики: " + std::to_string(fCaught) + "/" + std::to_string(fTarget) + " из " +
                     std::to_string(fBallCount);
  if (passed) {
    fGUI->fscoreTxt->ModulateColor = {0, 1, 0, 1};
    fGUI->fNext_lvl_btn->Visible = true;
  } else {
    fGUI->fNext_lvl_btn->Visible = false;
  }
  if (lastLevel) fGUI->fNext_lvl_btn->Visible = false;
  if (lastLevel && passed) line += " ВЫ ПРОШЛИ ИГРУ";
  fGUI->fscoreTxt->Text = platform::Utf8ToCp1251(line);
}

// Only a passed level below the last one leads on: a second quick click on the still-shown
// button must not skip a level nobody played, nor run past the table's end.
void TGameManager::NextLevel() {
  if (fCaught < fTarget || fLevel >= kLastLevel) return;
  ++fLevel;
  StartLevel(fLevels[static_cast<std::size_t>(fLevel)]);
}

void TGameManager::RestartLevel() { StartLevel(fLevels[static_cast<std::size_t>(fLevel)]); }

// Only asks the window to close: the mouse-up dispatch that got here finishes first.
void TGameManager::ExitGame() { mainForm->Close(); }

void TGameManager::InitSound() {
  // Positions and orientation of the (silent, for now) listener and source.
  for (int i = 0; i < 3; ++i) fSourcePos[i] = fSourceVel[i] = fListenerPos[i] = fListenerVel[i] = 0;
  const float ori[6] = {0, 0, -1, 0, 1, 0};
  for (int i = 0; i < 6; ++i) fListenerOri[i] = ori[i];
}
