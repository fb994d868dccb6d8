#pragma once

#include "clip.h"

#include <QColor>
#include <QFont>

namespace movie {

// A dynamic text field: one text in a box, drawn with the movie's font. Its
// text is also its variable "text", so paths can read and set it.
class TextClip : public Clip
{
public:
    TextClip(const QString &name, const QRectF &box, const QFont &font, const QColor &color = Qt::black,
             Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

    QString text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    QRectF bounds() const override { return m_box; }
    QFont font() const { return m_font; }

    Value get(const QString &name) const override;
    bool set(const QString &name, const Value &value) override;

    // The serif face the book is set in, at a size in stage units.
    static QFont bookFont(qreal pixelSize, bool bold = false);

protected:
    void paintContent(QPainter &painter, const PaintContext &context) const override;

private:
    QRectF m_box;
    QFont m_font;
    QColor m_color;
    Qt::Alignment m_alignment;
    QString m_text;
};

} // namespace movie
