#include "clock.h"

#include <algorithm>

namespace movie {

Clock::Clock(QObject *parent)
    : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Clock::wake);
}

void Clock::setFrameRate(double framesPerSecond)
{
    m_frameRate = std::max(1.0, framesPerSecond);
}

void Clock::start()
{
    m_startedAt = m_now;
    m_elapsed.start();
    // Wake often enough for 50 ms intervals; frames come out of movie time,
    // so timer jitter never makes the movie drift.
    m_timer.start(5);
}

void Clock::stop()
{
    m_timer.stop();
    m_elapsed.invalidate();
}

void Clock::advance(double ms)
{
    if (ms <= 0)
        return;
    m_now += ms;
    emit advanced(m_now);
}

void Clock::wake()
{
    const double target = m_startedAt + m_elapsed.nsecsElapsed() / 1e6;
    advance(target - m_now);
}

double Clock::preciseNow() const
{
    if (!m_elapsed.isValid())
        return m_now;
    return std::max(m_now, m_startedAt + m_elapsed.nsecsElapsed() / 1e6);
}

} // namespace movie
