// SPDX-License-Identifier: MIT
// The movie's clock: following real time, stepped by hand, and the time between wakes.
#include "clock.h"

#include <algorithm>
#include <cmath>

namespace movie {

Clock::Clock(QObject *parent)
    : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setSingleShot(true);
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
    schedule();
}

void Clock::wakeAt(double movieTime)
{
    m_wakeAt = movieTime;
    if (m_timer.isActive())
        schedule();
}

void Clock::schedule()
{
    // Frames come out of movie time, so timer jitter never makes the movie
    // drift; a wake a little late only runs what fell due a little late.
    int wait = 5;
    if (m_wakeAt >= 0)
        wait = int(std::clamp(std::ceil(m_wakeAt - preciseNow()), 0.0, 1000.0));
    m_timer.start(wait);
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
    if (m_elapsed.isValid() && !m_timer.isActive())
        schedule();
}

double Clock::preciseNow(double aheadMs) const
{
    if (!m_elapsed.isValid())
        return m_now;
    return std::max(m_now, m_startedAt + m_elapsed.nsecsElapsed() / 1e6 + aheadMs);
}

} // namespace movie
