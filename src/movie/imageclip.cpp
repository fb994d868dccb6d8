// SPDX-License-Identifier: MIT
// The image clip: the device pixel size it needs and drawing it pixel for pixel.
#include "imageclip.h"

#include "stripes.h"

#include <QPaintDevice>
#include <QPainter>
#include <cmath>

namespace movie {

ImageClip::ImageClip(const QString &name, std::shared_ptr<MovieFile> file, const QString &asset,
                     const QSizeF &size)
    : Clip(name)
    , m_file(std::move(file))
    , m_asset(asset)
    , m_size(size)
{ }

QSize ImageClip::deviceSize(const QPainter &painter, const QRectF &rect)
{
    return pixelSize(painter.deviceTransform().mapRect(rect).size());
}

QSize ImageClip::pixelSize(const QSizeF &size)
{
    // Far beyond any screen: a runaway size or transform gives no picture
    // rather than an overflowing pixel count.
    constexpr double largest = 1 << 15;
    auto side = [](double v) {
        return v >= 0 && v <= largest ? int(std::ceil(v)) : 0; // 0 for NaN too
    };
    return {side(size.width()), side(size.height())};
}

void ImageClip::drawImage(QPainter &painter, const QRectF &rect, const QImage &image)
{
    if (image.isNull())
        return;
    const QTransform device = painter.deviceTransform();
    if (device.type() > QTransform::TxScale) {
        painter.drawImage(rect, image);
        return;
    }
    const QRectF target = device.mapRect(rect);
    if (std::abs(target.width() - image.width()) > 1.0
        || std::abs(target.height() - image.height()) > 1.0) {
        painter.drawImage(rect, image);
        return;
    }
    // Device pixels, in the painter's logical units of its paint device.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.save();
    painter.setWorldTransform(QTransform());
    const QPointF at(std::round(target.left()) / ratio, std::round(target.top()) / ratio);
    if (ratio == 1.0)
        painter.drawImage(at, image);
    else
        painter.drawImage(QRectF(at, QSizeF(image.size()) / ratio), image);
    painter.restore();
}

void ImageClip::paintContent(QPainter &painter, const PaintContext &) const
{
    if (!m_file || m_asset.isEmpty())
        return;
    const QRectF rect(QPointF(0, 0), m_size);
    // Outside the stripe being painted, the picture is not even looked up.
    if (!mayShow(painter, rect))
        return;
    const QSize size = deviceSize(painter, rect);
    m_lastDeviceSize.store(quint64(quint32(size.width())) << 32 | quint32(size.height()),
                           std::memory_order_relaxed);
    drawImage(painter, rect, m_file->image(m_asset, size));
}

QSize ImageClip::lastDeviceSize() const
{
    const quint64 packed = m_lastDeviceSize.load(std::memory_order_relaxed);
    if (packed == 0)
        return {};
    return {int(quint32(packed >> 32)), int(quint32(packed))};
}

} // namespace movie
