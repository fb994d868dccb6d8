#include "vscroll.h"

#include <QPainter>
#include <algorithm>

namespace book {

VScroll::VScroll()
    : Clip(QStringLiteral("s_vScroll"))
{ }

void VScroll::setRange(double minimum, double maximum)
{
    m_minimum = minimum;
    m_maximum = std::max(minimum, maximum);
    setValue(m_value);
}

void VScroll::setValue(double value)
{
    const double clamped = std::clamp(value, m_minimum, m_maximum);
    const bool changed = clamped != m_value;
    m_value = clamped;
    if (changed && onChange)
        onChange(m_value);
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
    // The thumb sits high when the view stands high (the top of the page).
    const double range = m_maximum - m_minimum;
    const double thumb = std::max(40.0, track.height() * 0.25);
    const double y = (m_maximum - m_value) / range * (track.height() - thumb);
    painter.setBrush(QColor(0xd9, 0xb2, 0x5f, 220));
    painter.drawRoundedRect(QRectF(track.left() + 2, y + 2, track.width() - 4, thumb - 4), 5, 5);
}

} // namespace book
