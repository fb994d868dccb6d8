#pragma once

#include <cmath>

// Window sizes and places are kept in twips, 15 to the logical pixel.
namespace shell::twips {

inline constexpr int perPixel = 15;

inline int toPixels(double twips)
{
    return int(std::lround(twips / perPixel));
}

inline int fromPixels(int pixels)
{
    return pixels * perPixel;
}

} // namespace shell::twips
