#pragma once
#include <cstddef>

// The two splash pictures, JPEG, stored inside the executable (drawn at build time).
extern const unsigned char kSplashLogoJpeg[];   // 400 x 400 logo
extern const std::size_t kSplashLogoJpegSize;
extern const unsigned char kSplashTitleJpeg[];  // 688 x 446 title and credits
extern const std::size_t kSplashTitleJpegSize;
