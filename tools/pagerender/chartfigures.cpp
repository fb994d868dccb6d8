// SPDX-License-Identifier: MIT
// Draws the sample book's star-chart figures by name.
#include "chartfigures.h"

#include "bookstyle.h"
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

// Draws star charts as vector figures, one function per figure, each filling a given rectangle
// with a given painter. A typical function builds a StarChart for that rectangle, calls open() to
// paint the background and start clipping, lays down guide lines, constellations and labels, and
// ends with close(). Later strokes cover earlier ones, so the order of calls is part of the
// picture. Random details come from generators with constant seeds, which makes them repeatable.
// ChartFigures::drawers() pairs the functions with their names and is the way in from outside.
constexpr double deg = M_PI / 180.0;
// In degrees. It tilts ecliptic coordinates into equatorial ones and puts the ecliptic pole at
// declination 90 - 23.4393 = 66.5607.
constexpr double obliquity = 23.4393;

// The colour is built on the first call and then shared by reference, so callers must not expect a
// fresh copy.
const QColor &lineColour()
{
    static const QColor c = FigurePainter::withAlpha(style::paleGold, 0.62);
    return c;
}

const QColor &nameColour()
{
    static const QColor c = FigurePainter::withAlpha(style::starCream, 0.72);
    return c;
}

// Spaces separate chains and hyphens separate the stars within one. Ids come back in order of
// first appearance without repeats: "aLyr-zLyr-dLyr-gLyr-bLyr-zLyr aLyr-eLyr" mentions eight stars
// and yields six. A star where several lines meet is therefore painted once, not several times
// over itself.
QStringList idsIn(const QString &chains)
{
    QStringList ids;
    for (const QString &chain : chains.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        for (const QString &id : chain.split(QLatin1Char('-'))) {
            if (!ids.contains(id))
                ids.append(id);
        }
    }
    return ids;
}

// Leaves one save() outstanding and the panel's clip in force, so each call must be matched by
// close() or by a restore() of the caller's own. The Milky Way goes on before the field stars so
// that the stars lie over it; a strength of 0 leaves it out.
void open(QPainter *p, const StarChart &chart, int fieldStars, quint32 seed, double milkyWay = 0)
{
    chart.paintPanel(p);
    p->save();
    chart.clipToPanel(p);
    if (milkyWay > 0)
        chart.paintMilkyWay(p, milkyWay);
    chart.paintFieldStars(p, fieldStars, seed);
}

void close(QPainter *p, const StarChart &chart, Qt::Corner compass = Qt::BottomRightCorner,
           bool withCompass = true)
{
    // Undoes the save() made in open(). This drops the clip and any pen or brush set by the figure
    // before the compass and frame are drawn, so the frame is not cut at the panel's edge.
    p->restore();
    if (withCompass)
        chart.paintCompass(p, compass);
    chart.paintFrame(p);
}

// Lines go first and stars second, so the star discs cover the line ends. The same chain string
// feeds both steps, which keeps lines and stars in agreement.
void constellation(QPainter *p, const StarChart &chart, const QString &chains, double tint = 0.35,
                   double boost = 1)
{
    chart.paintFigure(p, chains, lineColour(), 0.55);
    chart.paintStars(p, idsIn(chains), tint, boost);
}

// Centres the text on a place in the sky, with right ascension in hours and declination in
// degrees. The places passed in are chosen by hand to fall beside the constellation.
void name(QPainter *p, const StarChart &chart, double ra, double dec, const QString &text,
          qreal size = 6.8)
{
    FigurePainter::text(p, chart.project(ra, dec), text, size, nameColour(), Qt::AlignCenter);
}

// Ecliptic (longitude, latitude) in degrees to equatorial (hours, degrees).
void eclipticToEquatorial(double lambda, double beta, double *ra, double *dec)
{
    // A check on the formulas: longitude 90 and latitude 66.5607 give sin(dec) = cos²e + sin²e =
    // 1, so declination 90, the celestial pole. The pole of the year 2000 in precession() depends
    // on this case.
    const double l = lambda * deg;
    const double b = beta * deg;
    const double e = obliquity * deg;
    *dec = std::asin(std::sin(b) * std::cos(e) + std::cos(b) * std::sin(e) * std::sin(l)) / deg;
    double a = std::atan2(std::sin(l) * std::cos(e) - std::tan(b) * std::sin(e), std::cos(l)) / deg;
    // atan2 returns -180 to 180 degrees. Shifting the negative half gives hours from 0 up to 24:
    // -90 becomes 270, or 18 h.
    if (a < 0)
        a += 360;
    *ra = a / 15;
}

// A meteor: faint where it lit up, bright at its head, pointing away from the radiant.
void meteor(QPainter *p, const QPointF &from, const QPointF &to, qreal width)
{
    QLinearGradient trail(from, to);
    trail.setColorAt(0, QColor(255, 246, 220, 0));
    trail.setColorAt(0.8, QColor(255, 246, 220, 150));
    trail.setColorAt(1, QColor(255, 252, 240, 255));
    const QLineF line(from, to);
    // A unit vector at right angles to the trail. If both ends coincide, the lower bound on the
    // length makes this a zero vector instead of a division by zero.
    const QPointF n = QPointF(-line.dy(), line.dx()) / std::max<qreal>(line.length(), 0.001);
    QPolygonF wedge;
    // A triangle with its point at the start and its base at the head; the base is twice the given
    // width.
    wedge << from << to + n * width << to - n * width;
    p->setPen(Qt::NoPen);
    p->setBrush(trail);
    p->drawPolygon(wedge);
    // A round dot hides the flat base of the wedge.
    p->setBrush(QColor(255, 252, 240));
    p->drawEllipse(to, width * 0.9, width * 0.9);
}

// The gradient reaches full transparency at the same radius as the ellipse, so the cloud has no
// visible rim. The painter keeps the empty pen and the gradient brush afterwards; callers that go
// on to stroke lines must set their own.
void nebulaPuff(QPainter *p, const QPointF &centre, qreal radius, const QColor &colour, qreal alpha)
{
    QRadialGradient g(centre, radius);
    g.setColorAt(0, FigurePainter::withAlpha(colour, alpha));
    g.setColorAt(1, FigurePainter::withAlpha(colour, 0));
    p->setPen(Qt::NoPen);
    p->setBrush(g);
    p->drawEllipse(centre, radius, radius);
}

// ---------------------------------------------------------------------------

void summerTriangle(QPainter *p, const QRectF &r)
{
    // The arguments are the centre in hours and degrees and then the field in degrees; a turn in
    // degrees may follow, as in dipperPointers().
    const StarChart chart(r, 19.75, 21.5, 80);
    open(p, chart, 200, 101, 1.6);
    // The chain ends on its first star to close the triangle. It is drawn before the
    // constellations, so their lines and stars lie on top.
    chart.paintFigure(p, QStringLiteral("aLyr-aAql-aCyg-aLyr"),
                      FigurePainter::withAlpha(style::paleGold, 0.9), 0.7, true);
    constellation(p, chart, QStringLiteral("aLyr-zLyr-dLyr-gLyr-bLyr-zLyr aLyr-eLyr"));
    constellation(p, chart,
                  QStringLiteral("bAql-aAql-gAql aAql-dAql-zAql dAql-lAql dAql-hAql-tAql"));
    constellation(p, chart, QStringLiteral("aCyg-gCyg-hCyg-bCyg dCyg-gCyg-eCyg-zCyg"));
    chart.paintLabel(p, QStringLiteral("aLyr"), QStringLiteral("織女星"),
                     Qt::AlignRight | Qt::AlignTop, 8);
    chart.paintLabel(p, QStringLiteral("aAql"), QStringLiteral("牛郎星"), Qt::AlignLeft, 8);
    chart.paintLabel(p, QStringLiteral("aCyg"), QStringLiteral("天津四"),
                     Qt::AlignLeft | Qt::AlignTop, 8);
    chart.paintLabel(p, QStringLiteral("gAql"), QStringLiteral("河鼓三"),
                     Qt::AlignRight | Qt::AlignTop, 6);
    chart.paintLabel(p, QStringLiteral("bAql"), QStringLiteral("河鼓一"),
                     Qt::AlignRight | Qt::AlignBottom, 6);
    // Constellation names come after the stars and star labels, so nothing but the compass and
    // frame is painted over them.
    name(p, chart, 18.55, 30.2, QStringLiteral("天琴座"));
    name(p, chart, 19.35, -1.5, QStringLiteral("天鷹座"));
    name(p, chart, 20.65, 38.5, QStringLiteral("天鵝座"));
    name(p, chart, 20.25, 21, QStringLiteral("銀　河"), 7.5);
    close(p, chart);
}

// Shows the Dipper in four positions round the pole in one panel. The base chart, set for the
// first season, carries the background, the Little Dipper and the horizon; a further chart for
// each season supplies only the turned Dipper.
void dipperSeasons(QPainter *p, const QRectF &r)
{
    // Local sidereal time at nine in the evening around each equinox and solstice.
    struct Season
    {
        const char *label;
        double lst;
    };
    // The sidereal time is the Sun's right ascension plus the nine hours since noon: 0 + 9 = 9 h
    // in spring, 6 + 9 = 15 h in summer, 12 + 9 = 21 h in autumn and 18 + 9 - 24 = 3 h in winter,
    // close to the values here.
    const Season seasons[] = {{"春分　斗柄指東", 8.85},
                              {"夏至　斗柄指南", 14.9},
                              {"秋分　斗柄指西", 21.0},
                              {"冬至　斗柄指北", 3.0}};
    const double field = 112;
    // Facing north, the hour circle overhead points up: a chart turned so that
    // right ascension lst + 12 h points down, east to the right.
    const StarChart base(r, seasons[0].lst + 12, 90, field);
    open(p, base, 160, 202);

    // The northern horizon for 25 degrees north, computed per hour angle.
    const double latitude = 25 * deg;
    QPolygonF horizon;
    // Setting the altitude to zero gives tan(dec) = -cos(hour) / tan(latitude). At an hour angle
    // of 90 degrees either way the result is 0, where the horizon meets the celestial equator due
    // east and west.
    for (int h = -180; h <= 180; h += 3) {
        const double hour = h * deg;
        const double dec
            = std::atan(-std::cos(latitude) * std::cos(hour) / std::sin(latitude)) / deg;
        // A skipped sample leaves no gap in the drawing: the neighbours that remain are joined by
        // a straight edge.
        if (std::abs(dec) > 60)
            continue;
        // Hour angle is sidereal time minus right ascension, so right ascension is sidereal time
        // minus hour angle, with 15 degrees to the hour. The values passed run from 20.85 down to
        // -3.15 and are not wrapped.
        horizon << base.project(seasons[0].lst - h / 15.0, dec);
    }

    const QString dipper = QStringLiteral("aUMa-bUMa-gUMa-dUMa-aUMa dUMa-eUMa-zUMa-hUMa");
    QList<QPointF> labelPlaces;
    for (const Season &season : seasons) {
        // Rectangle, centre and field match the base chart. Only the right ascension of the centre
        // differs, and at the pole that amounts to a rotation, so the four Dippers circle a common
        // point.
        const StarChart chart(r, season.lst + 12, 90, field);
        constellation(p, chart, dipper, 0.3, 1.1);
        QPointF centroid;
        const QStringList ids = idsIn(dipper);
        for (const QString &id : ids)
            centroid += chart.at(id);
        // The mean of the seven star positions, used as the middle of this Dipper.
        centroid /= qreal(ids.size());
        // Outward from the pole, clear of the Dipper, but inside the panel.
        const QPointF out = centroid - base.at(QStringLiteral("aUMi"));
        // Divides by the length of the outward vector to get a direction, then moves 36 units
        // along it.
        QPointF at = centroid + out / std::hypot(out.x(), out.y()) * 36;
        // The side margins are wider because the text is centred on this point and extends both
        // ways. The 22 units at the foot keep it above the horizon caption, which sits 9 units
        // from the bottom.
        at.setX(std::clamp(at.x(), r.left() + 36, r.right() - 36));
        at.setY(std::clamp(at.y(), r.top() + 10, r.bottom() - 22));
        // Positions are stored in the order of the seasons, so one index serves both lists below.
        // The texts are drawn after the ground shading, which would otherwise dim them.
        labelPlaces.append(at);
    }
    base.paintFigure(p, QStringLiteral("aUMi-dUMi-eUMi-zUMi-bUMi-gUMi-hUMi-zUMi"),
                     FigurePainter::withAlpha(style::paleGold, 0.35), 0.5);
    // The pole star is missing from this list because the next call paints it alone with a larger
    // boost.
    base.paintStars(p, idsIn(QStringLiteral("dUMi-eUMi-zUMi-bUMi-gUMi-hUMi")), 0.3);
    base.paintStars(p, {QStringLiteral("aUMi")}, 0.2, 1.3);
    base.paintLabel(p, QStringLiteral("aUMi"), QStringLiteral("北極星"),
                    Qt::AlignRight | Qt::AlignTop, 7.2);

    // Below the horizon the sky is hidden: shade it. Ordered left to right, the
    // horizon's visible arc closes into the ground with the panel's foot.
    std::sort(horizon.begin(), horizon.end(),
              [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); });
    if (horizon.size() > 2) {
        QPolygonF ground = horizon;
        // The two closing corners lie 200 units outside the panel, so the sides of the ground
        // polygon stay out of sight. The clip set in open() trims it to the panel.
        ground << QPointF(r.right() + 200, r.bottom() + 200)
               << QPointF(r.left() - 200, r.bottom() + 200);
        p->setPen(Qt::NoPen);
        p->setBrush(FigurePainter::withAlpha(style::nightDeep, 0.72));
        p->drawPolygon(ground);
        p->setPen(QPen(FigurePainter::withAlpha(style::paleGold, 0.7), 0.6, Qt::DashLine));
        p->setBrush(Qt::NoBrush);
        p->drawPolyline(horizon);
    }
    // The labels are UTF-8 bytes in plain char arrays, hence fromUtf8() and not fromLatin1().
    for (qsizetype i = 0; i < labelPlaces.size(); ++i)
        FigurePainter::text(p, labelPlaces.at(i), QString::fromUtf8(seasons[i].label), 7.2,
                            style::paleGold, Qt::AlignCenter);
    FigurePainter::text(p, QPointF(r.center().x(), r.bottom() - 9),
                        QStringLiteral("北方地平線（北緯25度）"), 6.5, nameColour(),
                        Qt::AlignCenter);
    FigurePainter::text(p, QPointF(r.right() - 10, r.center().y()), QStringLiteral("東"), 7.5,
                        nameColour(), Qt::AlignCenter);
    FigurePainter::text(p, QPointF(r.left() + 10, r.center().y()), QStringLiteral("西"), 7.5,
                        nameColour(), Qt::AlignCenter);
    FigurePainter::text(p, QPointF(r.center().x(), r.top() + 9), QStringLiteral("天頂方向"), 6.5,
                        nameColour(), Qt::AlignCenter);
    // The compass is turned off; the 東 and 西 texts mark the directions here.
    close(p, base, Qt::BottomRightCorner, false);
}

void dipperPointers(QPainter *p, const QRectF &r)
{
    // Turned a quarter so that the pole lies to the right of the Dipper.
    const StarChart chart(r, 12.0, 70, 70, 90);
    open(p, chart, 150, 303);
    // The pointer line runs through both pointer stars to the pole star and lies beneath the
    // Dipper painted next.
    chart.paintFigure(p, QStringLiteral("bUMa-aUMa-aUMi"),
                      FigurePainter::withAlpha(style::paleGold, 0.9), 0.7, true);
    constellation(p, chart, QStringLiteral("aUMa-bUMa-gUMa-dUMa-aUMa dUMa-eUMa-zUMa-hUMa"), 0.3,
                  1.15);
    chart.paintStars(p, {QStringLiteral("80UMa")}, 0.3);
    constellation(p, chart, QStringLiteral("aUMi-dUMi-eUMi-zUMi-bUMi-gUMi-hUMi-zUMi"), 0.3);
    // Each label needs its own side, because the neighbouring lines leave room in different
    // directions. The text itself comes from the star catalogue, so an id listed here must be
    // known there.
    const struct
    {
        const char *id;
        Qt::Alignment side;
    } labels[] = {{"aUMa", Qt::AlignTop}, {"bUMa", Qt::AlignBottom}, {"gUMa", Qt::AlignBottom},
                  {"dUMa", Qt::AlignTop}, {"eUMa", Qt::AlignTop},    {"zUMa", Qt::AlignBottom},
                  {"hUMa", Qt::AlignLeft}};
    for (const auto &label : labels) {
        const QString id = QString::fromLatin1(label.id);
        chart.paintLabel(p, id, StarCatalog::get(id).name, label.side, 7.4);
    }
    chart.paintLabel(p, QStringLiteral("80UMa"), QStringLiteral("輔"),
                     Qt::AlignRight | Qt::AlignTop, 6);
    chart.paintLabel(p, QStringLiteral("aUMi"), QStringLiteral("北極星"), Qt::AlignRight, 8);
    const QPointF mid = (chart.at(QStringLiteral("aUMa")) + chart.at(QStringLiteral("aUMi"))) / 2;
    // Sits halfway between the two stars and 7 units above the line; y grows downwards, so up is
    // negative.
    FigurePainter::text(p, mid + QPointF(0, -7), QStringLiteral("天璇→天樞　延長約五倍"), 6.8,
                        style::paleGold, Qt::AlignHCenter | Qt::AlignBottom);
    name(p, chart, 15.3, 80, QStringLiteral("小熊座"));
    close(p, chart, Qt::TopRightCorner);
}

void perseids(QPainter *p, const QRectF &r)
{
    const StarChart chart(r, 2.5, 50, 64);
    open(p, chart, 240, 404, 0.8);
    constellation(p, chart, QStringLiteral("hPer-gPer-aPer-dPer-ePer-zPer aPer-bPer"));
    constellation(p, chart, QStringLiteral("bCas-aCas-gCas-dCas-eCas"));
    const QPointF radiant = chart.project(3.2, 58);
    // With a constant seed the same meteors appear on each run. The sequence is shared: adding,
    // removing or reordering a draw changes the meteors that follow.
    QRandomGenerator random(0xbe75e1d);
    for (int i = 0; i < 17; ++i) {
        const double angle = random.generateDouble() * 2 * M_PI;
        // Trails begin 12 to 72 units from the radiant and are 16 to 58 units long, so a head can
        // be up to 130 units away. The clip cuts those that leave the panel.
        const qreal start = 12 + random.generateDouble() * 60;
        const qreal length = 16 + random.generateDouble() * 42;
        const QPointF dir(std::cos(angle), std::sin(angle));
        // Both ends lie on one ray from the radiant, the head being farther out, so each trail
        // points back to it.
        meteor(p, radiant + dir * start, radiant + dir * (start + length),
               0.55 + random.generateDouble() * 0.5);
    }
    // meteor() leaves no pen and a solid brush behind. Without these two lines the radiant would
    // be a filled disc with no dashed outline.
    p->setPen(QPen(FigurePainter::withAlpha(style::paleGold, 0.9), 0.6, Qt::DashLine));
    p->setBrush(Qt::NoBrush);
    p->drawEllipse(radiant, 5, 5);
    FigurePainter::text(p, radiant + QPointF(8, -6), QStringLiteral("輻射點"), 7.5, style::paleGold,
                        Qt::AlignLeft | Qt::AlignBottom);
    name(p, chart, 3.55, 41.5, QStringLiteral("英仙座"), 7.2);
    name(p, chart, 0.9, 66.5, QStringLiteral("仙后座"), 7.2);
    close(p, chart);
}

void orionColours(QPainter *p, const QRectF &r)
{
    const StarChart chart(r, 5.58, -0.8, 40);
    open(p, chart, 170, 505);
    // Painted before the lines and stars so that the glow lies behind them.
    nebulaPuff(p, chart.at(QStringLiteral("M42")), 6, QColor(0xe8, 0x8a, 0xa0), 0.55);
    const QString orion
        = QStringLiteral("aOri-zOri gOri-dOri-eOri-zOri-kOri dOri-bOri lOri-aOri lOri-gOri");
    chart.paintFigure(p, orion, lineColour(), 0.55);
    // The tint is 0.95 against the 0.35 that constellation() uses by default, since star colour is
    // the subject of this figure. The two labels below follow suit: a warm colour for the cooler
    // star, a bluish one for the hotter.
    chart.paintStars(p, idsIn(orion), 0.95, 1.35);
    chart.paintStars(p, {QStringLiteral("iOri"), QStringLiteral("42Ori")}, 0.9);
    chart.paintLabel(p, QStringLiteral("aOri"), QStringLiteral("參宿四　約3500 K"),
                     Qt::AlignLeft | Qt::AlignTop, 7.2, QColor(0xff, 0xc2, 0x8c));
    chart.paintLabel(p, QStringLiteral("bOri"), QStringLiteral("參宿七　約12000 K"),
                     Qt::AlignRight | Qt::AlignBottom, 7.2, QColor(0xc6, 0xd8, 0xff));
    chart.paintLabel(p, QStringLiteral("gOri"), QStringLiteral("參宿五"), Qt::AlignRight, 6.4);
    chart.paintLabel(p, QStringLiteral("kOri"), QStringLiteral("參宿六"), Qt::AlignLeft, 6.4);
    chart.paintLabel(p, QStringLiteral("dOri"), QStringLiteral("參宿一、二、三"),
                     Qt::AlignRight | Qt::AlignTop, 6.4);
    chart.paintLabel(p, QStringLiteral("M42"), QStringLiteral("獵戶座大星雲"), Qt::AlignRight, 6);
    close(p, chart);
}

void taurus1054(QPainter *p, const QRectF &r)
{
    const StarChart chart(r, 4.72, 19.5, 40);
    open(p, chart, 190, 606, 0.5);
    constellation(p, chart, QStringLiteral("zTau-aTau-th2Tau-gTau-d1Tau-eTau-bTau gTau-lTau"), 0.45,
                  1.05);
    // The hyphens serve only as separators for idsIn() here; no lines are drawn between the
    // cluster's stars.
    chart.paintStars(
        p, idsIn(QStringLiteral("etaTau-27Tau-28Tau-17Tau-20Tau-23Tau-19Tau-16Tau-21Tau")), 0.3,
        0.7);
    // The remnant of 1054: a small ragged cloud where the guest star blazed.
    const QPointF crab = chart.at(QStringLiteral("M1"));
    nebulaPuff(p, crab, 6.5, QColor(0xb9, 0xc8, 0xe8), 0.5);
    QRandomGenerator random(1054);
    p->setBrush(Qt::NoBrush);
    // Fourteen short filaments start 0.8 units from the centre and end 2 to 5.5 units out. The end
    // is turned a further 0.3 radians from the start, so the strokes slant and do not form a plain
    // star of rays.
    for (int i = 0; i < 14; ++i) {
        const double a = random.generateDouble() * 2 * M_PI;
        const qreal len = 2 + random.generateDouble() * 3.5;
        p->setPen(QPen(QColor(0xf0, 0x8a, 0x5c, 170), 0.4));
        const QPointF from = crab + QPointF(std::cos(a), std::sin(a)) * 0.8;
        p->drawLine(from, crab + QPointF(std::cos(a + 0.3), std::sin(a + 0.3)) * len);
    }
    FigurePainter::text(p, crab + QPointF(5, -11), QStringLiteral("蟹狀星雲：1054年客星的遺骸"),
                        6.8, style::paleGold, Qt::AlignLeft | Qt::AlignBottom);
    p->setPen(QPen(FigurePainter::withAlpha(style::paleGold, 0.6), 0.4));
    // A short leader from just under the caption to a point about 4.5 units from the centre,
    // inside the cloud's 6.5-unit radius.
    p->drawLine(crab + QPointF(5, -10), crab + QPointF(2, -4));
    chart.paintLabel(p, QStringLiteral("zTau"), QStringLiteral("天關"),
                     Qt::AlignLeft | Qt::AlignBottom, 7.4);
    chart.paintLabel(p, QStringLiteral("aTau"), QStringLiteral("畢宿五"),
                     Qt::AlignRight | Qt::AlignBottom, 7);
    chart.paintLabel(p, QStringLiteral("bTau"), QStringLiteral("五車五"), Qt::AlignRight, 6.4);
    name(p, chart, 3.79, 26.2, QStringLiteral("昴宿"), 7);
    name(p, chart, 4.45, 12.2, QStringLiteral("金牛座"), 7.2);
    close(p, chart);
}

void fangXinWei(QPainter *p, const QRectF &r)
{
    const StarChart chart(r, 16.75, -32, 50);
    open(p, chart, 220, 707, 0.9);
    // Kept in one variable because lines and stars must come from the same chains. The star dSco
    // begins the second chain as well as joining the first, and idsIn() keeps it from being
    // painted twice.
    const QString scorpius = QStringLiteral(
        "bSco-dSco-pSco-rSco dSco-sSco-aSco-tSco-eSco-m1Sco-z2Sco-hSco-thSco-i1Sco-kSco-lSco-uSco");
    chart.paintFigure(p, scorpius, lineColour(), 0.55);
    chart.paintStars(p, idsIn(scorpius), 0.55, 1.1);
    chart.paintLabel(p, QStringLiteral("aSco"), QStringLiteral("心宿二（大火）"),
                     Qt::AlignRight | Qt::AlignBottom, 7.4, QColor(0xff, 0xb8, 0x8a));
    // The lodge names are set at 8.5, larger than the constellation name at 6.8, because they are
    // the subject.
    FigurePainter::text(p, chart.project(15.75, -22.2), QStringLiteral("房宿"), 8.5,
                        style::paleGold, Qt::AlignCenter, true, true);
    FigurePainter::text(p, chart.project(16.5, -21.8), QStringLiteral("心宿"), 8.5, style::paleGold,
                        Qt::AlignCenter, true, true);
    FigurePainter::text(p, chart.project(17.05, -44.3), QStringLiteral("尾宿"), 8.5,
                        style::paleGold, Qt::AlignCenter, true, true);
    FigurePainter::text(p, chart.project(17.9, -34.2), QStringLiteral("天蠍座"), 6.8, nameColour(),
                        Qt::AlignCenter);
    close(p, chart, Qt::TopRightCorner);
}

void precession(QPainter *p, const QRectF &r)
{
    // Centred on the pole of the ecliptic, round which the celestial pole wanders.
    // Turned so that Vega lies level with the ecliptic pole: the long way across the panel.
    const double field = 96;
    // A first chart without a turn serves only to measure where Vega falls.
    const StarChart upright(r, 18.0, 90 - obliquity, field);
    const QPointF toVega = upright.at(QStringLiteral("aLyr")) - r.center();
    // The turn adds to the measured screen angle to make 180 degrees, which points left. If Vega
    // lay at 30 degrees in the unturned chart, the turn would be 150.
    const double turn = 180 - std::atan2(toVega.y(), toVega.x()) / deg;
    const StarChart chart(r, 18.0, 90 - obliquity, field, turn);
    open(p, chart, 170, 808, 0.6);
    constellation(p, chart, QStringLiteral("aUMi-dUMi-eUMi-zUMi-bUMi-gUMi-hUMi-zUMi"), 0.3);
    constellation(
        p, chart,
        QStringLiteral(
            "lDra-kDra-aDra-iDra-thDra-hDra-zDra-dDra-eDra dDra-xDra-nDra-bDra-gDra-xDra"),
        0.3);
    constellation(p, chart, QStringLiteral("aLyr-zLyr-dLyr-gLyr-bLyr-zLyr aLyr-eLyr"), 0.3);
    constellation(p, chart, QStringLiteral("aCep-bCep-gCep-iCep-zCep-aCep"), 0.3);
    constellation(p, chart, QStringLiteral("aCyg-gCyg dCyg-gCyg"), 0.3);

    // The circle the pole traces, 23.4 degrees about the ecliptic pole.
    QPolygonF circle;
    // The ecliptic latitude stays fixed while the longitude goes full circle. 360 is included on
    // purpose: it repeats the first point and closes the polyline.
    for (int l = 0; l <= 360; l += 3) {
        double ra, dec;
        eclipticToEquatorial(l, 90 - obliquity, &ra, &dec);
        circle << chart.project(ra, dec);
    }
    QPen pen(FigurePainter::withAlpha(style::paleGold, 0.85), 0.7);
    // Dash lengths count in pen widths, so at 0.7 a dash is 2.8 units long and a gap 2.1.
    pen.setDashPattern({4, 3});
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    p->drawPolyline(circle);

    // Where the pole stands in a given year: it slides 50.3 arcseconds a year.
    auto poleAt = [&](double year) {
        // The year 2000 gives longitude 90, which is today's pole. The year 13700 gives 90 -
        // 0.01397 × 11700, about -73.4. Later years mean smaller longitudes, and a whole turn
        // takes about 25,770 years.
        const double lambda = 90 - 50.29 / 3600 * (year - 2000);
        double ra, dec;
        eclipticToEquatorial(lambda, 90 - obliquity, &ra, &dec);
        return chart.project(ra, dec);
    };
    // The shift moves each text clear of its ring, whose radius is 3.2 units. It has to suit the
    // alignment in the same row.
    const struct
    {
        double year;
        const char *text;
        Qt::Alignment align;
        QPointF shift;
    } marks[] = {{-2700, "公元前2700年", Qt::AlignLeft | Qt::AlignVCenter, {6, 7}},
                 {2000, "現在", Qt::AlignLeft | Qt::AlignVCenter, {6, 5}},
                 {7500, "公元7500年", Qt::AlignLeft | Qt::AlignVCenter, {5, -4}},
                 {13700, "公元13700年前後", Qt::AlignHCenter | Qt::AlignTop, {0, 6}}};
    for (const auto &mark : marks) {
        const QPointF at = poleAt(mark.year);
        p->setPen(QPen(style::paleGold, 0.7));
        p->setBrush(Qt::NoBrush);
        p->drawEllipse(at, 3.2, 3.2);
        FigurePainter::text(p, at + mark.shift, QString::fromUtf8(mark.text), 6.4, style::paleGold,
                            mark.align);
    }
    // Placed between the marks for 2000 and 7500, running from the earlier year to the later, so
    // it shows the direction of travel.
    FigurePainter::arrow(p, poleAt(2600), poleAt(4300), style::paleGold, 0.7, 3);
    chart.paintLabel(p, QStringLiteral("aUMi"), QStringLiteral("勾陳一（北極星）"),
                     Qt::AlignRight | Qt::AlignTop, 6.8);
    chart.paintLabel(p, QStringLiteral("aDra"), QStringLiteral("右樞"),
                     Qt::AlignLeft | Qt::AlignTop, 6.8);
    chart.paintLabel(p, QStringLiteral("aLyr"), QStringLiteral("織女一"), Qt::AlignTop, 6.8);
    chart.paintLabel(p, QStringLiteral("aCep"), QStringLiteral("天鉤五"),
                     Qt::AlignRight | Qt::AlignBottom, 6.4);
    chart.paintLabel(p, QStringLiteral("aCyg"), QStringLiteral("天津四"), Qt::AlignLeft, 6.4);
    // The ecliptic pole lies at 18 h and declination 90 minus the obliquity, the same point the
    // chart is centred on.
    FigurePainter::sparkle(p, chart.project(18.0, 90 - obliquity), 2.2, nameColour());
    FigurePainter::text(p, chart.project(18.0, 90 - obliquity) + QPointF(0, 6),
                        QStringLiteral("黃極"), 6.2, nameColour(), Qt::AlignHCenter | Qt::AlignTop);
    close(p, chart);
}

void pleiades(QPainter *p, const QRectF &r)
{
    const StarChart chart(r, 3.7835, 24.25, 2.05);
    open(p, chart, 90, 909);
    // The blue haze is starlight scattered by dust the cluster is passing through.
    for (const char *id : {"23Tau", "20Tau", "17Tau", "etaTau", "19Tau"})
        nebulaPuff(p, chart.at(QString::fromLatin1(id)), 26, QColor(0x8f, 0xb0, 0xf0), 0.22);
    // Nine members are painted but seven are labelled below; 23Tau and 28Tau go without a name.
    const QStringList members
        = idsIn(QStringLiteral("etaTau-27Tau-28Tau-17Tau-20Tau-23Tau-19Tau-16Tau-21Tau"));
    // The boost of 2.2 is the largest in these figures; the field here is only about two degrees
    // wide.
    chart.paintStars(p, members, 0.5, 2.2);
    const struct
    {
        const char *id;
        Qt::Alignment side;
    } labels[]
        = {{"etaTau", Qt::AlignBottom}, {"27Tau", Qt::AlignBottom}, {"17Tau", Qt::AlignRight},
           {"20Tau", Qt::AlignLeft},    {"19Tau", Qt::AlignRight},  {"16Tau", Qt::AlignRight},
           {"21Tau", Qt::AlignLeft}};
    for (const auto &label : labels) {
        const QString id = QString::fromLatin1(label.id);
        chart.paintLabel(p, id, StarCatalog::get(id).name, label.side, 6.8);
    }
    // The full Moon's width for scale: about half a degree.
    const qreal moon = 0.52 * chart.unitsPerDegree();
    const QPointF left(r.left() + 14, r.bottom() - 14);
    p->setPen(QPen(style::paleGold, 0.6));
    p->drawLine(left, left + QPointF(moon, 0));
    // Upright ticks close both ends of the bar. The compass goes to the top left corner, out of
    // its way.
    p->drawLine(left + QPointF(0, -2.5), left + QPointF(0, 2.5));
    p->drawLine(left + QPointF(moon, -2.5), left + QPointF(moon, 2.5));
    FigurePainter::text(p, left + QPointF(moon + 5, 0), QStringLiteral("滿月的寬度"), 6.4,
                        style::paleGold, Qt::AlignLeft | Qt::AlignVCenter);
    close(p, chart, Qt::TopLeftCorner);
}

void springSky(QPainter *p, const QRectF &r)
{
    const StarChart chart(r, 12.3, 24, 112);
    open(p, chart, 230, 1010);
    // The spring arc: follow the Dipper's handle to Arcturus, then on to Spica.
    QPolygonF arc;
    arc << chart.at(QStringLiteral("eUMa")) << chart.at(QStringLiteral("zUMa"))
        << chart.at(QStringLiteral("hUMa"));
    QPainterPath path(arc.front());
    // The curve passes through the stars at its ends, while the projected middle points only bend
    // it. Moving a control point changes the bulge without detaching the arc from Arcturus or
    // Spica.
    path.quadTo(chart.project(14.1, 34), chart.at(QStringLiteral("aBoo")));
    path.quadTo(chart.project(13.9, 2), chart.at(QStringLiteral("aVir")));
    QPen pen(FigurePainter::withAlpha(style::paleGold, 0.9), 0.8);
    pen.setDashPattern({3, 2.5});
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    p->drawPath(path);
    // Fainter than the arc, so the spring triangle stays in the background.
    chart.paintFigure(p, QStringLiteral("aBoo-aVir-bLeo-aBoo"),
                      FigurePainter::withAlpha(style::paleGold, 0.45), 0.5, true);
    constellation(p, chart, QStringLiteral("aUMa-bUMa-gUMa-dUMa-aUMa dUMa-eUMa-zUMa-hUMa"));
    constellation(
        p, chart,
        QStringLiteral("aLeo-hLeo-gLeo-zLeo-mLeo-eLeo gLeo-dLeo-bLeo-thLeo-aLeo dLeo-thLeo"));
    constellation(p, chart, QStringLiteral("aBoo-eBoo-dBoo-bBoo-gBoo-rBoo-aBoo aBoo-hBoo"), 0.55);
    // No chain is drawn round Spica, so it has to be painted on its own.
    chart.paintStars(p, {QStringLiteral("aVir")}, 0.5);
    chart.paintLabel(p, QStringLiteral("aBoo"), QStringLiteral("大角"), Qt::AlignRight, 7.4);
    chart.paintLabel(p, QStringLiteral("aVir"), QStringLiteral("角宿一"), Qt::AlignRight, 7.4);
    chart.paintLabel(p, QStringLiteral("aLeo"), QStringLiteral("軒轅十四"), Qt::AlignBottom, 7);
    chart.paintLabel(p, QStringLiteral("bLeo"), QStringLiteral("五帝座一"), Qt::AlignBottom, 6.4);
    name(p, chart, 10.45, 29, QStringLiteral("獅子座"));
    name(p, chart, 11.9, 63, QStringLiteral("北斗七星"));
    name(p, chart, 14.3, 45, QStringLiteral("牧夫座"));
    FigurePainter::text(p, chart.project(14.55, 8), QStringLiteral("春季大曲線"), 6.8,
                        style::paleGold, Qt::AlignLeft | Qt::AlignVCenter);
    close(p, chart);
}

void summerSky(QPainter *p, const QRectF &r)
{
    const StarChart chart(r, 18.1, -12, 104);
    open(p, chart, 230, 1111, 1.6);
    // The chains for Scorpius, Sagittarius and Aquila are separate calls because each has its own
    // tint.
    constellation(
        p, chart,
        QStringLiteral(
            "bSco-dSco-pSco-rSco dSco-sSco-aSco-tSco-eSco-m1Sco-z2Sco-hSco-thSco-i1Sco-kSco-"
            "lSco-uSco"),
        0.55);
    constellation(
        p, chart,
        QStringLiteral(
            "g2Sgr-dSgr-eSgr-g2Sgr dSgr-lSgr-phSgr-dSgr phSgr-zSgr-eSgr phSgr-sSgr-tSgr-zSgr"),
        0.4);
    constellation(p, chart,
                  QStringLiteral("bAql-aAql-gAql aAql-dAql-zAql dAql-lAql dAql-hAql-tAql"), 0.4);
    chart.paintLabel(p, QStringLiteral("aSco"), QStringLiteral("心宿二"),
                     Qt::AlignRight | Qt::AlignBottom, 7.2, QColor(0xff, 0xb8, 0x8a));
    chart.paintLabel(p, QStringLiteral("aAql"), QStringLiteral("牛郎星"), Qt::AlignRight, 7.2);
    name(p, chart, 16.9, -15.5, QStringLiteral("天蠍座"));
    name(p, chart, 19.25, -35.5, QStringLiteral("人馬座（南斗六星）"));
    name(p, chart, 19.6, -1, QStringLiteral("天鷹座"));
    FigurePainter::text(p, chart.project(17.75, -27.5) + QPointF(0, -16),
                        QStringLiteral("銀河中心方向"), 6.2, style::paleGold, Qt::AlignCenter);
    close(p, chart, Qt::TopLeftCorner);
}

void autumnSky(QPainter *p, const QRectF &r)
{
    const StarChart chart(r, 0.55, 36, 106);
    open(p, chart, 230, 1212, 0.5);
    // Three corners are in Pegasus and the fourth is aAnd. That is why the chains below draw two
    // of its sides again, in the ordinary constellation style.
    chart.paintFigure(p, QStringLiteral("aPeg-bPeg-aAnd-gPeg-aPeg"),
                      FigurePainter::withAlpha(style::paleGold, 0.9), 0.75, true);
    constellation(p, chart, QStringLiteral("aPeg-zPeg-thPeg-ePeg aPeg-bPeg aAnd-gPeg"));
    constellation(p, chart, QStringLiteral("aAnd-dAnd-bAnd-gAnd bAnd-mAnd-nAnd"));
    constellation(p, chart, QStringLiteral("bCas-aCas-gCas-dCas-eCas"));
    // The Andromeda galaxy: a faint spindle beyond the two pointer stars.
    const QPointF m31 = chart.at(QStringLiteral("M31"));
    // A nested save keeps the moved coordinate system away from the texts that follow, while the
    // panel's clip from open() stays in force.
    p->save();
    p->translate(m31);
    p->rotate(-50);
    QRadialGradient glow(QPointF(0, 0), 7);
    glow.setColorAt(0, QColor(240, 232, 214, 200));
    glow.setColorAt(1, QColor(240, 232, 214, 0));
    p->setPen(Qt::NoPen);
    p->setBrush(glow);
    // Applied after the rotation, so the squeeze runs across the tilted axis. It flattens ellipse
    // and gradient together into a spindle of half-axes 7 and 2.45 units.
    p->scale(1, 0.35);
    p->drawEllipse(QPointF(0, 0), 7, 7);
    p->restore();
    FigurePainter::text(p, m31 + QPointF(6, -2), QStringLiteral("仙女座星系"), 6.6, style::paleGold,
                        Qt::AlignLeft | Qt::AlignBottom);
    FigurePainter::text(p, chart.project(23.6, 22), QStringLiteral("秋季四邊形"), 7,
                        style::paleGold, Qt::AlignCenter);
    name(p, chart, 22.8, 8.5, QStringLiteral("飛馬座"));
    name(p, chart, 1.2, 30.5, QStringLiteral("仙女座"));
    name(p, chart, 1.2, 67, QStringLiteral("仙后座"));
    // Fomalhaut sits far below, alone in the southern sky.
    const QPointF low = chart.project(22.95, 1);
    // The arrow drops straight down to 6 units above the panel's foot; its start gives only the
    // horizontal position of the star.
    FigurePainter::arrow(p, low, QPointF(low.x(), r.bottom() - 6), style::paleGold, 0.6, 3);
    FigurePainter::text(p, QPointF(low.x() + 5, r.bottom() - 16),
                        QStringLiteral("往南低處：北落師門"), 6.4, style::paleGold,
                        Qt::AlignLeft | Qt::AlignVCenter);
    close(p, chart, Qt::TopLeftCorner);
}

void winterSky(QPainter *p, const QRectF &r)
{
    const StarChart chart(r, 6.0, 13, 112);
    open(p, chart, 230, 1313, 0.7);
    // The triangle at 0.95 stands out over the six-cornered ring that follows at 0.4. The two
    // share the side from aCMi to aCMa.
    chart.paintFigure(p, QStringLiteral("aOri-aCMi-aCMa-aOri"),
                      FigurePainter::withAlpha(style::paleGold, 0.95), 0.75, true);
    chart.paintFigure(p, QStringLiteral("aCMa-bOri-aTau-aAur-bGem-aCMi-aCMa"),
                      FigurePainter::withAlpha(style::paleGold, 0.4), 0.5, true);
    constellation(
        p, chart,
        QStringLiteral("aOri-zOri gOri-dOri-eOri-zOri-kOri dOri-bOri lOri-aOri lOri-gOri"), 0.7);
    constellation(p, chart, QStringLiteral("zTau-aTau-th2Tau-gTau-d1Tau-eTau-bTau"), 0.5);
    // These bright stars have no constellation chains in this figure, apart from the guide lines,
    // so they are listed for painting by themselves.
    chart.paintStars(p, idsIn(QStringLiteral("aCMa-aCMi-aAur-bGem-aGem-etaTau")), 0.6);
    chart.paintLabel(p, QStringLiteral("aCMa"), QStringLiteral("天狼星"), Qt::AlignRight, 7.2);
    chart.paintLabel(p, QStringLiteral("aCMi"), QStringLiteral("南河三"), Qt::AlignLeft, 7.2);
    chart.paintLabel(p, QStringLiteral("aOri"), QStringLiteral("參宿四"),
                     Qt::AlignLeft | Qt::AlignTop, 7.2);
    chart.paintLabel(p, QStringLiteral("aAur"), QStringLiteral("五車二"), Qt::AlignRight, 6.6);
    chart.paintLabel(p, QStringLiteral("bGem"), QStringLiteral("北河三"), Qt::AlignLeft, 6.6);
    chart.paintLabel(p, QStringLiteral("aTau"), QStringLiteral("畢宿五"), Qt::AlignRight, 6.6);
    chart.paintLabel(p, QStringLiteral("bOri"), QStringLiteral("參宿七"), Qt::AlignRight, 6.6);
    chart.paintLabel(p, QStringLiteral("etaTau"), QStringLiteral("昴宿"), Qt::AlignRight, 6.4);
    FigurePainter::text(p, chart.project(6.75, 0.5), QStringLiteral("冬季大三角"), 7,
                        style::paleGold, Qt::AlignCenter);
    close(p, chart, Qt::TopLeftCorner);
}

void milkyWay(QPainter *p, const QRectF &r)
{
    // Centred on the band between Sagittarius and Cygnus, turned so that it
    // climbs from the hills on the right to the upper left.
    double ra0, dec0;
    StarChart::galacticToEquatorial(40, 4, &ra0, &dec0);
    const double field = 122;
    // Used only to measure the band's slope on an unturned chart.
    const StarChart upright(r, ra0, dec0, field);
    double ra1, dec1, ra2, dec2;
    StarChart::galacticToEquatorial(8, 0, &ra1, &dec1);
    StarChart::galacticToEquatorial(78, 0, &ra2, &dec2);
    const QPointF from = upright.project(ra1, dec1);
    const QPointF to = upright.project(ra2, dec2);
    // Two points on the galactic equator, at longitudes 8 and 78, give the slope on screen.
    const double along = std::atan2(to.y() - from.y(), to.x() - from.x()) / deg;
    // Slope and turn add up to -165 degrees: mostly to the left and 15 degrees upwards, since y
    // grows downwards. A slope of -100 would give a turn of -65.
    const StarChart chart(r, ra0, dec0, field, -165 - along);
    open(p, chart, 320, 1414, 2.4);
    chart.paintStars(p,
                     {QStringLiteral("aAql"), QStringLiteral("aLyr"), QStringLiteral("aCyg"),
                      QStringLiteral("aSco"), QStringLiteral("sSgr"), QStringLiteral("eSgr"),
                      QStringLiteral("gAql"), QStringLiteral("gCyg")},
                     0.4);
    // Hills and a line of trees against the glow of the horizon.
    QLinearGradient dusk(QPointF(0, r.bottom() - 50), QPointF(0, r.bottom()));
    dusk.setColorAt(0, QColor(0x3a, 0x45, 0x6e, 0));
    dusk.setColorAt(1, QColor(0x3a, 0x45, 0x6e, 150));
    // The strip's 50 units match the gradient's span, so the glow starts from nothing at its upper
    // edge.
    p->fillRect(QRectF(r.left(), r.bottom() - 50, r.width(), 50), dusk);
    QPainterPath hills(QPointF(r.left(), r.bottom()));
    QRandomGenerator random(0x4111);
    for (qreal x = r.left(); x <= r.right() + 4; x += 4) {
        const qreal t = (x - r.left()) / r.width();
        // Two sine waves shape the ridge above a base of 14 units; at the left edge the height is
        // 14 + 10 × sin(0.6), about 19.6. Roughly three points in ten rise by up to 5 more units
        // as treetops. The second random number is drawn only for those, so changing the 0.3
        // alters the whole skyline.
        const qreal y = r.bottom() - 14 - 10 * std::sin(t * 5.2 + 0.6) - 6 * std::sin(t * 13.0)
            - (random.generateDouble() < 0.3 ? random.generateDouble() * 5 : 0);
        hills.lineTo(x, y);
    }
    // Brings the outline back down to the foot before it closes; the loop may overshoot the right
    // edge, where the clip cuts it.
    hills.lineTo(r.right(), r.bottom());
    hills.closeSubpath();
    p->setPen(Qt::NoPen);
    p->setBrush(QColor(0x07, 0x0b, 0x18));
    // Painted after the stars so that the land hides them, and before the labels so that those
    // stay readable.
    p->drawPath(hills);
    chart.paintLabel(p, QStringLiteral("aAql"), QStringLiteral("牛郎星"), Qt::AlignBottom, 6.8);
    chart.paintLabel(p, QStringLiteral("aLyr"), QStringLiteral("織女星"), Qt::AlignRight, 6.8);
    chart.paintLabel(p, QStringLiteral("aCyg"), QStringLiteral("天津四"), Qt::AlignTop, 6.8);
    double raC, decC;
    StarChart::galacticToEquatorial(4, 9, &raC, &decC);
    FigurePainter::text(p, chart.project(raC, decC), QStringLiteral("銀河中心方向"), 6.6,
                        style::paleGold, Qt::AlignCenter);
    double raR, decR;
    StarChart::galacticToEquatorial(30, 13, &raR, &decR);
    FigurePainter::text(p, chart.project(raR, decR), QStringLiteral("暗帶：星際塵埃"), 6.2,
                        nameColour(), Qt::AlignCenter);
    close(p, chart, Qt::TopRightCorner, false);
}

void twoSkies(QPainter *p, const QRectF &r)
{
    const qreal gap = 8;
    // The gap is taken off before halving: a panel 328 units wide gives two skies of 160.
    const qreal w = (r.width() - gap) / 2;
    const QRectF cityRect(r.left(), r.top(), w, r.height());
    const QRectF darkRect(r.left() + w + gap, r.top(), w, r.height());
    const QString orion
        = QStringLiteral("aOri-zOri gOri-dOri-eOri-zOri-kOri dOri-bOri lOri-aOri lOri-gOri");

    // The city: a sky washed orange, only the brightest stars left.
    {
        // Centre and field are the same as for the dark sky below, so each star falls at the same
        // place in both halves.
        const StarChart chart(cityRect, 5.6, 0, 46);
        // Does the panel and clip steps of open() by hand, because a city sky gets neither field
        // stars nor a Milky Way. The save() here is matched by the restore() after the buildings.
        chart.paintPanel(p);
        p->save();
        chart.clipToPanel(p);
        QLinearGradient glow(cityRect.topLeft(), cityRect.bottomLeft());
        glow.setColorAt(0, QColor(0x2c, 0x2a, 0x3c));
        glow.setColorAt(0.7, QColor(0x6e, 0x4a, 0x36));
        glow.setColorAt(1, QColor(0xa8, 0x6c, 0x3c));
        p->fillRect(cityRect, glow);
        QStringList bright;
        // The leading space starts new chains, so the two extra stars are added to Orion's as
        // single ids.
        for (const QString &id : idsIn(orion + QStringLiteral(" aCMa aTau")))
            if (StarCatalog::get(id).mag < 2.0)
                bright.append(id);
        // Magnitudes run backwards: the cut below 2.0 keeps the brighter stars.
        chart.paintStars(p, bright, 0.3, 0.9);
        QRandomGenerator random(0xc17e);
        p->setPen(Qt::NoPen);
        qreal x = cityRect.left();
        // Buildings are 8 to 22 units wide and 14 to 54 high, set side by side until the right
        // edge is passed. The last one may stick out and is clipped.
        while (x < cityRect.right()) {
            const qreal bw = 8 + random.generateDouble() * 14;
            const qreal bh = 14 + random.generateDouble() * 40;
            p->setBrush(QColor(0x14, 0x12, 0x18));
            // One unit less than the step leaves a thin strip of sky between neighbours.
            p->drawRect(QRectF(x, cityRect.bottom() - bh, bw - 1, bh));
            p->setBrush(QColor(0xf4, 0xc8, 0x6a, 200));
            // Windows sit on a grid of 4 by 5 units, and about a third are lit. The limits keep
            // each 1.4 by 1.8 window inside its wall. Each grid place uses up a random number, lit
            // or not.
            for (qreal wy = cityRect.bottom() - bh + 4; wy < cityRect.bottom() - 3; wy += 5)
                for (qreal wx = x + 2; wx < x + bw - 3; wx += 4)
                    if (random.generateDouble() < 0.35)
                        p->drawRect(QRectF(wx, wy, 1.4, 1.8));
            x += bw;
        }
        // Ends the clip before the caption and frame are drawn.
        p->restore();
        FigurePainter::text(p, cityRect.topLeft() + QPointF(8, 8), QStringLiteral("城市的夜空"),
                            7.2, style::paleGold, Qt::AlignLeft | Qt::AlignTop);
        chart.paintFrame(p);
    }
    // The same stars under a dark sky.
    {
        const StarChart chart(darkRect, 5.6, 0, 46);
        open(p, chart, 420, 0xda4c, 1.0);
        constellation(p, chart, orion, 0.5);
        chart.paintStars(p, {QStringLiteral("iOri"), QStringLiteral("42Ori")}, 0.4);
        nebulaPuff(p, chart.at(QStringLiteral("M42")), 4, QColor(0xe8, 0x8a, 0xa0), 0.5);
        // Matches the save() in open(). close() is not used here because the caption goes on
        // between the restore and the frame.
        p->restore();
        FigurePainter::text(p, darkRect.topLeft() + QPointF(8, 8), QStringLiteral("山上的暗空"),
                            7.2, style::paleGold, Qt::AlignLeft | Qt::AlignTop);
        chart.paintFrame(p);
    }
}

} // namespace

// The figure functions are local to this source, so a new one stays out of reach until it is
// entered here. Each must take a painter and a rectangle to fit the Drawer type.
QList<std::pair<QString, FigurePainter::Drawer>> ChartFigures::drawers()
{
    return {
        {QStringLiteral("summertriangle"), summerTriangle},
        {QStringLiteral("dipperseasons"), dipperSeasons},
        {QStringLiteral("dipperpointers"), dipperPointers},
        {QStringLiteral("perseids"), perseids},
        {QStringLiteral("orioncolours"), orionColours},
        {QStringLiteral("taurus1054"), taurus1054},
        {QStringLiteral("fangxinwei"), fangXinWei},
        {QStringLiteral("precession"), precession},
        {QStringLiteral("pleiades"), pleiades},
        {QStringLiteral("springsky"), springSky},
        {QStringLiteral("summersky"), summerSky},
        {QStringLiteral("autumnsky"), autumnSky},
        {QStringLiteral("wintersky"), winterSky},
        {QStringLiteral("milkyway"), milkyWay},
        {QStringLiteral("twoskies"), twoSkies},
    };
}

} // namespace pagerender
