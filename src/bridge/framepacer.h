// SPDX-License-Identifier: MIT
// When each frame of an animation is painted and when it is put on screen, one period apart.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>

namespace bridge {

// Paces an animation's frames. Each frame is painted ahead, for the moment
// it is due on screen, and handed over to the window system at that moment
// less what a hand-over of its size takes: frames that cost unlike amounts
// to paint and to hand over still reach the screen one period apart.
class FramePacer
{
public:
    using Clock = std::chrono::steady_clock;
    using Ms = std::chrono::duration<double, std::milli>;

    bool isRunning() const { return m_running; }
    // The first frame reached the screen at `shown`; the next is due a period on.
    void start(Clock::time_point shown, Ms period);
    void stop() { m_running = false; }

    // When the next frame is due on screen.
    Clock::time_point due() const { return m_due; }
    // When to start painting it: as long before its hand-over as the
    // dearest of the last few paintings took, and a little more.
    Clock::time_point paintAt() const;
    // When to start handing over a frame of this many pixels.
    Clock::time_point handOverAt(std::int64_t pixels) const;
    // What a hand-over of this many pixels takes, as the recent ones went.
    Ms handOverCost(std::int64_t pixels) const;

    void painted(Ms took);
    void handedOver(std::int64_t pixels, Ms took);
    // The frame due is on screen at `now`: the next one is due a period
    // after it was due, or, if it came so late that that moment is close,
    // at the next one well ahead.
    void advance(Clock::time_point now);

private:
    bool m_running = false;
    Ms m_period {16};
    Clock::time_point m_due;
    std::array<Ms, 8> m_paints {};
    std::size_t m_nextPaint = 0;
    std::int64_t m_lastPixels = 0;
    // A hand-over's cost as a fixed part and a part per pixel, fitted by
    // least squares to the recent hand-overs, the older weighing less.
    struct Fit
    {
        double weight = 0, x = 0, y = 0, xx = 0, xy = 0;
        void add(double pixels, double ms);
    } m_fit;
    double m_fixedMs = 0;
    double m_msPerPixel = 0;
};

} // namespace bridge
