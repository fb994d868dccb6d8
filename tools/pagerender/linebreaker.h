// SPDX-License-Identifier: MIT
// Breaks Chinese text into justified lines of a fixed width, by the line-start and line-end rules.
#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

namespace pagerender {

struct LineGlyph
{
    QString text; // one character, a paired mark (…… ——) or a Latin run
    qreal x = 0; // from the line's start
};

struct TextLine
{
    QList<LineGlyph> glyphs;
    qreal naturalWidth = 0; // before justification, indent included
    bool lastOfParagraph = false;
};

// Breaks Chinese text into lines of a fixed width: full-width characters on an
// even grid, Latin runs kept whole with a little space around them, the
// closing marks never at a line start and the opening marks never at a line
// end (the character before moves down instead), all lines but the last
// justified to the full width.
class LineBreaker
{
public:
    LineBreaker(const QFont &font, qreal width);

    QList<TextLine> breakParagraph(const QString &text, qreal firstIndent,
                                   bool justify = true) const;

    // The units the text is laid out in, in order; spaces are kept as " ".
    static QStringList units(const QString &text);
    static bool mayNotStartLine(const QString &unit);
    static bool mayNotEndLine(const QString &unit);

private:
    struct Unit
    {
        QString text;
        qreal width = 0;
        bool latin = false;
        bool space = false;
        bool cjkLetter = false; // an ideograph, not a mark
    };
    QList<Unit> measure(const QString &text) const;
    qreal gapBefore(const Unit &previous, const Unit &unit) const;
    bool canBreakBefore(const QList<Unit> &units, qsizetype index) const;

    QFont m_font;
    qreal m_width = 0;
    qreal m_em = 0;
};

} // namespace pagerender
