// SPDX-License-Identifier: MIT
// A clip that shows one image of its movie, decoded at the size it is drawn on the device.
#pragma once

#include "clip.h"
#include "moviefile.h"

#include <atomic>
#include <memory>

namespace movie {

// A clip that shows one image asset of its movie in a rectangle, decoded at
// the size it is drawn on the device so it stays crisp at any scale.
class ImageClip : public Clip
{
public:
    ImageClip(const QString &name, std::shared_ptr<MovieFile> file, const QString &asset,
              const QSizeF &size);

    const QString &asset() const { return m_asset; }
    void setAsset(const QString &asset)
    {
        if (asset == m_asset)
            return;
        m_asset = asset;
        lookChanged();
    }
    QSizeF size() const { return m_size; }
    QRectF bounds() const override { return {QPointF(0, 0), m_size}; }

    // The pixel size this image needs under a painter's device transform.
    static QSize deviceSize(const QPainter &painter, const QRectF &rect);
    // Whole pixels covering a size; empty for sizes no picture can have.
    static QSize pixelSize(const QSizeF &size);
    // Draws an image decoded at deviceSize() into a rectangle: pixel for
    // pixel where the painter only scales and moves, which keeps it crisp
    // and spares the filtering.
    static void drawImage(QPainter &painter, const QRectF &rect, const QImage &image);
    // The pixel size it was last drawn at (empty before the first paint).
    QSize lastDeviceSize() const;

protected:
    void paintContent(QPainter &painter, const PaintContext &context) const override;

private:
    std::shared_ptr<MovieFile> m_file;
    QString m_asset;
    QSizeF m_size;
    // Width and height in one word: stripes of one frame are painted on
    // several threads at once.
    mutable std::atomic<quint64> m_lastDeviceSize {0};
};

} // namespace movie
