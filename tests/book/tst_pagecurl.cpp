// SPDX-License-Identifier: MIT
// The page-turn painter: easing, flat ends, the halfway leaf, extra leaves and the hard cover.
#include "book/pagecurl.h"
#include "movie/imageclip.h"

#include <QtTest>
#include <cmath>

namespace {

const QRectF leftPage(14.2, 7.5, 377, 535);
const QRectF rightPage(405.6, 7.5, 377, 535);
const QRectF frontCover(QPointF(400.8, -1), QSizeF(396, 552));
const QRectF backCover(QPointF(0, -1), QSizeF(396, 552));
constexpr double spineX = 398.4;
constexpr double scale = 1.8;
const QColor paper(0xf7, 0xf1, 0xe3);

// Solid test colours, told apart by hue so that shading does not matter.
const QColor stayColour(210, 50, 50);
const QColor frontColour(50, 170, 50);
const QColor backColour(50, 60, 210);
const QColor newLeftColour(200, 180, 30);
const QColor newRightColour(190, 40, 190);
const QColor coverColour(230, 130, 40);
const QColor insideColour(40, 160, 150);
const QColor underColour(110, 90, 150);

QImage solid(const QColor &colour)
{
    QImage image(QSize(679, 963), QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Four quadrants, so that a picture turned or mirrored shows.
const QColor quadrantColours[4]
    = {QColor(220, 40, 40), QColor(40, 200, 40), QColor(40, 40, 220),
       QColor(220, 200, 30)}; // top left, top right, bottom left, bottom right

// Colour running both ways and see-through, so that a band drawn twice, left
// out or shifted by a pixel shows.
QImage ramp(int seed)
{
    QImage image(QSize(679, 963), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    QLinearGradient across(0, 0, image.width(), 0);
    across.setColorAt(0, QColor(40 * seed, 200, 90, 170));
    across.setColorAt(1, QColor(230, 40 * seed, 160, 170));
    p.fillRect(image.rect(), across);
    QLinearGradient down(0, 0, 0, image.height());
    down.setColorAt(0, QColor(0, 0, 0, 0));
    down.setColorAt(1, QColor(0, 0, 80, 120));
    p.fillRect(image.rect(), down);
    return image;
}

QImage quadrants()
{
    QImage image(QSize(679, 963), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    const int w = image.width() / 2;
    const int h = image.height() / 2;
    p.fillRect(0, 0, w, h, quadrantColours[0]);
    p.fillRect(w, 0, image.width() - w, h, quadrantColours[1]);
    p.fillRect(0, h, w, image.height() - h, quadrantColours[2]);
    p.fillRect(w, h, image.width() - w, image.height() - h, quadrantColours[3]);
    return image;
}

struct Named
{
    QChar name;
    QColor colour;
};

// The book at stage scale 1.8 on a raster image, with room around the covers.
struct Canvas
{
    QImage image {QSize(int(800 * scale), int(640 * scale)), QImage::Format_ARGB32_Premultiplied};

    Canvas() { image.fill(QColor(130, 110, 0)); }

    static void place(QPainter &painter)
    {
        painter.scale(scale, scale);
        painter.translate(0, 40);
    }

    void paintSpread(const QColor &left, const QColor &right)
    {
        QPainter p(&image);
        place(p);
        p.fillRect(leftPage, left);
        p.fillRect(rightPage, right);
    }

    QColor at(const QPointF &logical) const
    {
        return image.pixelColor(int(logical.x() * scale), int((logical.y() + 40) * scale));
    }

    // The nearest colour by hue; greys (paper) and near-black edges apart.
    static QChar classify(const QColor &c, const QList<Named> &palette)
    {
        const int hi = std::max({c.red(), c.green(), c.blue()});
        const int lo = std::min({c.red(), c.green(), c.blue()});
        if (hi < 60)
            return QLatin1Char('d');
        if (hi - lo < hi / 4)
            return QLatin1Char('p'); // paper, white, or either in shadow
        auto chroma = [](const QColor &x) {
            const double sum = std::max(1, x.red() + x.green() + x.blue());
            return std::array<double, 3> {x.red() / sum, x.green() / sum, x.blue() / sum};
        };
        const auto a = chroma(c);
        QChar best;
        double bestDistance = 1e9;
        for (const Named &n : palette) {
            const auto b = chroma(n.colour);
            const double d
                = std::pow(a[0] - b[0], 2) + std::pow(a[1] - b[1], 2) + std::pow(a[2] - b[2], 2);
            if (d < bestDistance) {
                bestDistance = d;
                best = n.name;
            }
        }
        return best;
    }

    // The colours met along a row, one letter a run; runs of less than three
    // pixels (edge smoothing, outlines) are left out.
    QString runs(double y, double fromX, double toX, const QList<Named> &palette) const
    {
        const int row = int((y + 40) * scale);
        const int a = int(fromX * scale);
        const int b = int(toX * scale);
        const int step = a <= b ? 1 : -1;
        QList<QPair<QChar, int>> found;
        for (int x = a; x != b; x += step) {
            const QChar c = classify(image.pixelColor(x, row), palette);
            if (!found.isEmpty() && found.last().first == c)
                ++found.last().second;
            else
                found.append({c, 1});
        }
        QString out;
        for (const auto &run : found) {
            if (run.second >= 3 && (out.isEmpty() || out.back() != run.first))
                out += run.first;
        }
        return out;
    }

    // How many pixels of a column have the given colour.
    int columnCount(double x, QChar which, const QList<Named> &palette) const
    {
        const int column = int(x * scale);
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            count += classify(image.pixelColor(column, y), palette) == which;
        return count;
    }
};

bool near(const QColor &a, const QColor &b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

QString describe(const QColor &c)
{
    return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

const QList<Named> softPalette {{QLatin1Char('S'), stayColour},
                                {QLatin1Char('F'), frontColour},
                                {QLatin1Char('B'), backColour},
                                {QLatin1Char('L'), newLeftColour},
                                {QLatin1Char('R'), newRightColour}};
const QList<Named> hardPalette {{QLatin1Char('C'), coverColour},
                                {QLatin1Char('I'), insideColour},
                                {QLatin1Char('U'), underColour}};

void paintSoft(Canvas &canvas, bool forward, double t, const QImage &stay, const QImage &front,
               const QImage &back, int extraLeaves = 0)
{
    QPainter p(&canvas.image);
    Canvas::place(p);
    book::paintSoftTurn(p, leftPage, rightPage, forward, t, stay, front, back, extraLeaves);
}

} // namespace

class TestPageCurl : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void easesFromRestToLanding();
    void softTurnAtRestAndLandedIsFlat_data();
    void softTurnAtRestAndLandedIsFlat();
    void softTurnLeavesTheRestAsItWas_data();
    void softTurnLeavesTheRestAsItWas();
    void softTurnHalfway_data();
    void softTurnHalfway();
    void softTurnBackStaysUpright_data();
    void softTurnBackStaysUpright();
    void extraLeavesShowTheirEdges_data();
    void extraLeavesShowTheirEdges();
    void blankPagesArePaper_data();
    void blankPagesArePaper();
    void hardTurn_data();
    void hardTurn();
    void aStripeShowsWhatTheWholeShows_data();
    void aStripeShowsWhatTheWholeShows();
};

void TestPageCurl::easesFromRestToLanding()
{
    QCOMPARE(book::turnEasing(0), 0.0);
    QCOMPARE(book::turnEasing(1), 1.0);
    QCOMPARE(book::turnEasing(-0.5), 0.0);
    QCOMPARE(book::turnEasing(1.5), 1.0);
    QVERIFY(std::abs(book::turnEasing(0.5) - 0.5) < 1e-9);
    double last = 0;
    for (int i = 1; i <= 100; ++i) {
        const double e = book::turnEasing(i / 100.0);
        QVERIFY2(e > last, qPrintable(QStringLiteral("not rising at %1").arg(i / 100.0)));
        last = e;
    }
    // Eased: slow out of rest and into landing.
    QVERIFY(book::turnEasing(0.05) < 0.05);
    QVERIFY(book::turnEasing(0.95) > 0.95);
}

void TestPageCurl::softTurnAtRestAndLandedIsFlat_data()
{
    QTest::addColumn<bool>("forward");
    QTest::addColumn<double>("t");
    QTest::addColumn<int>("extraLeaves");
    QTest::newRow("forward at rest") << true << 0.0 << 0;
    QTest::newRow("forward at rest, jump") << true << 0.0 << 3;
    QTest::newRow("forward before start") << true << -0.2 << 0;
    QTest::newRow("forward landed") << true << 1.0 << 0;
    QTest::newRow("forward landed, jump") << true << 1.0 << 3;
    QTest::newRow("forward past landing") << true << 1.3 << 0;
    QTest::newRow("back at rest") << false << 0.0 << 0;
    QTest::newRow("back at rest, jump") << false << 0.0 << 2;
    QTest::newRow("back landed") << false << 1.0 << 0;
    QTest::newRow("back landed, jump") << false << 1.0 << 2;
}

void TestPageCurl::softTurnAtRestAndLandedIsFlat()
{
    QFETCH(bool, forward);
    QFETCH(double, t);
    QFETCH(int, extraLeaves);
    // Different pictures on every page, so a page in the wrong place shows.
    const QImage stay = quadrants();
    const QImage front = quadrants().mirrored(true, false);
    const QImage back = quadrants().mirrored(false, true);
    const QRectF &turning = forward ? rightPage : leftPage;
    const QRectF &other = forward ? leftPage : rightPage;

    Canvas canvas;
    canvas.paintSpread(newLeftColour, newRightColour);
    paintSoft(canvas, forward, t, stay, front, back, extraLeaves);

    Canvas expected;
    expected.paintSpread(newLeftColour, newRightColour);
    {
        QPainter p(&expected.image);
        Canvas::place(p);
        // Pages lie flat as the book draws them.
        if (t <= 0) {
            movie::ImageClip::drawImage(p, other, stay);
            movie::ImageClip::drawImage(p, turning, front);
        } else {
            movie::ImageClip::drawImage(p, other, back); // the stay page wholly covered
        }
    }
    QCOMPARE(canvas.image, expected.image);
}

void TestPageCurl::softTurnLeavesTheRestAsItWas_data()
{
    QTest::addColumn<bool>("forward");
    QTest::newRow("forward") << true;
    QTest::newRow("back") << false;
}

void TestPageCurl::softTurnLeavesTheRestAsItWas()
{
    QFETCH(bool, forward);
    const QImage stay = ramp(1);
    const QImage front = ramp(2);
    const QRectF &turning = forward ? rightPage : leftPage;
    const QRectF &other = forward ? leftPage : rightPage;

    Canvas canvas;
    canvas.paintSpread(newLeftColour, newRightColour);
    paintSoft(canvas, forward, 0.3, stay, front, solid(backColour));
    Canvas expected;
    expected.paintSpread(newLeftColour, newRightColour);
    {
        QPainter p(&expected.image);
        Canvas::place(p);
        movie::ImageClip::drawImage(p, other, stay);
        movie::ImageClip::drawImage(p, turning, front);
    }
    // A third of the way the leaf is still far from the spine: the stay page
    // and the front next to the spine are exactly as drawn flat.
    const double strip = 0.3 * turning.width();
    const QRectF untouched[]
        = {other,
           forward ? QRectF(turning.left(), turning.top(), strip, turning.height())
                   : QRectF(turning.right() - strip, turning.top(), strip, turning.height())};
    for (const QRectF &r : untouched) {
        const QRect device
            = QRectF(r.x() * scale, (r.y() + 40) * scale, r.width() * scale, r.height() * scale)
                  .toAlignedRect();
        QCOMPARE(canvas.image.copy(device), expected.image.copy(device));
    }
}

void TestPageCurl::softTurnHalfway_data()
{
    QTest::addColumn<bool>("forward");
    QTest::addColumn<bool>("blankBack");
    QTest::addColumn<QString>("expected"); // spine to outer edge
    QTest::newRow("forward") << true << false << "FBR";
    QTest::newRow("back") << false << false << "FBL";
    QTest::newRow("forward, blank back") << true << true << "FpR";
    QTest::newRow("back, blank back") << false << true << "FpL";
}

void TestPageCurl::softTurnHalfway()
{
    QFETCH(bool, forward);
    QFETCH(bool, blankBack);
    QFETCH(QString, expected);
    Canvas canvas;
    canvas.paintSpread(newLeftColour, newRightColour);
    paintSoft(canvas, forward, 0.5, solid(stayColour), solid(frontColour),
              blankBack ? QImage() : solid(backColour));

    const QRectF &turning = forward ? rightPage : leftPage;
    const QRectF &other = forward ? leftPage : rightPage;
    const double inner = forward ? turning.left() : turning.right();
    const double outer = forward ? turning.right() : turning.left();
    // From the spine out: the front still lying flat, the leaf's back folded
    // over it, then the new page laid bare beyond the fold.
    for (const double f : {0.1, 0.5, 0.97}) {
        const double y = turning.top() + f * turning.height();
        QString found = canvas.runs(y, inner, outer, softPalette);
        found.remove(QLatin1Char('d')); // outlines
        if (!blankBack)
            found.remove(QLatin1Char('p'));
        QVERIFY2(
            found == expected,
            qPrintable(QStringLiteral("row %1: %2 instead of %3").arg(y).arg(found, expected)));
    }
    // The other side has not been reached yet.
    const QString stay = canvas.runs(other.center().y(), other.left(), other.right(), softPalette);
    QCOMPARE(stay, QStringLiteral("S"));
    // The revealed page lies in shadow at the fold and comes out of it
    // further away.
    const double y = turning.center().y();
    const QColor outerEdge = canvas.at(QPointF(outer + (forward ? -3 : 3), y));
    QVERIFY2(near(outerEdge, forward ? newRightColour : newLeftColour, 4),
             qPrintable(describe(outerEdge)));
}

void TestPageCurl::softTurnBackStaysUpright_data()
{
    QTest::addColumn<bool>("forward");
    QTest::addColumn<double>("t");
    QTest::newRow("forward, a third of the way") << true << 0.35;
    QTest::newRow("forward nearly landed") << true << 0.97;
    QTest::newRow("back, a third of the way") << false << 0.35;
    QTest::newRow("back nearly landed") << false << 0.97;
}

void TestPageCurl::softTurnBackStaysUpright()
{
    QFETCH(bool, forward);
    QFETCH(double, t);
    Canvas canvas;
    canvas.paintSpread(Qt::white, Qt::white);
    paintSoft(canvas, forward, t, QImage(), QImage(), quadrants());

    const QList<Named> palette {{QLatin1Char('0'), quadrantColours[0]},
                                {QLatin1Char('1'), quadrantColours[1]},
                                {QLatin1Char('2'), quadrantColours[2]},
                                {QLatin1Char('3'), quadrantColours[3]}};
    const QRectF &turning = forward ? rightPage : leftPage;
    const QRectF &other = forward ? leftPage : rightPage;
    if (t > 0.9) {
        // Nearly landed: each quarter of the back lies over the same quarter
        // of the other page.
        const double qx[2] = {other.left() + other.width() / 4, other.right() - other.width() / 4};
        const double qy[2]
            = {other.top() + other.height() / 4, other.bottom() - other.height() / 4};
        for (int i = 0; i < 4; ++i) {
            const QColor c = canvas.at(QPointF(qx[i % 2], qy[i / 2]));
            QVERIFY2(near(c, quadrantColours[i], 12),
                     qPrintable(QStringLiteral("quarter %1: %2").arg(i).arg(describe(c))));
        }
        return;
    }
    // The folded corner is the back's outer corner: only its outer quarters
    // show yet, the bottom one low down and the top one high up.
    const QChar low = forward ? QLatin1Char('2') : QLatin1Char('3');
    const QChar high = forward ? QLatin1Char('0') : QLatin1Char('1');
    auto backRuns = [&](double y) {
        QString found = canvas.runs(y, turning.left(), turning.right(), palette);
        found.remove(QLatin1Char('p')); // the paper front and the page beneath
        return found;
    };
    QCOMPARE(backRuns(turning.bottom() - 20), QString(low));
    QCOMPARE(backRuns(turning.top() + 20), QString(high));
}

void TestPageCurl::extraLeavesShowTheirEdges_data()
{
    QTest::addColumn<bool>("forward");
    QTest::newRow("forward") << true;
    QTest::newRow("back") << false;
}

void TestPageCurl::extraLeavesShowTheirEdges()
{
    QFETCH(bool, forward);
    auto paperPixels = [&](int extraLeaves) {
        Canvas canvas;
        canvas.paintSpread(newLeftColour, newRightColour);
        paintSoft(canvas, forward, 0.5, solid(stayColour), solid(frontColour), solid(backColour),
                  extraLeaves);
        int count = 0;
        for (const QRectF &page : {leftPage, rightPage}) {
            for (double y = page.top(); y < page.bottom(); y += 1 / scale) {
                for (double x = page.left(); x < page.right(); x += 1 / scale)
                    count += Canvas::classify(canvas.at(QPointF(x, y)), softPalette) == u'p';
            }
        }
        return count;
    };
    const int none = paperPixels(0);
    const int one = paperPixels(1);
    const int three = paperPixels(3);
    // Each further leaf shows a strip of page edge past the top leaf, a few
    // pixels wide along the leaf's free edges.
    QVERIFY2(one > none + 1000, qPrintable(QStringLiteral("%1 / %2").arg(none).arg(one)));
    QVERIFY2(three > one + 1000, qPrintable(QStringLiteral("%1 / %2").arg(one).arg(three)));
}

void TestPageCurl::blankPagesArePaper_data()
{
    QTest::addColumn<bool>("hard");
    QTest::addColumn<double>("t");
    QTest::addColumn<int>("blank"); // 0 stay or front cover, 1 front, 2 back
    QTest::addColumn<QPointF>("probe");
    QTest::newRow("stay page") << false << 0.0 << 0 << leftPage.center();
    QTest::newRow("turning front") << false << 0.0 << 1 << rightPage.center();
    QTest::newRow("landed back") << false << 1.0 << 2 << leftPage.center();
    QTest::newRow("landed back, corner") << false << 1.0 << 2 << leftPage.topLeft() + QPointF(1, 1);
    QTest::newRow("cover front") << true << 0.0 << 1 << frontCover.center();
    QTest::newRow("cover back") << true << 1.0 << 2 << backCover.center();
}

void TestPageCurl::blankPagesArePaper()
{
    QFETCH(bool, hard);
    QFETCH(double, t);
    QFETCH(int, blank);
    QFETCH(QPointF, probe);
    Canvas canvas;
    canvas.paintSpread(newLeftColour, newRightColour);
    auto picture = [&](int which, const QColor &colour) {
        return which == blank ? QImage() : solid(colour);
    };
    if (hard) {
        QPainter p(&canvas.image);
        Canvas::place(p);
        book::paintHardTurn(p, frontCover, backCover, spineX, t, picture(1, coverColour),
                            picture(2, insideColour));
    } else {
        paintSoft(canvas, true, t, picture(0, stayColour), picture(1, frontColour),
                  picture(2, backColour));
    }
    const QColor c = canvas.at(probe);
    QVERIFY2(near(c, paper, 2), qPrintable(describe(c)));
}

void TestPageCurl::hardTurn_data()
{
    QTest::addColumn<bool>("opening"); // right to left, as the front cover opens
    QTest::addColumn<double>("t");
    for (const bool opening : {true, false}) {
        const char *way = opening ? "right to left" : "left to right";
        for (const double t : {0.0, 0.25, 0.75, 1.0})
            QTest::addRow("%s at %g", way, t) << opening << t;
    }
}

void TestPageCurl::hardTurn()
{
    QFETCH(bool, opening);
    QFETCH(double, t);
    const QRectF from = opening ? frontCover : backCover;
    const QRectF to = opening ? backCover : frontCover;
    Canvas canvas;
    {
        QPainter p(&canvas.image);
        Canvas::place(p);
        p.fillRect(QRectF(-10, -40, 820, 640), underColour);
        book::paintHardTurn(p, from, to, spineX, t, solid(coverColour), solid(insideColour));
    }
    const double y = from.center().y();
    const QString row = canvas.runs(y, 0, 800, hardPalette);
    const auto inset = [](const QRectF &r) {
        return r.adjusted(2, 2, -2, -2);
    };

    if (t == 0.0 || t == 1.0) {
        // Flat: the face lies exactly in place, nothing else is touched.
        const QRectF lies = inset(t == 0.0 ? from : to);
        const QColor face = t == 0.0 ? coverColour : insideColour;
        for (const QPointF &p : {lies.topLeft(), lies.topRight(), lies.bottomLeft(),
                                 lies.bottomRight(), lies.center()})
            QVERIFY2(canvas.at(p) == face, qPrintable(describe(canvas.at(p))));
        const QPointF free = (t == 0.0 ? to : from).center();
        QVERIFY2(canvas.at(free) == underColour, qPrintable(describe(canvas.at(free))));
        return;
    }

    // Standing up: foreshortened on its own side of the spine, the far edge
    // taller than the hinge, one face only, the uncovered part still shown.
    const bool rising = t < 0.5;
    const QRectF side = rising ? from : to;
    const QChar face = rising ? QLatin1Char('C') : QLatin1Char('I');
    const QChar hidden = rising ? QLatin1Char('I') : QLatin1Char('C');
    QVERIFY2(!row.contains(hidden), qPrintable(row));
    QVERIFY2(row.contains(face), qPrintable(row));
    const bool onRight = side.center().x() > spineX;
    const double hinge = onRight ? side.left() + 6 : side.right() - 6;
    const double outerEdge = onRight ? side.right() - 6 : side.left() + 6;
    QCOMPARE(Canvas::classify(canvas.at(QPointF(hinge, y)), hardPalette), face);
    QCOMPARE(Canvas::classify(canvas.at(QPointF(outerEdge, y)), hardPalette), QLatin1Char('U'));

    // The far end of the face along the middle row.
    const int step = onRight ? 1 : -1;
    double far = hinge;
    while (Canvas::classify(canvas.at(QPointF(far + step, y)), hardPalette) == face)
        far += step;
    QVERIFY2(std::abs(far - spineX) < 0.97 * side.width(), qPrintable(QString::number(far)));
    QVERIFY2(std::abs(far - spineX) > 0.5 * side.width(), qPrintable(QString::number(far)));
    const int nearHeight = canvas.columnCount(hinge, face, hardPalette);
    const int farHeight = canvas.columnCount(far - 3 * step, face, hardPalette);
    QVERIFY2(std::abs(nearHeight - side.height() * scale) < 6,
             qPrintable(QString::number(nearHeight)));
    QVERIFY2(farHeight > nearHeight * 1.015,
             qPrintable(QStringLiteral("far %1, near %2").arg(farHeight).arg(nearHeight)));
}

// A frame is painted a stripe of rows at a time, and each stripe leaves out
// the bands, slabs and outlines that lie wholly outside it. Put together, the
// stripes show what one painting of the whole does. Where an aliased edge
// crosses a row the raster engine may put it a pixel over when the clip
// starts elsewhere, so a few pixels a row may differ; a band left out where
// it shows differs along its whole width.
void TestPageCurl::aStripeShowsWhatTheWholeShows_data()
{
    QTest::addColumn<QString>("kind"); // soft, held or hard
    QTest::addColumn<bool>("forward");
    QTest::addColumn<double>("t");
    QTest::addColumn<int>("rows"); // device rows a stripe
    for (const bool forward : {true, false}) {
        for (const double t : {0.15, 0.5, 0.85})
            QTest::addRow("soft %s at %g", forward ? "forward" : "back", t)
                << QStringLiteral("soft") << forward << t << (t == 0.5 ? 37 : 180);
        QTest::addRow("held %s", forward ? "forward" : "back")
            << QStringLiteral("held") << forward << 0.3 << 64;
        for (const double t : {0.25, 0.75})
            QTest::addRow("hard %s at %g", forward ? "opening" : "closing", t)
                << QStringLiteral("hard") << forward << t << 45;
    }
}

void TestPageCurl::aStripeShowsWhatTheWholeShows()
{
    QFETCH(QString, kind);
    QFETCH(bool, forward);
    QFETCH(double, t);
    QFETCH(int, rows);
    const QImage stay = ramp(1);
    const QImage front = ramp(2);
    const QImage back = quadrants();
    auto paint = [&](QPainter &p) {
        Canvas::place(p);
        p.fillRect(QRectF(-10, -40, 820, 640), underColour);
        if (kind == QLatin1String("hard")) {
            book::paintHardTurn(p, forward ? frontCover : backCover,
                                forward ? backCover : frontCover, spineX, t, back, front);
        } else if (kind == QLatin1String("held")) {
            const QRectF &turning = forward ? rightPage : leftPage;
            const QPointF corner(forward ? turning.right() - 120 : turning.left() + 120,
                                 turning.bottom() - 60);
            book::paintSoftTurnAt(p, leftPage, rightPage, forward, corner, stay, front, back);
        } else {
            book::paintSoftTurn(p, leftPage, rightPage, forward, t, stay, front, back, 2);
        }
    };
    Canvas whole;
    {
        QPainter p(&whole.image);
        paint(p);
    }
    Canvas striped;
    for (int top = 0; top < striped.image.height(); top += rows) {
        QPainter p(&striped.image);
        p.setClipRect(QRect(0, top, striped.image.width(), rows));
        paint(p);
    }
    int worstRow = -1;
    int worst = 0;
    for (int y = 0; y < whole.image.height(); ++y) {
        int differ = 0;
        for (int x = 0; x < whole.image.width(); ++x)
            differ += !near(whole.image.pixelColor(x, y), striped.image.pixelColor(x, y), 8);
        if (differ > worst) {
            worst = differ;
            worstRow = y;
        }
    }
    QVERIFY2(worst <= 6,
             qPrintable(QStringLiteral("%1 pixels differ in row %2").arg(worst).arg(worstRow)));
}

QTEST_MAIN(TestPageCurl)
#include "tst_pagecurl.moc"
