// SPDX-License-Identifier: MIT
// The single view's slider: dragging its thumb, paging on its track and painting it.
#include "vscroll.h"

#include "movie/player.h"

#include <QPainter>
#include <algorithm>

namespace book {

namespace {
// A floor for short tracks. The thumb is a quarter of the track, so the floor takes over below a
// height of 160; the present 440 gives a thumb of 110.
constexpr double minimumThumb = 40;
// Held on the track, the slider pages on at this pace (movie milliseconds).
constexpr double repeatEvery = 150;
} // namespace

VScroll::VScroll()
    : Clip(QStringLiteral("s_vScroll"))
{
    setHitArea(bounds());
    onPress = [this] {
        press();
    };
    onDrag = [this] {
        drag();
    };
    // Letting go outside the slider must end the press too, or the paging interval would run on.
    onRelease = onReleaseOutside = [this] {
        release();
    };
}

// The interval's handler holds `this`, so it must not outlive the slider.
VScroll::~VScroll()
{
    if (m_repeat && player())
        player()->clearInterval(m_repeat);
}

// A maximum below the minimum is raised to it, leaving an empty range. The old value is then
// clamped again: 80 in a new range of 0 to 50 becomes 50, and onChange hears of it.
void VScroll::setRange(double minimum, double maximum)
{
    m_minimum = minimum;
    m_maximum = std::max(minimum, maximum);
    lookChanged();
    setValue(m_value);
}

// The value is stored before onChange runs, so the handler reads the new one. Setting the same
// value again tells nobody.
void VScroll::setValue(double value)
{
    const double clamped = std::clamp(value, m_minimum, m_maximum);
    const bool changed = clamped != m_value;
    m_value = clamped;
    if (changed)
        lookChanged();
    if (changed && onChange)
        onChange(m_value);
}

QRectF VScroll::thumbRect() const
{
    const QRectF track = bounds();
    const double thumb = std::max(minimumThumb, track.height() * 0.25);
    const double range = m_maximum - m_minimum;
    // The thumb sits high when the view stands high (the top of the page).
    const double y = range > 0 ? (m_maximum - m_value) / range * (track.height() - thumb) : 0;
    return {track.left(), track.top() + y, track.width(), thumb};
}

double VScroll::pointerY() const
{
    if (!player())
        return 0;
    bool invertible = false;
    const QTransform toLocal = stageTransform().inverted(&invertible);
    return invertible ? toLocal.map(player()->pointerPos()).y() : 0;
}

void VScroll::press()
{
    if (m_maximum <= m_minimum)
        return;
    const double y = pointerY();
    const QRectF thumb = thumbRect();
    if (y >= thumb.top() && y <= thumb.bottom()) {
        m_grab = y - thumb.top();
        return;
    }
    pageTowardsPointer();
    if (player())
        m_repeat = player()->setInterval(this, repeatEvery, [this] { pageTowardsPointer(); });
}

// Without a grab the press was on the track, and moving the pointer does not drag.
void VScroll::drag()
{
    if (!m_grab)
        return;
    const double travel = bounds().height() - thumbRect().height();
    if (travel <= 0)
        return;
    const double top = std::clamp(pointerY() - *m_grab, 0.0, travel);
    // The reverse of thumbRect(): a top of 82.5 out of 330 gives back 75 in a range of 0 to 100.
    setValue(m_maximum - top / travel * (m_maximum - m_minimum));
}

void VScroll::release()
{
    m_grab.reset();
    if (m_repeat && player())
        player()->clearInterval(m_repeat);
    m_repeat = 0;
}

// The interval keeps running once the thumb is under the pointer; these tests then do nothing
// until the pointer leaves it.
void VScroll::pageTowardsPointer()
{
    // Until the thumb comes under the pointer, as a scroll bar's track does.
    const double y = pointerY();
    const QRectF thumb = thumbRect();
    if (y < thumb.top())
        setValue(m_value + m_pageStep);
    else if (y > thumb.bottom())
        setValue(m_value - m_pageStep);
}

movie::Value VScroll::get(const QString &name) const
{
    if (name == QLatin1String("value"))
        return m_value;
    if (name == QLatin1String("minimum"))
        return m_minimum;
    if (name == QLatin1String("maximum"))
        return m_maximum;
    return Clip::get(name);
}

void VScroll::paintContent(QPainter &painter, const movie::PaintContext &) const
{
    const QRectF track = bounds();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x16, 0x20, 0x3d, 170));
    painter.drawRoundedRect(track, 7, 7);
    if (m_maximum <= m_minimum)
        return;
    const QColor thumb = m_grab ? QColor(0xf4, 0xd4, 0x84, 235) : QColor(0xd9, 0xb2, 0x5f, 220);
    painter.setBrush(thumb);
    painter.drawRoundedRect(thumbRect().adjusted(2, 2, -2, -2), 5, 5);
}

} // namespace book
