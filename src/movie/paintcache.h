// SPDX-License-Identifier: MIT
// Art that does not change between frames, drawn once at its device size.
#pragma once

#include <QImage>
#include <QRectF>
#include <QTransform>
#include <functional>

class QPainter;

namespace movie {

// Art that does not change between frames, drawn once at the size it takes
// on the device and then put on the screen pixel for pixel.
class PaintCache
{
public:
    static constexpr int maxPaperDpi = 300;

    // `paint` draws in `rect`'s coordinates; it runs again only when the
    // device scale changes.
    void draw(QPainter &painter, const QRectF &rect,
              const std::function<void(QPainter &)> &paint) const;
    void invalidate() const { m_image = QImage(); }

private:
    mutable QImage m_image;
    mutable qreal m_scaleX = 0, m_scaleY = 0;
};

} // namespace movie
