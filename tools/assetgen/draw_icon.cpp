// The application icon: on a dark rounded tile, a small ball sets off a middle blast that
// sets off a big one, three rings growing along a diagonal: a chain reaction at a glance.
// Drawn anew at every size (no scaling), with line widths kept to whole pixels at the small
// ones so it stays legible at 16 px.
#include <algorithm>
#include <cmath>
#include <string>

#include "common.h"

namespace assetgen {

namespace {

// The window's own icon, carried in the executable.
constexpr int kWindowIconSize = 64;

void rounded_square(cairo_t* cr, double x, double y, double side, double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + side - radius, y + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, x + side - radius, y + side - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, x + radius, y + side - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// A blast: a see-through coloured disc with a bright ring, as the game shows it swollen.
void blast(cairo_t* cr, double cx, double cy, double r, Rgb c, double line) {
  Pattern fill(cairo_pattern_create_radial(cx, cy, 0, cx, cy, r));
  add_stop(fill.get(), 0.0, mix(c, kWhite, 0.55), 0.95);
  add_stop(fill.get(), 0.6, c, 0.80);
  add_stop(fill.get(), 1.0, shade(c, 0.8), 0.90);
  cairo_set_source(cr, fill.get());
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_fill(cr);
  set_source(cr, mix(c, kWhite, 0.5));
  cairo_set_line_width(cr, line);
  cairo_arc(cr, cx, cy, r - line / 2, 0, 2 * M_PI);
  cairo_stroke(cr);
}

// maskable: for launchers that cut their own shape (a circle, a squircle) out of the
// picture. The tile fills the square and the rings keep inside the middle circle of 0.8 of
// the side, which every such shape leaves whole.
Surface draw_icon(int size, bool maskable = false) {
  Surface s = make_surface(size, size);
  Context c = make_context(s.get());
  cairo_t* cr = c.get();
  const double n = size;

  // Tile: the field's dark blue, lighter towards the top.
  const double inset = size <= 16 || maskable ? 0 : n / 32;
  const double side = n - 2 * inset;
  if (maskable)
    cairo_rectangle(cr, 0, 0, n, n);
  else
    rounded_square(cr, inset, inset, side, side * 0.2);
  Pattern tile(cairo_pattern_create_linear(0, inset, 0, inset + side));
  add_stop(tile.get(), 0, kFieldLight);
  add_stop(tile.get(), 1, kFieldDark);
  cairo_set_source(cr, tile.get());
  cairo_fill(cr);

  // The rings reach 0.57 of the tile's side from its middle: a tile of 0.7 the side keeps
  // them within 0.4 of it.
  const double u = maskable ? 0.7 * n : side;
  const double ox = maskable ? (n - u) / 2 : inset, oy = ox;
  // Rings in whole pixels at the small sizes, thinner in proportion at the large ones.
  const double line = std::max(1.0, std::round((maskable ? u : n) / 22));
  // From the big blast in the lower left up to the ball that started it in the upper right.
  blast(cr, ox + 0.37 * u, oy + 0.63 * u, 0.30 * u, kBallColours[0], line);
  blast(cr, ox + 0.66 * u, oy + 0.38 * u, 0.19 * u, kBallColours[2], line);
  draw_ball(cr, ox + 0.83 * u, oy + 0.18 * u, std::max(1.6, 0.11 * u), kBallColours[1]);
  return s;
}

}  // namespace

void write_icons(const fs::path& icon_root) {
  for (int size : kIconSizes) {
    const fs::path file = icon_root / icon_file(size);
    ensure_dir(file.parent_path());
    Surface s = draw_icon(size);
    write_png(s.get(), file);
  }
}

void write_web_app_icons(const fs::path& page_dir) {
  ensure_dir(page_dir);
  for (int size : kWebAppIconSizes) {
    Surface s = draw_icon(size);
    write_png(s.get(), page_dir / web_app_icon_file(size));
  }
  Surface maskable = draw_icon(kMaskableIconSize, true);
  write_png(maskable.get(), page_dir / kMaskableIcon);
  Surface page = draw_icon(kPageIconSize);
  write_png(page.get(), page_dir / kPageIcon);
}

void write_window_icon_source(const fs::path& generated_dir) {
  ensure_dir(generated_dir);
  Surface s = draw_icon(kWindowIconSize);
  // The window wants straight RGBA bytes.
  const std::vector<unsigned char> rgba = straight_rgba(s.get());
  std::string src =
      "// Drawn by tools/assetgen at build time; do not edit.\n"
      "#include \"app/window_icon.h\"\n\n";
  src += "const int kWindowIconSize = " + std::to_string(kWindowIconSize) + ";\n";
  src += byte_array_source("kWindowIconRgba", rgba);
  write_file(generated_dir / kWindowIconSource, src);
}

}  // namespace assetgen
