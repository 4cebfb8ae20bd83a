// The two splash pictures, stored in the executable as JPEG byte arrays:
// the logo (400 x 400, shown stretched over the window) and the title card (the client area's size,
// unscaled), each once more at twice the size for screens with two or more pixels to a client pixel.
#include <cmath>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "common.h"
#include "platform/window/client_size.h"

namespace assetgen {

namespace {

constexpr int kLogoSize = 400;
// The logo is stretched over the client area inside the splash panel's one-pixel bevel when
// shown; it is drawn in those proportions and squeezed into the square, so the stretch gives
// round balls back.
constexpr double kLogoShownW = platform::kClientWidth - 2, kLogoShownH = platform::kClientHeight - 2;
constexpr int kTitleW = platform::kClientWidth, kTitleH = platform::kClientHeight;
constexpr int kJpegQuality = 92;

struct Blast {
  double x, y, r;
  int colour;
  double strength;  // fades as the explosion grows old
};
struct Ball {
  double x, y, r;
  int colour;
};

Rgb ball_colour(int i) { return kBallColours[i]; }

void draw_scene(cairo_t* cr, const Blast* blasts, int nblasts, const Ball* balls, int nballs) {
  for (int i = 0; i < nblasts; ++i) {
    const Blast& b = blasts[i];
    draw_glow(cr, b.x, b.y, b.r * 0.9, ball_colour(b.colour), 0.35 * b.strength);
    draw_blast_ring(cr, b.x, b.y, b.r, ball_colour(b.colour), b.strength);
  }
  for (int i = 0; i < nballs; ++i) {
    const Ball& b = balls[i];
    // A faint halo lifts the ball off the dark field.
    draw_glow(cr, b.x, b.y, b.r * 2.0, ball_colour(b.colour), 0.16);
    draw_ball(cr, b.x, b.y, b.r, ball_colour(b.colour));
  }
}

// The name with its warm halo and a light top-to-bottom sheen across the letters. The surface
// is scale times the user space the picture is drawn in.
void draw_name(cairo_t* cr, int surface_w, int surface_h, int scale, double cx, double y, double size_px) {
  TextStyle st;
  st.size_px = size_px;
  st.bold = true;
  st.letter_spacing_px = size_px * 0.01;
  draw_text_glow(cr, surface_w, surface_h, "chainballs", cx, y, st, hex(0xE69F00), 0.55,
                 static_cast<int>(size_px * 0.12) * scale);
  // Soft shadow a little below for depth, then the letters.
  TextStyle shadow = st;
  shadow.colour = hex(0x05070B);
  shadow.alpha = 0.55;
  draw_text_centred(cr, "chainballs", cx, y + size_px * 0.04, shadow);
  st.colour = hex(0xFFF8EC);
  draw_text_centred(cr, "chainballs", cx, y, st);
}

Surface draw_logo(int scale) {
  // Drawn at the size it is shown, then squeezed into the square with a smoothing filter;
  // Pango lays text out badly under a non-uniform scale, so the squeeze comes last.
  const int W = static_cast<int>(kLogoShownW), H = static_cast<int>(kLogoShownH);
  Surface shown = make_surface(W * scale, H * scale);
  Context c = make_context(shown.get());
  cairo_t* cr = c.get();
  cairo_scale(cr, scale, scale);
  fill_field(cr, W, H);
  // A chain reaction running from the lower left to the upper right: old blasts wide and dim,
  // the newest small and bright, the next victims still whole.
  static const Blast blasts[] = {
      {118, 318, 112, 1, 0.35}, {232, 196, 96, 3, 0.50}, {356, 292, 84, 0, 0.70},
      {470, 170, 66, 2, 0.85},  {566, 262, 44, 1, 1.00},
  };
  static const Ball balls[] = {
      {566, 262, 17, 1}, {640, 318, 16, 3}, {598, 388, 15, 0}, {64, 120, 15, 2}, {178, 408, 13, 3},
      {402, 396, 15, 2}, {330, 64, 14, 1},  {648, 64, 12, 0},  {40, 404, 11, 0},
  };
  draw_scene(cr, blasts, std::size(blasts), balls, std::size(balls));

  draw_name(cr, W * scale, H * scale, scale, W / 2.0, H * 0.31, 100);

  TextStyle sub;
  sub.size_px = 22;
  sub.colour = hex(0xC9D4E3);
  sub.letter_spacing_px = 7;
  draw_text_centred(cr, "ЦЕПНАЯ РЕАКЦИЯ", W / 2.0, H * 0.31 + 128, sub);

  Surface logo = make_surface(kLogoSize * scale, kLogoSize * scale);
  Context lc = make_context(logo.get());
  cairo_scale(lc.get(), kLogoSize / kLogoShownW, kLogoSize / kLogoShownH);
  cairo_set_source_surface(lc.get(), shown.get(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(lc.get()), CAIRO_FILTER_GOOD);
  cairo_paint(lc.get());
  return logo;
}

// A thin line that fades out at both ends.
void draw_rule(cairo_t* cr, double cx, double y, double half_width, Rgb c, double alpha) {
  Pattern p(cairo_pattern_create_linear(cx - half_width, y, cx + half_width, y));
  add_stop(p.get(), 0.0, c, 0.0);
  add_stop(p.get(), 0.5, c, alpha);
  add_stop(p.get(), 1.0, c, 0.0);
  cairo_set_source(cr, p.get());
  cairo_rectangle(cr, cx - half_width, y, 2 * half_width, 1.0);
  cairo_fill(cr);
}

Surface draw_title(int scale) {
  Surface s = make_surface(kTitleW * scale, kTitleH * scale);
  Context c = make_context(s.get());
  cairo_t* cr = c.get();
  cairo_scale(cr, scale, scale);
  const double W = kTitleW, H = kTitleH;
  fill_field(cr, W, H);

  // Decoration kept to the edges so the text sits on a calm middle.
  static const Blast blasts[] = {
      {70, 70, 104, 3, 0.45},
      {600, 376, 120, 1, 0.40},
      {650, 70, 54, 0, 0.55},
      {40, 380, 60, 2, 0.45},
  };
  static const Ball balls[] = {
      {70, 70, 16, 3},   {128, 150, 11, 1}, {612, 150, 12, 2}, {650, 70, 12, 0},
      {600, 376, 15, 1}, {520, 420, 10, 3}, {40, 380, 12, 2},  {152, 414, 9, 0},
  };
  draw_scene(cr, blasts, std::size(blasts), balls, std::size(balls));

  draw_name(cr, kTitleW * scale, kTitleH * scale, scale, W / 2, 58, 84);
  draw_rule(cr, W / 2, 176, 230, hex(0xC9D4E3), 0.45);

  // The rules of the game, then the credits, each line centred.
  const auto style = [](double size_px, std::uint32_t colour) {
    TextStyle st;
    st.size_px = size_px;
    st.colour = hex(colour);
    return st;
  };
  const TextStyle how = style(17, 0xE4EAF2), how_en = style(15, 0xB9C6D6), credits = style(14, 0xAAB6C6),
                  year = style(12, 0x7D8A9C);
  const struct {
    const char* text;
    double y;
    const TextStyle& style;
  } lines[] = {
      {"Один щелчок — один взрыв.", 196, how},
      {"Поймайте цепной реакцией нужное число шариков!", 222, how},
      {"One click, one blast: catch enough balls in a chain reaction!", 256, how_en},
      {"Программирование и графика: команда chainballs", 318, credits},
      {"Музыка: chainballs", 340, credits},
      {"© 2026", 372, year},
  };
  for (const auto& line : lines) draw_text_centred(cr, line.text, W / 2, line.y, line.style);
  return s;
}

}  // namespace

void write_splash_source(const fs::path& generated_dir, const fs::path& preview_dir) {
  ensure_dir(generated_dir);
  Surface logo = draw_logo(1);
  Surface title = draw_title(1);
  Surface logo2x = draw_logo(2);
  Surface title2x = draw_title(2);
  if (!preview_dir.empty()) {
    ensure_dir(preview_dir);
    write_png(logo.get(), preview_dir / kPreviewLogo);
    // The logo as the window shows it: stretched over the client area.
    Surface shown = make_surface(static_cast<int>(kLogoShownW), static_cast<int>(kLogoShownH));
    {
      Context cr = make_context(shown.get());
      cairo_scale(cr.get(), kLogoShownW / kLogoSize, kLogoShownH / kLogoSize);
      cairo_set_source_surface(cr.get(), logo.get(), 0, 0);
      cairo_paint(cr.get());
    }
    write_png(shown.get(), preview_dir / kPreviewLogoShown);
    write_png(title.get(), preview_dir / kPreviewTitle);
    write_png(logo2x.get(), preview_dir / kPreviewLogo2x);
    write_png(title2x.get(), preview_dir / kPreviewTitle2x);
  }
  const std::vector<unsigned char> jpegs[] = {encode_jpeg(logo.get(), kJpegQuality),
                                              encode_jpeg(title.get(), kJpegQuality),
                                              encode_jpeg(logo2x.get(), kJpegQuality),
                                              encode_jpeg(title2x.get(), kJpegQuality)};
  const char* const names[] = {"kSplashLogoJpeg", "kSplashTitleJpeg", "kSplashLogoJpeg2x",
                               "kSplashTitleJpeg2x"};
  const std::string files[] = {splash_jpeg_file("logo", 1), splash_jpeg_file("title", 1),
                               splash_jpeg_file("logo", 2), splash_jpeg_file("title", 2)};
  std::string src =
      "// Drawn by tools/assetgen at build time; do not edit.\n"
      "#include \"app/splash_pictures.h\"\n"
      "\n"
      "#include <cstddef>\n";
  // The same JPEGs as files too: the browser decodes the pictures it preloads, by file.
  ensure_dir((generated_dir / files[0]).parent_path());
  for (std::size_t i = 0; i < std::size(jpegs); ++i) {
    src += '\n';
    src += byte_array_source(names[i], jpegs[i]);
    write_file(generated_dir / files[i],
               std::string_view(reinterpret_cast<const char*>(jpegs[i].data()), jpegs[i].size()));
  }
  src +=
      "\n"
      "std::vector<std::uint8_t> SplashJpeg(SplashPicture picture, bool dense, std::string&) {\n"
      "  const bool logo = picture == SplashPicture::logo;\n"
      "  const unsigned char* data = logo ? (dense ? kSplashLogoJpeg2x : kSplashLogoJpeg)\n"
      "                                   : (dense ? kSplashTitleJpeg2x : kSplashTitleJpeg);\n"
      "  const std::size_t size = logo ? (dense ? kSplashLogoJpeg2xSize : kSplashLogoJpegSize)\n"
      "                                : (dense ? kSplashTitleJpeg2xSize : kSplashTitleJpegSize);\n"
      "  return {data, data + size};\n"
      "}\n";
  write_file(generated_dir / kSplashSource, src);

  // The browser's program reads the pictures from the files the page preloads (Splash/ in
  // its data) when it shows them, so they travel once.
  // Appended piece by piece: GCC 12's -Wrestrict misreads `"\"" + std::string&&` at -O3.
  const auto in_web_data = [&](std::size_t i) {
    std::string quoted = "\"";
    quoted += (fs::path(kWebSplashFolder) / fs::path(files[i]).filename()).generic_string();
    quoted += '"';
    return quoted;
  };
  std::string web =
      "// Drawn by tools/assetgen at build time; do not edit.\n"
      "// The splash pictures from the page's preloaded data, read when shown: the program\n"
      "// carries none of them.\n"
      "#include \"app/splash_pictures.h\"\n"
      "\n"
      "#include <fstream>\n"
      "#include <iterator>\n"
      "\n"
      "std::vector<std::uint8_t> SplashJpeg(SplashPicture picture, bool dense, std::string& error) {\n"
      "  const bool logo = picture == SplashPicture::logo;\n"
      "  const std::string file = logo ? (dense ? " +
      in_web_data(2) + " : " + in_web_data(0) + ")\n                              : (dense ? " +
      in_web_data(3) + " : " + in_web_data(1) +
      ");\n"
      "  std::ifstream in(file, std::ios::binary);\n"
      "  std::vector<std::uint8_t> bytes;\n"
      "  if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());\n"
      "  if (bytes.empty()) error = \"cannot read \" + file;\n"
      "  return bytes;\n"
      "}\n";
  write_file(generated_dir / kSplashWebSource, web);
}

}  // namespace assetgen
