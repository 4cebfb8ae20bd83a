#pragma once
// Pictures on their way to a texture: any decoded picture as RGBA 8-bit (with the material's
// alpha rule applied), and the halved copies a texture cell keeps beside it. No GL here.
#include <cstdint>
#include <vector>

#include "platform/scene/material.h"

namespace platform::render {

// Whether the picture has a size, a channel count and a depth we convert, and all its pixels.
bool imageUsable(const TGLImage& img);

// Expands one picture to RGBA 8-bit into out (reused between calls).
void convertToRgba8(const TGLImage& img, TGLTextureImageAlpha alphaRule, std::vector<std::uint8_t>& out);

// Expands rows [firstRow, firstRow + rows) of a picture to RGBA 8-bit into out, with the
// alpha rule of the whole picture (a keyed colour is the picture's own corner).
void convertRowsToRgba8(const TGLImage& img, TGLTextureImageAlpha alphaRule, int firstRow, int rows,
                        std::vector<std::uint8_t>& out);

// The rows of the half-size copy of an RGBA 8-bit w x h picture that a band of its rows gives:
// band holds rows [firstRow, firstRow + rows), firstRow even, rows even unless the band ends the
// picture; dst is the whole half-size copy.
void halveRows(const std::uint8_t* band, int firstRow, int rows, int w, int h, std::uint8_t* dst);

// Box-filters RGBA 8-bit w x h to half size into dst; odd sizes repeat the last row or column.
void halve(const std::vector<std::uint8_t>& src, int w, int h, std::vector<std::uint8_t>& dst);

// How many halvings a w x h picture has, itself included, down to one texel.
int mipLevels(int w, int h);

}  // namespace platform::render
