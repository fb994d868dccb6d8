// SPDX-License-Identifier: MIT
// Paints one composed page of the sample book at the image scale.
#include "pagepainter.h"

#include "bookfonts.h"
#include "bookstyle.h"
#include "figurepainter.h"

#include <QPainter>

namespace pagerender {

// Lays nothing out: positions come ready from PageComposer, in page units, and the page kind picks
// what is drawn. The image is pageSize times imageScale in pixels.
QImage PagePainter::paint(const PageSpec &page)
{
    const QSize pixels = (style::pageSize * style::imageScale).toSize();
    QImage image = BookFonts::canvas(pixels);
    image.fill(style::paper);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                           | QPainter::SmoothPixmapTransform);
    // From here on everything is given in page units, the same as the composer's rectangles and
    // baselines.
    painter.scale(style::imageScale, style::imageScale);

    switch (page.kind) {
    case PageSpec::Kind::Endpaper:
        paintEndpaper(&painter);
        break;
    case PageSpec::Kind::Contents:
        paintContents(&painter, page);
        break;
    case PageSpec::Kind::Text:
        // Figures go down before the lines, so text would lie on top where they meet. A page the
        // piece left unused has empty lists and ends up with its running head alone.
        paintRunningHead(&painter, page);
        if (page.opening)
            paintOpening(&painter, page);
        paintFigures(&painter, page);
        paintLines(&painter, page);
        if (page.hasEndMark) {
            const QColor gold = style::gold;
            FigurePainter::sparkle(&painter, page.endMark, 3.6, gold);
            // The side stars are less than half as large and sit 0.8 lower, as y grows downwards.
            FigurePainter::sparkle(&painter, page.endMark + QPointF(-11, 0.8), 1.6, gold);
            FigurePainter::sparkle(&painter, page.endMark + QPointF(11, 0.8), 1.6, gold);
        }
        break;
    }
    // The painter has to let go of the image before it is returned.
    painter.end();
    return image;
}

// Odd rows shift by half a step and rows are 26 x 0.866, about 22.5, apart. A star is then about
// 26 from its neighbours in the next row as well as in its own, which makes even triangles.
void PagePainter::paintEndpaper(QPainter *painter)
{
    painter->fillRect(QRectF(QPointF(0, 0), style::pageSize), style::paper);
    // A quiet lattice of small stars, staggered row by row.
    const QColor mark = style::paperShade;
    const qreal step = 26;
    int row = 0;
    // `row` moves on together with y, as it decides both the shift and the size: rows 1, 4, 7 and
    // so on get the larger stars.
    for (qreal y = step / 2; y < style::pageSize.height(); y += step * 0.866, ++row) {
        const qreal shift = row % 2 == 0 ? 0 : step / 2;
        for (qreal x = shift + step / 4; x < style::pageSize.width(); x += step)
            FigurePainter::sparkle(painter, QPointF(x, y), row % 3 == 1 ? 2.4 : 1.7, mark);
    }
}

// An empty running head, as on an opening page, drops the star and the rule too.
void PagePainter::paintRunningHead(QPainter *painter, const PageSpec &page)
{
    if (page.runningHead.isEmpty())
        return;
    const QRectF frame = style::textFrame(page.index);
    // Even pages are left-hand ones, so star and text sit at the left edge there and at the right
    // edge on odd pages, which is the outer side in an open book.
    const bool left = page.index % 2 == 0;
    const QColor colour = style::muted;
    const qreal y = style::runningHeadBaseline;
    const qreal starGap = 9;
    if (left) {
        FigurePainter::sparkle(painter, QPointF(frame.left() + 2.5, y - 2.8), 2.6, style::gold);
        FigurePainter::text(painter, QPointF(frame.left() + starGap, y), page.runningHead,
                            style::runningHeadSize, colour, Qt::AlignLeft | Qt::AlignBottom);
    } else {
        FigurePainter::sparkle(painter, QPointF(frame.right() - 2.5, y - 2.8), 2.6, style::gold);
        FigurePainter::text(painter, QPointF(frame.right() - starGap, y), page.runningHead,
                            style::runningHeadSize, colour, Qt::AlignRight | Qt::AlignBottom);
    }
    painter->setPen(QPen(FigurePainter::withAlpha(style::gold, 0.55), 0.45));
    painter->drawLine(QPointF(frame.left(), style::runningHeadRule),
                      QPointF(frame.right(), style::runningHeadRule));
}

// The line breaks off 8 units either side of the centre to leave room for the star, so halfWidth
// must be more than 8. A value of 46 gives two strokes of 38.
void PagePainter::paintOrnamentRule(QPainter *painter, qreal y, qreal centreX, qreal halfWidth)
{
    painter->setPen(QPen(FigurePainter::withAlpha(style::gold, 0.8), 0.5));
    painter->drawLine(QPointF(centreX - halfWidth, y), QPointF(centreX - 8, y));
    painter->drawLine(QPointF(centreX + 8, y), QPointF(centreX + halfWidth, y));
    FigurePainter::sparkle(painter, QPointF(centreX, y), 4, style::gold);
}

// Draws in the space Flow keeps free with titleBlockHeight. The ornament lies 78 units below
// frameTop, so that height must stay larger than this, or the first line of text would run into
// it.
void PagePainter::paintOpening(QPainter *painter, const PageSpec &page)
{
    const QRectF frame = style::textFrame(page.index);
    const qreal cx = frame.center().x();
    const qreal top = style::frameTop;
    const QString number
        = QStringLiteral("第%1篇").arg(PageComposer::chineseNumber(page.pieceNumber));
    // Spaced out like the small caps of a Latin book.
    QString spaced;
    // Thin spaces go only between the characters, none before or after, so the centred text stays
    // in the middle: 第十二篇 gets three of them.
    for (const QChar c : number) {
        if (!spaced.isEmpty())
            spaced += QChar(0x2009);
        spaced += c;
    }
    FigurePainter::text(painter, QPointF(cx, top + 24), spaced, 8.6, style::gold,
                        Qt::AlignHCenter | Qt::AlignBottom);
    FigurePainter::text(painter, QPointF(cx, top + 58), page.pieceTitle, style::titleSize,
                        style::inkBlue, Qt::AlignHCenter | Qt::AlignBottom, true, true);
    paintOrnamentRule(painter, top + 78, cx, 46);
}

// Glyphs are drawn one by one at the positions the line breaker gave them, so the spacing of a
// line is fixed before it gets here.
void PagePainter::paintLines(QPainter *painter, const PageSpec &page)
{
    const QFont body = BookFonts::serif(style::bodySize);
    const QFont heading = BookFonts::serif(style::headingSize, true);
    for (const PlacedLine &placed : page.lines) {
        const bool isHeading = placed.role == PlacedLine::Role::Heading;
        painter->setFont(isHeading ? heading : body);
        painter->setPen(isHeading ? style::inkBlue : style::ink);
        if (isHeading) {
            const QPointF mark(placed.baseline.x() + 3,
                               placed.baseline.y() - 0.4 * style::headingSize);
            FigurePainter::sparkle(painter, mark, 3, style::gold);
        }
        // Must be the same indent addHeading takes off the width before breaking; without it the
        // heading would start on top of its star.
        const qreal shift = isHeading ? style::headingIndent : 0;
        const qreal em = isHeading ? style::headingSize : style::bodySize;
        for (const LineGlyph &glyph : placed.line.glyphs) {
            const QPointF at(placed.baseline.x() + shift + glyph.x, placed.baseline.y());
            // drawText runs only when fullWidthMark returns false, so a glyph is not drawn twice.
            if (!FigurePainter::fullWidthMark(painter, at, glyph.text, em))
                painter->drawText(at, glyph.text);
        }
    }
}

// flowPiece has already refused names missing from its list of known figures. captionRect is set
// only for a figure with a caption, hence the test before it is used.
void PagePainter::paintFigures(QPainter *painter, const PageSpec &page)
{
    for (const PlacedFigure &figure : page.figures) {
        FigurePainter::paint(figure.name, painter, figure.rect);
        if (!figure.caption.isEmpty())
            FigurePainter::text(painter, figure.captionRect.center(), figure.caption,
                                style::captionSize, style::muted, Qt::AlignCenter);
    }
}

// Uses the baselines composeContents worked out, so the painted lines match the clickable
// rectangles that go into the manifest.
void PagePainter::paintContents(QPainter *painter, const PageSpec &page)
{
    const QRectF frame = style::textFrame(page.index);
    const qreal cx = frame.center().x();
    FigurePainter::text(painter, QPointF(cx, 92), QStringLiteral("目　錄"), 20, style::inkBlue,
                        Qt::AlignHCenter | Qt::AlignBottom, true, true);
    paintOrnamentRule(painter, 106, cx, 60);

    // Keep equal to the size in composeContents. Its width test leaves 48 units beside the title;
    // less 2 before the title and 5 at each end of the leaders, at least 36 minus the width of the
    // page number remain for the dots.
    const qreal size = 10.2;
    const QFont titleFont = BookFonts::serif(size);
    const QFontMetricsF fm = BookFonts::metrics(titleFont);
    for (const ContentsEntry &entry : page.contents) {
        const qreal baseline = entry.baseline;
        // The number ends 15.4 units into the frame and the title starts at 22.4, so the 7 units
        // between them stay the same for one or two characters.
        FigurePainter::text(painter, QPointF(frame.left() + 2 * size - 5, baseline),
                            PageComposer::chineseNumber(entry.number), 7.6, style::gold,
                            Qt::AlignRight | Qt::AlignBottom);
        const qreal titleX = frame.left() + 2 * size + 2;
        painter->setFont(titleFont);
        // Set again for each entry, because the leaders below switch the pen off.
        painter->setPen(style::ink);
        painter->drawText(QPointF(titleX, baseline), entry.title);
        const QString number = QString::number(entry.page);
        const qreal numberWidth = fm.horizontalAdvance(number);
        painter->drawText(QPointF(frame.right() - numberWidth, baseline), number);
        // Dotted leaders from the title to the page number.
        const qreal from = titleX + fm.horizontalAdvance(entry.title) + 5;
        const qreal to = frame.right() - numberWidth - 5;
        painter->setPen(Qt::NoPen);
        painter->setBrush(FigurePainter::withAlpha(style::gold, 0.75));
        // Dots are set from the right, so they line up from row to row wherever the page numbers
        // are equally wide, and any uneven rest falls next to the title.
        for (qreal x = to; x >= from; x -= 3.4)
            painter->drawEllipse(QPointF(x, baseline - 3), 0.45, 0.45);
    }
}

} // namespace pagerender
