// SPDX-License-Identifier: MIT
// The sample book's illustrations by name, and the drawing helpers they share.
#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace pagerender {

// The book's illustrations by name, and the drawing helpers they share.
// A figure paints itself into the rectangle the page gives it, in page units.
class FigurePainter
{
public:
    using Drawer = void (*)(QPainter *painter, const QRectF &rect);

    static QStringList names();
    static bool paint(const QString &name, QPainter *painter, const QRectF &rect);

    // Text placed by an anchor point: the alignment says which side of the
    // text the anchor is on (AlignLeft: text starts there; AlignBottom: it
    // sits on it).
    static void text(QPainter *painter, const QPointF &anchor, const QString &text, qreal size,
                     const QColor &colour, Qt::Alignment align, bool serif = false,
                     bool bold = false);
    // A four-pointed sparkle, the book's star ornament.
    static void sparkle(QPainter *painter, const QPointF &centre, qreal radius,
                        const QColor &colour);
    static void arrow(QPainter *painter, const QPointF &from, const QPointF &to,
                      const QColor &colour, qreal width = 0.7, qreal head = 3.2);
    static QColor withAlpha(QColor colour, qreal alpha);
    // Draws a dash or an ellipsis across its full-width cells in the pen's
    // colour, the text starting at the baseline point; false for other text.
    static bool fullWidthMark(QPainter *painter, const QPointF &at, const QString &text, qreal em);
};

} // namespace pagerender
