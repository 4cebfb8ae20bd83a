#pragma once
// PNG files as small as zlib makes them, from straight RGBA pixels; libpng only, so the tests
// can use it without the drawing libraries.
#include <vector>

namespace assetgen {

// The PNG file of a picture of 8-bit RGBA pixels, rows top to bottom without gaps: zlib at
// level 9, and of a few row filters and strategies the smallest file, so the same pixels
// always give the same bytes. Throws std::runtime_error.
std::vector<unsigned char> encode_png(const unsigned char* rgba, int width, int height);

}  // namespace assetgen
