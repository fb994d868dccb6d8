// SPDX-License-Identifier: MIT
// The sample book's page geometry and palette, in page units.
#pragma once

#include <QColor>
#include <QRectF>
#include <QSizeF>

// The book's page geometry and palette, in page units (the stage's pixels).
// Images are painted at imageScale times these sizes.
namespace pagerender::style {

inline constexpr int imageScale = 3;
inline constexpr QSizeF pageSize {377, 535};
inline constexpr QSizeF coverSize {396, 552};
inline constexpr QSizeF stageSize {800, 600};

// The program draws the page number in the bottom strip; nothing of ours goes there.
inline constexpr qreal pageNumberStrip = 34;

inline constexpr qreal outerMargin = 38;
inline constexpr qreal innerMargin = 44;
inline constexpr qreal frameTop = 52;
inline constexpr qreal frameBottom = 493;

inline constexpr qreal bodySize = 11.8; // 25 full-width characters fill a line
inline constexpr qreal linePitch = 21.5;
inline constexpr qreal paragraphIndent = 2; // in ems
inline constexpr qreal headingSize = 13;
inline constexpr qreal headingIndent = 11; // room for the heading's star
inline constexpr qreal titleSize = 21;
inline constexpr qreal captionSize = 8.2;
inline constexpr qreal runningHeadSize = 7.6;
inline constexpr qreal runningHeadBaseline = 31;
inline constexpr qreal runningHeadRule = 37;
inline constexpr qreal titleBlockHeight = 104; // piece opening: number, title, ornament

inline const QColor paper {0xf4, 0xea, 0xd5};
inline const QColor paperShade {0xe9, 0xdc, 0xbf};
inline const QColor ink {0x2b, 0x27, 0x23};
inline const QColor inkBlue {0x22, 0x31, 0x55};
inline const QColor nightBlue {0x17, 0x22, 0x40};
inline const QColor nightDeep {0x0e, 0x16, 0x2d};
inline const QColor gold {0xb0, 0x89, 0x3c};
inline const QColor paleGold {0xe2, 0xc7, 0x84};
inline const QColor starCream {0xf6, 0xef, 0xdc};
inline const QColor muted {0x7a, 0x6c, 0x58};

// The text frame of a page; even pages lie left of the spine.
inline QRectF textFrame(int page)
{
    const bool left = page % 2 == 0;
    const qreal x = left ? outerMargin : innerMargin;
    return QRectF(x, frameTop, pageSize.width() - outerMargin - innerMargin,
                  frameBottom - frameTop);
}

} // namespace pagerender::style
