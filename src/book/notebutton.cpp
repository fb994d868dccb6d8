// SPDX-License-Identifier: MIT
// Paints the folded note of a page's note button.
#include "notebutton.h"

#include "movie/stripes.h"

#include <QPainter>
#include <QPainterPath>

namespace book {

// Draws a small folded note and takes the pointer over its whole 24 by 26 bounds, cut corner
// included.
NoteButton::NoteButton(const QString &name)
    : Clip(name)
{
    setHitArea(bounds());
}

void NoteButton::paintContent(QPainter &painter, const movie::PaintContext &) const
{
    // Skips all the drawing when the note lies outside the stripe being painted.
    if (!movie::mayShow(painter, bounds().adjusted(-1, -1, 1, 1)))
        return;
    QPainterPath sheet;
    sheet.moveTo(2, 2);
    sheet.lineTo(16, 2);
    sheet.lineTo(22, 8);
    sheet.lineTo(22, 24);
    sheet.lineTo(2, 24);
    sheet.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 50));
    // Shifted by 1.2, the shadow reaches 23.2 by 25.2, still inside the bounds.
    painter.drawPath(sheet.translated(1.2, 1.2));
    painter.setPen(QPen(QColor(0xa8, 0x7a, 0x22), 1));
    painter.setBrush(QColor(0xff, 0xe0, 0x8a));
    painter.drawPath(sheet);
    painter.setBrush(QColor(0xf0, 0xc2, 0x55));
    // The fold's long side is the sheet's cut edge, from (16, 2) to (22, 8).
    painter.drawPolygon(QPolygonF({{16, 2}, {16, 8}, {22, 8}}));
    painter.setPen(QPen(QColor(0x8c, 0x64, 0x1e), 1));
    for (qreal y : {12.0, 16.0, 20.0})
        painter.drawLine(QPointF(6, y), QPointF(18, y));
}

} // namespace book
