// The bar along the bottom of the window (its layout: gui/uVorlGUI.h): the panel and the three round
// buttons (exit, next level, restart), each in its normal, pressed and roll-over look. Every picture is drawn
// at a whole scale factor s: s times the pixel size, the same drawing.
#include <cmath>
#include <string>

#include "common.h"
#include "gui/uVorlGUI.h"
#include "platform/system/files.h"

namespace assetgen {

namespace {

constexpr int kPanelW = bar_layout::kPanelWidth, kPanelH = bar_layout::kPanelHeight;
constexpr int kButton = bar_layout::kButtonSize;
constexpr double kPi = 3.14159265358979323846;

// The bar's own colours: the field's blue-grey, and the sky blue of the second ball as the
// light of a button under the pointer.
constexpr Rgb kBarTop = hex(0x324057);
constexpr Rgb kBarBottom = hex(0x121822);
constexpr Rgb kAccent = hex(0x56B4E9);
constexpr Rgb kIcon = hex(0xE8EEF6);

enum class Look { normal, press, rollover };
enum class Icon { exit, next, restart };

void draw_panel(cairo_t* cr, double s) {
  const double w = kPanelW * s, h = kPanelH * s;
  Pattern body(cairo_pattern_create_linear(0, 0, 0, h));
  add_stop(body.get(), 0.0, kBarTop, 0.94);
  add_stop(body.get(), 0.45, mix(kBarTop, kBarBottom, 0.55), 0.96);
  add_stop(body.get(), 1.0, kBarBottom, 0.98);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_set_source(cr, body.get());
  cairo_fill(cr);
  // A soft shadow line along the top edge, then a thin highlight just under it: a raised rim.
  cairo_rectangle(cr, 0, 0, w, 1.0 * s);
  set_source(cr, hex(0x05070B), 0.7);
  cairo_fill(cr);
  cairo_rectangle(cr, 0, 1.0 * s, w, 1.0 * s);
  set_source(cr, mix(kBarTop, kWhite, 0.35), 0.55);
  cairo_fill(cr);
  // Faint sheen over the upper half, as on the balls.
  Pattern sheen(cairo_pattern_create_linear(0, 2.0 * s, 0, h * 0.5));
  add_stop(sheen.get(), 0.0, kWhite, 0.10);
  add_stop(sheen.get(), 1.0, kWhite, 0.0);
  cairo_rectangle(cr, 0, 2.0 * s, w, h * 0.5);
  cairo_set_source(cr, sheen.get());
  cairo_fill(cr);
}

void icon_path(cairo_t* cr, Icon icon, double cx, double cy, double s) {
  switch (icon) {
    case Icon::exit: {
      const double a = 5.2 * s;
      cairo_move_to(cr, cx - a, cy - a);
      cairo_line_to(cr, cx + a, cy + a);
      cairo_move_to(cr, cx + a, cy - a);
      cairo_line_to(cr, cx - a, cy + a);
      break;
    }
    case Icon::next: {
      // A play triangle, its weight a little right of the centre so it looks centred.
      const double h = 6.4 * s;
      cairo_move_to(cr, cx - 4.2 * s, cy - h);
      cairo_line_to(cr, cx + 6.6 * s, cy);
      cairo_line_to(cr, cx - 4.2 * s, cy + h);
      cairo_close_path(cr);
      break;
    }
    case Icon::restart: {
      // An open circle turning clockwise, its arrow head at the gap's upper end.
      const double r = 6.0 * s;
      const double start = -kPi / 2 + 1.0, end = -kPi / 2 + 2 * kPi - 0.45;
      cairo_new_sub_path(cr);
      cairo_arc(cr, cx, cy, r, start, end);
      break;
    }
  }
}

void restart_head(cairo_t* cr, double cx, double cy, double s) {
  // Arrow head at the end of the arc, pointing along it (clockwise, towards the top).
  const double r = 6.0 * s;
  const double a = -kPi / 2 - 0.45;
  const double tx = cx + r * std::cos(a), ty = cy + r * std::sin(a);
  // Tangent for clockwise travel in cairo's y-down space at angle a.
  const double dx = -std::sin(a), dy = std::cos(a);
  const double nx = std::cos(a), ny = std::sin(a);
  const double len = 5.0 * s, half = 4.0 * s;
  cairo_move_to(cr, tx + dx * len, ty + dy * len);
  cairo_line_to(cr, tx + nx * half, ty + ny * half);
  cairo_line_to(cr, tx - nx * half, ty - ny * half);
  cairo_close_path(cr);
}

void draw_icon(cairo_t* cr, Icon icon, double cx, double cy, double s, Rgb colour, double alpha) {
  set_source(cr, colour, alpha);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, 2.6 * s);
  icon_path(cr, icon, cx, cy, s);
  if (icon == Icon::next) {
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.2 * s);
    cairo_stroke(cr);
  } else {
    cairo_stroke(cr);
  }
  if (icon == Icon::restart) {
    restart_head(cr, cx, cy, s);
    cairo_fill(cr);
  }
}

void draw_button(cairo_t* cr, Icon icon, Look look, double s) {
  const double c = kButton * s / 2.0;
  const double r = 13.0 * s;
  const bool pressed = look == Look::press, lit = look == Look::rollover;
  // Pushed in: the face sits a pixel lower and right, with no shadow under it.
  const double off = pressed ? 1.0 * s : 0.0;
  const double cx = c + off, cy = c + off;

  if (lit) draw_glow(cr, c, c, 15.5 * s, kAccent, 0.55);
  if (!pressed) {
    draw_glow(cr, c + 0.8 * s, c + 1.6 * s, 14.5 * s, hex(0x020305), 0.6);
  }

  // Face: lit from the upper left when raised; darker and lit from below when pushed in.
  const Rgb base = lit ? mix(kBarTop, kAccent, 0.45) : pressed ? shade(kBarTop, 0.7) : kBarTop;
  Pattern face(cairo_pattern_create_radial(cx - 4 * s * (pressed ? -1 : 1), cy - 5 * s * (pressed ? -1 : 1),
                                           1 * s, cx, cy, r));
  add_stop(face.get(), 0.0, mix(base, kWhite, pressed ? 0.05 : 0.35));
  add_stop(face.get(), 0.7, base);
  add_stop(face.get(), 1.0, shade(base, pressed ? 0.55 : 0.7));
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_set_source(cr, face.get());
  cairo_fill(cr);

  // Rim: light on the raised side, dark on the pushed-in side.
  Pattern rim(cairo_pattern_create_linear(cx, cy - r, cx, cy + r));
  add_stop(rim.get(), 0.0, pressed ? hex(0x05070B) : mix(base, kWhite, 0.6), 0.9);
  add_stop(rim.get(), 1.0, pressed ? mix(base, kWhite, 0.3) : hex(0x05070B), 0.9);
  cairo_set_line_width(cr, 1.2 * s);
  cairo_arc(cr, cx, cy, r - 0.6 * s, 0, 2 * kPi);
  cairo_set_source(cr, rim.get());
  cairo_stroke(cr);

  // Icon with a dark relief under it; lit buttons get a bright icon with a blue halo.
  draw_icon(cr, icon, cx + 0.6 * s, cy + 0.9 * s, s, hex(0x05070B), 0.5);
  if (lit) {
    draw_icon(cr, icon, cx, cy, s, kWhite, 1.0);
  } else {
    draw_icon(cr, icon, cx, cy, s, pressed ? shade(kIcon, 0.8) : kIcon, 1.0);
  }
}

}  // namespace

void write_panel_picture(const fs::path& file, int s) {
  Surface surface = make_surface(kPanelW * s, kPanelH * s);
  {
    Context cr = make_context(surface.get());
    draw_panel(cr.get(), s);
  }
  write_png(surface.get(), file);
}

void write_button_picture(const fs::path& file, const std::string& button, const std::string& look, int s) {
  const Icon icon = button == "exit" ? Icon::exit : button == "next" ? Icon::next : Icon::restart;
  const Look l = look == "press" ? Look::press : look == "rollover" ? Look::rollover : Look::normal;
  Surface surface = make_surface(kButton * s, kButton * s);
  {
    Context cr = make_context(surface.get());
    draw_button(cr.get(), icon, l, s);
  }
  write_png(surface.get(), file);
}

void write_gui_pictures(const fs::path& data_dir) {
  ensure_dir((data_dir / panel_picture_file(1)).parent_path());
  // The ordinary set, and beside it the twins drawn at twice the size for dense screens.
  for (const int s : {1, platform::kDenseScale}) {
    write_panel_picture(data_dir / panel_picture_file(s), s);
    for (const char* button : kGuiButtons)
      for (const char* look : kGuiLooks)
        write_button_picture(data_dir / button_picture_file(button, look, s), button, look, s);
  }
}

}  // namespace assetgen
