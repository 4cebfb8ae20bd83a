#pragma once
// Shared pieces of the asset tool: colours, cairo handles, painting helpers and the writers.
// Every picture is drawn with fixed numbers only, so a build always writes the same bytes.
#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "outputs.h"
#include "platform/system/c_handle.h"

namespace assetgen {

// ---- colours -------------------------------------------------------------------------------

struct Rgb {
  double r = 0, g = 0, b = 0;
};

constexpr Rgb hex(std::uint32_t v) {
  return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0};
}
Rgb mix(Rgb a, Rgb b, double t);  // t = 0 gives a, t = 1 gives b
Rgb shade(Rgb c, double k);       // multiply towards black

inline constexpr Rgb kWhite = hex(0xFFFFFF);
// The dark blue-grey of the playing field, shared by the splash pictures.
inline constexpr Rgb kFieldDark = hex(0x141A24);
inline constexpr Rgb kFieldLight = hex(0x2A3446);

// The four ball colours, index = the digit of spN.png. Okabe-Ito hues that stay apart for
// protan, deutan and tritan eyes (worst simulated pair still about 20 dE) and stand out
// from the dark field: vermillion, sky blue, yellow, reddish purple.
inline constexpr Rgb kBallColours[4] = {hex(0xD55E00), hex(0x56B4E9), hex(0xF0E442), hex(0xCC79A7)};

void set_source(cairo_t* cr, Rgb c, double alpha = 1.0);
void add_stop(cairo_pattern_t* p, double offset, Rgb c, double alpha = 1.0);

// ---- cairo handles -------------------------------------------------------------------------

using Surface = platform::CHandle<cairo_surface_t, cairo_surface_destroy>;
using Context = platform::CHandle<cairo_t, cairo_destroy>;
using Pattern = platform::CHandle<cairo_pattern_t, cairo_pattern_destroy>;

Surface make_surface(int width, int height);  // ARGB32, fully transparent; throws on failure
Context make_context(cairo_surface_t* s);     // throws on failure

// ---- painting helpers (paint.cpp) ----------------------------------------------------------

struct Stop {
  double offset;
  Rgb colour;
  double alpha = 1.0;
};
// A radial gradient from the circle (x0, y0, r0) out to the circle (x1, y1, r1).
Pattern radial(double x0, double y0, double r0, double x1, double y1, double r1,
               std::initializer_list<Stop> stops);
// The disc of radius r around (cx, cy) filled from the pattern.
void fill_disc(cairo_t* cr, double cx, double cy, double r, cairo_pattern_t* source);

// A mask over a disc whose edge fades over its last pixel or two: a ball painted through it
// stays smooth at 24 px and at 128 px alike, and nothing lands outside the circle.
Pattern feathered_disc(double cx, double cy, double r);

// The gloss of a ball lit from the upper left: a window's reflection stretched along the curve
// (centre up and left of the ball's by x, y radii; half-axes sx, sy radii; opacity at its
// centre, halfway and at 0.82 of the way out) and a hot spot inside it (radius in radii, an
// inner stop and the opacity there).
struct Highlight {
  double x, y, sx, sy;
  double gloss[3];
  double hotRadius, hotStop, hotStopAlpha;
};
void draw_highlight(cairo_t* cr, double cx, double cy, double r, const Highlight& h);

// Light on the rim of a ball: `light` kept only on a ring of the disc, laid on with `op`. The
// ring is clear out to `inner` (in radii), opaque as `peakAlpha` at `peak`, `edgeAlpha` at the edge.
struct RimRing {
  double inner, peak, peakAlpha, edgeAlpha;
};
void draw_rim_light(cairo_t* cr, double cx, double cy, double r, cairo_pattern_t* light, const RimRing& ring,
                    cairo_operator_t op);

// A glossy ball lit from the upper left, with a feathered rim so it stays smooth at any scale.
void draw_ball(cairo_t* cr, double cx, double cy, double r, Rgb colour);

// A soft glowing ring, the look of an explosion front; strength scales its opacity.
void draw_blast_ring(cairo_t* cr, double cx, double cy, double r, Rgb colour, double strength);

// A soft round glow (the swelling core of an explosion).
void draw_glow(cairo_t* cr, double cx, double cy, double r, Rgb colour, double alpha);

// Three box passes approximate a gaussian; works on premultiplied ARGB32 in place.
void blur(cairo_surface_t* s, int radius);

// Dark field with a gentle light in the middle and darker corners.
void fill_field(cairo_t* cr, double width, double height);

struct TextStyle {
  std::string family = "DejaVu Sans";
  double size_px = 16;
  bool bold = false;
  Rgb colour = kWhite;
  double alpha = 1.0;
  double letter_spacing_px = 0;
};

// Text set with Pango in the current user space, centred on cx with its top at y.
// Returns the height of the laid-out text in user units.
double draw_text_centred(cairo_t* cr, std::string_view utf8, double cx, double y, const TextStyle& style);

// Same layout, but a blurred halo in the given colour under the text (drawn on the target).
void draw_text_glow(cairo_t* cr, int width, int height, std::string_view utf8, double cx, double y,
                    const TextStyle& style, Rgb glow, double glow_alpha, int glow_radius);

// ---- writers (output.cpp) ------------------------------------------------------------------

void ensure_dir(const fs::path& dir);
// A surface's pixels as straight (not premultiplied) RGBA bytes, row by row.
std::vector<unsigned char> straight_rgba(cairo_surface_t* s);
void write_png(cairo_surface_t* s, const fs::path& file);
void write_file(const fs::path& file, std::string_view bytes);
std::vector<unsigned char> encode_jpeg(cairo_surface_t* s, int quality);
// C++ definitions of a byte array and its size, 16 bytes a line.
std::string byte_array_source(std::string_view name, const std::vector<unsigned char>& bytes);

// ---- the pictures --------------------------------------------------------------------------

// The ball pictures under the data folder.
void write_ball_pictures(const fs::path& data_dir);
// The panel and the nine button pictures under the data folder, each also as its twin at
// twice the size; the single pictures below draw at s times the size.
void write_gui_pictures(const fs::path& data_dir);
void write_panel_picture(const fs::path& file, int s);
void write_button_picture(const fs::path& file, const std::string& button, const std::string& look, int s);
// The splash source: the logo and the title card as JPEG byte arrays, each also at twice the
// size for dense screens; the same JPEGs as files under splash/; and the browser's splash
// source, which reads them from <kWebSplashFolder>/<name>.jpg in its data. With a preview
// folder, also the pictures as PNG there (the logo once more as the window shows it), for
// looking at.
void write_splash_source(const fs::path& generated_dir, const fs::path& preview_dir = {});
// The application icon in the hicolor sizes under icon_root, for the menus.
void write_icons(const fs::path& icon_root);
// The same icon for the page (its own icon, and the web app manifest's at 192 and 512 pixels,
// and a maskable one: the tile to the edges, the rings inside the middle circle, for
// launchers that cut their own shape) under page_dir.
void write_web_app_icons(const fs::path& page_dir);
// The window icon's source: the same icon as straight RGBA bytes, for the window itself.
void write_window_icon_source(const fs::path& generated_dir);

// ---- the tune (compose_tune.cpp) -----------------------------------------------------------

// Under the data folder: the looping background tune, 16-bit stereo 44.1 kHz.
void write_tune(const fs::path& data_dir);

// ---- the browser's data --------------------------------------------------------------------

// The bitmap font's atlas at a pixel scale for builds without FreeType (the browser), drawn by
// the game's own rasteriser, under out_dir.
void write_font_atlas(const fs::path& out_dir, int scale);

// out_dir, emptied first, as a page drawing at `scale` reads its data: every picture of the
// data folder as the game's lookup finds it at that scale (the @2x twin where it has one and
// the scale is 2 or more, else the plain file), the font's atlas at that scale and the splash
// JPEGs of that density under <kWebSplashFolder>/; not the tune (the page composes it).
void write_web_data(const fs::path& out_dir, int scale, const fs::path& data_dir,
                    const fs::path& generated_dir);

}  // namespace assetgen
