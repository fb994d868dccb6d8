// SPDX-License-Identifier: MIT
// A frame painted in horizontal stripes of a fixed grid, several stripes at once on the pool.
#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace movie {

// The stripes a frame is painted in: rows of a grid that the frame's size
// alone fixes, each starting on a whole device pixel, so that two stripes
// never share a pixel and their painters can run at the same time.
//
// Every painting of the frame, whole or of what changed, clips to the same
// grid. The raster engine steps the edges of an aliased shape from the top
// of the clip it is painted under, so a pixel comes out the same only when
// both paintings start that shape's rows at the same place.
class StripeGrid
{
public:
    // For a frame `logicalHeight` rows high at `ratio` device pixels to a
    // logical one; a ratio with no whole device row near the wanted height
    // gives one stripe.
    StripeGrid(int logicalHeight, qreal ratio);

    // The grid stripes `work` (logical units) lies in, top to bottom, each
    // as wide as the work, and how many threads to paint them on: one for
    // every `pixelsEach` device pixels of the work, at most `most`, and no
    // more than there are stripes.
    struct Work
    {
        std::vector<QRect> stripes;
        int threads = 0;
    };
    Work workOf(const QRegion &work, qint64 pixelsEach, int most) const;

    int step() const { return m_step; }

private:
    qreal m_ratio;
    int m_step; // logical rows per stripe
};

// Threads of the global pool called to a piece of work before it is known.
// A thread that has slept a while can take milliseconds to wake: called as
// soon as the caller knows work is coming, they wake while it still works
// out what the work is (what changed of a frame), and start on it the
// moment it is given. Those the work does not need go back to the pool.
class PoolCrew
{
public:
    // Calls up to `size` threads; none from a thread of the pool itself, or
    // with no pool.
    explicit PoolCrew(int size);
    ~PoolCrew();
    PoolCrew(const PoolCrew &) = delete;
    PoolCrew &operator=(const PoolCrew &) = delete;

    // Runs job(0) … job(count - 1) on at most `threads` of the crew's
    // threads at once, each taking the next job not yet taken, and returns
    // when all are done: where the work lies unevenly (the stripes a moving
    // leaf crosses cost many times the others), no thread sits idle while
    // another still has a share of its own to do. With no crew, they run
    // here one after the other. Painting on a pool thread also keeps the
    // raster engine from splitting each fill across threads of its own,
    // which for a full stage costs more in hand-overs than it saves. A crew
    // runs one piece of work.
    void run(int count, int threads, const std::function<void(int)> &job);

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    int m_size = 0;
};

// Runs `job` once on each thread of the global pool, as many as it may
// have, and returns at once with how many runs it started. A run holds its
// thread, for up to `patience` after its job, until every other run has a
// thread too, so that no thread runs two of them.
int runOnEveryThread(const std::function<void()> &job, std::chrono::milliseconds patience);

// Whether anything drawn inside `bounds` (the painter's coordinates), or
// within two device pixels of it, can show through the painter's clip: each
// stripe of a frame leaves out what lies wholly outside it.
bool mayShow(const QPainter &painter, const QRectF &bounds);

// A picture's pixels, for painters on several threads at once: each takes
// a view of its own (a painter belongs to the picture it paints on, so one
// picture takes one painter at a time), and each keeps to rows of its own.
class SharedPixels
{
public:
    // Detaches `image` here, on the caller's thread; it must outlive the views.
    explicit SharedPixels(QImage &image);
    QImage view() const;

private:
    uchar *m_bits;
    QSize m_size;
    qsizetype m_bytesPerLine;
    QImage::Format m_format;
    qreal m_ratio;
};

} // namespace movie
