// SPDX-License-Identifier: MIT
// Art that does not change between frames, drawn once at its device size; the stage kept below a
// moving clip.
#pragma once

#include <QImage>
#include <QRectF>
#include <QRegion>
#include <QTransform>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

class QPainter;

namespace movie {

struct DrawCall;

// Art that does not change between frames, drawn once at the size it takes
// on the device and then put on the screen pixel for pixel.
class PaintCache
{
public:
    static constexpr int maxPaperDpi = 300;

    // `paint` draws in `rect`'s coordinates; it runs again only when the
    // device scale changes. Stripes of one frame, painted on several
    // threads at once, may draw the same art together.
    void draw(QPainter &painter, const QRectF &rect,
              const std::function<void(QPainter &)> &paint) const;
    void invalidate() const
    {
        const std::lock_guard lock(m_lock);
        m_image = QImage();
    }

private:
    mutable std::mutex m_lock; // for the members below
    mutable QImage m_image;
    mutable qreal m_scaleX = 0, m_scaleY = 0;
};

// What the stage paints below a clip that moves over it (a leaf over the
// spread it turns to), kept while the clip moves so that each new picture
// of the clip is painted over one copy of it instead of everything below
// painted again. Its pixels are those the frame would get, over the stage
// only (the clip never leaves it), and it is painted only where a frame
// needs it: only the pages the moving clip reaches are ever touched.
class StillBelow
{
public:
    // Ready for a frame like `frame` painted at `viewport`, whose stage lies
    // within `device` (the viewport's device pixels) and whose painting
    // below the clip recorded as `calls`: what was kept for another size
    // goes, and what was kept where the art below changed. False when
    // nothing is kept, as at the clip's first picture and the first at a
    // new size.
    bool fit(const QImage &frame, const QSizeF &viewport, const QRect &device,
             std::vector<DrawCall> calls);
    // The part of `logical` (the viewport's logical units) not kept yet.
    QRegion missing(const QRegion &logical) const { return logical - m_kept; }
    // Where to paint what is missing: a picture whose offset() tells where
    // it lies in the viewport's device pixels, as a frame's does; `logical`
    // is kept from then on.
    QImage &image() { return m_image; }
    void keep(const QRegion &logical) { m_kept += logical; }
    // Puts the kept picture down under the painter's clip, which lies within
    // what is kept, with a painter on the frame in the viewport's logical
    // units; beside the stage the frame keeps the margin it has.
    void drawUnder(QPainter &painter) const;
    void clear();

    // Device pixels in a frame's logical units, rounded outward.
    static QRegion logicalOf(const QRegion &device, qreal ratio);
    // The rows of a region, each as wide as the whole region: few
    // rectangles, holding the region.
    static QRegion bandsOf(const QRegion &region);

private:
    QImage m_image;
    QSizeF m_viewport;
    QRegion m_kept;
    std::vector<DrawCall> m_calls;
};

} // namespace movie
