// SPDX-License-Identifier: MIT
// Where things sit on the book's 800 x 600 stage.
#pragma once

#include <QPointF>
#include <QRectF>

// Where things sit on the book's 800 x 600 stage.
namespace book::geometry {

inline constexpr QPointF allBookPos {2, 42};
// Inside all_book.
inline constexpr QRectF bookArea {0, 0, 796.8, 550};
inline constexpr QPointF leftPagePos {14.2, 7.5};
inline constexpr QPointF rightPagePos {405.6, 7.5};
inline constexpr QPointF frontCoverPos {400.8, -1};
inline constexpr QPointF backCoverPos {0, -1};
inline constexpr qreal spineX = 398.4;

} // namespace book::geometry
