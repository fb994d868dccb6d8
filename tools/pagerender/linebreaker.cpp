// SPDX-License-Identifier: MIT
// The line breaker: full-width cells, Latin runs, forbidden marks and justification.
#include "linebreaker.h"

#include "bookfonts.h"

namespace pagerender {

namespace {

// Turns a paragraph into positioned lines in three passes. The text is cut into units and
// measured; the units are filled greedily into ranges, with breaks moved back to legal places and
// a lone last character given company; then each range becomes a line, its slack shared between
// the units. Measuring, filling and placing use the same widths and gaps, so a change to one must
// be matched in the others. This tolerance keeps rounding in the summed widths from pushing out a
// unit that just fits.
constexpr qreal widthTolerance = 0.01;

bool isLatinChar(QChar c)
{
    if (c.unicode() < 0x80)
        return !c.isSpace();
    static const QString extra = QStringLiteral("°′″×−–·");
    return extra.contains(c);
}

bool isIdeograph(const QString &unit)
{
    if (unit.isEmpty())
        return false;
    // Decoded to a full code point first, so ideographs stored as surrogate pairs are recognised
    // too.
    const char32_t c = unit.toUcs4().front();
    return (c >= 0x3400 && c <= 0x9fff) || (c >= 0xf900 && c <= 0xfaff)
        || (c >= 0x20000 && c <= 0x3ffff);
}

} // namespace

// One em is the advance of a full-width character in this font; the widths of cells, spaces and
// gaps and the first indent are multiples of it.
LineBreaker::LineBreaker(const QFont &font, qreal width)
    : m_font(font)
    , m_width(width)
    , m_em(BookFonts::metrics(font).horizontalAdvance(QChar(0x6c38))) // 永
{ }

QStringList LineBreaker::units(const QString &text)
{
    QStringList result;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            // A run of white space, line feeds included, becomes a single space unit.
            while (i < text.size() && text.at(i).isSpace())
                ++i;
            result.append(QStringLiteral(" "));
            continue;
        }
        if (isLatinChar(c)) {
            const qsizetype start = i;
            while (i < text.size() && isLatinChar(text.at(i)))
                ++i;
            result.append(text.mid(start, i - start));
            continue;
        }
        // Ellipses and dashes are written doubled and must never be split.
        if ((c == QChar(0x2026) || c == QChar(0x2014)) && i + 1 < text.size()
            && text.at(i + 1) == c) {
            result.append(text.mid(i, 2));
            i += 2;
            continue;
        }
        // A surrogate pair stays in one unit, since half of it cannot be drawn.
        const qsizetype length = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        result.append(text.mid(i, length));
        i += length;
    }
    return result;
}

bool LineBreaker::mayNotStartLine(const QString &unit)
{
    static const QString closing
        = QStringLiteral("。，、；：？！」』）》〉】〕…—～‧·％℃,.;:?!)]}%");
    // Only the first character counts, so a Latin run such as “%5” is also kept from starting a
    // line.
    return !unit.isEmpty() && closing.contains(unit.front());
}

bool LineBreaker::mayNotEndLine(const QString &unit)
{
    static const QString opening = QStringLiteral("「『（《〈【〔([{");
    return !unit.isEmpty() && opening.contains(unit.back());
}

QList<LineBreaker::Unit> LineBreaker::measure(const QString &text) const
{
    const QFontMetricsF fm = BookFonts::metrics(m_font);
    QList<Unit> result;
    for (const QString &u : units(text)) {
        Unit unit;
        unit.text = u;
        unit.space = u == QLatin1String(" ");
        // The first character is enough, as units() never mixes Latin and other characters in one
        // unit.
        unit.latin = !unit.space && isLatinChar(u.front());
        unit.cjkLetter = isIdeograph(u);
        // Spaces take 0.3 em, Latin runs their real advance, and the rest one em. A doubled dash
        // or ellipsis takes two, but a surrogate pair, also two code units long, takes one.
        if (unit.space)
            unit.width = m_em * 0.3;
        else if (unit.latin)
            unit.width = fm.horizontalAdvance(u);
        else
            unit.width = u.size() == 2 && !u.front().isHighSurrogate() ? 2 * m_em : m_em;
        result.append(unit);
    }
    return result;
}

qreal LineBreaker::gapBefore(const Unit &previous, const Unit &unit) const
{
    // A quarter em between Chinese and Latin, as careful setting does;
    // full-width marks carry their own space already.
    if ((previous.latin && unit.cjkLetter) || (previous.cjkLetter && unit.latin))
        return m_em * 0.25;
    return 0;
}

bool LineBreaker::canBreakBefore(const QList<Unit> &units, qsizetype index) const
{
    if (index <= 0 || index >= units.size())
        return true;
    const Unit &before = units.at(index - 1);
    const Unit &after = units.at(index);
    // Tested before the mark rules, so a space permits a break even beside a mark that would
    // otherwise forbid it.
    if (after.space || before.space)
        return true;
    if (mayNotStartLine(after.text) || mayNotEndLine(before.text))
        return false;
    // A Latin run and the mark glued to it (“7×50”, “%”) stay together.
    if (before.latin && !after.cjkLetter && !after.latin)
        return false;
    return true;
}

QList<TextLine> LineBreaker::breakParagraph(const QString &text, qreal firstIndent,
                                            bool justify) const
{
    const QList<Unit> all = measure(text);

    // First the breaks: [start, end) ranges of units, greedily filled.
    struct Range
    {
        qsizetype start;
        qsizetype end;
    };
    QList<Range> ranges;
    qsizetype i = 0;
    while (i < all.size()) {
        // Spaces at a break are dropped, so no line starts with one; blank text yields no lines.
        while (i < all.size() && all.at(i).space)
            ++i;
        if (i >= all.size())
            break;
        qreal x = ranges.isEmpty() ? firstIndent * m_em : 0;
        qsizetype j = i;
        while (j < all.size()) {
            // The first unit on a line has no neighbour there, so no gap is charged for it.
            const qreal w = all.at(j).width + (j > i ? gapBefore(all.at(j - 1), all.at(j)) : 0);
            if (x + w > m_width + widthTolerance)
                break;
            x += w;
            ++j;
        }
        qsizetype end = j;
        if (j < all.size()) {
            // Steps back to a legal break. If ten characters fit and the eleventh is “。”, the
            // break moves from 10 to 9, and the tenth character goes down with the mark.
            while (end > i + 1 && !canBreakBefore(all, end))
                --end;
            if (end == i + 1 && !canBreakBefore(all, end))
                end = j; // nothing legal: keep the overfull break rather than loop
            // Even a unit wider than the line is taken, so the loop always advances.
            if (end == i)
                end = i + 1;
        }
        ranges.append({i, end});
        i = end;
    }

    // A paragraph should not end on a lone character: pull one down from the line before.
    auto letters = [&](const Range &range) {
        int count = 0;
        // Spaces and closing marks do not count, so “字。” is still a lone character.
        for (qsizetype k = range.start; k < range.end; ++k)
            count += all.at(k).space || mayNotStartLine(all.at(k).text) ? 0 : 1;
        return count;
    };
    if (ranges.size() >= 2 && letters(ranges.back()) == 1) {
        Range &previous = ranges[ranges.size() - 2];
        qsizetype end = previous.end - 1;
        // The line before keeps at least three units; if no legal break is found within that
        // limit, both ranges stay as they were.
        while (end > previous.start + 2 && !canBreakBefore(all, end))
            --end;
        if (end > previous.start + 2 && canBreakBefore(all, end)) {
            previous.end = end;
            ranges.back().start = end;
        }
    }

    // Then the lines: positions, with the slack spread over the gaps.
    QList<TextLine> lines;
    for (qsizetype n = 0; n < ranges.size(); ++n) {
        const Range &range = ranges.at(n);
        qsizetype stop = range.end;
        // Trailing spaces would take a share of the slack and leave the right edge ragged.
        while (stop > range.start && all.at(stop - 1).space)
            --stop;
        TextLine line;
        line.lastOfParagraph = n == ranges.size() - 1;
        qreal pos = n == 0 ? firstIndent * m_em : 0;
        QList<qreal> starts;
        for (qsizetype k = range.start; k < stop; ++k) {
            if (k > range.start)
                pos += gapBefore(all.at(k - 1), all.at(k));
            starts.append(pos);
            pos += all.at(k).width;
        }
        line.naturalWidth = pos;
        const qsizetype count = stop - range.start;
        const qreal slack = m_width - pos;
        // The last line, a single unit and an overfull line keep their natural positions.
        const bool stretch = justify && !line.lastOfParagraph && count > 1 && slack > 0;
        // With ten characters of width 10 on a line of 104, each of the nine gaps gains 0.44, so
        // the last character starts at 94 and ends flush.
        const qreal extra = stretch ? slack / qreal(count - 1) : 0;
        for (qsizetype k = 0; k < count; ++k) {
            const Unit &u = all.at(range.start + k);
            // A space yields no glyph, but its width and its share of the slack are already in the
            // later positions.
            if (u.space)
                continue;
            line.glyphs.append({u.text, starts.at(k) + extra * qreal(k)});
        }
        lines.append(line);
    }
    return lines;
}

} // namespace pagerender
