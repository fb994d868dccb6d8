// SPDX-License-Identifier: MIT
// Finds an illustration by name and paints it; text, sparkles, arrows and marks for the figures.
#include "figurepainter.h"

#include "bookfonts.h"
#include "chartfigures.h"
#include "diagramfigures.h"

#include <QMap>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace pagerender {

namespace {

// Finds illustrations by name and supplies the drawing helpers that figures share. Two tables of
// name and function pairs are merged into one map on first use; names() lists its keys, while
// paint() looks up an entry and calls it with the painter and the rectangle to fill. The helpers
// work from their arguments and the painter they are given, except that text() takes its fonts
// from BookFonts. Those that draw put the painter's state back before they return.
const QMap<QString, FigurePainter::Drawer> &registry()
{
    // Built once, on the first call; C++ makes this initialisation thread-safe, and the map is
    // only read afterwards.
    static const QMap<QString, FigurePainter::Drawer> all = [] {
        QMap<QString, FigurePainter::Drawer> map;
        for (const auto &entry : ChartFigures::drawers())
            map.insert(entry.first, entry.second);
        // Inserted second, so a diagram replaces a chart of the same name.
        for (const auto &entry : DiagramFigures::drawers())
            map.insert(entry.first, entry.second);
        return map;
    }();
    return all;
}

} // namespace

QStringList FigurePainter::names()
{
    return registry().keys();
}

bool FigurePainter::paint(const QString &name, QPainter *painter, const QRectF &rect)
{
    const auto it = registry().constFind(name);
    // An unknown name leaves the painter untouched and tells the caller so by returning false.
    if (it == registry().cend())
        return false;
    // Whatever pen, brush, clip or transform the figure sets is undone by the restore below.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    (*it)(painter, rect);
    painter->restore();
    return true;
}

void FigurePainter::text(QPainter *painter, const QPointF &anchor, const QString &text, qreal size,
                         const QColor &colour, Qt::Alignment align, bool serif, bool bold)
{
    const QFont font = serif ? BookFonts::serif(size, bold) : BookFonts::sans(size, bold);
    const QFontMetricsF fm = BookFonts::metrics(font);
    const qreal width = fm.horizontalAdvance(text);
    // Place by the em box of the CJK face rather than by the font's loose ascent.
    const qreal above = 0.88 * size;
    // For size 10 the box reaches 8.8 above the baseline and 1.2 below it. A top anchor therefore
    // puts the baseline 8.8 lower, a centred one 3.8 lower, and a bottom one 1.2 higher.
    const qreal below = 0.12 * size;
    qreal x = anchor.x();
    if (align & Qt::AlignHCenter)
        x -= width / 2;
    else if (align & Qt::AlignRight)
        x -= width;
    qreal baseline = anchor.y();
    if (align & Qt::AlignVCenter)
        baseline += (above - below) / 2;
    else if (align & Qt::AlignTop)
        baseline += above;
    else if (align & Qt::AlignBottom)
        baseline -= below;
    painter->save();
    painter->setFont(font);
    painter->setPen(colour);
    painter->drawText(QPointF(x, baseline), text);
    painter->restore();
}

void FigurePainter::sparkle(QPainter *painter, const QPointF &centre, qreal radius,
                            const QColor &colour)
{
    QPainterPath path;
    // The curves' control points lie this close to the centre on both axes, which pulls the sides
    // inwards between the four tips.
    const qreal waist = radius * 0.22;
    path.moveTo(centre + QPointF(0, -radius));
    path.quadTo(centre + QPointF(waist, -waist), centre + QPointF(radius, 0));
    path.quadTo(centre + QPointF(waist, waist), centre + QPointF(0, radius));
    path.quadTo(centre + QPointF(-waist, waist), centre + QPointF(-radius, 0));
    path.quadTo(centre + QPointF(-waist, -waist), centre + QPointF(0, -radius));
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    painter->drawPath(path);
    painter->restore();
}

void FigurePainter::arrow(QPainter *painter, const QPointF &from, const QPointF &to,
                          const QColor &colour, qreal width, qreal head)
{
    painter->save();
    painter->setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    const QLineF line(from, to);
    // A zero length would be a divisor below, and gives no direction for the head.
    if (line.length() <= 0) {
        painter->restore();
        return;
    }
    // The shaft stops 0.8 of a head short, so its round cap does not blunt the tip. With length 10
    // and head 3.2 it ends at 0.744 of the way; a line shorter than 2.56 is clamped to its start.
    const QPointF back = line.pointAt(std::max<qreal>(0, 1 - head * 0.8 / line.length()));
    painter->drawLine(from, back);
    const qreal angle = std::atan2(to.y() - from.y(), to.x() - from.x());
    // The head opens 0.42 radians, about 24 degrees, to each side of the line.
    const QPointF left = to - QPointF(std::cos(angle - 0.42), std::sin(angle - 0.42)) * head;
    const QPointF right = to - QPointF(std::cos(angle + 0.42), std::sin(angle + 0.42)) * head;
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    painter->drawPolygon(QPolygonF({to, left, right}));
    painter->restore();
}

bool FigurePainter::fullWidthMark(QPainter *painter, const QPointF &at, const QString &text,
                                  qreal em)
{
    // The face sets dashes and ellipses at Latin widths; the book wants them
    // to fill their full-width cells, centred on the line as in Taiwan.
    const bool dash = !text.isEmpty() && text.count(QChar(0x2014)) == text.size();
    const bool dots = !text.isEmpty() && text.count(QChar(0x2026)) == text.size();
    if (!dash && !dots)
        return false;
    const qreal cells = qreal(text.size());
    // Halfway up the em box that text() uses: (0.88 - 0.12) / 2 = 0.38 em above the baseline.
    const qreal y = at.y() - 0.38 * em;
    painter->save();
    if (dash) {
        painter->setPen(QPen(painter->pen().color(), 0.065 * em, Qt::SolidLine, Qt::FlatCap));
        painter->drawLine(QPointF(at.x() + 0.04 * em, y), QPointF(at.x() + (cells - 0.04) * em, y));
    } else {
        painter->setPen(Qt::NoPen);
        painter->setBrush(painter->pen().color());
        // Three dots to a cell, evenly spread: a doubled ellipsis at em 10 gets six, the first
        // centred 1.67 from the start and the last at 18.33.
        const int count = int(cells) * 3;
        for (int i = 0; i < count; ++i)
            painter->drawEllipse(QPointF(at.x() + (i + 0.5) * cells * em / count, y), 0.055 * em,
                                 0.055 * em);
    }
    painter->restore();
    return true;
}

QColor FigurePainter::withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

} // namespace pagerender
