// SPDX-License-Identifier: MIT
// The click-catcher over the whole stage and the frame a zoom shows around it.
#include "stageclips.h"

#include <QPainter>

namespace book {

StopMove::StopMove()
    : Clip(QStringLiteral("stopMove"))
{
    setHitArea(QRectF(0, 0, 800, 600));
}

RecMask::RecMask()
    : Clip(QStringLiteral("recMask"))
{
    setHitArea({});
}

void RecMask::paintContent(QPainter &painter, const movie::PaintContext &) const
{
    painter.setPen(QPen(QColor(0xd9, 0xb2, 0x5f), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(1, 1, 798, 598));
}

} // namespace book
