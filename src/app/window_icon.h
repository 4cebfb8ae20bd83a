#pragma once
#include <cstddef>

// The window's icon, straight RGBA, kWindowIconSize pixels square (drawn at build time).
extern const int kWindowIconSize;
extern const unsigned char kWindowIconRgba[];
extern const std::size_t kWindowIconRgbaSize;
