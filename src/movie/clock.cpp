#include "clock.h"

#include <algorithm>

namespace movie {

Clock::Clock(QObject *parent)
    : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Clock::catchUp);
}

void Clock::setFrameRate(double framesPerSecond)
{
    m_frameRate = std::max(1.0, framesPerSecond);
    if (isRunning()) {
        stop();
        start();
    }
}

void Clock::start()
{
    m_realFrames = 0;
    m_elapsed.start();
    // Wake a little more often than the frame rate and catch up from the
    // elapsed time, so timer jitter never makes the movie drift.
    m_timer.start(std::max(1, int(1000.0 / m_frameRate / 4)));
}

void Clock::stop()
{
    m_timer.stop();
    m_elapsed.invalidate();
}

void Clock::step(int frames)
{
    for (int i = 0; i < frames; ++i) {
        ++m_frames;
        emit tick();
    }
}

void Clock::catchUp()
{
    const qint64 due = qint64(m_elapsed.nsecsElapsed() * m_frameRate / 1e9);
    // After a long stall (a modal dialog, a suspended machine) skip ahead
    // rather than racing through the missed frames.
    if (due - m_realFrames > 4)
        m_realFrames = due - 1;
    while (m_realFrames < due) {
        ++m_realFrames;
        step(1);
    }
}

double Clock::phase() const
{
    if (!m_elapsed.isValid())
        return 0;
    const double frames = m_elapsed.nsecsElapsed() * m_frameRate / 1e9;
    return std::clamp(frames - double(m_realFrames), 0.0, 1.0);
}

} // namespace movie
