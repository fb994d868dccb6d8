// SPDX-License-Identifier: MIT
// A text field of the movie: one text in a box, and input fields that edit it.
#pragma once

#include "clip.h"

#include <QColor>
#include <QFont>
#include <QTransform>
#include <vector>

namespace movie {

// A text field: one text in a box, drawn with the movie's font. Its text is
// its variable "text", or the variable it is bound to. An input field takes
// the keyboard focus when clicked and edits its text.
class TextClip : public Clip
{
public:
    TextClip(const QString &name, const QRectF &box, const QFont &font,
             const QColor &color = Qt::black,
             Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

    QString text() const;
    void setText(const QString &text);
    // Shows and edits `owner`'s variable `variable` instead of its own text.
    void bind(Clip *owner, const QString &variable);
    QRectF bounds() const override { return m_box; }
    QFont font() const { return m_font; }

    // Input fields.
    void setInput(bool input, int maxChars = 0);
    bool isInput() const { return m_input; }
    bool hasFocus() const { return m_focused; }
    void setBorder(const QColor &border, const QColor &background);
    Action onSetFocus, onKillFocus;

    bool acceptsFocus() const override { return m_input && isEnabled(); }
    void focusChanged(bool focused) override;
    void keyInput(int keyCode, const QString &text) override;

    Value get(const QString &name) const override;
    bool set(const QString &name, const Value &value) override;

    // The serif face the book is set in, at a size in stage units.
    static QFont bookFont(qreal pixelSize, bool bold = false);
    // For numbers only (page labels, the page box, tabs): a small Latin face,
    // so the large CJK face is not loaded just to draw digits.
    static QFont numberFont(qreal pixelSize);

    // A font as drawn at one device scale, and letters drawn in it.
    struct Lettering
    {
        QFont font;
        QTransform scale; // the text's coordinates to device pixels, less any move
        QString letters;
    };
    // Draws each lettering once, off screen, on the calling thread: the first
    // time a thread draws a font at a scale it loads and rasterizes it for
    // itself (every thread has font caches of its own), which can take
    // longer than a frame. The letters are drawn at each of the quarter-pixel
    // steps text is placed at.
    static void prepareLettering(const std::vector<Lettering> &letterings);

protected:
    void paintContent(QPainter &painter, const PaintContext &context) const override;

private:
    QRectF m_box;
    QFont m_font;
    QColor m_color;
    Qt::Alignment m_alignment;
    QString m_text;
    Clip *m_owner = nullptr;
    QString m_variable;
    bool m_input = false;
    int m_maxChars = 0;
    bool m_focused = false;
    QColor m_border, m_background;
};

} // namespace movie
