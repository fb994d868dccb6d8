#include "textclip.h"

#include <QPainter>

namespace movie {

TextClip::TextClip(const QString &name, const QRectF &box, const QFont &font, const QColor &color,
                   Qt::Alignment alignment)
    : Clip(name)
    , m_box(box)
    , m_font(font)
    , m_color(color)
    , m_alignment(alignment)
{}

QFont TextClip::bookFont(qreal pixelSize, bool bold)
{
    QFont font(QStringLiteral("Noto Serif CJK TC"));
    font.setFamilies({QStringLiteral("Noto Serif CJK TC"), QStringLiteral("Noto Sans CJK TC"), QStringLiteral("serif")});
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

Value TextClip::get(const QString &name) const
{
    if (name == QLatin1String("text"))
        return m_text;
    return Clip::get(name);
}

bool TextClip::set(const QString &name, const Value &value)
{
    if (name == QLatin1String("text")) {
        m_text = value.toText();
        return true;
    }
    return Clip::set(name, value);
}

void TextClip::paintContent(QPainter &painter, const PaintContext &) const
{
    if (m_text.isEmpty())
        return;
    painter.setFont(m_font);
    painter.setPen(m_color);
    painter.drawText(m_box, int(m_alignment), m_text);
}

} // namespace movie
