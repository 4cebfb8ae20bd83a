#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The two splash pictures, JPEG files drawn at build time: the 400 x 400 logo and the
// 688 x 446 title and credits card.
enum class SplashPicture { logo, title };

// The picture's JPEG bytes; dense gives it at twice the size each way (800 x 800,
// 1376 x 892), for screens with two or more pixels a client pixel. The desktop program holds
// the pictures; the browser's reads them from the page's preloaded data when asked. Empty,
// with the reason in error, when they cannot be had.
std::vector<std::uint8_t> SplashJpeg(SplashPicture picture, bool dense, std::string& error);
