// Painting helpers shared by every picture: colours, the ball, glows, blur and text.
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "common.h"

namespace assetgen {

// Paints the building blocks of a picture onto a cairo context that the caller supplies. Shapes
// are gradients filled through arcs; the ball gathers its layers in a group and passes them
// through one feathered mask, while rings and glows add their light to what is already there. Text
// goes through Pango: make_layout sets up and checks the font, place_centred positions the result.
// draw_text_glow works on a surface of its own, blurs its bytes and lays the halo over the target.
Rgb mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Scales each channel alike, so the hue stays: at k = 0.34 a channel of 0.5 becomes 0.17.
Rgb shade(Rgb c, double k) { return {c.r * k, c.g * k, c.b * k}; }

void set_source(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void add_stop(cairo_pattern_t* p, double offset, Rgb c, double alpha) {
  cairo_pattern_add_color_stop_rgba(p, offset, c.r, c.g, c.b, alpha);
}

// Cairo returns an object in an error state rather than null, so only the status tells of a
// failure. A new ARGB32 surface starts fully transparent, which the halo of draw_text_glow relies
// on.
Surface make_surface(int width, int height) {
  Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(std::string("cannot create a picture: ") +
                             cairo_status_to_string(cairo_surface_status(s.get())));
  return s;
}

Context make_context(cairo_surface_t* s) {
  Context cr(cairo_create(s));
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(std::string("cannot draw: ") + cairo_status_to_string(cairo_status(cr.get())));
  return cr;
}

// ---- ball ----------------------------------------------------------------------------------

Pattern feathered_disc(double cx, double cy, double r) {
  // At r = 100 the feather is 2.5 units, so the disc is opaque up to 0.975 of the radius; below r
  // = 48 the floor of 1.2 takes over and keeps small edges soft.
  const double feather = std::max(1.2, r * 0.025);
  Pattern disc(cairo_pattern_create_radial(cx, cy, 0, cx, cy, r));
  cairo_pattern_add_color_stop_rgba(disc.get(), 0, 0, 0, 0, 1);
  cairo_pattern_add_color_stop_rgba(disc.get(), (r - feather) / r, 0, 0, 0, 1);
  cairo_pattern_add_color_stop_rgba(disc.get(), 1, 0, 0, 0, 0);
  return disc;
}

void draw_highlight(cairo_t* cr, double cx, double cy, double r, const Highlight& h) {
  // The reflection of a window, stretched along the curve.
  cairo_save(cr);
  // The order matters: the unit circle is scaled to an ellipse first, then tilted, then moved, as
  // cairo applies the last call first. With h.x = 0.3 and r = 100 its centre lies 30 left of cx.
  cairo_translate(cr, cx - h.x * r, cy - h.y * r);
  cairo_rotate(cr, -0.62);
  cairo_scale(cr, h.sx * r, h.sy * r);
  Pattern gloss(cairo_pattern_create_radial(0, 0, 0, 0, 0, 1));
  add_stop(gloss.get(), 0.0, kWhite, h.gloss[0]);
  add_stop(gloss.get(), 0.50, kWhite, h.gloss[1]);
  add_stop(gloss.get(), 0.82, kWhite, h.gloss[2]);
  add_stop(gloss.get(), 1.0, kWhite, 0.0);
  cairo_set_source(cr, gloss.get());
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_fill(cr);
  // Drops the tilt and stretch, since the hot spot is round and placed in the caller's
  // coordinates.
  cairo_restore(cr);

  // A sharp hot spot inside it.
  const double hx = cx - 0.36 * r, hy = cy - 0.47 * r, hr = h.hotRadius * r;
  Pattern hot(cairo_pattern_create_radial(hx, hy, 0, hx, hy, hr));
  add_stop(hot.get(), 0.0, kWhite, 1.0);
  add_stop(hot.get(), h.hotStop, kWhite, h.hotStopAlpha);
  add_stop(hot.get(), 1.0, kWhite, 0.0);
  cairo_set_source(cr, hot.get());
  cairo_arc(cr, hx, hy, hr, 0, 2 * M_PI);
  cairo_fill(cr);
}

void draw_rim_light(cairo_t* cr, double cx, double cy, double r, cairo_pattern_t* light, const RimRing& ring,
                    cairo_operator_t op) {
  cairo_save(cr);
  cairo_set_operator(cr, op);
  // The light is cut to a ring inside a group, because DEST_IN on the caller's surface would erase
  // the picture around it.
  cairo_push_group(cr);
  cairo_set_source(cr, light);
  cairo_paint(cr);
  // Gradients continue their last stop, so beyond r the mask still has edgeAlpha. The light is not
  // cut off at the rim here; draw_ball does that with its own mask.
  Pattern mask(cairo_pattern_create_radial(cx, cy, 0, cx, cy, r));
  cairo_pattern_add_color_stop_rgba(mask.get(), 0.00, 0, 0, 0, 0);
  cairo_pattern_add_color_stop_rgba(mask.get(), ring.inner, 0, 0, 0, 0);
  cairo_pattern_add_color_stop_rgba(mask.get(), ring.peak, 0, 0, 0, ring.peakAlpha);
  cairo_pattern_add_color_stop_rgba(mask.get(), 1.00, 0, 0, 0, ring.edgeAlpha);
  cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
  cairo_set_source(cr, mask.get());
  cairo_paint(cr);
  // Popping the group also restores the state saved by the push, so the operator is op again and
  // the last paint blends with it.
  cairo_pop_group_to_source(cr);
  cairo_paint(cr);
  cairo_restore(cr);
}

Pattern radial(double x0, double y0, double r0, double x1, double y1, double r1,
               std::initializer_list<Stop> stops) {
  Pattern p(cairo_pattern_create_radial(x0, y0, r0, x1, y1, r1));
  for (const Stop& s : stops) add_stop(p.get(), s.offset, s.colour, s.alpha);
  return p;
}

// cairo_arc draws a line from the current point if there is one, so the path must be empty on
// entry; cairo_fill leaves it empty again.
void fill_disc(cairo_t* cr, double cx, double cy, double r, cairo_pattern_t* source) {
  cairo_set_source(cr, source);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_fill(cr);
}

void draw_ball(cairo_t* cr, double cx, double cy, double r, Rgb c) {
  cairo_save(cr);

  // Everything is painted through one mask with a feathered edge.
  const Pattern rim = feathered_disc(cx, cy, r);

  // Body, bounce and highlight are gathered at full strength and feathered once together. Masked
  // one by one, the layers would let the background through differently along the edge.
  cairo_push_group(cr);

  // Body: light from the upper left, the shade deepening towards the far rim.
  const double lx = cx - 0.36 * r, ly = cy - 0.40 * r;
  // The light's centre lies about 0.54 r from the middle, inside the end circle. That keeps the
  // gradient defined over the whole disc; outside it, part would stay unpainted.
  const Pattern body = radial(lx, ly, 0, cx, cy, r,
                              {{0.00, mix(c, kWhite, 0.55)},
                               {0.22, mix(c, kWhite, 0.18)},
                               {0.55, c},
                               {0.85, shade(c, 0.62)},
                               {1.00, shade(c, 0.34)}});
  // One unit wider than the ball, so the fill's own antialiased edge falls where the mask is
  // already zero.
  fill_disc(cr, cx, cy, r + 1, body.get());

  // Light bounced back from below: a pale crescent along the lower right rim.
  Pattern bounce(cairo_pattern_create_linear(cx - 0.5 * r, cy - 0.6 * r, cx + 0.45 * r, cy + 0.75 * r));
  // Two stops of zero alpha keep the first 60 % of the axis clear, so the bounce starts only
  // towards the lower right.
  add_stop(bounce.get(), 0.0, mix(c, kWhite, 0.5), 0.0);
  add_stop(bounce.get(), 0.6, mix(c, kWhite, 0.5), 0.0);
  add_stop(bounce.get(), 1.0, mix(c, kWhite, 0.45), 0.75);
  draw_rim_light(cr, cx, cy, r, bounce.get(), {0.72, 0.93, 0.9, 0.3}, CAIRO_OPERATOR_OVER);

  draw_highlight(cr, cx, cy, r, {0.30, 0.42, 0.46, 0.27, {0.85, 0.55, 0.16}, 0.11, 0.5, 0.9});

  cairo_pop_group_to_source(cr);
  cairo_mask(cr, rim.get());
  cairo_restore(cr);
}

// ---- glows ---------------------------------------------------------------------------------

void draw_blast_ring(cairo_t* cr, double cx, double cy, double r, Rgb c, double strength) {
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
  // The brightest stop, 0.875, lands at 0.875 * 1.12 = 0.98 r, so the crest sits almost on r and
  // the remaining glow spills outside.
  const double outer = r * 1.12;
  Pattern p(cairo_pattern_create_radial(cx, cy, 0, cx, cy, outer));
  const Rgb hot = mix(c, kWhite, 0.35);
  add_stop(p.get(), 0.00, c, 0.05 * strength);
  add_stop(p.get(), 0.55, c, 0.09 * strength);
  add_stop(p.get(), 0.78, c, 0.30 * strength);
  add_stop(p.get(), 0.875, hot, 0.75 * strength);
  add_stop(p.get(), 0.92, c, 0.35 * strength);
  add_stop(p.get(), 1.00, c, 0.0);
  cairo_set_source(cr, p.get());
  cairo_arc(cr, cx, cy, outer, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_restore(cr);
}

void draw_glow(cairo_t* cr, double cx, double cy, double r, Rgb c, double alpha) {
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
  Pattern p(cairo_pattern_create_radial(cx, cy, 0, cx, cy, r));
  // A few stops along exp(-4 t^2): reads as a gaussian falloff.
  for (int i = 0; i <= 6; ++i) {
    const double t = i / 6.0;
    // The factor 1 - t brings the alpha to exactly zero at the rim, where the exponential alone
    // would leave about 0.018 and a visible edge. Halfway it gives 0.37 * 0.5 = 0.18 of alpha.
    add_stop(p.get(), t, c, alpha * std::exp(-4.0 * t * t) * (1.0 - t));
  }
  cairo_set_source(cr, p.get());
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_restore(cr);
}

namespace {

// One box pass along rows (step 4 bytes) or columns (step = stride), all four channels.
void box_pass(unsigned char* data, int count, int lines, std::ptrdiff_t step, std::ptrdiff_t line_step,
              int radius, std::vector<unsigned char>& tmp) {
  const int window = 2 * radius + 1;
  tmp.resize(static_cast<std::size_t>(count) * 4);
  for (int l = 0; l < lines; ++l) {
    unsigned char* line = data + l * line_step;
    for (int ch = 0; ch < 4; ++ch) {
      // A running sum makes the cost independent of the radius. With radius 1 the row 0 0 90 0 0
      // becomes 0 30 30 30 0.
      int sum = 0;
      for (int i = 0; i <= radius && i < count; ++i) sum += line[i * step + ch];
      for (int i = 0; i < count; ++i) {
        // Divides by the full window even at the ends, so pixels beyond the picture count as
        // transparent. Adding half the window rounds to nearest; colour and alpha are treated
        // alike, so a premultiplied colour never exceeds its alpha.
        tmp[static_cast<std::size_t>(i * 4 + ch)] = static_cast<unsigned char>((sum + window / 2) / window);
        const int add = i + radius + 1, sub = i - radius;
        if (add < count) sum += line[add * step + ch];
        if (sub >= 0) sum -= line[sub * step + ch];
      }
    }
    // Written back only now, because the sum still subtracts the unblurred values behind the
    // current pixel.
    for (int i = 0; i < count; ++i)
      for (int ch = 0; ch < 4; ++ch) line[i * step + ch] = tmp[static_cast<std::size_t>(i * 4 + ch)];
  }
}

}  // namespace

// Three box passes in each direction come close to a gaussian and spread a pixel by up to 3 *
// radius. Needs an image surface with four bytes a pixel.
void blur(cairo_surface_t* s, int radius) {
  if (radius <= 0) return;
  // Pending drawing must reach the memory before it is read directly; marking the surface dirty at
  // the end tells cairo that the bytes changed.
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int w = cairo_image_surface_get_width(s);
  const int h = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  std::vector<unsigned char> tmp;
  for (int pass = 0; pass < 3; ++pass) {
    box_pass(data, w, h, 4, stride, radius, tmp);
    // The same pass with the roles swapped: h samples one stride apart, for w columns four bytes
    // apart.
    box_pass(data, h, w, stride, 4, radius, tmp);
  }
  cairo_surface_mark_dirty(s);
}

void fill_field(cairo_t* cr, double width, double height) {
  cairo_save(cr);
  set_source(cr, kFieldDark);
  cairo_paint(cr);
  // Lit a little above the middle, as a calm lamp over the table.
  cairo_translate(cr, width / 2, height * 0.42);
  // Turns the unit circle into an ellipse: a field of 1000 by 600 gets half-axes of 750 and 510
  // around (500, 252), so even the corners keep a trace of light.
  cairo_scale(cr, width * 0.75, height * 0.85);
  Pattern p(cairo_pattern_create_radial(0, 0, 0, 0, 0, 1));
  add_stop(p.get(), 0.0, kFieldLight, 1.0);
  add_stop(p.get(), 0.5, kFieldLight, 0.55);
  add_stop(p.get(), 1.0, kFieldLight, 0.0);
  cairo_set_source(cr, p.get());
  cairo_paint(cr);
  cairo_restore(cr);
}

// ---- text ----------------------------------------------------------------------------------

namespace {

struct LayoutRelease {
  void operator()(PangoLayout* l) const { g_object_unref(l); }
};
using Layout = std::unique_ptr<PangoLayout, LayoutRelease>;

// Fixed font options, so the user's desktop settings never change the bytes we write.
void fix_font_options(PangoLayout* layout) {
  cairo_font_options_t* fo = cairo_font_options_create();
  cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
  // The context takes a copy, so the options can be destroyed right after.
  pango_cairo_context_set_font_options(pango_layout_get_context(layout), fo);
  cairo_font_options_destroy(fo);
  // A layout caches what it measured and has to be told that its context changed.
  pango_layout_context_changed(layout);
}

// Fails loudly when fontconfig hands back another family: the pictures are drawn for this one.
void require_family(PangoLayout* layout, const PangoFontDescription* desc, const std::string& family) {
  // A null font leaves the name empty and ends in the same exception as a substituted family.
  PangoFont* font = pango_context_load_font(pango_layout_get_context(layout), desc);
  std::string got;
  if (font) {
    PangoFontDescription* d = pango_font_describe(font);
    // The name belongs to the description, so it is copied before that is freed.
    if (const char* f = pango_font_description_get_family(d)) got = f;
    pango_font_description_free(d);
    g_object_unref(font);
  }
  if (got != family)
    throw std::runtime_error("font \"" + family + "\" not found (fontconfig offers \"" + got +
                             "\"); install fonts-dejavu-core");
}

Layout make_layout(cairo_t* cr, std::string_view utf8, const TextStyle& st) {
  Layout layout(pango_cairo_create_layout(cr));
  fix_font_options(layout.get());
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, st.family.c_str());
  // An absolute size counts in device units, not points, so the resolution setting plays no part;
  // 20 px becomes 20480 Pango units.
  pango_font_description_set_absolute_size(desc, st.size_px * PANGO_SCALE);
  pango_font_description_set_weight(desc, st.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  require_family(layout.get(), desc, st.family);
  pango_layout_set_font_description(layout.get(), desc);
  pango_font_description_free(desc);
  if (st.letter_spacing_px != 0) {
    PangoAttrList* attrs = pango_attr_list_new();
    // The list takes over the attribute, which covers the whole text by default; a spacing of 1.5
    // px is stored as 1536.
    pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(
                                      static_cast<int>(std::lround(st.letter_spacing_px * PANGO_SCALE))));
    pango_layout_set_attributes(layout.get(), attrs);
    pango_attr_list_unref(attrs);
  }
  // The length is passed because a string_view need not end in a zero byte.
  pango_layout_set_text(layout.get(), utf8.data(), static_cast<int>(utf8.size()));
  return layout;
}

// Moves to the top-left of a layout centred on cx; returns its height.
double place_centred(cairo_t* cr, PangoLayout* layout, double cx, double y) {
  PangoRectangle ink, logical;
  pango_layout_get_extents(layout, &ink, &logical);
  const double w = static_cast<double>(logical.width) / PANGO_SCALE;
  const double x0 = static_cast<double>(logical.x) / PANGO_SCALE;
  // Taking off x0 allows for a logical box that does not start at zero: with w = 100, x0 = 2 and
  // cx = 200 the pen goes to 148 and the box spans 150 to 250.
  cairo_move_to(cr, cx - w / 2 - x0, y);
  return static_cast<double>(logical.height) / PANGO_SCALE;
}

}  // namespace

// Here y is the top of the text, not its baseline. The returned logical height lets a caller place
// the next line below.
double draw_text_centred(cairo_t* cr, std::string_view utf8, double cx, double y, const TextStyle& st) {
  cairo_save(cr);
  Layout layout = make_layout(cr, utf8, st);
  const double h = place_centred(cr, layout.get(), cx, y);
  set_source(cr, st.colour, st.alpha);
  pango_cairo_show_layout(cr, layout.get());
  cairo_restore(cr);
  return h;
}

// Draws the halo alone, without the text itself. Width and height are in the target's device
// pixels, since the halo is laid on it one to one.
void draw_text_glow(cairo_t* cr, int width, int height, std::string_view utf8, double cx, double y,
                    const TextStyle& st, Rgb glow, double glow_alpha, int glow_radius) {
  Surface halo = make_surface(width, height);
  {
    Context hc = make_context(halo.get());
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // The halo takes over the target's transform before the layout is made, so its letters fall on
    // the same pixels as text drawn through cr with the same position and style.
    cairo_set_matrix(hc.get(), &m);
    Layout layout = make_layout(hc.get(), utf8, st);
    place_centred(hc.get(), layout.get(), cx, y);
    set_source(hc.get(), glow);
    pango_cairo_layout_path(hc.get(), layout.get());
    // Half of the stroke lies outside the letters: at 50 px the line is 4 wide and thickens them
    // by 2 on each side, giving the blur more to spread.
    cairo_set_line_width(hc.get(), st.size_px * 0.08);
    cairo_stroke_preserve(hc.get());
    cairo_fill(hc.get());
  }
  blur(halo.get(), glow_radius);
  cairo_save(cr);
  // The halo is already in device pixels; with the transform left on, it would be applied twice.
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, halo.get(), 0, 0);
  cairo_paint_with_alpha(cr, glow_alpha);
  cairo_restore(cr);
}

}  // namespace assetgen
