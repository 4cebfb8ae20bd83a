#pragma once
#include <cstddef>

// The two splash pictures, JPEG, stored inside the executable (drawn at build time).
extern const unsigned char kSplashLogoJpeg[];  // 400 x 400 logo
extern const std::size_t kSplashLogoJpegSize;
extern const unsigned char kSplashTitleJpeg[];  // 688 x 446 title and credits
extern const std::size_t kSplashTitleJpegSize;
// The same two at twice the size each way, for screens with two or more pixels a client pixel.
extern const unsigned char kSplashLogoJpeg2x[];  // 800 x 800
extern const std::size_t kSplashLogoJpeg2xSize;
extern const unsigned char kSplashTitleJpeg2x[];  // 1376 x 892
extern const std::size_t kSplashTitleJpeg2xSize;
