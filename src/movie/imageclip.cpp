#include "imageclip.h"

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
    const QRectF device = painter.deviceTransform().mapRect(rect);
    return {int(std::ceil(device.width())), int(std::ceil(device.height()))};
}

void ImageClip::paintContent(QPainter &painter, const PaintContext &) const
{
    if (!m_file || m_asset.isEmpty())
        return;
    const QRectF rect(QPointF(0, 0), m_size);
    m_lastDeviceSize = deviceSize(painter, rect);
    const QImage image = m_file->image(m_asset, m_lastDeviceSize);
    if (!image.isNull())
        painter.drawImage(rect, image);
}

} // namespace movie
