// SPDX-License-Identifier: MIT
// Paints a region line.
#include "regionline.h"

#include <QPainter>

namespace book {

void RegionLine::paintContent(QPainter &painter, const movie::PaintContext &) const
{
    painter.setPen(QPen(QColor(0xc0, 0x39, 0x2b, 200), 1.0));
    painter.drawLine(QPointF(0, 0), QPointF(0, 555));
}

} // namespace book
