// SPDX-License-Identifier: MIT
// Paints the marker-line pen and eraser cursors.
#include "markercursor.h"

#include <QPainter>
#include <QPainterPath>

namespace book {

MarkerCursor::MarkerCursor(Kind kind)
    : Clip(kind == Pen ? QStringLiteral("pen") : QStringLiteral("eraser"))
    , m_kind(kind)
{ }

QRectF MarkerCursor::bounds() const
{
    return m_kind == Pen ? QRectF(0, -22, 14, 22) : QRectF(-2, -16, 17, 18);
}

void MarkerCursor::paintContent(QPainter &painter, const movie::PaintContext &) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPen outline(QColor(0x3a, 0x2a, 0x10), 1);
    painter.setPen(outline);
    if (m_kind == Pen) {
        // A felt marker leaning right, its chisel tip at the pointer.
        painter.translate(0, 0);
        painter.rotate(35);
        QPainterPath tip;
        tip.moveTo(0, 0);
        tip.lineTo(-2.5, -5);
        tip.lineTo(2.5, -5);
        tip.closeSubpath();
        painter.setBrush(QColor(255, 153, 0));
        painter.drawPath(tip);
        painter.setBrush(QColor(0xf6, 0xc3, 0x4a));
        painter.drawRect(QRectF(-3.5, -19, 7, 14));
        painter.setBrush(QColor(0x8a, 0x5a, 0x12));
        painter.drawRect(QRectF(-3.5, -22, 7, 3));
    } else {
        // A block eraser, its working corner at the pointer.
        QPolygonF body({{0, 0}, {9, -9}, {15, -3}, {6, 6}});
        QPolygonF sleeve({{9, -9}, {13, -13}, {19, -7}, {15, -3}});
        painter.translate(-2, -2);
        painter.setBrush(QColor(0xf2, 0xa0, 0xa8));
        painter.drawPolygon(body);
        painter.setBrush(QColor(0x3b, 0x6e, 0xc4));
        painter.drawPolygon(sleeve);
    }
    painter.restore();
}

} // namespace book
