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
    const QSize size = ImageClip::deviceSize(painter, rect);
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
