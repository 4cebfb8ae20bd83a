// The four ball sprites: 128 x 128 RGBA, the ball filling the square with a thin clear margin.
// One picture serves both sizes the game shows: at 24 px it must read as a solid glossy ball,
// swollen to three times that as a glowing bubble that lets the field and other blasts show
// through. So the body is see-through and the rim, the glow and the highlight carry the shape.
#include <cmath>
#include <string>

#include "common.h"

namespace assetgen {

namespace {
constexpr int kBallPicture = 128;
// Two pixels of clear border keep the feathered rim away from the texture edge (no bleeding
// when the sprite is scaled with linear filtering).
constexpr double kBallRadius = kBallPicture / 2.0 - 2.0;

void draw_bubble(cairo_t* cr, double cx, double cy, double r, Rgb c) {
  cairo_save(cr);
  const Pattern edge = feathered_disc(cx, cy, r);
  cairo_push_group(cr);

  // Body: a coloured film, thin in the middle and thicker towards the rim (as a bubble's
  // wall is seen edge-on there). Light from the upper left tints it paler on that side.
  const double lx = cx - 0.30 * r, ly = cy - 0.34 * r;
  const Pattern body = radial(
      lx, ly, 0, cx, cy, r,
      {{0.00, mix(c, kWhite, 0.35), 0.62}, {0.45, c, 0.62}, {0.80, c, 0.72}, {1.00, shade(c, 0.85), 0.85}});
  fill_disc(cr, cx, cy, r + 1, body.get());

  // Soft inner glow, a little below the middle: the bubble lit from within.
  const double gx = cx + 0.06 * r, gy = cy + 0.10 * r;
  Pattern glow(cairo_pattern_create_radial(gx, gy, 0, gx, gy, 0.78 * r));
  const Rgb warm = mix(c, kWhite, 0.55);
  for (int i = 0; i <= 6; ++i) {
    const double t = i / 6.0;
    add_stop(glow.get(), t, warm, 0.50 * std::exp(-3.0 * t * t) * (1.0 - t));
  }
  fill_disc(cr, gx, gy, 0.78 * r, glow.get());

  // Rim: a bright opaque band that holds the outline at any size, brightest on the lit
  // upper left and again where light bounces back on the lower right.
  const Rgb bright = mix(c, kWhite, 0.42);
  const Pattern rimband = radial(cx, cy, 0, cx, cy, r,
                                 {{0.00, c, 0.0},
                                  {0.74, c, 0.0},
                                  {0.84, c, 0.85},
                                  {0.90, bright, 1.0},
                                  {0.96, c, 1.0},
                                  {1.00, shade(c, 0.75), 1.0}});
  fill_disc(cr, cx, cy, r + 1, rimband.get());

  // Light along the rim, added over the band: the upper left arc and a fainter lower right.
  Pattern sheen(cairo_pattern_create_linear(cx - 0.7 * r, cy - 0.7 * r, cx + 0.7 * r, cy + 0.7 * r));
  add_stop(sheen.get(), 0.00, kWhite, 0.55);
  add_stop(sheen.get(), 0.35, kWhite, 0.0);
  add_stop(sheen.get(), 0.75, kWhite, 0.0);
  add_stop(sheen.get(), 1.00, kWhite, 0.30);
  draw_rim_light(cr, cx, cy, r, sheen.get(), {0.80, 0.90, 1.0, 0.4}, CAIRO_OPERATOR_ADD);

  // Highlight: brighter than a solid ball's, as it has to read through the see-through body.
  draw_highlight(cr, cx, cy, r, {0.32, 0.44, 0.42, 0.24, {0.95, 0.70, 0.22}, 0.12, 0.55, 1.0});

  cairo_pop_group_to_source(cr);
  cairo_mask(cr, edge.get());
  cairo_restore(cr);
}

}  // namespace

void write_ball_pictures(const fs::path& data_dir) {
  for (int i = 0; i < kBallPictureCount; ++i) {
    const fs::path file = data_dir / ball_picture_file(i);
    ensure_dir(file.parent_path());
    Surface s = make_surface(kBallPicture, kBallPicture);
    {
      Context cr = make_context(s.get());
      draw_bubble(cr.get(), kBallPicture / 2.0, kBallPicture / 2.0, kBallRadius, kBallColours[i]);
    }
    write_png(s.get(), file);
  }
}

}  // namespace assetgen
