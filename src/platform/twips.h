// SPDX-License-Identifier: MIT
// Twips, the unit the windows' design gives sizes and places in, and their pixels.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// 1440 twips to the inch and 96 logical pixels to the inch: 15 to the pixel. Every window
// converts the same way, to the nearest pixel (halves away from zero, which whole twips
// never meet, as 15 is odd), so a control's place and size do not depend on who placed it.
namespace platform::twips {

inline constexpr int perPixel = 15;

constexpr int toPixels(int twips)
{
    return (twips >= 0 ? twips + perPixel / 2 : twips - perPixel / 2) / perPixel;
}

constexpr int fromPixels(int pixels)
{
    return pixels * perPixel;
}

constexpr QPoint point(int left, int top)
{
    return {toPixels(left), toPixels(top)};
}

constexpr QSize size(int width, int height)
{
    return {toPixels(width), toPixels(height)};
}

// Each of the four is rounded by itself, as the design's numbers are given.
constexpr QRect rect(int left, int top, int width, int height)
{
    return {toPixels(left), toPixels(top), toPixels(width), toPixels(height)};
}

} // namespace platform::twips
