// SPDX-License-Identifier: MIT
// The paint cache, redrawn only when the device scale changes, and the stage kept below a moving
// clip.
#include "paintcache.h"

#include "damage.h"
#include "imageclip.h"
#include "stripes.h"

#include <QPainter>
#include <cmath>

namespace movie {

void PaintCache::draw(QPainter &painter, const QRectF &rect,
                      const std::function<void(QPainter &)> &paint) const
{
    if (!mayShow(painter, rect))
        return;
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
    QImage art;
    {
        const std::lock_guard lock(m_lock);
        if (m_image.size() != size || m_scaleX != device.m11() || m_scaleY != device.m22()) {
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(size.width() / rect.width(), size.height() / rect.height());
            p.translate(-rect.topLeft());
            paint(p);
            p.end();
            m_image = image;
            m_scaleX = device.m11();
            m_scaleY = device.m22();
        }
        art = m_image;
    }
    ImageClip::drawImage(painter, rect, art);
}

bool StillBelow::fit(const QImage &frame, const QSizeF &viewport, const QRect &device,
                     std::vector<DrawCall> calls)
{
    const qreal ratio = frame.devicePixelRatio();
    // At the first frame, and at the first of a new size, nothing is kept:
    // the frame is painted whole, margins and all. From the next on,
    // whatever is missing is painted here.
    bool fresh = m_calls.empty();
    if (m_image.size() != device.size() || m_image.offset() != device.topLeft()
        || m_image.format() != frame.format() || m_image.devicePixelRatio() != ratio
        || m_viewport != viewport) {
        // Left unfilled: pages never painted are never touched either.
        m_image = QImage(device.size(), frame.format());
        m_image.setDevicePixelRatio(ratio);
        m_image.setOffset(device.topLeft());
        m_viewport = viewport;
        m_kept = {};
        fresh = true;
    } else if (!m_kept.isEmpty()) {
        const QRegion changed = damageBetween(m_calls, calls);
        if (!changed.isEmpty())
            m_kept -= logicalOf(changed, ratio);
    }
    m_calls = std::move(calls);
    return !fresh;
}

QRegion StillBelow::logicalOf(const QRegion &device, qreal ratio)
{
    QRegion logical;
    for (const QRect &r : device)
        logical += QRectF(QPointF(r.topLeft()) / ratio, QSizeF(r.size()) / ratio).toAlignedRect();
    return logical;
}

QRegion StillBelow::bandsOf(const QRegion &region)
{
    if (region.rectCount() <= 1)
        return region;
    const QRect across = region.boundingRect();
    QRegion bands;
    for (const QRect &r : region)
        bands += QRect(across.left(), r.top(), across.width(), r.height());
    return bands;
}

void StillBelow::drawUnder(QPainter &painter) const
{
    if (m_image.isNull())
        return;
    painter.save();
    painter.setOpacity(1);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const qreal ratio = m_image.devicePixelRatio();
    painter.drawImage(QRectF(QPointF(m_image.offset()) / ratio, QSizeF(m_image.size()) / ratio),
                      m_image);
    painter.restore();
}

void StillBelow::clear()
{
    m_image = QImage();
    m_kept = {};
    m_calls.clear();
}

} // namespace movie
