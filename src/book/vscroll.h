#pragma once

#include "movie/clip.h"

#include <functional>

namespace book {

// The single view's vertical slider `s_vScroll`: a range, a value clamped
// into it, and a handler told of every change.
class VScroll : public movie::Clip
{
public:
    VScroll();

    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    double value() const { return m_value; }
    void setRange(double minimum, double maximum);
    void setMinimum(double minimum) { setRange(minimum, m_maximum); }
    void setValue(double value);

    std::function<void(double)> onChange;

    movie::Value get(const QString &name) const override;
    QRectF bounds() const override { return {0, 0, 14, 440}; }

protected:
    void paintContent(QPainter &painter, const movie::PaintContext &context) const override;

private:
    double m_minimum = 0;
    double m_maximum = 0;
    double m_value = 0;
};

} // namespace book
