// SPDX-License-Identifier: MIT
// The paint cache: redraws its art only when the device scale changes.
#include "paintcache.h"

#include "imageclip.h"

#include <QPainter>
#include <cmath>

namespace movie {

void PaintCache::draw(QPainter &painter, const QRectF &rect,
                      const std::function<void(QPainter &)> &paint) const
{
    const QTransform device = painter.deviceTransform();
    if (device.type() > QTransform::TxScale) {
        paint(painter);
        return;
    }
    QSize size = ImageClip::deviceSize(painter, rect);
    // Paper of a finer resolution than 300 dpi takes the art at 300 dpi:
    // a sheet-sized picture at 1200 dpi would take half a gigabyte.
    if (const QPaintDevice *target = painter.device();
        target && target->devType() == QInternal::Printer && target->logicalDpiX() > maxPaperDpi) {
        const qreal f = qreal(maxPaperDpi) / target->logicalDpiX();
        size = QSize(int(std::ceil(size.width() * f)), int(std::ceil(size.height() * f)));
    }
    if (size.isEmpty())
        return;
    if (m_image.size() != size || m_scaleX != device.m11() || m_scaleY != device.m22()) {
        m_image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_image.fill(Qt::transparent);
        QPainter p(&m_image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size.width() / rect.width(), size.height() / rect.height());
        p.translate(-rect.topLeft());
        paint(p);
        m_scaleX = device.m11();
        m_scaleY = device.m22();
    }
    ImageClip::drawImage(painter, rect, m_image);
}

} // namespace movie
