// SPDX-License-Identifier: MIT
// The text field: its bound variable, the book's fonts, focus, typed keys and painting.
#include "textclip.h"

#include "keycodes.h"
#include "stripes.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace movie {

// A text field that shows one string in a box and, when made an input field, edits it from typed
// keys. Reading, typing and painting go through text() and setText(), which pick between the
// field's own string and a variable of the clip it is bound to, so a bound field keeps no copy
// that could go stale. Changes to the look call lookChanged(), and paintContent() later draws from
// the current state. prepareLettering() stands apart from any field and only warms the calling
// thread's font caches.
TextClip::TextClip(const QString &name, const QRectF &box, const QFont &font, const QColor &color,
                   Qt::Alignment alignment)
    : Clip(name)
    , m_box(box)
    , m_font(font)
    , m_color(color)
    , m_alignment(alignment)
{
    setHitArea(box);
}

QFont TextClip::bookFont(qreal pixelSize, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("Noto Serif CJK TC"), QStringLiteral("Noto Sans CJK TC"),
                      QStringLiteral("serif")});
    // A size that rounds to 0 is raised to 1, since QFont refuses pixel sizes of 0 or less.
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QString TextClip::text() const
{
    return m_owner ? m_owner->variable(m_variable).toBridgeText() : m_text;
}

void TextClip::setText(const QString &text)
{
    if (m_owner) {
        m_owner->setVariable(m_variable, text);
    } else if (text != m_text) {
        m_text = text;
        lookChanged();
    }
}

void TextClip::bind(Clip *owner, const QString &variable)
{
    // The pointer is kept raw and followed on each later read or write of the text, so the owner
    // must live as long as the binding. A null owner brings back the field's own text, which
    // binding leaves untouched.
    m_owner = owner;
    m_variable = variable;
    lookChanged();
}

void TextClip::setInput(bool input, int maxChars)
{
    m_input = input;
    m_maxChars = maxChars;
    lookChanged();
}

void TextClip::setBorder(const QColor &border, const QColor &background)
{
    m_border = border;
    m_background = background;
    lookChanged();
}

void TextClip::focusChanged(bool focused)
{
    if (focused != m_focused)
        lookChanged();
    m_focused = focused;
    // The handler runs after m_focused is set, so hasFocus() already gives the new state inside
    // it.
    const Action &handler = focused ? onSetFocus : onKillFocus;
    if (handler)
        handler();
}

void TextClip::keyInput(int keyCode, const QString &typed)
{
    if (!m_input)
        return;
    QString current = text();
    if (keyCode == keycode::Backspace) {
        // On an empty text this leaves it empty.
        current.chop(1);
        setText(current);
        return;
    }
    for (QChar c : typed) {
        if (!c.isPrint())
            continue;
        // A limit of 0 means none. Unprintable characters are skipped before this test and use up
        // no room: at a limit of 3, "ab" plus a typed tab, "c" and "d" gives "abc".
        if (m_maxChars > 0 && current.size() >= m_maxChars)
            break;
        current += c;
    }
    setText(current);
}

QFont TextClip::numberFont(qreal pixelSize)
{
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Serif"), QStringLiteral("Liberation Serif"),
                      QStringLiteral("serif")});
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

Value TextClip::get(const QString &name) const
{
    if (name == QLatin1String("text"))
        return text();
    return Clip::get(name);
}

bool TextClip::set(const QString &name, const Value &value)
{
    if (name == QLatin1String("text")) {
        setText(value.toText());
        return true;
    }
    return Clip::set(name, value);
}

void TextClip::prepareLettering(const std::vector<Lettering> &letterings)
{
    for (const Lettering &lettering : letterings) {
        if (lettering.letters.isEmpty())
            continue;
        const QFontMetricsF metrics(lettering.font);
        const QRectF extent = lettering.scale.mapRect(
            QRectF(0, 0, metrics.horizontalAdvance(lettering.letters), metrics.height()));
        // The 8 spare pixels hold the 4-pixel offset and the ink around the text; an extent 100.2
        // wide gives 109. The upper bounds cap the memory used.
        const QSize pixels(std::clamp(int(std::ceil(extent.width())) + 8, 8, 4096),
                           std::clamp(int(std::ceil(extent.height())) + 8, 8, 1024));
        QImage scratch(pixels, QImage::Format_RGB32);
        scratch.fill(Qt::white);
        QPainter painter(&scratch);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(lettering.font);
        painter.setPen(Qt::black);
        for (int quarter = 0; quarter < 4; ++quarter) {
            // The scale applies first, so the shifts of 4, 4.25, 4.5 and 4.75 are in device
            // pixels. Subtracting the extent's corner keeps rotated text inside the picture.
            painter.setTransform(
                lettering.scale
                * QTransform::fromTranslate(4 + quarter / 4.0 - extent.left(), 4 - extent.top()));
            painter.drawText(QPointF(0, metrics.ascent()), lettering.letters);
        }
    }
}

void TextClip::paintContent(QPainter &painter, const PaintContext &) const
{
    // Laying out the text is the dear part: a field wholly outside the
    // painter's clip is not laid out at all. The margin of two ems keeps in
    // whatever ink a glyph puts beyond the box, and the frame's pen.
    const qreal em
        = m_font.pixelSize() > 0 ? qreal(m_font.pixelSize()) : m_font.pointSizeF() * 96.0 / 72.0;
    // A 16-pixel font gives 32 units; the floor of 8 keeps at least 16 for tiny fonts.
    const qreal margin = 2 * std::max<qreal>(em, 8);
    if (!mayShow(painter, m_box.adjusted(-margin, -margin, margin, margin)))
        return;
    // Without a valid border colour the background is not painted either.
    if (m_border.isValid()) {
        painter.setPen(QPen(m_focused ? m_border.lighter(140) : m_border, 1));
        painter.setBrush(m_background.isValid() ? QBrush(m_background) : Qt::NoBrush);
        painter.drawRoundedRect(m_box, 3, 3);
    }
    const QString shown = text();
    painter.setFont(m_font);
    painter.setPen(m_color);
    const QRectF inner = m_border.isValid() ? m_box.adjusted(4, 0, -4, 0) : m_box;
    painter.drawText(inner, int(m_alignment), shown);
    if (m_focused) {
        // A caret after the text.
        const QFontMetricsF metrics(m_font);
        const qreal width = metrics.horizontalAdvance(shown);
        // Left-aligned text ends here. Centred text 40 wide around x = 54 puts the caret at 74,
        // before the 1 unit added below.
        qreal x = inner.left() + width;
        if (m_alignment & Qt::AlignHCenter)
            x = inner.center().x() + width / 2;
        else if (m_alignment & Qt::AlignRight)
            x = inner.right();
        painter.setPen(QPen(m_color, 1));
        painter.drawLine(QPointF(x + 1, inner.top() + 4), QPointF(x + 1, inner.bottom() - 4));
    }
}

} // namespace movie
