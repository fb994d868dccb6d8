// SPDX-License-Identifier: MIT
// The movie's one clock, in movie milliseconds: real time when running, moved by hand in tests.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace movie {

// The movie's one clock: movie time in milliseconds. Running, it follows
// real time; stopped, tests move it by hand. The player turns movie time
// into frames at the movie's rate and into interval callbacks.
class Clock : public QObject
{
    Q_OBJECT
public:
    explicit Clock(QObject *parent = nullptr);

    double frameRate() const { return m_frameRate; }
    void setFrameRate(double framesPerSecond);
    double frameInterval() const { return 1000.0 / m_frameRate; }

    void start();
    void stop();
    bool isRunning() const { return m_timer.isActive(); }

    // The movie time of the next thing due (a frame, an interval): the
    // running clock sleeps until then instead of waking every few
    // milliseconds. Without one it wakes every 5 ms.
    void wakeAt(double movieTime);

    // Moves movie time on by hand.
    void advance(double ms);
    void step(int frames = 1) { advance(frames * frameInterval()); }

    // Movie time as last advanced.
    double now() const { return m_now; }
    // Movie time this very moment: between wakes of the running clock it
    // runs ahead of now(), which lets painting draw between frames. With
    // `aheadMs`, the movie time that much real time from now; a stopped
    // clock stands still.
    double preciseNow(double aheadMs = 0) const;

signals:
    void advanced(double now);

private:
    void wake();
    void schedule();

    double m_frameRate = 8;
    double m_now = 0;
    double m_startedAt = 0; // movie time when real time was last started
    double m_wakeAt = -1; // below zero: no due time told
    QTimer m_timer;
    QElapsedTimer m_elapsed;
};

} // namespace movie
