// SPDX-License-Identifier: MIT
// The stripe grid of a frame, the stripes of a piece of work, and painting them at once on the
// pool.
#include "stripes.h"

#include "damage.h"

#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace movie {

namespace {

// Logical rows per stripe, about.
constexpr int wantedRows = 90;

bool onDevicePixel(int row, qreal ratio)
{
    const double device = row * ratio;
    return std::abs(device - std::round(device)) < 1e-6;
}

} // namespace

StripeGrid::StripeGrid(int logicalHeight, qreal ratio)
    : m_ratio(ratio)
    , m_step(logicalHeight)
{
    // The fewest rows that end on a whole device pixel (1 at a whole ratio,
    // 2 at 1.5, 4 at 1.25), as many times as comes nearest the wanted height.
    for (int rows = 1; rows <= wantedRows; ++rows) {
        if (onDevicePixel(rows, ratio)) {
            m_step = rows * std::max(1, int(std::lround(double(wantedRows) / rows)));
            break;
        }
    }
    m_step = std::max(m_step, 1);
}

StripeGrid::Work StripeGrid::workOf(const QRegion &work, qint64 pixelsEach, int most) const
{
    Work out;
    if (work.isEmpty())
        return out;
    const QRect bounds = work.boundingRect();
    qint64 total = 0;
    // The grid row at or above the work's top, rows above the frame's included.
    const int first
        = bounds.top() >= 0 ? bounds.top() / m_step : -((m_step - 1 - bounds.top()) / m_step);
    for (int top = first * m_step; top <= bounds.bottom(); top += m_step) {
        const QRect stripe(bounds.left(), top, bounds.width(), m_step);
        const qint64 area = areaOf(work & stripe);
        if (area == 0)
            continue;
        out.stripes.push_back(stripe);
        total += area;
    }
    if (out.stripes.empty())
        return out;
    const double device = double(total) * m_ratio * m_ratio;
    const auto wanted = qint64(std::ceil(device / double(std::max<qint64>(pixelsEach, 1))));
    out.threads = int(std::clamp<qint64>(
        wanted, 1, std::min<qint64>(std::max(most, 1), qint64(out.stripes.size()))));
    return out;
}

struct PoolCrew::Shared
{
    enum State { waiting, working, dismissed };
    std::atomic<int> state {waiting};
    // Members still let in to the work, and the next job not yet taken.
    std::atomic<int> seats {0};
    std::atomic<int> next {0};
    int count = 0;
    const std::function<void(int)> *job = nullptr;
    QSemaphore done;

    void serve()
    {
        state.wait(waiting, std::memory_order_acquire);
        const int seen = state.load(std::memory_order_acquire);
        // Only a member let in reads the job: while any job is not done, the
        // caller waits in run() and the job lives.
        if (seen == dismissed || seats.fetch_sub(1) <= 0)
            return;
        for (int i = next++; i < count; i = next++) {
            (*job)(i);
            done.release();
        }
    }
};

PoolCrew::PoolCrew(int size)
    : m_shared(std::make_shared<Shared>())
{
    QThreadPool *pool = QThreadPool::globalInstance();
    if (pool->maxThreadCount() < 1 || pool->contains(QThread::currentThread()))
        return;
    // Never the whole pool: what the caller does before it gives the work
    // may give the pool work of its own and wait for it (the raster engine
    // splits a large fill so), and that must find a thread.
    m_size = std::clamp(size, 0, pool->maxThreadCount() - 1);
    for (int i = 0; i < m_size; ++i)
        pool->start([shared = m_shared] { shared->serve(); });
}

PoolCrew::~PoolCrew()
{
    int expected = Shared::waiting;
    if (m_shared->state.compare_exchange_strong(expected, Shared::dismissed))
        m_shared->state.notify_all();
}

void PoolCrew::run(int count, int threads, const std::function<void(int)> &job)
{
    if (count <= 0)
        return;
    if (m_size == 0) {
        for (int i = 0; i < count; ++i)
            job(i);
        return;
    }
    Shared &shared = *m_shared;
    Q_ASSERT(shared.state == Shared::waiting);
    shared.count = count;
    shared.job = &job;
    shared.seats = std::clamp(threads, 1, std::min(count, m_size));
    shared.state.store(Shared::working, std::memory_order_release);
    shared.state.notify_all();
    shared.done.acquire(count);
}

int runOnEveryThread(const std::function<void()> &job, std::chrono::milliseconds patience)
{
    struct Meeting
    {
        std::mutex lock;
        std::condition_variable everyone;
        int arrived = 0;
    };
    const int count = std::max(QThreadPool::globalInstance()->maxThreadCount(), 0);
    const auto meeting = std::make_shared<Meeting>();
    for (int i = 0; i < count; ++i) {
        QThreadPool::globalInstance()->start([job, patience, meeting, count] {
            job();
            std::unique_lock lock(meeting->lock);
            if (++meeting->arrived == count)
                meeting->everyone.notify_all();
            else
                meeting->everyone.wait_for(lock, patience,
                                           [&] { return meeting->arrived == count; });
        });
    }
    return count;
}

bool mayShow(const QPainter &painter, const QRectF &bounds)
{
    if (!painter.hasClipping())
        return true;
    const QTransform device = painter.deviceTransform();
    return device.mapRect(painter.clipBoundingRect())
        .intersects(device.mapRect(bounds).adjusted(-2, -2, 2, 2));
}

SharedPixels::SharedPixels(QImage &image)
    : m_bits(image.bits())
    , m_size(image.size())
    , m_bytesPerLine(image.bytesPerLine())
    , m_format(image.format())
    , m_ratio(image.devicePixelRatio())
{ }

QImage SharedPixels::view() const
{
    QImage view(m_bits, m_size.width(), m_size.height(), m_bytesPerLine, m_format);
    view.setDevicePixelRatio(m_ratio);
    return view;
}

} // namespace movie
