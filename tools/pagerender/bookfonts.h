// SPDX-License-Identifier: MIT
// The sample book's faces, sized in page units on 72-dpi canvases.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QString>

namespace pagerender {

// The book's faces. Sizes are given in page units: every canvas is made at
// 72 dots per inch, so one point is one unit before the painter's scale.
class BookFonts
{
public:
    // Registers the Noto CJK faces; returns false with a reason when they are missing.
    static bool load(QString *error);

    static QFont serif(qreal size, bool bold = false);
    static QFont sans(qreal size, bool bold = false);
    static QFontMetricsF metrics(const QFont &font);

    // An image whose resolution makes font points equal page units.
    static QImage canvas(const QSize &pixels, QImage::Format format = QImage::Format_RGB32);

    static inline const QString serifFamily = QStringLiteral("Noto Serif CJK TC");
    static inline const QString sansFamily = QStringLiteral("Noto Sans CJK TC");
};

} // namespace pagerender
