// SPDX-License-Identifier: MIT
// Paints the front and back covers and the stage backdrop from real star positions.
#include "coverpainter.h"

#include "bookfonts.h"
#include "bookstyle.h"
#include "figurepainter.h"
#include "linebreaker.h"
#include "starchart.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace pagerender {

namespace {

// Multiplies layout units by style::imageScale to get pixels, and toSize() rounds to whole ones.
// begin() applies the same scale to the painter, so the two must change together or the drawing no
// longer fills the canvas.
QImage makeCanvas(const QSizeF &units)
{
    QImage image = BookFonts::canvas((units * style::imageScale).toSize());
    image.fill(style::nightDeep);
    return image;
}

// Call once on a fresh painter, before any drawing. After it all coordinates are in layout units,
// and a second call would multiply the scale again.
void begin(QPainter *painter)
{
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter->scale(style::imageScale, style::imageScale);
}

// The spine side of a cover falls into shadow, as a bound book's does.
void paintSpineShade(QPainter *painter, const QRectF &rect, bool spineOnLeft)
{
    const qreal width = 16;
    const QRectF strip = spineOnLeft
        ? QRectF(rect.left(), rect.top(), width, rect.height())
        : QRectF(rect.right() - width, rect.top(), width, rect.height());
    // The gradient starts at the outer edge whichever side the spine is on, so stop 0 is always
    // the spine. Across the 16 units the shadow turns into a faint highlight at 5.6 and fades to
    // nothing at the inner edge.
    QLinearGradient shade(spineOnLeft ? strip.topLeft() : strip.topRight(),
                          spineOnLeft ? strip.topRight() : strip.topLeft());
    shade.setColorAt(0, QColor(0, 0, 0, 120));
    shade.setColorAt(0.35, QColor(255, 255, 255, 14));
    shade.setColorAt(1, QColor(0, 0, 0, 0));
    painter->fillRect(strip, shade);
}

void paintSparkles(QPainter *painter, const QRectF &rect, quint32 seed, int count)
{
    // A generator local to the call makes the pattern depend on the seed alone, not on what was
    // painted earlier. Each sparkle uses three draws, so adding another inside the loop moves all
    // the later sparkles.
    QRandomGenerator random(seed);
    for (int i = 0; i < count; ++i) {
        const QPointF p(rect.left() + random.generateDouble() * rect.width(),
                        rect.top() + random.generateDouble() * rect.height());
        const qreal r = 1.6 + random.generateDouble() * 3.2;
        // The gradient reaches zero alpha at the same radius as the ellipse, r * 2.2, which leaves
        // no visible rim. With r between 1.6 and 4.8 the halo is at most about 10.6 units in
        // radius.
        QRadialGradient halo(p, r * 2.2);
        halo.setColorAt(0, QColor(255, 244, 220, 90));
        halo.setColorAt(1, QColor(255, 244, 220, 0));
        painter->setPen(Qt::NoPen);
        painter->setBrush(halo);
        painter->drawEllipse(p, r * 2.2, r * 2.2);
        FigurePainter::sparkle(painter, p, r, QColor(255, 247, 230, 220));
    }
}

} // namespace

// Must come first on a cover, because the opaque sky gradient covers the whole rect and anything
// already there.
void CoverPainter::paintNight(QPainter *painter, const QRectF &rect, quint32 seed, int stars,
                              qreal glow)
{
    QLinearGradient sky(rect.topLeft(), rect.bottomLeft());
    sky.setColorAt(0, QColor(0x08, 0x0d, 0x22));
    sky.setColorAt(0.6, QColor(0x10, 0x1a, 0x3a));
    sky.setColorAt(1, QColor(0x1c, 0x29, 0x4f));
    painter->fillRect(rect, sky);
    if (glow > 0) {
        // The haze is centred a tenth of the height below the bottom edge with a radius of 0.8
        // heights, so it rises through the lower 70 percent of the rect. A glow of 1 gives a peak
        // alpha of 70; glow must stay below about 3.6 to keep alpha within 255.
        QRadialGradient haze(QPointF(rect.center().x(), rect.bottom() + rect.height() * 0.1),
                             rect.height() * 0.8);
        haze.setColorAt(0, QColor(0x4a, 0x5c, 0x8e, int(70 * glow)));
        haze.setColorAt(1, QColor(0x4a, 0x5c, 0x8e, 0));
        painter->fillRect(rect, haze);
    }
    QRandomGenerator random(seed);
    painter->setPen(Qt::NoPen);
    for (int i = 0; i < stars; ++i) {
        const QPointF p(rect.left() + random.generateDouble() * rect.width(),
                        rect.top() + random.generateDouble() * rect.height());
        const double u = random.generateDouble();
        // The fourth power makes most stars tiny and a few large: u = 0.5 gives a radius of about
        // 0.24, u = 0.9 about 0.66, and the limit is 0.9.
        const qreal r = 0.2 + 0.7 * u * u * u * u;
        QColor c = style::starCream;
        // Alpha runs from 70 to 239, drawn separately from the radius, so small stars can be
        // bright and large ones dim.
        c.setAlpha(70 + int(170 * random.generateDouble()));
        painter->setBrush(c);
        painter->drawEllipse(p, r, r);
    }
}

void CoverPainter::paintBorder(QPainter *painter, const QRectF &rect)
{
    // Without this, drawRect() would fill the frame with whatever brush was used last and hide the
    // finished cover.
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(FigurePainter::withAlpha(style::paleGold, 0.75), 0.8));
    painter->drawRect(rect.adjusted(14, 14, -14, -14));
    painter->setPen(QPen(FigurePainter::withAlpha(style::paleGold, 0.45), 0.4));
    painter->drawRect(rect.adjusted(18, 18, -18, -18));
    for (const QPointF &corner :
         {rect.topLeft() + QPointF(14, 14), rect.topRight() + QPointF(-14, 14),
          rect.bottomLeft() + QPointF(14, -14), rect.bottomRight() + QPointF(-14, -14)})
        FigurePainter::sparkle(painter, corner, 4.5, style::paleGold);
}

// Here x is the centre line of the column and top the upper edge of the first character's cell;
// advance is the distance from one cell to the next. The column is therefore advance times
// text.size() long, which front() relies on when it sizes the gradient and cushion.
void CoverPainter::paintVertical(QPainter *painter, const QString &text, qreal x, qreal top,
                                 qreal size, qreal advance, const QBrush &brush, bool bold)
{
    const QFont font = BookFonts::serif(size, bold);
    const QFontMetricsF fm = BookFonts::metrics(font);
    painter->setFont(font);
    // Text is filled with the pen's brush. A gradient brush is laid out in painter coordinates, so
    // it runs once down the whole column instead of restarting at each character.
    painter->setPen(QPen(brush, 0));
    qreal y = top;
    for (const QChar c : text) {
        const qreal w = fm.horizontalAdvance(c);
        // drawText() takes a baseline, so 0.88 of the size is added to get there from the top of
        // the cell. Half the character's own width is taken off x, which keeps narrow and wide
        // characters on one axis.
        painter->drawText(QPointF(x - w / 2, y + 0.88 * size), QString(c));
        y += advance;
    }
}

// Paints from back to front: sky, chart, sparkles, cushion, lettering, then border and spine
// shade. Moving a step changes what covers what.
QImage CoverPainter::front(const CoverText &text)
{
    QImage image = makeCanvas(style::coverSize);
    QPainter painter(&image);
    begin(&painter);
    const QRectF rect(QPointF(0, 0), style::coverSize);
    paintNight(&painter, rect, 0xc0ffee, 1500, 1);

    // The summer triangle astride the Milky Way: Vega and Altair on either
    // bank, Deneb in the stream, at their true places.
    const StarChart sky(rect, 19.55, 26, 64, -32);
    sky.paintMilkyWay(&painter, 2.6);
    sky.paintFigure(&painter, QStringLiteral("aLyr-aAql-aCyg-aLyr"),
                    FigurePainter::withAlpha(style::paleGold, 0.55), 0.6, true);
    sky.paintFigure(
        &painter,
        QStringLiteral("aLyr-zLyr-dLyr-gLyr-bLyr-zLyr aLyr-eLyr gAql-aAql-bAql aCyg-gCyg-hCyg-bCyg "
                       "dCyg-gCyg-eCyg-zCyg aAql-dAql-zAql"),
        FigurePainter::withAlpha(style::paleGold, 0.35), 0.5);
    // The three corner stars of the triangle are left out of this list because the loop below
    // gives them a halo and a sparkle instead.
    sky.paintStars(&painter,
                   {QStringLiteral("eLyr"), QStringLiteral("zLyr"), QStringLiteral("dLyr"),
                    QStringLiteral("gLyr"), QStringLiteral("bLyr"), QStringLiteral("gAql"),
                    QStringLiteral("bAql"), QStringLiteral("dAql"), QStringLiteral("zAql"),
                    QStringLiteral("gCyg"), QStringLiteral("eCyg"), QStringLiteral("dCyg"),
                    QStringLiteral("bCyg"), QStringLiteral("hCyg"), QStringLiteral("zCyg")},
                   0.3, 1.1);
    for (const QString &id :
         {QStringLiteral("aLyr"), QStringLiteral("aAql"), QStringLiteral("aCyg")}) {
        const QPointF p = sky.at(id);
        QRadialGradient halo(p, 16);
        halo.setColorAt(0, QColor(255, 248, 230, 120));
        halo.setColorAt(1, QColor(255, 248, 230, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(halo);
        painter.drawEllipse(p, 16, 16);
        FigurePainter::sparkle(&painter, p, 6.5, QColor(255, 250, 238));
    }
    // The inset of 30 keeps the sparkle centres inside both border rules, which lie 14 and 18
    // units from the edge.
    paintSparkles(&painter, rect.adjusted(30, 30, -30, -30), 0xabcd, 9);

    // Title down the right-hand side, subtitle beside it.
    const int count = int(text.title.size());
    // Up to five characters are set at 50; longer titles shrink so the column stays 290 units
    // long. Eight characters give a size of 31.25 and an advance of 36.25. The max() guards the
    // division when the title is empty.
    const qreal titleSize = std::min<qreal>(50, 250.0 / std::max(1, count));
    const qreal advance = titleSize * 1.16;
    QLinearGradient goldFill(QPointF(0, 60), QPointF(0, 60 + advance * count));
    goldFill.setColorAt(0, QColor(0xf3, 0xdf, 0xa6));
    goldFill.setColorAt(0.5, QColor(0xe0, 0xbc, 0x6a));
    goldFill.setColorAt(1, QColor(0xc9, 0x9b, 0x48));
    const qreal titleX = rect.right() - 70;
    // A soft dark cushion keeps the title clear of the band behind it.
    const QPointF cushionCentre(titleX - titleSize * 0.4, 62 + advance * count / 2);
    // This is a radius, not a full height: half the column plus 80 units of fade. A five-character
    // title gives 145 + 80 = 225.
    const qreal cushionHeight = advance * count / 2 + 80;
    painter.save();
    painter.translate(cushionCentre);
    // Squeezes a circle into an upright ellipse 95 units in half-width; for a radius of 225 the
    // factor is about 0.42. The translate comes first so the squeeze is about the cushion's
    // centre, and the save and restore keep it from distorting the lettering that follows.
    painter.scale(95 / cushionHeight, 1);
    QRadialGradient cushion(QPointF(0, 0), cushionHeight);
    cushion.setColorAt(0, QColor(8, 13, 34, 150));
    cushion.setColorAt(0.6, QColor(8, 13, 34, 90));
    cushion.setColorAt(1, QColor(8, 13, 34, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(cushion);
    painter.drawEllipse(QPointF(0, 0), cushionHeight, cushionHeight);
    painter.restore();
    paintVertical(&painter, text.title, titleX, 62, titleSize, advance, goldFill, true);
    paintVertical(&painter, text.subtitle, titleX - titleSize * 0.95, 68, 12.5, 15.5,
                  QBrush(QColor(0xe9, 0xe2, 0xd0)), false);

    // Author and imprint at the foot.
    painter.setPen(QPen(FigurePainter::withAlpha(style::paleGold, 0.7), 0.5));
    painter.drawLine(QPointF(rect.center().x() - 60, 470), QPointF(rect.center().x() + 60, 470));
    FigurePainter::text(&painter, QPointF(rect.center().x(), 492),
                        text.author + QStringLiteral("　著"), 13, QColor(0xf1, 0xe8, 0xd2),
                        Qt::AlignHCenter | Qt::AlignBottom, true);
    FigurePainter::text(&painter, QPointF(rect.center().x(), 515), text.imprint, 8, style::paleGold,
                        Qt::AlignHCenter | Qt::AlignBottom);
    paintBorder(&painter, rect);
    // Drawn after the border so the shadow also falls on the outer rule, 14 units in and inside
    // the 16-unit strip.
    paintSpineShade(&painter, rect, true);
    painter.end();
    return image;
}

// If the blurb does not fit, writes a message to *error and returns a null image, so error must
// point to a string. On success *error is left untouched.
QImage CoverPainter::back(const CoverText &text, QString *error)
{
    QImage image = makeCanvas(style::coverSize);
    QPainter painter(&image);
    begin(&painter);
    const QRectF rect(QPointF(0, 0), style::coverSize);
    paintNight(&painter, rect, 0xbeef, 1100, 0.7);

    // The Big Dipper pointing the way to the pole star, above the blurb.
    const StarChart sky(QRectF(rect.left() + 20, 28, rect.width() - 40, 200), 11.8, 71, 76, 45);
    sky.paintFigure(&painter, QStringLiteral("aUMa-bUMa-gUMa-dUMa-aUMa dUMa-eUMa-zUMa-hUMa"),
                    FigurePainter::withAlpha(style::paleGold, 0.5), 0.55);
    sky.paintFigure(&painter, QStringLiteral("bUMa-aUMa-aUMi"),
                    FigurePainter::withAlpha(style::paleGold, 0.35), 0.5, true);
    sky.paintFigure(&painter, QStringLiteral("aUMi-dUMi-eUMi-zUMi-bUMi-gUMi-hUMi-zUMi"),
                    FigurePainter::withAlpha(style::paleGold, 0.3), 0.45);
    sky.paintStars(&painter,
                   {QStringLiteral("aUMa"), QStringLiteral("bUMa"), QStringLiteral("gUMa"),
                    QStringLiteral("dUMa"), QStringLiteral("eUMa"), QStringLiteral("zUMa"),
                    QStringLiteral("hUMa"), QStringLiteral("80UMa"), QStringLiteral("bUMi"),
                    QStringLiteral("gUMi"), QStringLiteral("dUMi"), QStringLiteral("eUMi"),
                    QStringLiteral("zUMi"), QStringLiteral("hUMi")},
                   0.25, 1.25);
    FigurePainter::sparkle(&painter, sky.at(QStringLiteral("aUMi")), 5.5, QColor(255, 250, 238));
    paintSparkles(&painter, rect.adjusted(30, 30, -30, -30), 0xbac4, 5);

    // The blurb on a quiet panel sized to its text.
    const qreal width = 264;
    const qreal size = 10.2;
    const qreal pitch = size * 1.85;
    // Lines are measured with the same font and size that the painter is given below. Change one
    // without the other and the glyph positions no longer match the drawn text.
    const LineBreaker breaker(BookFonts::serif(size), width);
    QList<QList<TextLine>> paragraphs;
    int lineCount = 0;
    for (const QString &paragraph : text.blurb) {
        paragraphs.append(breaker.breakParagraph(paragraph, 2));
        lineCount += int(paragraphs.back().size());
    }
    const qreal padding = 18;
    // Paragraphs are separated by half a character size, with one gap fewer than there are
    // paragraphs. The max() keeps an empty blurb from producing a negative gap.
    const qreal textHeight
        = lineCount * pitch + std::max<qsizetype>(0, paragraphs.size() - 1) * size * 0.5;
    // The last line needs only its character height, so the spare leading, pitch - size = 8.67, is
    // taken off. Ten lines in two paragraphs end at about 459 and fit; eleven reach 478 and are
    // refused.
    const QRectF box(rect.center().x() - width / 2 - padding, 238, width + 2 * padding,
                     textHeight + 2 * padding - (pitch - size));
    // The limit also bounds the foot text, which hangs from the box: its two lines sit at 508 and
    // 528 at the lowest.
    if (box.bottom() > 470) {
        *error
            = QStringLiteral("the blurb is too long for the back cover (%1 lines)").arg(lineCount);
        return {};
    }
    painter.setPen(QPen(FigurePainter::withAlpha(style::paleGold, 0.5), 0.5));
    painter.setBrush(QColor(6, 10, 28, 150));
    painter.drawRoundedRect(box, 4, 4);
    qreal y = box.top() + padding + 0.88 * size;
    painter.setFont(BookFonts::serif(size));
    painter.setPen(QColor(0xee, 0xe6, 0xd2));
    for (const QList<TextLine> &lines : paragraphs) {
        for (const TextLine &line : lines) {
            for (const LineGlyph &glyph : line.glyphs) {
                const QPointF at(box.left() + padding + glyph.x, y);
                // Only glyphs that fullWidthMark() turns down go through drawText(); drawing both
                // would print a mark twice.
                if (!FigurePainter::fullWidthMark(&painter, at, glyph.text, size))
                    painter.drawText(at, glyph.text);
            }
            y += pitch;
        }
        // Also added after the last paragraph, which does no harm because the foot is placed from
        // the box and not from y.
        y += size * 0.5;
    }

    const qreal foot = box.bottom() + 38;
    FigurePainter::text(&painter, QPointF(rect.center().x(), foot), text.title, 15, style::paleGold,
                        Qt::AlignHCenter | Qt::AlignBottom, true, true);
    FigurePainter::text(&painter, QPointF(rect.center().x(), foot + 20),
                        text.author + QStringLiteral("　著　·　") + text.imprint, 8,
                        QColor(0xd8, 0xd0, 0xbc), Qt::AlignHCenter | Qt::AlignBottom);
    paintBorder(&painter, rect);
    // The back cover is bound along its right edge, so the shade is mirrored from the front's.
    paintSpineShade(&painter, rect, false);
    painter.end();
    return image;
}

QImage CoverPainter::stage()
{
    QImage image = makeCanvas(style::stageSize);
    QPainter painter(&image);
    begin(&painter);
    const QRectF rect(QPointF(0, 0), style::stageSize);
    // Calm on purpose: a dim glow behind the book, a few faint stars at the edges.
    QRadialGradient glow(rect.center() + QPointF(0, 40), 560);
    // All stops are opaque, and beyond the 560-unit radius the last colour carries on, so this one
    // fill covers the entire stage.
    glow.setColorAt(0, QColor(0x1c, 0x27, 0x48));
    glow.setColorAt(0.6, QColor(0x12, 0x1a, 0x33));
    glow.setColorAt(1, QColor(0x0a, 0x0f, 0x20));
    painter.fillRect(rect, glow);
    QRandomGenerator random(0x57a9e);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 420; ++i) {
        const QPointF p(random.generateDouble() * rect.width(),
                        random.generateDouble() * rect.height());
        const double u = random.generateDouble();
        QColor c = style::starCream;
        // Alpha stays between 25 and 94, well under the covers' 70 to 239, so these stars remain
        // fainter.
        c.setAlpha(25 + int(70 * random.generateDouble()));
        painter.setBrush(c);
        const qreal r = 0.3 + 0.6 * u * u * u;
        painter.drawEllipse(p, r, r);
    }
    // The painter has to finish before the pixels are edited directly; the noise then lands on the
    // complete picture, one value per image pixel rather than per layout unit.
    painter.end();
    // A whisper of noise keeps the wide, dark gradient from banding into rings.
    QRandomGenerator dither(0xd17e);
    for (int y = 0; y < image.height(); ++y) {
        // Treating a row as QRgb values requires a format of 32 bits per pixel from
        // BookFonts::canvas().
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Gives -1, 0 or 1. The same step goes to red, green and blue, so the noise alters
            // brightness and adds no coloured specks.
            const int n = int(dither.bounded(3)) - 1;
            const QRgb c = row[x];
            // The clamp matters at the ends of the range: a channel at 0 with a step of -1 would
            // otherwise wrap to 255 inside qRgb(). qRgb() also sets the pixel fully opaque.
            row[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                          std::clamp(qBlue(c) + n, 0, 255));
        }
    }
    return image;
}

} // namespace pagerender
