// SPDX-License-Identifier: MIT
// The single view's vertical slider: a range, a clamped value and a handler told of changes.
#pragma once

#include "movie/clip.h"

#include <functional>
#include <optional>

namespace book {

// The single view's vertical slider `s_vScroll`: a range, a value clamped
// into it, and a handler told of every change. The reader drags its thumb,
// or presses its track to page towards the pointer.
class VScroll : public movie::Clip
{
public:
    VScroll();
    ~VScroll() override;

    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    double value() const { return m_value; }
    void setRange(double minimum, double maximum);
    void setMinimum(double minimum) { setRange(minimum, m_maximum); }
    void setValue(double value);
    // How far one press on the track moves the value.
    double pageStep() const { return m_pageStep; }
    void setPageStep(double step) { m_pageStep = step; }
    // The thumb, in the slider's own coordinates.
    QRectF thumbRect() const;

    std::function<void(double)> onChange;

    movie::Value get(const QString &name) const override;
    QRectF bounds() const override { return {0, 0, 14, 440}; }

protected:
    void paintContent(QPainter &painter, const movie::PaintContext &context) const override;

private:
    double pointerY() const;
    void press();
    void drag();
    void release();
    void pageTowardsPointer();

    double m_minimum = 0;
    double m_maximum = 0;
    double m_value = 0;
    double m_pageStep = 50;
    // While the thumb is held: where on it the pointer took it.
    std::optional<double> m_grab;
    int m_repeat = 0;
};

} // namespace book
