#include "pagebox.h"

#include <QLinearGradient>
#include <QPainter>

namespace book {

namespace {
constexpr QRectF stripArea{0, 0, 800, 40};
}

PageBox::PageBox()
    : Clip(QStringLiteral("jump_number"))
{
    setVariable(QStringLiteral("totalPage"), totalPage);
    setVariable(QStringLiteral("display"), QString());
}

PageBar::PageBar()
    : Clip(QStringLiteral("utility"))
{
    m_box = attachNew<PageBox>(1);
    m_box->setPos(659, 37);
}

QRectF PageBar::bounds() const
{
    return stripArea;
}

void PageBar::paintContent(QPainter &painter, const movie::PaintContext &) const
{
    QLinearGradient strip(stripArea.topLeft(), stripArea.bottomLeft());
    strip.setColorAt(0, QColor(0x24, 0x33, 0x5c, 235));
    strip.setColorAt(1, QColor(0x16, 0x20, 0x3d, 235));
    painter.fillRect(stripArea, strip);
    painter.setPen(QPen(QColor(0xd9, 0xb2, 0x5f, 160), 0.8));
    painter.drawLine(QPointF(stripArea.left(), stripArea.bottom()), stripArea.bottomRight());
}

} // namespace book
