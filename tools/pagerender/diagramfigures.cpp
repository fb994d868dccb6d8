// SPDX-License-Identifier: MIT
// Draws the sample book's diagrams by name.
#include "diagramfigures.h"

#include "bookfonts.h"
#include "bookstyle.h"
#include "starcatalog.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <array>
#include <cmath>

namespace pagerender {

namespace {

// Radians per degree: multiply to feed std::cos and std::sin, divide to get back the degrees that
// QPainterPath arcs take. QPainter::drawArc wants sixteenths of a degree instead. Screen y grows
// downward while Qt arc angles run counter-clockwise, so code that pairs points with arcs negates
// the sine.
constexpr double deg = M_PI / 180.0;
// Shared by panel, frame and clip so that the fill, the outline and the clip edge follow the same
// rounded corners. Changing it in only one of them would leave slivers at the corners.
constexpr qreal panelRadius = 5;

using FP = FigurePainter;

QColor cream()
{
    return style::starCream;
}

QColor creamDim()
{
    return FP::withAlpha(style::starCream, 0.72);
}

// Fills the rounded night background. The gradient is tied to the rectangle's top and bottom, so
// the whole colour range shows at any height. Pen and brush stay changed afterwards, as with the
// other helpers here, so callers set their own before drawing shapes.
void panel(QPainter *p, const QRectF &r)
{
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0, style::nightDeep);
    sky.setColorAt(1, style::nightBlue);
    p->setPen(Qt::NoPen);
    p->setBrush(sky);
    p->drawRoundedRect(r, panelRadius, panelRadius);
}

// The stroke is centred on the rounded edge, so half its width lies outside the panel. The figures
// therefore call this last, after restoring the painter: under the clip from clip() the outer half
// of the line would be cut away.
void frame(QPainter *p, const QRectF &r)
{
    p->setBrush(Qt::NoBrush);
    p->setPen(QPen(style::gold, 0.7));
    p->drawRoundedRect(r, panelRadius, panelRadius);
}

// setClipPath replaces the current clip rather than narrowing it, and nothing here undoes it.
// Callers save the painter first and restore it before drawing the frame or anything else outside
// the panel.
void clip(QPainter *p, const QRectF &r)
{
    QPainterPath path;
    path.addRoundedRect(r, panelRadius, panelRadius);
    p->setClipPath(path);
}

// Scatters faint dots from a generator seeded by the caller, so a figure keeps its own star field
// from run to run. Alpha starts at 40 and stays below maxAlpha, which should therefore be above
// 40; with the default of 200 it runs from 40 to 199.
void dust(QPainter *p, const QRectF &r, int count, quint32 seed, int maxAlpha = 200)
{
    QRandomGenerator random(seed);
    p->setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const QPointF at(r.left() + random.generateDouble() * r.width(),
                         r.top() + random.generateDouble() * r.height());
        const double u = random.generateDouble();
        QColor c = cream();
        c.setAlpha(40 + int((maxAlpha - 40) * random.generateDouble()));
        p->setBrush(c);
        // Cubing the random value makes most dots tiny and a few large. A draw of 0.5 gives 0.2 +
        // 0.55 * 0.125, about 0.27, while only draws close to 1 approach the top radius of 0.75.
        const qreal radius = 0.2 + 0.55 * u * u * u;
        p->drawEllipse(at, radius, radius);
    }
}

// Paints a soft disc that fades to the same colour at zero alpha, so its rim does not show.
// Overlapping calls build up, which the cloud figures use to make dense areas out of many weak
// glows. It leaves the pen switched off and its gradient as the brush.
void glow(QPainter *p, const QPointF &c, qreal radius, const QColor &colour, qreal alpha)
{
    QRadialGradient g(c, radius);
    g.setColorAt(0, FP::withAlpha(colour, alpha));
    g.setColorAt(1, FP::withAlpha(colour, 0));
    p->setPen(Qt::NoPen);
    p->setBrush(g);
    p->drawEllipse(c, radius, radius);
}

void label(QPainter *p, const QPointF &at, const QString &text, qreal size, const QColor &colour,
           Qt::Alignment align = Qt::AlignCenter)
{
    FP::text(p, at, text, size, colour, align);
}

// Shades a sphere lit from the upper left. With r = 10 the gradient starts at (-3.5, -3.5) and
// reaches the dark colour 13 units away; the lower right rim is about 15 units off, past the end
// of the gradient, so it is fully dark.
void ball(QPainter *p, const QPointF &c, qreal r, const QColor &light, const QColor &dark)
{
    QRadialGradient g(c + QPointF(-r * 0.35, -r * 0.35), r * 1.3);
    g.setColorAt(0, light);
    g.setColorAt(1, dark);
    p->setPen(Qt::NoPen);
    p->setBrush(g);
    p->drawEllipse(c, r, r);
}

// ---------------------------------------------------------------------------

void shells(QPainter *p, const QRectF &r)
{
    // Olbers: each shell twice as far holds four times the stars, each a quarter as bright.
    const double half = 16 * deg;
    const qreal labelRoom = 13;
    // Takes the smaller of two limits: four shells must fit the width less 30, and the outermost
    // arc, 4 * step * sin(half) tall on each side, must leave labelRoom above and below. For a 300
    // by 120 area these are 67.5 and about 42.6, so the height decides.
    const qreal step
        = std::min((r.width() - 30) / 4, (r.height() / 2 - labelRoom) / (4 * std::sin(half)));
    const QPointF eye(r.left() + (r.width() - 4 * step) / 2 + 6, r.center().y());
    QRandomGenerator random(0x01be75);
    // Runs from the farthest shell inward. Each shell begins 6 units beyond the outer arc of the
    // one before it, which leaves a visible gap: with a step of 40 the second shell spans 46 to
    // 80. One generator serves all four, so changing the star count in one shell moves the stars
    // in those drawn later.
    for (int k = 4; k >= 1; --k) {
        const qreal outer = step * k;
        const qreal inner = step * (k - 1) + 6;
        QPainterPath wedge;
        // The outline starts at the upper inner corner. The first arcTo adds the straight edge out
        // to the outer arc and sweeps down it; the second crosses to the inner arc and sweeps back
        // up in the opposite sense. With equal signs the shape would cross itself.
        wedge.moveTo(eye + QPointF(inner * std::cos(half), -inner * std::sin(half)));
        wedge.arcTo(QRectF(eye.x() - outer, eye.y() - outer, 2 * outer, 2 * outer), half / deg,
                    -2 * half / deg);
        wedge.arcTo(QRectF(eye.x() - inner, eye.y() - inner, 2 * inner, 2 * inner), -half / deg,
                    2 * half / deg);
        wedge.closeSubpath();
        p->setPen(QPen(FP::withAlpha(style::inkBlue, 0.55), 0.5));
        p->setBrush(FP::withAlpha(style::inkBlue, 0.05 + 0.03 * (k % 2)));
        p->drawPath(wedge);
        // Twice the square of the shell number, giving 2, 8, 18 and 32 stars from the nearest
        // shell to the farthest. The same value is printed in the upper label, so picture and text
        // agree.
        const int stars = k * k * 2;
        for (int s = 0; s < stars; ++s) {
            // Keeps stars 4 units away from both arcs, and the next line keeps them 2.5 degrees
            // inside the slanted edges. This needs a shell more than 8 units thick, that is a step
            // above 14.
            const qreal radius = inner + 4 + random.generateDouble() * (outer - inner - 8);
            const double a = (random.generateDouble() * 2 - 1) * (half - 2.5 * deg);
            const QPointF at = eye + QPointF(radius * std::cos(a), -radius * std::sin(a));
            // The spark shrinks with distance: size 4.2 in the first shell and 1.5 in the fourth.
            FP::sparkle(p, at, 3.6 / k + 0.6, style::gold);
        }
        // The radius half way between inner and outer. Since inner is outer - step + 6, the mean
        // is outer - step / 2 + 3; the labels sit beside the slanted edges at this distance.
        const qreal middle = outer - step / 2 + 3;
        const QPointF lower = eye + QPointF(middle * std::cos(half), middle * std::sin(half));
        label(p, lower + QPointF(0, 7), QStringLiteral("距離%1").arg(k), 6.6, style::inkBlue);
        const QPointF upper = eye + QPointF(middle * std::cos(half), -middle * std::sin(half));
        label(p, upper + QPointF(0, -7), QStringLiteral("%1顆").arg(stars), 6.6, style::gold);
    }
    // The observer.
    p->setPen(QPen(style::inkBlue, 0.8));
    p->setBrush(style::paper);
    QPainterPath eyeShape;
    // A quadratic curve reaches only half way to its control point, so controls 6 units above and
    // below give an eye 14 wide and 6 high. The pupil of radius 2.2 just fits inside it.
    eyeShape.moveTo(eye + QPointF(-7, 0));
    eyeShape.quadTo(eye + QPointF(0, -6), eye + QPointF(7, 0));
    eyeShape.quadTo(eye + QPointF(0, 6), eye + QPointF(-7, 0));
    p->drawPath(eyeShape);
    p->setBrush(style::inkBlue);
    p->drawEllipse(eye, 2.2, 2.2);
    label(p, eye + QPointF(0, 12), QStringLiteral("我們"), 6.6, style::inkBlue);
}

void galaxy(QPainter *p, const QRectF &r)
{
    panel(p, r);
    // Everything up to the matching restore at the end is clipped to the panel. The nested save
    // and restore pairs further down only undo the squashing of the side view.
    p->save();
    clip(p, r);
    dust(p, r, 120, 0x6a1a);
    // Together with the radius below, this leaves 12 units free above the disk and 20 below it,
    // where the scale bar goes. The rest of the width, to the right, is kept for the Sun's tag and
    // the edge-on view.
    const QPointF c(r.left() + r.height() / 2 + 14, r.center().y() - 4);
    const qreal radius = r.height() / 2 - 16;
    glow(p, c, radius * 1.05, QColor(0x9c, 0xaa, 0xd0), 0.18);
    QRandomGenerator random(0x6a1a);
    p->setPen(Qt::NoPen);
    const double pitch = 0.27; // tan of the arms' pitch angle, about 15 degrees
    // An angle in radians, not a count of turns: how far a logarithmic spiral must wind to grow
    // from 0.14 of the radius to all of it. ln(1 / 0.14) / 0.27 is about 7.28, a little over one
    // full circle.
    const double turns = std::log(1 / 0.14) / pitch;
    glow(p, c, radius * 0.75, QColor(0xb8, 0xc4, 0xe8), 0.22);
    for (int arm = 0; arm < 4; ++arm) {
        const double offset = arm * M_PI / 2;
        // Arms 0 and 2, on opposite sides, get more dots than the two between them, so the disk
        // shows two strong arms and two weaker ones.
        const int dots = arm % 2 == 0 ? 1500 : 900;
        for (int i = 0; i < dots; ++i) {
            const double t = random.generateDouble() * turns;
            // At t = 0 this is 0.14 of the radius and at t = turns the full radius. Since t is
            // drawn evenly, each radian of winding gets about the same number of dots, and the
            // arms thin out as they lengthen outward.
            const double rr = radius * 0.14 * std::exp(pitch * t);
            // The sum of two random numbers less one lies between -1 and 1 and favours 0, so dots
            // crowd the middle of the arm. The width grows outward: at rr = 50 a dot strays by at
            // most 10.5 units.
            const double spread
                = (random.generateDouble() + random.generateDouble() - 1) * (2.5 + rr * 0.16);
            const double a = t + offset;
            // The second term moves the dot along the unit vector at right angles to its radius,
            // so the spread widens the arm without changing the spiral's own formula.
            const QPointF at = c + QPointF(std::cos(a) * rr, std::sin(a) * rr)
                + QPointF(-std::sin(a), std::cos(a)) * spread;
            QColor col = random.generateDouble() < 0.12 ? QColor(0xf2, 0xb8, 0xc8)
                                                        : QColor(0xd8, 0xe2, 0xff);
            col.setAlpha(70 + int(150 * random.generateDouble()));
            p->setBrush(col);
            const qreal s = 0.25 + 0.45 * random.generateDouble();
            p->drawEllipse(at, s, s);
        }
    }
    // The two warm glows come after the arms so that the bulge covers their crowded inner ends.
    glow(p, c, radius * 0.34, QColor(0xff, 0xe6, 0xb0), 0.85);
    glow(p, c, radius * 0.13, QColor(0xff, 0xf6, 0xdc), 0.95);

    // The Sun sits some 26,000 light-years out, about half way to the edge.
    const double sunAngle = 0.55;
    // The sine is not negated here, so a positive angle points below the horizontal: 0.55 radians
    // puts the Sun to the lower right, on the side where its tag stands.
    const QPointF sun = c + QPointF(std::cos(sunAngle), std::sin(sunAngle)) * (radius * 0.52);
    p->setPen(QPen(style::paleGold, 0.7));
    p->setBrush(Qt::NoBrush);
    p->drawEllipse(sun, 2.8, 2.8);
    p->setBrush(style::paleGold);
    p->drawEllipse(sun, 0.9, 0.9);
    const QPointF tag(c.x() + radius + 6, c.y() + radius * 0.55);
    p->setPen(QPen(FP::withAlpha(style::paleGold, 0.7), 0.4));
    p->drawLine(sun + QPointF(2.4, 1.4), tag + QPointF(-1, -2));
    label(p, tag, QStringLiteral("太陽系在這裡"), 6.8, style::paleGold,
          Qt::AlignLeft | Qt::AlignVCenter);

    // Scale bar: the disk is about a hundred thousand light-years across.
    const qreal y = r.bottom() - 10;
    p->setPen(QPen(creamDim(), 0.5));
    p->drawLine(QPointF(c.x() - radius, y), QPointF(c.x() + radius, y));
    p->drawLine(QPointF(c.x() - radius, y - 2.5), QPointF(c.x() - radius, y + 2.5));
    p->drawLine(QPointF(c.x() + radius, y - 2.5), QPointF(c.x() + radius, y + 2.5));
    label(p, QPointF(c.x(), y - 5), QStringLiteral("約十萬光年"), 6.4, creamDim(),
          Qt::AlignHCenter | Qt::AlignBottom);

    // The same disk seen edge on, as we see it from inside.
    const QPointF side(r.right() - 62, r.center().y() - 8);
    // Translating before scaling keeps the squash centred on the side view. The round glow of
    // radius 52 becomes an ellipse only about 6 units high on each side; restoring afterwards
    // keeps the bulge and the labels from being flattened too.
    p->save();
    p->translate(side);
    p->scale(1, 0.12);
    glow(p, QPointF(0, 0), 52, QColor(0xd8, 0xe2, 0xff), 0.75);
    p->restore();
    p->save();
    p->translate(side);
    p->scale(1, 0.6);
    glow(p, QPointF(0, 0), 13, QColor(0xff, 0xe6, 0xb0), 0.9);
    p->restore();
    label(p, side + QPointF(0, 22), QStringLiteral("側面看：一片薄盤"), 6.6, creamDim());
    label(p, side + QPointF(0, 33), QStringLiteral("我們在盤裡，看見的就是銀河"), 6.2, creamDim());
    p->restore();
    frame(p, r);
}

// The lit part of the Moon for a phase angle (0 new, 180 full, waxing lit on the right).
QPainterPath litShape(const QPointF &c, qreal radius, double phase)
{
    // The outline is built around the origin as a waxing Moon and moved into place at the end; a
    // waning Moon is the same shape mirrored. The caller must deal with phases near 0 itself, as
    // moonFace does.
    QPainterPath path;
    // Half the width of the ellipse that forms the edge between light and dark. It is 0 at the
    // quarters, where that edge is a straight line, and about 0.71 of the radius at 45 or 135
    // degrees.
    const double a = std::abs(std::cos(phase * deg)) * radius;
    const bool waxing = phase <= 180;
    // Folds a waning phase onto its waxing mirror image, so 315 is drawn like 45 and 225 like 135.
    const double p = waxing ? phase : 360 - phase;
    path.moveTo(0, -radius);
    // Runs from the top clockwise down the right-hand limb to the bottom. This half is lit at
    // every waxing phase; the next arc decides how much is taken away or added.
    path.arcTo(QRectF(-radius, -radius, 2 * radius, 2 * radius), 90, -180);
    // Returns from the bottom to the top along the ellipse. Before the quarter it goes up the
    // right side and leaves a crescent; from the quarter on it goes up the left side and gives a
    // half or gibbous Moon. Swapping the signs would exchange the two.
    path.arcTo(QRectF(-a, -radius, 2 * a, 2 * radius), 270, p < 90 ? 180 : -180);
    path.closeSubpath();
    // QTransform applies the later call to the points first, so the shape is mirrored about its
    // own centre and then moved to c. The other order of calls would throw waning Moons to the far
    // side of the origin.
    QTransform t;
    t.translate(c.x(), c.y());
    if (!waxing)
        t.scale(-1, 1);
    return t.map(path);
}

void moonFace(QPainter *p, const QPointF &c, qreal radius, double phase)
{
    p->setPen(Qt::NoPen);
    p->setBrush(QColor(0x26, 0x31, 0x52));
    p->drawEllipse(c, radius, radius);
    // Below one degree only the dark disc remains. The pen is off and the dark brush still set on
    // this early return, so a caller who wants an outline must choose both, as moonPhases does.
    if (phase < 1)
        return;
    // Within one degree of full the whole disc counts as lit and a plain circle is used; at other
    // phases litShape supplies the outline.
    const QPainterPath lit = phase > 179 && phase < 181 ? [&] {
        QPainterPath full;
        full.addEllipse(c, radius, radius);
        return full;
    }()
                                                        : litShape(c, radius, phase);
    // The clip limits both the bright face and the seas to the lit part, so no sea shows on the
    // dark side. Since setClipPath replaces an outer clip, the restore at the end is needed to
    // bring that one back.
    p->save();
    p->setClipPath(lit);
    QRadialGradient face(c + QPointF(-radius * 0.2, -radius * 0.25), radius * 1.2);
    face.setColorAt(0, QColor(0xfb, 0xf3, 0xdc));
    face.setColorAt(1, QColor(0xd9, 0xcc, 0xa8));
    p->setBrush(face);
    p->drawEllipse(c, radius, radius);
    // A few seas, roughly where they lie on the near side.
    const struct
    {
        // Offsets from the centre and half-axes, all as fractions of the radius so that the
        // pattern scales with the disc. For a radius of 20 the first entry lies 5.6 left and 6.4
        // up, with half-axes of 6 and 4.8.
        qreal x, y, rx, ry;
    } maria[] = {{-0.28, -0.32, 0.3, 0.24}, {0.12, -0.3, 0.17, 0.15}, {0.3, -0.05, 0.18, 0.16},
                 {0.62, -0.12, 0.1, 0.12},  {-0.5, 0.1, 0.22, 0.32},  {-0.05, 0.35, 0.17, 0.13},
                 {0.2, 0.28, 0.12, 0.1}};
    p->setBrush(QColor(0xa9, 0xa2, 0x90, 150));
    for (const auto &m : maria)
        p->drawEllipse(c + QPointF(m.x * radius, m.y * radius), m.rx * radius, m.ry * radius);
    p->restore();
}

void moonPhases(QPainter *p, const QRectF &r)
{
    panel(p, r);
    // The names, the days below and the phase i * 45 are matched by index alone. Both lists must
    // keep eight entries in order from new Moon round to the last crescent.
    const QStringList names {QStringLiteral("朔"),   QStringLiteral("眉月"), QStringLiteral("上弦"),
                             QStringLiteral("盈凸"), QStringLiteral("望"),   QStringLiteral("虧凸"),
                             QStringLiteral("下弦"), QStringLiteral("殘月")};
    const QStringList days {QStringLiteral("初一"), QStringLiteral("初三"), QStringLiteral("初八"),
                            QStringLiteral("十一"), QStringLiteral("十五"), QStringLiteral("十九"),
                            QStringLiteral("廿三"), QStringLiteral("廿七")};
    const qreal step = r.width() / 8;
    // Limits the disc to 72 percent of its column's width and 44 percent of the panel's height,
    // whichever is smaller. That leaves space between neighbours and room for the two lines of
    // text beneath.
    const qreal radius = std::min<qreal>(step * 0.36, r.height() * 0.22);
    const qreal y = r.top() + r.height() * 0.4;
    for (int i = 0; i < 8; ++i) {
        const QPointF c(r.left() + step * (i + 0.5), y);
        moonFace(p, c, radius, i * 45.0);
        // The new Moon is only a dark disc on a dark panel, so it alone gets a faint ring to show
        // where it is.
        if (i == 0) {
            p->setPen(QPen(FP::withAlpha(cream(), 0.35), 0.5));
            p->setBrush(Qt::NoBrush);
            p->drawEllipse(c, radius, radius);
        }
        label(p, QPointF(c.x(), y + radius + 9), names.at(i), 7.4, style::paleGold);
        label(p, QPointF(c.x(), y + radius + 19), days.at(i), 6.2, creamDim());
    }
    frame(p, r);
}

void eclipseRow(QPainter *p, const QRectF &row, bool solar)
{
    p->save();
    // Keeps the shadow and the rays out of the top 12 units of the row, where the caption goes.
    // The caption is drawn after the restore, since this clip would hide it.
    p->setClipRect(row.adjusted(0, 12, 0, 0));
    const QPointF sun(row.left() + 28, row.center().y() + 4);
    const qreal rs = 22;
    // The body that casts the shadow: the Moon in the solar row, the Earth in the lunar one. The
    // far body receives it. Sizes and distances are fixed drawing units that do not scale with the
    // row, so the row must be wide enough for a far body centred 262 units in.
    const QPointF middle(row.left() + (solar ? 178 : 150), sun.y());
    const qreal rm = solar ? 8 : 15;
    const QPointF far(row.left() + (solar ? 262 : 262), sun.y());
    const qreal rf = solar ? 15 : 7;

    // Penumbra: between the crossed tangents. Umbra: between the direct ones.
    auto tangentY = [&](qreal x, qreal fromY, qreal toY, qreal fromX, qreal toX) {
        // Height at x of the straight line through two given points, used to carry lines past the
        // middle body. The lines join the top and bottom points of the circles, and fromX must
        // differ from toX or the division fails.
        return fromY + (toY - fromY) * (x - fromX) / (toX - fromX);
    };
    const qreal endX = far.x() + rf + 6;
    // The crossed line from the Sun's bottom over the top of the middle body, carried on to endX;
    // pBottom is its mirror image. In the solar row the factor is 255 / 150 = 1.7, so the edge
    // ends at 22 - 30 * 1.7, that is 29 units above the axis.
    const qreal pTop = tangentY(endX, sun.y() + rs, middle.y() - rm, sun.x(), middle.x());
    const qreal pBottom = tangentY(endX, sun.y() - rs, middle.y() + rm, sun.x(), middle.x());
    QPolygonF penumbra;
    penumbra << QPointF(middle.x(), middle.y() - rm) << QPointF(endX, pTop)
             << QPointF(endX, pBottom) << QPointF(middle.x(), middle.y() + rm);
    p->setPen(Qt::NoPen);
    p->setBrush(FP::withAlpha(style::inkBlue, 0.09));
    p->drawPolygon(penumbra);
    // Similar triangles give the length of the full shadow, which needs the Sun to be larger than
    // the middle body. The solar tip falls at 178 + 150 * 8 / 14, about 264, inside the Earth's
    // disc. In the lunar row it would lie near 411, so the min below puts the apex at endX.
    const qreal tipX = middle.x() + (middle.x() - sun.x()) * rm / (rs - rm);
    QPolygonF umbra;
    umbra << QPointF(middle.x(), middle.y() - rm) << QPointF(std::min(tipX, endX), middle.y())
          << QPointF(middle.x(), middle.y() + rm);
    p->setBrush(FP::withAlpha(style::inkBlue, 0.42));
    p->drawPolygon(umbra);
    QPen rays(FP::withAlpha(style::gold, 0.55), 0.45);
    rays.setDashPattern({2, 2});
    p->setPen(rays);
    // The first two rays run from the Sun past the same side of the middle body and edge the
    // umbra. The last two cross the axis and edge the penumbra, which is why the ray from the
    // Sun's top ends at pBottom.
    p->drawLine(QPointF(sun.x(), sun.y() - rs),
                QPointF(endX, tangentY(endX, sun.y() - rs, middle.y() - rm, sun.x(), middle.x())));
    p->drawLine(QPointF(sun.x(), sun.y() + rs),
                QPointF(endX, tangentY(endX, sun.y() + rs, middle.y() + rm, sun.x(), middle.x())));
    p->drawLine(QPointF(sun.x(), sun.y() - rs), QPointF(endX, pBottom));
    p->drawLine(QPointF(sun.x(), sun.y() + rs), QPointF(endX, pTop));

    // The three bodies are painted after the shadows and rays so that they cover the line ends and
    // the straight edge where the shadow polygons begin.
    QRadialGradient sunFill(sun, rs);
    sunFill.setColorAt(0, QColor(0xff, 0xf0, 0xb8));
    sunFill.setColorAt(1, QColor(0xe3, 0xa6, 0x3c));
    p->setPen(Qt::NoPen);
    p->setBrush(sunFill);
    p->drawEllipse(sun, rs, rs);
    const QColor earthLight(0x8d, 0xb6, 0xe0);
    const QColor earthDark(0x2c, 0x4e, 0x7e);
    if (solar) {
        ball(p, middle, rm, QColor(0xd8, 0xd2, 0xc4), QColor(0x6e, 0x6a, 0x62));
        ball(p, far, rf, earthLight, earthDark);
    } else {
        ball(p, middle, rm, earthLight, earthDark);
        ball(p, far, rf, QColor(0xd8, 0x7a, 0x4e), QColor(0x7e, 0x32, 0x1e));
    }
    label(p, QPointF(sun.x(), sun.y() + rs + 7), QStringLiteral("太陽"), 6.4, style::ink);
    label(p, QPointF(middle.x(), middle.y() + rm + 8),
          solar ? QStringLiteral("月球") : QStringLiteral("地球"), 6.4, style::ink);
    label(p, QPointF(far.x(), far.y() + rf + 8),
          solar ? QStringLiteral("地球") : QStringLiteral("月球"), 6.4, style::ink);
    label(p, QPointF(middle.x() + (solar ? 34 : 40), middle.y() - 2.5), QStringLiteral("本影"), 5.8,
          style::paper);
    // Takes the smaller y of the two penumbra edges, which is the upper one on screen, and sets
    // the word just below it, clear of the darker umbra around the axis.
    label(p, QPointF(far.x() - (solar ? 4 : 2), std::min(pTop, pBottom) + 5),
          QStringLiteral("半影"), 5.8, style::inkBlue);
    p->restore();
    label(p, QPointF(row.left() + 2, row.top() + 2),
          solar ? QStringLiteral("日食：月球走到太陽與地球之間（朔）")
                : QStringLiteral("月食：地球擋在太陽與月球之間（望）"),
          7.2, style::inkBlue, Qt::AlignLeft | Qt::AlignTop);
}

void eclipses(QPainter *p, const QRectF &r)
{
    // Each row gets half the height less 4 units, which leaves a gap of 8 with the dividing line
    // in its middle.
    const qreal h = r.height() / 2;
    eclipseRow(p, QRectF(r.left(), r.top(), r.width(), h - 4), true);
    p->setPen(QPen(FP::withAlpha(style::gold, 0.5), 0.4));
    p->drawLine(QPointF(r.left() + 40, r.top() + h), QPointF(r.right() - 40, r.top() + h));
    eclipseRow(p, QRectF(r.left(), r.top() + h + 4, r.width(), h - 4), false);
}

void comet(QPainter *p, const QRectF &r)
{
    panel(p, r);
    p->save();
    clip(p, r);
    dust(p, r, 160, 0xc0e7);
    const QPointF sun(r.left() + 112, r.bottom() - 30);
    glow(p, sun, 30, QColor(0xff, 0xd8, 0x8a), 0.55);
    glow(p, sun, 9, QColor(0xff, 0xf4, 0xd0), 1);
    label(p, sun + QPointF(16, 12), QStringLiteral("太陽"), 6.8, style::paleGold,
          Qt::AlignLeft | Qt::AlignVCenter);

    // A long ellipse with the Sun at one focus, perihelion to its left; the
    // comet comes in along the upper branch from the far right.
    const double e = 0.85;
    const double q = 16;
    // Polar equation of an ellipse seen from the focus where the Sun is, with the angle measured
    // from perihelion. At 0 the distance is q = 16; at -152 it is about 119. Using pi minus the
    // angle puts perihelion on the left and, as y grows downward, negative angles on the upper
    // branch.
    auto orbit = [&](double nuDegrees) {
        const double nu = nuDegrees * deg;
        const double rr = q * (1 + e) / (1 + e * std::cos(nu));
        return sun + QPointF(std::cos(M_PI - nu), std::sin(M_PI - nu)) * rr;
    };
    QPolygonF path;
    // Stops 20 degrees short of the far end on both sides, so the dashed line stays open there
    // instead of closing the long ellipse.
    for (double nu = -160; nu <= 160; nu += 2)
        path << orbit(nu);
    QPen dashed(FP::withAlpha(cream(), 0.35), 0.5);
    dashed.setDashPattern({3, 3});
    p->setPen(dashed);
    p->setBrush(Qt::NoBrush);
    p->drawPolyline(path);

    // Three moments on the way in: the tails grow as the comet nears the Sun.
    const struct
    {
        // Position on the orbit in degrees from perihelion, and the tail length in drawing units.
        // Zero length means a bare nucleus, for which the tail code is skipped.
        double nu;
        qreal length;
    } moments[] = {{-152, 0}, {-118, 20}, {-62, 50}};
    for (const auto &m : moments) {
        const QPointF at = orbit(m.nu);
        // Unit vector from the Sun through the comet. The division is safe from zero because
        // orbit() gives no distance below 16.
        const QPointF away = (at - sun) / std::hypot(at.x() - sun.x(), at.y() - sun.y());
        if (m.length > 0) {
            // Direction of travel, taken from the point two degrees further on. Going from
            // negative to positive angles is the way the comet moves, so reversing this step would
            // bend the dust tail forward.
            const QPointF ahead = orbit(m.nu + 2) - at;
            const QPointF motion = ahead / std::hypot(ahead.x(), ahead.y());
            const QPointF n(-away.y(), away.x());
            // Dust tail: broad and curved, lagging behind the comet's motion.
            const QPointF dustEnd = at + away * m.length * 0.9 - motion * m.length * 0.4;
            QPainterPath dustTail(at);
            dustTail.quadTo(at + away * m.length * 0.55,
                            dustEnd + (dustEnd - at) * 0.02 + n * m.length * 0.1);
            dustTail.lineTo(dustEnd - n * m.length * 0.1);
            dustTail.quadTo(at + away * m.length * 0.35 - motion * m.length * 0.2, at);
            QLinearGradient dustFill(at, dustEnd);
            dustFill.setColorAt(0, QColor(0xf6, 0xe6, 0xc0, 210));
            dustFill.setColorAt(1, QColor(0xf6, 0xe6, 0xc0, 0));
            p->setPen(Qt::NoPen);
            p->setBrush(dustFill);
            p->drawPath(dustTail);
            // Ion tail: narrow, straight and blue, pointing straight away from the Sun.
            const QPointF ionEnd = at + away * m.length * 1.25;
            QPolygonF ion;
            ion << at + n * 0.8 << ionEnd + n * 2.2 << ionEnd - n * 2.2 << at - n * 0.8;
            QLinearGradient ionFill(at, ionEnd);
            ionFill.setColorAt(0, QColor(0x9c, 0xc4, 0xff, 230));
            ionFill.setColorAt(1, QColor(0x9c, 0xc4, 0xff, 0));
            p->setBrush(ionFill);
            p->drawPolygon(ion);
            if (m.length > 40) {
                // The dust tail lags on the side the comet comes from: label each on its own side.
                const qreal side = QPointF::dotProduct(dustEnd - ionEnd, n) > 0 ? 1 : -1;
                label(p, at + away * m.length * 1.0 - n * side * 11, QStringLiteral("離子尾"), 6.6,
                      QColor(0xb8, 0xd4, 0xff));
                label(p, dustEnd + n * side * 12, QStringLiteral("塵埃尾"), 6.6,
                      QColor(0xf6, 0xe6, 0xc0));
            }
        }
        // The head is painted after the tails so that it covers their narrow starting ends, and it
        // swells a little with tail length, from 3.2 to 4.7.
        glow(p, at, 3.2 + m.length * 0.03, QColor(0xe8, 0xf2, 0xff), 0.95);
    }
    label(p, orbit(-152) + QPointF(0, 10), QStringLiteral("遠離太陽：只有冰凍的彗核"), 6.2,
          creamDim());
    p->restore();
    frame(p, r);
}

void planetSizes(QPainter *p, const QRectF &r)
{
    panel(p, r);
    p->save();
    clip(p, r);
    dust(p, r, 90, 0x91a7);
    // One scale for all: Jupiter's 139,820 km as 44 units.
    const qreal scale = 44.0 / 139820.0;
    const qreal sunRadius = 1392700.0 * scale / 2;
    const qreal y = r.top() + r.height() * 0.45;
    // Places the Sun's right-hand edge 20 units inside the panel and its centre far outside on the
    // left. Only a sliver shows, and the clip hides the rest.
    const QPointF sunCentre(r.left() + 20 - sunRadius, y);
    QRadialGradient sunFill(sunCentre, sunRadius);
    // The colour change starts at 0.9 of the radius because the visible sliver is the outermost 20
    // of some 219 units. Stops spread from the centre would leave it almost a single colour.
    sunFill.setColorAt(0.9, QColor(0xff, 0xe2, 0x8e));
    sunFill.setColorAt(1, QColor(0xe8, 0x9a, 0x38));
    p->setPen(Qt::NoPen);
    p->setBrush(sunFill);
    p->drawEllipse(sunCentre, sunRadius, sunRadius);
    label(p, QPointF(r.left() + 10, r.bottom() - 9), QStringLiteral("太陽"), 6.4, style::paleGold);

    const struct
    {
        const char *name;
        double km;
        QColor light;
        QColor dark;
    } planets[] = {{"水星", 4879, QColor(0xc8, 0xc0, 0xb4), QColor(0x70, 0x6a, 0x62)},
                   {"金星", 12104, QColor(0xf4, 0xe2, 0xb0), QColor(0xa8, 0x8e, 0x58)},
                   {"地球", 12742, QColor(0x9c, 0xc8, 0xf0), QColor(0x2c, 0x5a, 0x90)},
                   {"火星", 6779, QColor(0xe8, 0x9a, 0x6a), QColor(0x8a, 0x3e, 0x22)},
                   {"木星", 139820, QColor(0xf0, 0xd8, 0xb4), QColor(0xa0, 0x78, 0x50)},
                   {"土星", 116460, QColor(0xf2, 0xe2, 0xb0), QColor(0xa8, 0x90, 0x58)},
                   {"天王星", 50724, QColor(0xc8, 0xee, 0xf0), QColor(0x5a, 0x9c, 0xaa)},
                   {"海王星", 49244, QColor(0x8c, 0xb0, 0xf4), QColor(0x2a, 0x4a, 0xa0)}};
    qreal x = r.left() + 30;
    for (const auto &planet : planets) {
        const qreal radius = planet.km * scale / 2;
        // The special cases are found by comparing names, so renaming the entry in the table would
        // silently drop the rings; the same holds for Jupiter's bands below.
        const bool saturn = QString::fromUtf8(planet.name) == QStringLiteral("土星");
        // Half the width the planet occupies. Saturn's rings reach 2.33 radii, about 43 units
        // against a ball of 18, and x advances by this amount before and after drawing so that the
        // rings do not run into the neighbours.
        const qreal ring = saturn ? 2.33 * radius : radius;
        x += ring;
        const QPointF c(x, y);
        if (saturn) {
            // The rings are drawn in two halves around the ball: the upper arc now, so that the
            // planet hides its middle, and the lower arc afterwards, so that it passes in front.
            // Drawing both on the same side of the ball would lose the depth.
            p->setPen(QPen(QColor(0xe6, 0xd6, 0xa8, 200), 3.2));
            p->setBrush(Qt::NoBrush);
            p->drawArc(QRectF(c.x() - ring, c.y() - ring * 0.2, 2 * ring, 2 * ring * 0.2), 0,
                       180 * 16);
        }
        ball(p, c, radius, planet.light, planet.dark);
        if (QString::fromUtf8(planet.name) == QStringLiteral("木星")) {
            p->setPen(QPen(QColor(0xb0, 0x80, 0x58, 150), 1.4));
            p->setBrush(Qt::NoBrush);
            // Each band is a chord of the disc at a given fraction of the radius. Its half length
            // is radius * sqrt(1 - band * band), and the factor 0.96 keeps the ends just inside
            // the edge: at -0.3 that is about 20 units for a radius of 22.
            for (const qreal band : {-0.3, 0.05, 0.35})
                p->drawLine(QPointF(c.x() - radius * std::sqrt(1 - band * band) * 0.96,
                                    c.y() + band * radius),
                            QPointF(c.x() + radius * std::sqrt(1 - band * band) * 0.96,
                                    c.y() + band * radius));
        }
        if (saturn) {
            p->setPen(QPen(QColor(0xe6, 0xd6, 0xa8, 230), 3.2));
            p->setBrush(Qt::NoBrush);
            p->drawArc(QRectF(c.x() - ring, c.y() - ring * 0.2, 2 * ring, 2 * ring * 0.2), 180 * 16,
                       180 * 16);
        }
        label(p, QPointF(c.x(), r.bottom() - 9), QString::fromUtf8(planet.name), 6.4,
              style::paleGold);
        // The small inner planets get wider gaps so their names do not collide.
        x += ring + (radius < 5 ? 14 : 7);
    }
    p->restore();
    frame(p, r);
}

// Catmull-Rom interpolation: the curve is at p1 for t = 0 and at p2 for t = 1, while p0 and p3
// only set the slopes there. Successive segments share those slopes, so the track through the
// sightings has no corners.
QPointF catmull(const QPointF &p0, const QPointF &p1, const QPointF &p2, const QPointF &p3, qreal t)
{
    const qreal t2 = t * t;
    const qreal t3 = t2 * t;
    return 0.5
        * ((2 * p1) + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2
           + (-p0 + 3 * p1 - 3 * p2 + p3) * t3);
}

void retrograde(QPainter *p, const QRectF &r)
{
    // Earth laps Mars near opposition; seen from Earth, Mars seems to back up against the stars.
    const QPointF sun(r.center().x(), r.bottom() - 58);
    const qreal earthOrbit = 34;
    const qreal marsOrbit = earthOrbit * 1.524;
    const double stepDays = 16;
    // Degrees moved per step of 16 days: about 15.8 for the Earth and 8.4 for Mars. The difference
    // is what makes the Earth overtake.
    const double earthRate = 0.9856 * stepDays;
    const double marsRate = 0.5240 * stepDays;
    const qreal stripY = r.top() + 26;
    // Units on the star strip for each degree of change in the sight line. The small real swing
    // has to be stretched this much to be readable.
    const qreal perDegree = 9.0;

    p->setPen(QPen(FP::withAlpha(style::inkBlue, 0.5), 0.5));
    p->setBrush(Qt::NoBrush);
    p->drawEllipse(sun, earthOrbit, earthOrbit);
    p->drawEllipse(sun, marsOrbit, marsOrbit);
    QRadialGradient sunFill(sun, 7);
    sunFill.setColorAt(0, QColor(0xff, 0xf0, 0xb8));
    sunFill.setColorAt(1, QColor(0xe3, 0xa6, 0x3c));
    p->setPen(Qt::NoPen);
    p->setBrush(sunFill);
    p->drawEllipse(sun, 7, 7);

    // Band of distant stars.
    p->setBrush(FP::withAlpha(style::inkBlue, 0.08));
    p->drawRoundedRect(QRectF(r.left() + 10, stripY - 16, r.width() - 20, 32), 4, 4);
    QRandomGenerator random(0x3a75);
    for (int i = 0; i < 40; ++i)
        FP::sparkle(p,
                    QPointF(r.left() + 14 + random.generateDouble() * (r.width() - 28),
                            stripY - 13 + random.generateDouble() * 26),
                    0.8 + random.generateDouble() * 1.2, FP::withAlpha(style::gold, 0.55));

    QList<QPointF> seen;
    // Step 0 is the opposition, with both planets straight above the Sun, and four steps on either
    // side cover 64 days before and after.
    for (int i = -4; i <= 4; ++i) {
        const double te = (90 + earthRate * i) * deg;
        const double tm = (90 + marsRate * i) * deg;
        const QPointF earth = sun + QPointF(std::cos(te) * earthOrbit, -std::sin(te) * earthOrbit);
        const QPointF mars = sun + QPointF(std::cos(tm) * marsOrbit, -std::sin(tm) * marsOrbit);
        // Direction from the Earth to Mars in degrees, counter-clockwise with y flipped. On the
        // strip 90 is the centre and larger angles lie to the left. At i = 0 both planets stand at
        // 90, so Mars is centred; at i = 2 the direction is about 82.2, some 70 units to the
        // right.
        const double direction = std::atan2(-(mars.y() - earth.y()), mars.x() - earth.x()) / deg;
        // A little change in latitude through the loop, as Mars's tilted orbit gives it.
        const QPointF onSky(r.center().x() - (direction - 90) * perDegree,
                            stripY + 6 * std::cos(M_PI * i / 4.5));
        seen.append(onSky);
        QPen sight(FP::withAlpha(style::inkBlue, 0.35), 0.4);
        p->setPen(sight);
        const QPointF reach = mars + (mars - earth) * 0.35;
        p->drawLine(earth, reach);
        p->setPen(Qt::NoPen);
        p->setBrush(QColor(0x3c, 0x6e, 0xb0));
        p->drawEllipse(earth, 1.8, 1.8);
        p->setBrush(QColor(0xc0, 0x50, 0x30));
        p->drawEllipse(mars, 1.8, 1.8);
        // Every second position is numbered to avoid crowding. i + 5 gives 1, 3, 5, 7 and 9, and
        // the strip below prints the same numbers from its own index, so equal numbers mean equal
        // dates.
        if (i % 2 == 0) {
            label(p, earth + (earth - sun) * 0.0 + QPointF(0, 6), QString::number(i + 5), 5.6,
                  QColor(0x3c, 0x6e, 0xb0));
            label(p, mars + QPointF(0, -5.5), QString::number(i + 5), 5.6,
                  QColor(0xc0, 0x50, 0x30));
        }
    }
    // The path on the sky, drawn through the nine sightings in order.
    QPainterPath track(seen.front());
    // Draws twelve short lines between neighbouring sightings. The first and last segments lack an
    // outer neighbour, so the index is clamped and the end point is used twice. The list must not
    // be empty, as front() above requires.
    for (qsizetype i = 0; i + 1 < seen.size(); ++i) {
        const QPointF p0 = seen.at(std::max<qsizetype>(0, i - 1));
        const QPointF p3 = seen.at(std::min<qsizetype>(seen.size() - 1, i + 2));
        for (int s = 1; s <= 12; ++s)
            track.lineTo(catmull(p0, seen.at(i), seen.at(i + 1), p3, s / 12.0));
    }
    p->setPen(QPen(QColor(0xc0, 0x50, 0x30), 0.8));
    p->setBrush(Qt::NoBrush);
    p->drawPath(track);
    for (qsizetype i = 0; i < seen.size(); ++i) {
        p->setPen(Qt::NoPen);
        p->setBrush(QColor(0xc0, 0x50, 0x30));
        p->drawEllipse(seen.at(i), 1.5, 1.5);
        if (i % 2 == 0)
            label(p, seen.at(i) + QPointF(0, seen.at(i).y() < stripY ? -5 : 5),
                  QString::number(i + 1), 5.6, QColor(0xc0, 0x50, 0x30));
    }
    // Points left, the direction Mars has taken up again by the last sighting.
    FP::arrow(p, seen.back() + QPointF(8, 0), seen.back() + QPointF(-14, 0),
              FP::withAlpha(style::ink, 0.6), 0.5, 2.5);
    label(p, QPointF(r.left() + 14, stripY - 22),
          QStringLiteral("遙遠的背景星空：火星先東行，再倒退，然後又往東"), 6.4, style::inkBlue,
          Qt::AlignLeft | Qt::AlignBottom);
    label(p, sun + QPointF(earthOrbit * 0.72 + 8, earthOrbit * 0.72 + 6),
          QStringLiteral("地球軌道"), 6.2, QColor(0x3c, 0x6e, 0xb0),
          Qt::AlignLeft | Qt::AlignVCenter);
    label(p, sun + QPointF(marsOrbit * 0.72 + 6, marsOrbit * 0.72 + 2), QStringLiteral("火星軌道"),
          6.2, QColor(0xc0, 0x50, 0x30), Qt::AlignLeft | Qt::AlignVCenter);
    label(p, sun + QPointF(0, 13), QStringLiteral("太陽"), 6.2, style::ink);
}

void twinkle(QPainter *p, const QRectF &r)
{
    const qreal airTop = r.top() + 40;
    const qreal airBottom = r.bottom() - 40;
    // Layers of restless air.
    for (int layer = 0; layer < 4; ++layer) {
        // The four layers split the air evenly. Each has a rippled top and a flat bottom, the
        // ripple shifted from layer to layer and the tint alternating, so the boundaries stay
        // visible.
        const qreal y0 = airTop + (airBottom - airTop) * layer / 4.0;
        const qreal y1 = airTop + (airBottom - airTop) * (layer + 1) / 4.0;
        QPainterPath band(QPointF(r.left(), y1));
        for (qreal x = r.left(); x <= r.right(); x += 4)
            band.lineTo(x, y0 + 2.5 * std::sin(x * 0.09 + layer * 1.7));
        // The loop advances by 4 and may stop short of the right edge, so the corner is added
        // explicitly before closing; otherwise the bottom edge would slant.
        band.lineTo(r.right(), y1);
        band.closeSubpath();
        p->setPen(Qt::NoPen);
        p->setBrush(QColor(0x6c, 0x94, 0xc0, 22 + 10 * (layer % 2)));
        p->drawPath(band);
    }
    QRandomGenerator random(0x7a1e);
    // Builds one thread of light: straight down to the air, then a random sideways shift of up to
    // 2.75 units every 8 units of depth. The generator is captured by reference, so each call
    // continues the sequence and wanders differently; a copy would make all the threads alike.
    auto path = [&](qreal x, qreal top) {
        QPolygonF line;
        line << QPointF(x, top) << QPointF(x, airTop);
        qreal cx = x;
        for (qreal y = airTop + 8; y < airBottom; y += 8) {
            cx += (random.generateDouble() - 0.5) * 5.5;
            line << QPointF(cx, y);
        }
        // Below the air the thread runs straight again, with its total drift enlarged by 1.6: one
        // pushed 5 units aside in the air ends 8 units aside just above the eye.
        line << QPointF(cx, airBottom) << QPointF(x + (cx - x) * 1.6, r.bottom() - 18);
        return line;
    };
    const qreal starX = r.left() + r.width() * 0.27;
    const qreal planetX = r.left() + r.width() * 0.73;
    // A star is a point: its single thread of light is pushed about as a whole.
    FP::sparkle(p, QPointF(starX, r.top() + 14), 6, style::gold);
    p->setPen(QPen(FP::withAlpha(style::gold, 0.9), 0.7));
    p->setBrush(Qt::NoBrush);
    p->drawPolyline(path(starX, r.top() + 22));
    // A planet is a small disc: many threads wander independently and average out.
    ball(p, QPointF(planetX, r.top() + 14), 6, QColor(0xf4, 0xe2, 0xb0), QColor(0xa8, 0x8e, 0x58));
    // The seven threads are thinner and fainter than the star's single one. They start 1.6 units
    // apart, 4.8 to either side at most, and so all leave from within the disc of radius 6.
    p->setPen(QPen(FP::withAlpha(style::gold, 0.55), 0.45));
    for (int i = -3; i <= 3; ++i)
        p->drawPolyline(path(planetX + i * 1.6, r.top() + 21));
    for (const qreal x : {starX, planetX}) {
        QPainterPath eye;
        const QPointF c(x, r.bottom() - 12);
        eye.moveTo(c + QPointF(-6, 0));
        eye.quadTo(c + QPointF(0, -5), c + QPointF(6, 0));
        eye.quadTo(c + QPointF(0, 5), c + QPointF(-6, 0));
        p->setPen(QPen(style::inkBlue, 0.7));
        p->setBrush(style::paper);
        p->drawPath(eye);
        p->setBrush(style::inkBlue);
        p->drawEllipse(c, 1.8, 1.8);
    }
    label(p, QPointF(starX + 12, r.top() + 14), QStringLiteral("恆星：一個光點"), 7, style::inkBlue,
          Qt::AlignLeft | Qt::AlignVCenter);
    label(p, QPointF(planetX + 10, r.top() + 14), QStringLiteral("行星：一個小圓面"), 7,
          style::inkBlue, Qt::AlignLeft | Qt::AlignVCenter);
    label(p, QPointF(r.center().x(), (airTop + airBottom) / 2), QStringLiteral("擾動的大氣"), 7,
          style::inkBlue);
    label(p, QPointF(starX + 10, r.bottom() - 6), QStringLiteral("閃個不停"), 6.6, style::muted,
          Qt::AlignLeft | Qt::AlignBottom);
    label(p, QPointF(planetX + 10, r.bottom() - 6), QStringLiteral("平穩得多"), 6.6, style::muted,
          Qt::AlignLeft | Qt::AlignBottom);
}

void temperatureScale(QPainter *p, const QRectF &r)
{
    panel(p, r);
    const qreal left = r.left() + 16;
    const qreal right = r.right() - 16;
    const qreal barY = r.center().y() - 2;
    // Positions go by the logarithm of temperature, since an even scale would crowd the cooler
    // stars at the left. With limits of 2500 and 30000, 5800 K lies about 34 percent of the way
    // along.
    const double lo = std::log(2500.0);
    const double hi = std::log(30000.0);
    auto xOf = [&](double kelvin) {
        return left + (std::log(kelvin) - lo) / (hi - lo) * (right - left);
    };
    QLinearGradient bar(QPointF(left, 0), QPointF(right, 0));
    // Gradient stops sit at equal steps along the bar, so the temperatures are spaced by the
    // inverse of xOf. The middle stop is then about 8660 K, the geometric mean of the limits, and
    // the bar's colour under a star matches that star's temperature.
    for (int i = 0; i <= 20; ++i) {
        const double k = std::exp(lo + (hi - lo) * i / 20.0);
        bar.setColorAt(i / 20.0, StarCatalog::blackBody(k));
    }
    p->setPen(Qt::NoPen);
    p->setBrush(bar);
    p->drawRoundedRect(QRectF(left, barY - 4, right - left, 8), 4, 4);
    const struct
    {
        const char *name;
        double kelvin;
        // Stars alternate above and below the bar in order of temperature, which keeps
        // neighbouring labels from running into each other. A new entry has to preserve that
        // pattern.
        bool above;
    } stars[] = {{"心宿二", 3400, true},  {"大角", 4300, false},  {"太陽", 5800, true},
                 {"南河三", 6500, false}, {"天狼星", 9900, true}, {"參宿七", 12100, false},
                 {"角宿一", 22400, true}};
    for (const auto &s : stars) {
        const qreal x = xOf(s.kelvin);
        const QColor c = StarCatalog::blackBody(s.kelvin);
        const qreal y = s.above ? barY - 13 : barY + 13;
        glow(p, QPointF(x, y), 5, c, 0.6);
        p->setBrush(c);
        p->drawEllipse(QPointF(x, y), 2.4, 2.4);
        label(p, QPointF(x, s.above ? y - 5 : y + 5),
              QStringLiteral("%1 %2K").arg(QString::fromUtf8(s.name)).arg(int(s.kelvin)), 6.2,
              creamDim(), Qt::AlignHCenter | (s.above ? Qt::AlignBottom : Qt::AlignTop));
    }
    label(p, QPointF(left, r.bottom() - 5), QStringLiteral("較冷・偏紅"), 6, creamDim(),
          Qt::AlignLeft | Qt::AlignBottom);
    label(p, QPointF(right, r.bottom() - 5), QStringLiteral("較熱・偏藍"), 6, creamDim(),
          Qt::AlignRight | Qt::AlignBottom);
    frame(p, r);
}

void parallax(QPainter *p, const QRectF &r)
{
    const QPointF sun(r.center().x(), r.bottom() - 30);
    // The Earth's orbit is drawn as a flat ellipse, as if seen from the side. January and July are
    // put at its two ends, which gives the widest baseline for the sight lines.
    const qreal rx = 78;
    const qreal ry = 16;
    p->setPen(QPen(FP::withAlpha(style::inkBlue, 0.6), 0.5));
    p->setBrush(Qt::NoBrush);
    p->drawEllipse(sun, rx, ry);
    QRadialGradient sunFill(sun, 7);
    sunFill.setColorAt(0, QColor(0xff, 0xf0, 0xb8));
    sunFill.setColorAt(1, QColor(0xe3, 0xa6, 0x3c));
    p->setPen(Qt::NoPen);
    p->setBrush(sunFill);
    p->drawEllipse(sun, 6, 6);
    const QPointF january(sun.x() - rx, sun.y());
    const QPointF july(sun.x() + rx, sun.y());
    const QPointF star(sun.x() + 6, r.top() + 62);
    const qreal skyY = r.top() + 16;

    // Extends the line from the Earth through the star up to the height of the star strip. With
    // the Earth 170 below the top of the area, t is (16 - 170) / (62 - 170), about 1.43, so the
    // line goes 43 percent beyond the star. The star must not be level with the Earth.
    auto toSky = [&](const QPointF &from) {
        const qreal t = (skyY - from.y()) / (star.y() - from.y());
        return from + (star - from) * t;
    };
    const QPointF seenJanuary = toSky(january);
    const QPointF seenJuly = toSky(july);
    // Distant stars, far enough to stay put.
    p->setBrush(FP::withAlpha(style::inkBlue, 0.07));
    p->drawRoundedRect(QRectF(r.left() + 10, skyY - 12, r.width() - 20, 24), 4, 4);
    QRandomGenerator random(0x9a7a);
    for (int i = 0; i < 30; ++i)
        FP::sparkle(p,
                    QPointF(r.left() + 14 + random.generateDouble() * (r.width() - 28),
                            skyY - 9 + random.generateDouble() * 18),
                    0.8 + random.generateDouble(), FP::withAlpha(style::gold, 0.5));

    QPen sight(FP::withAlpha(style::inkBlue, 0.6), 0.5);
    sight.setDashPattern({3, 2});
    p->setPen(sight);
    p->drawLine(january, seenJanuary);
    p->drawLine(july, seenJuly);
    for (const QPointF &seen : {seenJanuary, seenJuly}) {
        p->setPen(QPen(style::gold, 0.6));
        p->setBrush(Qt::NoBrush);
        p->drawEllipse(seen, 3.2, 3.2);
    }
    // The sight lines cross at the star: from January's Earth it shows against the right of the
    // sky.
    label(p, seenJanuary + QPointF(0, -7), QStringLiteral("一月看見的位置"), 6, style::inkBlue,
          Qt::AlignHCenter | Qt::AlignBottom);
    label(p, seenJuly + QPointF(0, -7), QStringLiteral("七月看見的位置"), 6, style::inkBlue,
          Qt::AlignHCenter | Qt::AlignBottom);

    // The parallax angle at the star.
    const double a1 = std::atan2(-(january.y() - star.y()), january.x() - star.x()) / deg;
    const double a2 = std::atan2(-(july.y() - star.y()), july.x() - star.x()) / deg;
    p->setPen(QPen(style::gold, 0.7));
    p->setBrush(Qt::NoBrush);
    const qreal arc = 16;
    p->drawArc(QRectF(star.x() - arc, star.y() - arc, 2 * arc, 2 * arc), int(a2 * 16),
               int((a1 - a2) * 16));
    label(p, star + QPointF(0, 24), QStringLiteral("視差角"), 6.6, style::gold);
    FP::sparkle(p, star, 5, style::gold);
    label(p, star + QPointF(9, -2), QStringLiteral("鄰近的恆星"), 6.8, style::inkBlue,
          Qt::AlignLeft | Qt::AlignVCenter);

    // The Earths are painted late so that they cover the orbit line and the lower ends of the
    // sight lines.
    ball(p, january, 4, QColor(0x9c, 0xc8, 0xf0), QColor(0x2c, 0x5a, 0x90));
    ball(p, july, 4, QColor(0x9c, 0xc8, 0xf0), QColor(0x2c, 0x5a, 0x90));
    label(p, january + QPointF(0, 11), QStringLiteral("一月的地球"), 6.4, style::ink);
    label(p, july + QPointF(0, 11), QStringLiteral("七月的地球"), 6.4, style::ink);
    label(p, sun + QPointF(0, 13), QStringLiteral("太陽"), 6.2, style::ink);
}

void distanceScale(QPainter *p, const QRectF &r)
{
    const qreal left = r.left() + 8;
    const qreal right = r.right() - 8;
    const qreal axisY = r.top() + r.height() * 0.56;
    // Powers of ten of a light-year at the two ends of the axis, fifteen decades apart. One
    // light-year therefore lies 8 / 15 of the way along, and xOf accepts only positive distances.
    const double lo = -8;
    const double hi = 7;
    auto xOf = [&](double lightYears) {
        return left + (std::log10(lightYears) - lo) / (hi - lo) * (right - left);
    };
    p->setPen(QPen(style::inkBlue, 0.8));
    p->drawLine(QPointF(left, axisY), QPointF(right, axisY));
    for (int e = int(lo); e <= int(hi); ++e) {
        const qreal x = xOf(std::pow(10.0, e));
        // Every third power gets a longer, heavier tick. The remainder is also zero for negative
        // multiples such as -6, so the pattern continues to the left of one light-year.
        p->setPen(QPen(style::inkBlue, e % 3 == 0 ? 0.7 : 0.4));
        p->drawLine(QPointF(x, axisY - (e % 3 == 0 ? 3 : 1.6)),
                    QPointF(x, axisY + (e % 3 == 0 ? 3 : 1.6)));
    }
    // Flags on staggered rows above and below the axis, each reading from its leader.
    const struct
    {
        const char *text;
        // In light-years. The near objects are entered as light travel time in seconds divided by
        // 31557600, the seconds in 365.25 days; the Moon's 1.28 seconds is about 4e-8, not far
        // from the left end.
        double lightYears;
        int row; // positive above the axis, negative below
        // Puts the text to the left of its line, right-aligned, for far objects whose names would
        // otherwise run past the right edge.
        bool leftOfLeader;
    } objects[] = {
        {"月球　1.3光秒", 1.28 / 31557600.0, 1, false},
        {"太陽　8.3光分", 499.0 / 31557600.0, 2, false},
        {"海王星　約4光時", 4.17 * 3600 / 31557600.0, 1, false},
        {"比鄰星　4.2光年", 4.24, 3, false},
        {"天狼星　8.6光年", 8.6, -1, false},
        {"織女一　25光年", 25, 2, false},
        {"昴宿星團　約440光年", 444, 1, false},
        {"參宿四　約550光年", 550, -2, false},
        {"銀河中心　約2.6萬光年", 26000, -3, true},
        {"仙女座星系　約250萬光年", 2.5e6, 4, true},
    };
    for (const auto &o : objects) {
        const qreal x = xOf(o.lightYears);
        // Row 1 stands 16.5 units above the axis and each further row 10.5 higher; row -1 stands
        // 17.5 below and each further one 9.5 lower. The lower rows start further out to leave
        // room for the decade labels just under the axis.
        const qreal y = o.row > 0 ? axisY - 6 - 10.5 * o.row : axisY + 8 + 9.5 * -o.row;
        p->setPen(QPen(FP::withAlpha(style::gold, 0.8), 0.4));
        p->drawLine(QPointF(x, axisY), QPointF(x, o.row > 0 ? y - 3 : y + 3));
        p->setPen(Qt::NoPen);
        p->setBrush(style::gold);
        p->drawEllipse(QPointF(x, axisY), 1.6, 1.6);
        const QPointF at(o.leftOfLeader ? x - 2 : x + 2, y);
        label(p, at, QString::fromUtf8(o.text), 6.2, style::ink,
              (o.leftOfLeader ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    const struct
    {
        double e;
        const char *text;
    } decades[] = {{0, "1光年"}, {3, "1000光年"}, {6, "100萬光年"}, {-6, "百萬分之一光年"}};
    // Must follow the loop over the objects: the patch covers the leaders already drawn, and in
    // the reverse order they would run through the text.
    for (const auto &d : decades) {
        // On a patch of paper, so leaders that pass behind do not cut through them.
        const QString text = QString::fromUtf8(d.text);
        const QPointF at(xOf(std::pow(10.0, d.e)), axisY + 8);
        // Measures the text so that the patch is one unit wider on each side. The size here must
        // stay the same as the one passed to label below, or the patch no longer fits.
        const qreal w = BookFonts::metrics(BookFonts::sans(5.8)).horizontalAdvance(text);
        p->fillRect(QRectF(at.x() - w / 2 - 1, at.y() - 3.6, w + 2, 7.2), style::paper);
        label(p, at, text, 5.8, style::muted);
    }
}

void sun(QPainter *p, const QRectF &r)
{
    panel(p, r);
    p->save();
    clip(p, r);
    dust(p, r, 70, 0x5a5);
    // The disc is far larger than the panel. Its centre is set so that the edge stands 112 units
    // from the left; only the right-hand part shows, and the clip removes the rest.
    const qreal radius = 170;
    const QPointF c(r.left() + 112 - radius, r.center().y());
    glow(p, c, radius + 24, QColor(0xff, 0xb8, 0x5a), 0.35);
    QRadialGradient disc(c, radius);
    disc.setColorAt(0, QColor(0xff, 0xf6, 0xd8));
    disc.setColorAt(0.75, QColor(0xff, 0xd8, 0x84));
    disc.setColorAt(0.95, QColor(0xf0, 0xa0, 0x44));
    disc.setColorAt(1, QColor(0xd8, 0x7c, 0x30));
    p->setPen(Qt::NoPen);
    p->setBrush(disc);
    p->drawEllipse(c, radius, radius);
    // Sunspots: a dark core in a lighter ring; a big one is wider than the Earth.
    const struct
    {
        // Positions are measured from the panel's left edge and its middle line, not from the
        // Sun's centre, which lies outside the panel. The last value is the radius of the dark
        // core; the lighter ring is drawn first at nearly twice that.
        qreal x, y, s;
    } spots[] = {{70, -28, 3.2}, {78, -22, 1.8}, {54, 30, 2.4}, {86, 12, 1.4}};
    for (const auto &s : spots) {
        const QPointF at = QPointF(r.left() + s.x, r.center().y() + s.y);
        p->setBrush(QColor(0xb8, 0x6a, 0x2a, 200));
        p->drawEllipse(at, s.s * 1.9, s.s * 1.6);
        p->setBrush(QColor(0x4a, 0x24, 0x10));
        p->drawEllipse(at, s.s, s.s * 0.85);
    }
    // A prominence arching off the limb.
    const double a = -28 * deg;
    const QPointF foot1 = c + QPointF(std::cos(a - 0.04), std::sin(a - 0.04)) * radius;
    const QPointF foot2 = c + QPointF(std::cos(a + 0.05), std::sin(a + 0.05)) * radius;
    QPainterPath loop(foot1);
    loop.cubicTo(foot1 + QPointF(22, -10), foot2 + QPointF(26, 4), foot2);
    p->setPen(QPen(QColor(0xff, 0x7a, 0x5a, 200), 2.2, Qt::SolidLine, Qt::RoundCap));
    p->setBrush(Qt::NoBrush);
    p->drawPath(loop);
    label(p, foot1 + QPointF(30, -12), QStringLiteral("日珥"), 6.6, style::paleGold,
          Qt::AlignLeft | Qt::AlignVCenter);
    label(p, QPointF(r.left() + 70, r.center().y() - 40), QStringLiteral("黑子"), 6.6,
          QColor(0x5a, 0x30, 0x14));

    // Jupiter and the Earth at the same scale.
    const QPointF jupiter(r.left() + 168, r.center().y() + 4);
    // Both planets are derived from the Sun's radius of 170, which keeps the claim printed at the
    // bottom right true when it changes: Jupiter comes to about 17 and the Earth to about 1.6.
    const qreal jr = radius / 9.96;
    ball(p, jupiter, jr, QColor(0xf0, 0xd8, 0xb4), QColor(0xa0, 0x78, 0x50));
    label(p, jupiter + QPointF(0, jr + 8), QStringLiteral("木星"), 6.8, style::paleGold);
    const QPointF earth(r.left() + 232, r.center().y() + 4);
    const qreal er = radius / 109.2;
    p->setPen(Qt::NoPen);
    p->setBrush(QColor(0x9c, 0xc8, 0xf0));
    p->drawEllipse(earth, er, er);
    label(p, earth + QPointF(0, 9), QStringLiteral("地球"), 6.8, style::paleGold);
    label(p, QPointF(r.right() - 10, r.bottom() - 8), QStringLiteral("三者依同一比例"), 6.2,
          creamDim(), Qt::AlignRight | Qt::AlignBottom);
    p->restore();
    frame(p, r);
}

// Joins two quadratic curves at the tips. Each reaches only half of bulge from the middle line, so
// a bulge of 6 gives a lens 6 units thick in all.
QPainterPath lensShape(const QPointF &c, qreal halfHeight, qreal bulge)
{
    QPainterPath lens(c + QPointF(0, -halfHeight));
    lens.quadTo(c + QPointF(bulge, 0), c + QPointF(0, halfHeight));
    lens.quadTo(c + QPointF(-bulge, 0), c + QPointF(0, -halfHeight));
    return lens;
}

void telescopes(QPainter *p, const QRectF &r)
{
    const QColor glass(0x9c, 0xc4, 0xe0, 150);
    const QPen tubePen(style::inkBlue, 0.8);
    const QPen rayPen(FP::withAlpha(style::gold, 0.95), 0.55);
    const qreal cy = r.top() + r.height() * 0.46;

    // Refractor: the objective lens bends the light to a focus; the eyepiece magnifies it.
    const qreal left = r.left() + 16;
    const qreal objective = left + 10;
    const qreal focus = left + 112;
    const qreal eyepiece = left + 120;
    p->setPen(tubePen);
    p->setBrush(FP::withAlpha(style::inkBlue, 0.05));
    p->drawRect(QRectF(objective, cy - 13, eyepiece - objective - 4, 26));
    p->drawRect(QRectF(eyepiece - 4, cy - 5, 10, 10));
    p->setPen(rayPen);
    // Each ray comes in level, bends at the objective, crosses the axis shortly before the focus
    // and leaves the eyepiece level again on the other side. The ray at 9 leaves at -3.15, so the
    // beam is narrower and upside down. The factors are set by hand, not computed from a focal
    // length.
    for (const qreal h : {-9.0, 0.0, 9.0}) {
        p->drawLine(QPointF(left - 10, cy + h), QPointF(objective, cy + h));
        p->drawLine(QPointF(objective, cy + h), QPointF(focus, cy - h * 0.08));
        p->drawLine(QPointF(focus, cy - h * 0.08), QPointF(eyepiece, cy - h * 0.35));
        p->drawLine(QPointF(eyepiece, cy - h * 0.35), QPointF(eyepiece + 16, cy - h * 0.35));
    }
    // The lenses go on top of the rays, and their half-transparent glass lets the rays show
    // through.
    p->setPen(QPen(style::inkBlue, 0.6));
    p->setBrush(glass);
    p->drawPath(lensShape(QPointF(objective, cy), 14, 6));
    p->drawPath(lensShape(QPointF(eyepiece, cy), 5, 3));
    label(p, QPointF(objective, cy + 22), QStringLiteral("物鏡"), 6.4, style::inkBlue);
    label(p, QPointF(eyepiece, cy + 22), QStringLiteral("目鏡"), 6.4, style::inkBlue);
    label(p, QPointF((left + eyepiece) / 2, r.bottom() - 10),
          QStringLiteral("折射望遠鏡（伽利略）"), 7, style::ink);

    // Newtonian reflector: a curved mirror at the back, a small flat one sending the light out
    // sideways.
    const qreal open = r.left() + 166;
    const qreal back = r.right() - 10;
    const qreal diagonal = open + 20;
    p->setPen(tubePen);
    p->setBrush(FP::withAlpha(style::inkBlue, 0.05));
    p->drawRect(QRectF(open, cy - 16, back - open, 32));
    p->drawRect(QRectF(diagonal - 5, cy - 26, 10, 10));
    p->setPen(rayPen);
    // Only the two outer rays are drawn. Each goes to the main mirror, back to the small mirror at
    // 0.22 of its height, then up through the eyepiece. The hit point moves right with height
    // because the mirror's edge lies further right than its middle.
    for (const qreal h : {-11.0, 11.0}) {
        const qreal hit = back - 4 + std::abs(h) * 0.12;
        p->drawLine(QPointF(open - 14, cy + h), QPointF(hit, cy + h));
        const QPointF onFlat(diagonal, cy + h * 0.22);
        p->drawLine(QPointF(hit, cy + h), onFlat);
        p->drawLine(onFlat, QPointF(diagonal + h * 0.08, cy - 30));
    }
    QPainterPath mirror(QPointF(back - 2, cy - 15));
    mirror.quadTo(QPointF(back - 7, cy), QPointF(back - 2, cy + 15));
    p->setPen(QPen(style::inkBlue, 1.6));
    p->setBrush(Qt::NoBrush);
    p->drawPath(mirror);
    p->setPen(QPen(style::inkBlue, 1.4));
    p->drawLine(QPointF(diagonal - 4, cy + 4), QPointF(diagonal + 4, cy - 4));
    label(p, QPointF(back - 8, cy + 24), QStringLiteral("主鏡"), 6.4, style::inkBlue);
    label(p, QPointF(diagonal + 12, cy + 8), QStringLiteral("副鏡"), 6.4, style::inkBlue);
    label(p, QPointF(diagonal + 9, cy - 28), QStringLiteral("目鏡"), 6.4, style::inkBlue,
          Qt::AlignLeft | Qt::AlignVCenter);
    label(p, QPointF((open + back) / 2, r.bottom() - 10), QStringLiteral("反射望遠鏡（牛頓）"), 7,
          style::ink);
    label(p, QPointF(r.left() + 2, r.top() + 4), QStringLiteral("星光"), 6.2, style::gold,
          Qt::AlignLeft | Qt::AlignTop);
}

void orionNebula(QPainter *p, const QRectF &r)
{
    panel(p, r);
    p->save();
    clip(p, r);
    dust(p, r, 220, 0x42);
    const QPointF core(r.center().x() + 6, r.center().y() + 4);
    QRandomGenerator random(0x4242);
    const QColor palette[]
        = {QColor(0xe0, 0x7a, 0x90), QColor(0xc4, 0x5e, 0x86), QColor(0xf0, 0xa0, 0x9a),
           QColor(0x78, 0xb8, 0xc4), QColor(0xf4, 0xe6, 0xe0)};
    for (int i = 0; i < 170; ++i) {
        // Three random numbers summed and centred give a bell-like spread, so the cloud is dense
        // in the middle with thin edges. It reaches at most 111 units sideways, and the same sum
        // below reaches 78 vertically.
        const double gx
            = (random.generateDouble() + random.generateDouble() + random.generateDouble() - 1.5)
            * 74;
        const double gy
            = (random.generateDouble() + random.generateDouble() + random.generateDouble() - 1.5)
            * 52;
        // Adding a quarter of the sideways offset to the height tilts the whole cloud down to the
        // right.
        const QPointF at = core + QPointF(gx, gy + 0.25 * gx);
        const qreal radius = 9 + random.generateDouble() * 30;
        const QColor &c = palette[random.bounded(4)];
        // Each puff is very faint, with alpha between 0.05 and 0.13. The shape comes from many of
        // them overlapping, so changing their number also changes the brightness.
        glow(p, at, radius, c, 0.05 + random.generateDouble() * 0.08);
    }
    // The bright heart, lit by the young Trapezium stars.
    glow(p, core, 30, QColor(0xf4, 0xe6, 0xe0), 0.55);
    glow(p, core, 12, QColor(0xe8, 0xf6, 0xf8), 0.75);
    // The dark bay of dust that cuts in from one side.
    for (int i = 0; i < 9; ++i)
        glow(p, core + QPointF(-38 - i * 3, -10 + i * 4.5), 14 - i * 0.6, style::nightDeep, 0.45);
    // M43, the small cloud just to the north.
    glow(p, core + QPointF(4, -52), 11, QColor(0xe0, 0x7a, 0x90), 0.35);
    glow(p, core + QPointF(4, -52), 3, QColor(0xf4, 0xe6, 0xe0), 0.7);
    // Offsets from the core, enlarged by 1.4 when drawn, so the first star lies at about (-3.6,
    // -2.5). The stars come after the bright heart, which would otherwise hide them.
    const QPointF trapezium[] = {{-2.6, -1.8}, {2.2, -2.4}, {-1.2, 2.6}, {3.0, 1.8}};
    for (const QPointF &d : trapezium) {
        glow(p, core + d * 1.4, 3.2, QColor(0xe0, 0xea, 0xff), 0.9);
        p->setPen(Qt::NoPen);
        p->setBrush(QColor(0xf8, 0xfa, 0xff));
        p->drawEllipse(core + d * 1.4, 0.9, 0.9);
    }
    for (int i = 0; i < 18; ++i) {
        const QPointF at = core
            + QPointF((random.generateDouble() - 0.5) * 120, (random.generateDouble() - 0.5) * 90);
        glow(p, at, 2.4, QColor(0xd8, 0xe4, 0xff), 0.7);
    }
    p->setPen(QPen(FP::withAlpha(style::paleGold, 0.7), 0.4));
    p->drawLine(core + QPointF(6, 4), QPointF(r.right() - 62, r.bottom() - 22));
    label(p, QPointF(r.right() - 60, r.bottom() - 20), QStringLiteral("四邊形星團"), 6.6,
          style::paleGold, Qt::AlignLeft | Qt::AlignTop);
    label(p, QPointF(r.left() + 10, r.top() + 8), QStringLiteral("獵戶座大星雲（M42）"), 7,
          style::paleGold, Qt::AlignLeft | Qt::AlignTop);
    p->restore();
    frame(p, r);
}

void starBirth(QPainter *p, const QRectF &r)
{
    const qreal gap = 6;
    // Four equal cells share the width left after three gaps, and the bottom 16 units of the area
    // are kept free for the titles.
    const qreal w = (r.width() - 3 * gap) / 4;
    const qreal h = r.height() - 16;
    const QStringList titles {QStringLiteral("一　冷暗的雲氣"), QStringLiteral("二　重力收縮"),
                              QStringLiteral("三　原恆星與盤"), QStringLiteral("四　新生的星團")};
    for (int k = 0; k < 4; ++k) {
        const QRectF cell(r.left() + k * (w + gap), r.top(), w, h);
        panel(p, cell);
        // One save for each cell, matched by the restore after the switch. The frame and the title
        // follow it because the title lies outside the cell and would be clipped away.
        p->save();
        clip(p, cell);
        // The seeds vary with the cell number, here and for the generator below, so that the four
        // cells do not repeat the same pattern.
        dust(p, cell, 40, 0x5b + k);
        const QPointF c = cell.center();
        QRandomGenerator random(0x5b1 + k);
        switch (k) {
        case 0:
            // Near-black glows are laid over the sky and its dust first, blotting out background
            // stars, and then a few weak reddish ones give the cloud some body.
            for (int i = 0; i < 26; ++i)
                glow(p,
                     c
                         + QPointF((random.generateDouble() - 0.5) * w * 0.9,
                                   (random.generateDouble() - 0.5) * h * 0.8),
                     8 + random.generateDouble() * 12, QColor(0x05, 0x08, 0x12), 0.5);
            for (int i = 0; i < 16; ++i)
                glow(p,
                     c
                         + QPointF((random.generateDouble() - 0.5) * w,
                                   (random.generateDouble() - 0.5) * h),
                     6 + random.generateDouble() * 8, QColor(0x6a, 0x4a, 0x5a), 0.12);
            break;
        case 1:
            // The puffs are confined to about half of the cell, against nearly all of it in the
            // first stage, which shows the contraction; the eight arrows then point inward from 26
            // to 13 units.
            for (int i = 0; i < 22; ++i)
                glow(p,
                     c
                         + QPointF((random.generateDouble() - 0.5) * w * 0.5,
                                   (random.generateDouble() - 0.5) * h * 0.45),
                     6 + random.generateDouble() * 9, QColor(0x8a, 0x5a, 0x6a), 0.16);
            glow(p, c, 7, QColor(0xf0, 0xb0, 0x90), 0.45);
            for (int i = 0; i < 8; ++i) {
                const double a = i * M_PI / 4 + 0.3;
                const QPointF dir(std::cos(a), std::sin(a));
                FP::arrow(p, c + dir * 26, c + dir * 13, FP::withAlpha(style::paleGold, 0.7), 0.5,
                          2.2);
            }
            break;
        case 2: {
            // The round glow is turned and squashed into a thin disc about 24 by 5 units. The
            // painter is restored before the protostar is drawn so that it stays round.
            p->save();
            p->translate(c);
            p->rotate(-18);
            p->scale(1, 0.22);
            glow(p, QPointF(0, 0), 24, QColor(0xe0, 0x9a, 0x70), 0.7);
            p->restore();
            glow(p, c, 6, QColor(0xff, 0xe8, 0xc8), 0.95);
            const QPointF jet(std::sin(18 * deg), -std::cos(18 * deg));
            // One pass for each direction, because the gradient has to begin at the star and fade
            // out at that jet's own tip. It is used as the pen's brush, so the line itself fades.
            for (const int s : {1, -1}) {
                QLinearGradient g(c, c + jet * 30 * s);
                g.setColorAt(0, QColor(0xb8, 0xd4, 0xff, 220));
                g.setColorAt(1, QColor(0xb8, 0xd4, 0xff, 0));
                p->setPen(QPen(QBrush(g), 1.2, Qt::SolidLine, Qt::RoundCap));
                p->drawLine(c, c + jet * 30 * s);
            }
            break;
        }
        case 3:
            for (int i = 0; i < 10; ++i)
                glow(p,
                     c
                         + QPointF((random.generateDouble() - 0.5) * w * 0.8,
                                   (random.generateDouble() - 0.5) * h * 0.7),
                     8 + random.generateDouble() * 10, QColor(0xe0, 0x7a, 0x90), 0.1);
            for (int i = 0; i < 14; ++i) {
                const QPointF at = c
                    + QPointF((random.generateDouble() - 0.5) * w * 0.6,
                              (random.generateDouble() - 0.5) * h * 0.55);
                const qreal s = 1.5 + random.generateDouble() * 2.2;
                glow(p, at, s * 2.2, QColor(0xc8, 0xdc, 0xff), 0.7);
                FP::sparkle(p, at, s, QColor(0xf4, 0xf8, 0xff));
            }
            break;
        }
        p->restore();
        frame(p, cell);
        label(p, QPointF(cell.center().x(), r.bottom() - 6), titles.at(k), 6.6, style::inkBlue);
    }
}

void lifeCycle(QPainter *p, const QRectF &r)
{
    const qreal upper = r.top() + r.height() * 0.3;
    const qreal lower = r.top() + r.height() * 0.74;
    const QPointF cloud(r.left() + 24, (upper + lower) / 2);
    QRandomGenerator random(0x11fe);
    for (int i = 0; i < 14; ++i)
        glow(p,
             cloud
                 + QPointF((random.generateDouble() - 0.5) * 30,
                           (random.generateDouble() - 0.5) * 26),
             8 + random.generateDouble() * 6, QColor(0xc4, 0x6e, 0x86), 0.22);
    label(p, cloud + QPointF(0, 24), QStringLiteral("星雲"), 7, style::ink);

    // Fixed distances from the left edge that do not scale with the area, which must be wide
    // enough for a last column 266 units in and its label. The third gap is slightly narrower than
    // the first two.
    const qreal columns[] = {r.left() + 84, r.left() + 148, r.left() + 210, r.left() + 266};
    const QColor arrowColour = FP::withAlpha(style::inkBlue, 0.7);
    FP::arrow(p, cloud + QPointF(16, -10), QPointF(columns[0] - 14, upper + 4), arrowColour);
    FP::arrow(p, cloud + QPointF(16, 10), QPointF(columns[0] - 14, lower - 4), arrowColour);

    // Draws one stage by its number and writes the name 27 units below the centre, whatever the
    // size, so that the names in a row line up. The largest shapes have a radius of 19 and stay
    // clear of the text. Numbers 0 to 3 are used for the upper row and 4 to 7 for the lower.
    auto stage = [&](qreal x, qreal y, int kind, const QString &name) {
        const QPointF c(x, y);
        switch (kind) {
        case 0: // a Sun-like star
            ball(p, c, 7, QColor(0xff, 0xf0, 0xb8), QColor(0xe0, 0xa0, 0x40));
            break;
        case 1: // red giant
            ball(p, c, 15, QColor(0xff, 0xb0, 0x78), QColor(0xc0, 0x50, 0x30));
            break;
        case 2: // planetary nebula
            p->setPen(QPen(QColor(0x6a, 0xb0, 0xb8, 200), 3));
            p->setBrush(Qt::NoBrush);
            p->drawEllipse(c, 12, 10);
            p->setPen(QPen(QColor(0xd0, 0x70, 0x80, 150), 1.5));
            p->drawEllipse(c, 14.5, 12.5);
            p->setPen(Qt::NoPen);
            p->setBrush(QColor(0xf4, 0xf8, 0xff));
            p->drawEllipse(c, 1.6, 1.6);
            break;
        case 3: // white dwarf
            glow(p, c, 5, QColor(0xb8, 0xcc, 0xff), 0.7);
            p->setPen(QPen(style::inkBlue, 0.4));
            p->setBrush(QColor(0xf4, 0xf8, 0xff));
            p->drawEllipse(c, 2.2, 2.2);
            break;
        case 4: // massive star
            ball(p, c, 10, QColor(0xe0, 0xea, 0xff), QColor(0x70, 0x90, 0xe0));
            break;
        case 5: // red supergiant
            ball(p, c, 19, QColor(0xff, 0xa0, 0x70), QColor(0xa8, 0x38, 0x22));
            break;
        case 6: { // supernova
            QPainterPath burst;
            // Corners every 15 degrees alternate between radius 19 and 8, which makes a star with
            // twelve points. The gradient below also ends at 19, so its darkest colour falls on
            // the tips.
            for (int i = 0; i < 24; ++i) {
                const double a = i * M_PI / 12;
                const qreal rr = i % 2 == 0 ? 19 : 8;
                const QPointF pt = c + QPointF(std::cos(a), std::sin(a)) * rr;
                if (i == 0)
                    burst.moveTo(pt);
                else
                    burst.lineTo(pt);
            }
            burst.closeSubpath();
            QRadialGradient g(c, 19);
            g.setColorAt(0, QColor(0xff, 0xfa, 0xe8));
            g.setColorAt(0.5, QColor(0xff, 0xd0, 0x6a));
            g.setColorAt(1, QColor(0xe8, 0x70, 0x3a));
            p->setPen(Qt::NoPen);
            p->setBrush(g);
            p->drawPath(burst);
            break;
        }
        case 7: { // neutron star or black hole
            // Two possible outcomes share this stage, set 9 units to either side of the centre
            // above one common label.
            const QPointF ns = c + QPointF(-9, 0);
            glow(p, ns, 5, QColor(0xb8, 0xcc, 0xff), 0.8);
            p->setBrush(QColor(0xf4, 0xf8, 0xff));
            p->drawEllipse(ns, 1.6, 1.6);
            p->setPen(QPen(QColor(0x9c, 0xb8, 0xf0), 0.5));
            p->drawLine(ns + QPointF(-2, -7), ns + QPointF(2, 7));
            const QPointF bh = c + QPointF(9, 0);
            p->setPen(QPen(QColor(0xe8, 0xa0, 0x50), 1.4));
            p->setBrush(QColor(0x08, 0x08, 0x10));
            p->drawEllipse(bh, 5.5, 5.5);
            break;
        }
        }
        label(p, QPointF(x, y + 27), name, 6.6, style::ink);
    };
    stage(columns[0], upper, 0, QStringLiteral("類似太陽的恆星"));
    stage(columns[1], upper, 1, QStringLiteral("紅巨星"));
    stage(columns[2], upper, 2, QStringLiteral("行星狀星雲"));
    stage(columns[3], upper, 3, QStringLiteral("白矮星"));
    stage(columns[0], lower, 4, QStringLiteral("大質量恆星"));
    stage(columns[1], lower, 5, QStringLiteral("紅超巨星"));
    stage(columns[2], lower, 6, QStringLiteral("超新星"));
    stage(columns[3], lower, 7, QStringLiteral("中子星或黑洞"));
    // The arrows stop short of the shapes by amounts chosen for the largest one in each row: the
    // red giant of radius 15 above and the supergiant and supernova of radius 19 below.
    for (int i = 0; i < 3; ++i) {
        FP::arrow(p, QPointF(columns[i] + 18, upper), QPointF(columns[i + 1] - 17, upper),
                  arrowColour);
        FP::arrow(p, QPointF(columns[i] + 21, lower), QPointF(columns[i + 1] - 20, lower),
                  arrowColour);
    }
    label(p, QPointF((columns[0] + columns[1]) / 2, upper - 19), QStringLiteral("約一百億年"), 6.2,
          style::gold);
    label(p, QPointF((columns[0] + columns[1]) / 2, lower - 24), QStringLiteral("數百萬年"), 6.2,
          style::gold);
}

void mansions(QPainter *p, const QRectF &r)
{
    const QPointF c = r.center();
    // Keeps 22 units outside the ring for the four titles, which are centred 13 units beyond it.
    const qreal outer = std::min(r.width(), r.height()) / 2 - 22;
    const qreal inner = outer * 0.64;
    const struct
    {
        // Exactly seven characters, picked one at a time by index for the seven sectors of the
        // quarter. Each must be a single QChar, as these are, or the index would split it.
        const char *names;
        QColor fill;
        QColor text;
        const char *title;
    } quarters[] = {{"角亢氐房心尾箕", QColor(0x3c, 0x6e, 0x8a), style::paper, "東方蒼龍"},
                    {"斗牛女虛危室壁", QColor(0x2e, 0x30, 0x3e), style::paper, "北方玄武"},
                    {"奎婁胃昴畢觜參", QColor(0xd4, 0xcf, 0xc2), style::ink, "西方白虎"},
                    {"井鬼柳星張翼軫", QColor(0xb0, 0x46, 0x2e), style::paper, "南方朱雀"}};
    const double sector = 360.0 / 28;
    // East on the left, south at the top: the old charts' way, read round in the mansions' order.
    const double start = 135;
    for (int q = 0; q < 4; ++q) {
        const QString names = QString::fromUtf8(quarters[q].names);
        for (int k = 0; k < 7; ++k) {
            const double a0 = start + (q * 7 + k) * sector;
            QPainterPath wedge;
            // arcMoveTo starts the path on the outer arc; a bare arcTo would first draw a line
            // from the origin. The inner arc then runs backward so that the sector closes without
            // crossing itself.
            wedge.arcMoveTo(QRectF(c.x() - outer, c.y() - outer, 2 * outer, 2 * outer), a0);
            wedge.arcTo(QRectF(c.x() - outer, c.y() - outer, 2 * outer, 2 * outer), a0, sector);
            wedge.arcTo(QRectF(c.x() - inner, c.y() - inner, 2 * inner, 2 * inner), a0 + sector,
                        -sector);
            wedge.closeSubpath();
            p->setPen(QPen(style::paper, 0.8));
            p->setBrush(quarters[q].fill);
            p->drawPath(wedge);
            const double mid = (a0 + sector / 2) * deg;
            const qreal rr = (outer + inner) / 2;
            const QPointF at = c + QPointF(std::cos(mid) * rr, -std::sin(mid) * rr);
            FP::text(p, at, names.at(k), 11, quarters[q].text, Qt::AlignCenter, true, true);
        }
        const double mid = (start + (q * 7 + 3.5) * sector) * deg;
        const QPointF at = c + QPointF(std::cos(mid) * (outer + 13), -std::sin(mid) * (outer + 13));
        const QString title = QString::fromUtf8(quarters[q].title);
        // Quarters 0 and 2 lie at the left and right, where a level title would not fit in the
        // margin. Their four characters are stacked 10.5 units apart around the middle, from
        // -15.75 to 15.75. The pale quarter's title uses the muted colour because its own fill
        // would hardly show on paper.
        if (q == 0 || q == 2) {
            // Set down the page beside the ring.
            for (int i = 0; i < title.size(); ++i)
                FP::text(p, at + QPointF(0, (i - 1.5) * 10.5), title.at(i), 8.6,
                         quarters[q].fill == QColor(0xd4, 0xcf, 0xc2) ? style::muted
                                                                      : quarters[q].fill,
                         Qt::AlignCenter, true, true);
        } else {
            FP::text(p, at, title, 8.6, quarters[q].fill, Qt::AlignCenter, true, true);
        }
    }
    p->setPen(QPen(FP::withAlpha(style::gold, 0.8), 0.6));
    p->setBrush(Qt::NoBrush);
    p->drawEllipse(c, inner - 4, inner - 4);
    FP::sparkle(p, c + QPointF(0, -12), 5, style::gold);
    FP::text(p, c + QPointF(0, 5), QStringLiteral("二十八宿"), 10, style::inkBlue, Qt::AlignCenter,
             true, true);
    FP::text(p, c + QPointF(0, 19), QStringLiteral("月行一周天"), 6.6, style::muted,
             Qt::AlignCenter);
}

void stargazingKit(QPainter *p, const QRectF &r)
{
    // Planisphere: a star disc turning under a window cut for the horizon.
    const qreal radius = std::min<qreal>(r.height() / 2 - 12, 58);
    const QPointF c(r.left() + radius + 8, r.top() + radius + 4);
    p->setPen(QPen(style::inkBlue, 0.8));
    p->setBrush(QColor(0xe8, 0xdc, 0xbc));
    p->drawEllipse(c, radius, radius);
    const QStringList months {QStringLiteral("一"), QStringLiteral("二"),   QStringLiteral("三"),
                              QStringLiteral("四"), QStringLiteral("五"),   QStringLiteral("六"),
                              QStringLiteral("七"), QStringLiteral("八"),   QStringLiteral("九"),
                              QStringLiteral("十"), QStringLiteral("十一"), QStringLiteral("十二")};
    for (int m = 0; m < 12; ++m) {
        // Subtracting from 90 makes the months run clockwise from the top: the first at 90
        // degrees, the fourth at 0 on the right.
        const double a = (90 - m * 30) * deg;
        FP::text(p, c + QPointF(std::cos(a), -std::sin(a)) * (radius - 6), months.at(m), 5.4,
                 style::inkBlue, Qt::AlignCenter);
        // Five ticks for each month, 6 degrees apart, make sixty round the rim. The first of each
        // five is longer and lines up with the month's name.
        for (int t = 0; t < 5; ++t) {
            const double ta = (90 - m * 30 - t * 6) * deg;
            p->setPen(QPen(style::inkBlue, 0.35));
            p->drawLine(c + QPointF(std::cos(ta), -std::sin(ta)) * (radius - 12),
                        c + QPointF(std::cos(ta), -std::sin(ta)) * (radius - (t == 0 ? 16 : 14)));
        }
    }
    // One unit inside the longest ticks, which end 16 units in from the rim.
    const qreal disc = radius - 17;
    p->setPen(QPen(style::inkBlue, 0.5));
    p->setBrush(style::nightBlue);
    p->drawEllipse(c, disc, disc);
    // The window: what is above the horizon at the set date and hour.
    const QRectF window(c.x() - disc * 0.82, c.y() - disc * 0.66, disc * 1.64, disc * 1.5);
    p->save();
    QPainterPath windowPath;
    windowPath.addEllipse(window);
    // Stars are scattered over the window's bounding rectangle, so some land in its corners
    // outside the ellipse and the clip removes them. The gold outline waits until after the
    // restore, because the clip would cut off its outer half.
    p->setClipPath(windowPath);
    p->fillRect(window, QColor(0x24, 0x34, 0x60));
    QRandomGenerator random(0x91a5);
    for (int i = 0; i < 60; ++i) {
        const QPointF at(window.left() + random.generateDouble() * window.width(),
                         window.top() + random.generateDouble() * window.height());
        FP::sparkle(p, at, 0.6 + random.generateDouble() * 1.3, FP::withAlpha(cream(), 0.9));
    }
    p->restore();
    p->setPen(QPen(style::gold, 0.8));
    p->setBrush(Qt::NoBrush);
    p->drawEllipse(window);
    p->setBrush(style::gold);
    p->drawEllipse(c, 1.4, 1.4);
    label(p, QPointF(c.x(), r.bottom() - 4), QStringLiteral("旋轉星座盤"), 7, style::ink,
          Qt::AlignHCenter | Qt::AlignBottom);

    // Binoculars, seen from above.
    const QPointF b(r.left() + 208, r.top() + 44);
    for (const int side : {-1, 1}) {
        // The barrels are centred 17 units to either side and are 22 wide, which leaves a gap of
        // 12 between them. The bridge drawn after the loop is 14 wide and covers it, overlapping
        // both by a unit.
        const QRectF barrel(b.x() + side * 17 - 11, b.y() - 24, 22, 46);
        p->setPen(QPen(style::inkBlue, 0.8));
        p->setBrush(QColor(0x3a, 0x44, 0x5e));
        p->drawRoundedRect(barrel, 4, 4);
        p->setBrush(QColor(0x9c, 0xc4, 0xe0));
        p->drawRoundedRect(QRectF(barrel.left() + 2, barrel.top() - 4, barrel.width() - 4, 6), 2,
                           2);
        p->setBrush(QColor(0x2a, 0x30, 0x44));
        p->drawRoundedRect(QRectF(barrel.left() + 5, barrel.bottom() - 1, barrel.width() - 10, 9),
                           2, 2);
    }
    p->setBrush(QColor(0x5a, 0x64, 0x7e));
    p->drawRoundedRect(QRectF(b.x() - 7, b.y() - 6, 14, 16), 3, 3);
    label(p, QPointF(b.x(), b.y() + 42), QStringLiteral("7×50或10×50雙筒望遠鏡"), 7, style::ink);

    // A red torch keeps the eyes dark-adapted.
    const QPointF t(r.left() + 196, r.bottom() - 18);
    p->setPen(QPen(style::inkBlue, 0.7));
    p->setBrush(QColor(0x4a, 0x50, 0x62));
    p->drawRoundedRect(QRectF(t.x() - 20, t.y() - 4, 30, 8), 2, 2);
    p->setBrush(QColor(0x6a, 0x70, 0x82));
    p->drawRect(QRectF(t.x() + 10, t.y() - 5.5, 5, 11));
    // Centred ahead of the torch head with a radius of 9, so the light begins close to the lens
    // and fades before it gets far into the label.
    glow(p, t + QPointF(22, 0), 9, QColor(0xe0, 0x30, 0x2a), 0.6);
    label(p, QPointF(t.x() + 30, t.y()), QStringLiteral("紅光手電筒"), 7, style::ink,
          Qt::AlignLeft | Qt::AlignVCenter);
}

} // namespace

// Pairs each figure's lookup name with its function. All share one shape: a painter and the
// rectangle to fill, with no result. They leave pen and brush changed, so callers should not count
// on either afterwards. A new figure needs its function above and an entry here; the names are
// plain strings, so a changed one no longer matches text that uses the old spelling.
QList<std::pair<QString, FigurePainter::Drawer>> DiagramFigures::drawers()
{
    return {
        {QStringLiteral("shells"), shells},
        {QStringLiteral("galaxy"), galaxy},
        {QStringLiteral("moonphases"), moonPhases},
        {QStringLiteral("eclipses"), eclipses},
        {QStringLiteral("comet"), comet},
        {QStringLiteral("planetsizes"), planetSizes},
        {QStringLiteral("retrograde"), retrograde},
        {QStringLiteral("twinkle"), twinkle},
        {QStringLiteral("temperaturescale"), temperatureScale},
        {QStringLiteral("parallax"), parallax},
        {QStringLiteral("distancescale"), distanceScale},
        {QStringLiteral("sun"), sun},
        {QStringLiteral("telescopes"), telescopes},
        {QStringLiteral("orionnebula"), orionNebula},
        {QStringLiteral("starbirth"), starBirth},
        {QStringLiteral("lifecycle"), lifeCycle},
        {QStringLiteral("mansions"), mansions},
        {QStringLiteral("stargazingkit"), stargazingKit},
    };
}

} // namespace pagerender
