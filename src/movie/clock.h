#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace movie {

// The movie's one clock. Logic advances in whole frames at the movie's rate;
// tests step it by hand, the player widget runs it in real time. Painting
// asks phase() to draw between frames.
class Clock : public QObject
{
    Q_OBJECT
public:
    explicit Clock(QObject *parent = nullptr);

    double frameRate() const { return m_frameRate; }
    void setFrameRate(double framesPerSecond);

    void start();
    void stop();
    bool isRunning() const { return m_timer.isActive(); }

    // Advances by hand; each frame emits tick().
    void step(int frames = 1);
    // Frames ticked since construction.
    qint64 frameCount() const { return m_frames; }
    // Fraction of the current frame interval that has passed, 0 to 1
    // (0 while stepped by hand).
    double phase() const;

signals:
    void tick();

private:
    void catchUp();

    double m_frameRate = 8;
    QTimer m_timer;
    QElapsedTimer m_elapsed;
    qint64 m_frames = 0;
    qint64 m_realFrames = 0; // frames due since start(), in real-time mode
};

} // namespace movie
