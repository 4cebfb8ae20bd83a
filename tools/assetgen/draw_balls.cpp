// The four ball sprites: 128 x 128 RGBA, the ball filling the square with a thin clear margin.
#include <string>

#include "common.h"

namespace assetgen {

namespace {
constexpr int kBallPicture = 128;
// Two pixels of clear border keep the feathered rim away from the texture edge (no bleeding
// when the sprite is scaled with linear filtering).
constexpr double kBallRadius = kBallPicture / 2.0 - 2.0;
}  // namespace

void write_ball_pictures(const fs::path& data_dir) {
  const fs::path dir = data_dir / "Image" / "spheres";
  ensure_dir(dir);
  for (int i = 0; i < 4; ++i) {
    Surface s = make_surface(kBallPicture, kBallPicture);
    {
      Context cr = make_context(s.get());
      draw_ball(cr.get(), kBallPicture / 2.0, kBallPicture / 2.0, kBallRadius, kBallColours[i]);
    }
    write_png(s.get(), dir / ("sp" + std::to_string(i) + ".png"));
  }
}

}  // namespace assetgen
