#include "game/uSharick.h"

#include <cmath>
#include <string>
#include <typeinfo>

#include "app/textures.h"
#include "app/uMain.h"
#include "game/uGameObjectList.h"
#include "game/uVorlManager.h"
#include "platform/system/random.h"

namespace rnd = platform::rnd;

TSphere::TSphere(platform::TGLBaseSceneObject* owner) : platform::TGLSprite(owner) {
  rnd::Randomize();
  const int picture = rnd::Random(4);
  fSpeed = static_cast<float>(rnd::Random() / 10 + 2);
  fExploding = false;
  fFading = false;

  // The quotient has no upper bound, so some balls start at or beyond the right edge and
  // only travel up and down there. A zero divisor is drawn again: it would give an infinite
  // or undefined x.
  const int column = rnd::Random(4);
  double divisor = rnd::Random();
  while (divisor == 0.0) divisor = rnd::Random();
  Position.x = static_cast<float>((column * 1.5) / divisor);
  Position.y = static_cast<float>(rnd::Random(4) * 1.5);
  Position.z = 0;

  // x before y: each assignment renormalises the heading, which shapes the final vector.
  rnd::Random();
  int k = rnd::Random(2);
  double v = rnd::Random();
  Up.SetX(static_cast<float>(-std::cos(v - k)));

  const double u = rnd::Random();
  k = rnd::Random(2);
  v = rnd::Random();
  Up.SetY(static_cast<float>(u == 0.0 ? std::sin(v - k) : -std::sin(v - k)));

  LoadTexture("Image\\spheres\\sp" + std::to_string(picture) + ".png", Material);
}

void TSphere::Progress(float dt) {
  // Move along the heading.
  const float step = fSpeed * dt;
  Position.x += step * Up.X();
  Position.y += step * Up.Y();
  Position.z += step * Up.Z();

  // The roll turns the heading by the difference to the last frame's angle: the waver.
  SetRollAngle(static_cast<float>(rnd::Random(10)));

  if (std::fabs(Position.x) >= 14) Up.SetX(-Up.X());
  if (Position.y >= 9 || Position.y <= -7) Up.SetY(-Up.Y());

  if (fExploding && Scale.x <= 3) {
    Scale.x += 1.5f * dt;
    Scale.y += 1.5f * dt;
  }
  if (fExploding && Scale.x >= 3) {
    fFading = true;
    fExploding = false;
  }
  if (fFading && fSpeed == 0 && Scale.x >= 0) {
    Scale.x -= 2 * dt;
    Scale.y -= 2 * dt;
  }
  if (Scale.x <= 0) Visible = false;

  // Chain rule: inside any active explosion (this ball's own included) this ball goes off.
  // The cheap tests come first, so drifting balls cost no square root.
  const TGameObjectList& all = *GameManager->fObjects;
  const int count = all.Count();
  const platform::TVector3f here = AbsolutePosition();
  for (int i = 0; i < count; ++i) {
    const TSphere* b = all.Items(i);
    if (!(b->fExploding || b->fFading) || b->Scale.x < 1 || typeid(*b) != typeid(TSphere)) continue;
    const platform::TVector3f there = b->AbsolutePosition();
    const float dx = here.x - there.x;
    const float dy = here.y - there.y;
    const float dz = here.z - there.z;
    // The distance is single precision; the reach is not narrowed back to it.
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (static_cast<double>(d) < static_cast<double>(b->Scale.x) - 0.8) {
      fExploding = true;
      fSpeed = 0;
    }
  }
}
