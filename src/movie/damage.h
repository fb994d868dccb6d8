// SPDX-License-Identifier: MIT
// Finds the device pixels that differ between two paintings of the stage.
#pragma once

#include <QImage>
#include <QPaintDevice>
#include <QRegion>
#include <cstddef>
#include <memory>
#include <vector>

namespace movie {

// One drawing call of a painting: a key that differs whenever the call would
// put different pixels down, the device pixels it may touch, and those it
// sets to opaque colours whatever lay below (empty when that is not sure).
struct DrawCall
{
    std::size_t key;
    QRect bounds;
    QRect opaque = {};
    // For an opaque picture: a key for the picture and its placement alone,
    // whatever clips it, so that a piece of it is known to show the same
    // pixels as the whole; zero for anything else.
    std::size_t look = 0;
    bool operator==(const DrawCall &other) const { return key == other.key; }
};

// A paint device that puts no pixel anywhere: it notes every call its painter
// makes. Its metrics are those of the frame it stands in for, so painting
// code sizes its art exactly as it does for the real frame.
class DrawingRecorder : public QPaintDevice
{
public:
    explicit DrawingRecorder(const QImage &like)
        : DrawingRecorder(like, like.size())
    { }
    // For a frame that covers only part of a device of `size`.
    DrawingRecorder(const QImage &like, const QSize &size);
    ~DrawingRecorder() override;

    QPaintEngine *paintEngine() const override;
    // The calls since the last take, in painting order.
    std::vector<DrawCall> takeCalls();

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    std::unique_ptr<Engine> m_engine;
    QSize m_size;
    int m_widthMM, m_heightMM, m_depth;
    int m_dpiX, m_dpiY, m_physicalDpiX, m_physicalDpiY;
    qreal m_ratio;
};

// The pixels where two recorded paintings may differ: the bounds of every
// call of either that is not part of their longest common run of calls,
// less what later calls of the same painting cover opaquely. A pixel outside
// them is covered by the same calls in the same order in both, from the
// last one that covers it opaquely on, so it comes out the same. Nor does a
// pixel count whose last call in both is an opaque piece of the same
// picture in the same place.
QRegion damageBetween(const std::vector<DrawCall> &before, const std::vector<DrawCall> &after);

// How many pixels the region covers.
inline qint64 areaOf(const QRegion &region)
{
    qint64 area = 0;
    for (const QRect &r : region)
        area += qint64(r.width()) * r.height();
    return area;
}

} // namespace movie
