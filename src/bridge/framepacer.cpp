// SPDX-License-Identifier: MIT
// When each frame of an animation is painted and when it is put on screen, one period apart.
#include "framepacer.h"

#include <algorithm>

namespace bridge {

namespace {

// What a painting may take beyond the dearest of the last few.
constexpr FramePacer::Ms paintSlack {1.5};
// How much each hand-over counts for less than the one after it: the fit
// follows the last few dozen.
constexpr double forget = 0.97;

FramePacer::Clock::duration ticks(FramePacer::Ms ms)
{
    return std::chrono::duration_cast<FramePacer::Clock::duration>(ms);
}

} // namespace

void FramePacer::start(Clock::time_point shown, Ms period)
{
    m_running = true;
    m_period = period;
    m_due = shown + ticks(period);
}

FramePacer::Clock::time_point FramePacer::paintAt() const
{
    const Ms dearest = *std::max_element(m_paints.begin(), m_paints.end());
    return m_due - ticks(dearest + paintSlack + handOverCost(m_lastPixels));
}

FramePacer::Clock::time_point FramePacer::handOverAt(std::int64_t pixels) const
{
    return m_due - ticks(handOverCost(pixels));
}

FramePacer::Ms FramePacer::handOverCost(std::int64_t pixels) const
{
    return Ms(m_fixedMs + m_msPerPixel * double(pixels));
}

void FramePacer::painted(Ms took)
{
    m_paints[m_nextPaint] = took;
    m_nextPaint = (m_nextPaint + 1) % m_paints.size();
}

void FramePacer::Fit::add(double pixels, double ms)
{
    weight = weight * forget + 1;
    x = x * forget + pixels;
    y = y * forget + ms;
    xx = xx * forget + pixels * pixels;
    xy = xy * forget + pixels * ms;
}

void FramePacer::handedOver(std::int64_t pixels, Ms took)
{
    m_lastPixels = pixels;
    m_fit.add(double(pixels), took.count());
    const double meanX = m_fit.x / m_fit.weight;
    const double meanY = m_fit.y / m_fit.weight;
    const double spread = m_fit.xx / m_fit.weight - meanX * meanX;
    // Hand-overs all of about one size tell the cost of that size only.
    if (spread > 1e6) {
        const double slope = (m_fit.xy / m_fit.weight - meanX * meanY) / spread;
        m_msPerPixel = std::max(0.0, slope);
    }
    m_fixedMs = std::max(0.0, meanY - m_msPerPixel * meanX);
}

void FramePacer::advance(Clock::time_point now)
{
    const auto period = ticks(m_period);
    m_due += period;
    // A frame that came late does not make the ones after it late too, nor
    // does it put one close behind it.
    while (m_due < now + period / 2)
        m_due += period;
}

} // namespace bridge
