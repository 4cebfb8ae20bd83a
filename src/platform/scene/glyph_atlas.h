#pragma once
// A bitmap font as the scene and the renderer see it: an atlas of glyph pictures with their
// metrics, and text laid out over it in client pixels. No typeface code here: a rasteriser
// (platform/text) fills the atlas when the font is first used.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/material.h"

namespace platform {

// One glyph's box in the atlas and its metrics. The box and bearings are in atlas pixels
// (PixelScale() of them to a client pixel); the advance is in client pixels.
struct TGLGlyph {
  int atlasX = 0, atlasY = 0, width = 0, height = 0;
  int bearingX = 0;  // from the pen position to the box's left edge
  int bearingY = 0;  // from the baseline up to the box's top edge
  int advance = 0;
  bool present = false;
};

// A glyph box placed on the screen: client pixels (x0, y0 top-left; x1, y1 bottom-right)
// and its atlas texel rectangle.
struct TGLGlyphQuad {
  float x0, y0, x1, y1;
  int atlasX, atlasY, width, height;
};

// The glyphs of code page 1251 codes, white with coverage alpha in one atlas, so a text shows
// its modulation colour.
class TGLBitmapFont {
 public:
  TGLBitmapFont() = default;
  virtual ~TGLBitmapFont() = default;
  TGLBitmapFont(const TGLBitmapFont&) = default;
  TGLBitmapFont& operator=(const TGLBitmapFont&) = default;

  // Rasterises on first use; throws std::runtime_error when it cannot.
  virtual void Build() = 0;
  bool Built() const { return built_; }
  // Grows with every rasterisation, so whoever keeps the atlas or a layout knows to renew it.
  std::uint64_t Generation() const { return generation_; }

  // Screen pixels per client pixel: the glyphs are rasterised that many times larger (and
  // again when it changes), while advances, line height and layout stay in client pixels.
  void SetPixelScale(int scale);
  int PixelScale() const { return pixelScale_; }

  const TGLImage& Atlas();                   // RGBA 8-bit, white with coverage alpha
  const TGLGlyph& Glyph(std::uint8_t code);  // code page 1251 code
  int LineHeight();                          // baseline-to-baseline distance
  int Ascent();                              // top of the line to the baseline

  // Lays out code page 1251 text with its first line's top-left at (x, y); '\n' starts a new
  // line. Characters outside the font are skipped.
  std::vector<TGLGlyphQuad> LayoutCodes(const std::string& cp1251, float x, float y);

  // Renderer's data for the atlas texture; released with the font.
  std::shared_ptr<void> RenderData;

 protected:
  // Takes what a build made (at PixelScale()); the font counts as built, of a new generation.
  void Install(TGLImage atlas, const std::array<TGLGlyph, 256>& glyphs, int lineHeight, int ascent);

 private:
  bool built_ = false;
  std::uint64_t generation_ = 0;
  int pixelScale_ = 1;
  TGLImage atlas_;
  std::array<TGLGlyph, 256> glyphs_{};
  int lineHeight_ = 0;
  int ascent_ = 0;
};

}  // namespace platform
