#include "game/uVorlManager.h"

#include <cmath>
#include <utility>

#include "app/uMain.h"
#include "game/uGameObjectList.h"
#include "game/uSharick.h"
#include "gui/uVorlGUI.h"

namespace {
constexpr std::int32_t kBallCounts[10] = {5, 10, 14, 20, 30, 40, 45, 50, 55, 60};
}

TGameManager::TGameManager() {
  fObjects = std::make_unique<TGameObjectList>();
  fGUI = std::make_unique<TVorlGUI>();
  // The buttons' click handlers are bound here once the bar has its buttons.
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
  // The score line turns white here once the bar has its score text.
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
  // The score line and the next-level button follow the count once the bar exists.
}

void TGameManager::InitSound() {
  // Positions and orientation of the (silent, for now) listener and source.
  for (int i = 0; i < 3; ++i) fSourcePos[i] = fSourceVel[i] = fListenerPos[i] = fListenerVel[i] = 0;
  const float ori[6] = {0, 0, -1, 0, 1, 0};
  for (int i = 0; i < 6; ++i) fListenerOri[i] = ori[i];
}
