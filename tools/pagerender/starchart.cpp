// SPDX-License-Identifier: MIT
// The star chart: its projection, stars, constellation lines, labels and galactic coordinates.
#include "starchart.h"

#include "bookstyle.h"
#include "figurepainter.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QtMath>

#include <array>
#include <cmath>

namespace pagerender {

namespace {

// Multiplying by this turns degrees into radians, and dividing by it turns radians back into
// degrees.
constexpr double deg = M_PI / 180.0;
// Shared by the panel, the frame and the clip path, so that their rounded corners coincide.
constexpr qreal panelRadius = 5;

} // namespace

// Takes galactic longitude and latitude in degrees and gives right ascension in hours from 0 to 24
// and declination in degrees. The direction is turned into a unit vector, rotated, and read back
// as angles. For l = 0 and b = 0 the vector is (1, 0, 0), which picks out the first row of the
// table: declination asin(-0.4838) = -28.94 and right ascension 266.4 degrees, or 17.76 hours.
void StarChart::galacticToEquatorial(double l, double b, double *ra, double *dec)
{
    // Rows of the equatorial-to-galactic rotation; its transpose goes back.
    static constexpr std::array<std::array<double, 3>, 3> t {{
        {-0.0548755604, -0.8734370902, -0.4838350155},
        {0.4941094279, -0.4448296300, 0.7469822445},
        {-0.8676661490, -0.1980763734, 0.4559837762},
    }};
    const double g[3] = {std::cos(b * deg) * std::cos(l * deg),
                         std::cos(b * deg) * std::sin(l * deg), std::sin(b * deg)};
    double e[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            e[i] += t[j][i] * g[j];
    *dec = std::asin(std::clamp(e[2], -1.0, 1.0)) / deg;
    // atan2 answers between -180 and 180, so the negative half is moved up by a full turn before
    // the change to hours.
    double a = std::atan2(e[1], e[0]) / deg;
    if (a < 0)
        a += 360;
    *ra = a / 15.0;
}

// degreesAcross is the full width of the area in degrees and must be above 0, as it is divided by.
// The height gets no angle of its own: it shows as much sky as fits at the same scale.
StarChart::StarChart(const QRectF &area, double raHours, double decDegrees, double degreesAcross,
                     double rotationDegrees)
    : m_area(area)
    , m_ra0(raHours)
    , m_dec0(decDegrees)
    , m_rotation(rotationDegrees)
{
    // Stereographic: the half-width angle maps to 2 tan(angle / 2).
    const double half = degreesAcross / 2 * deg;
    // With an area 200 wide and 60 degrees across, the half angle is 30, so the scale is 100 / (2
    // tan 15°) = 186.6. A star 30 degrees from the centre, level with it, then lands exactly on
    // the edge.
    m_scale = (area.width() / 2) / (2 * std::tan(half / 2));
    // This is the average over the width, 3.33 in the example above. The projection itself is a
    // little tighter in the middle, about 3.26 per degree, and wider towards the edges.
    m_unitsPerDegree = area.width() / degreesAcross;
}

// Gives the point on the page for a place in the sky. The chart's centre falls on the middle of
// the area, and places outside the view still get a point, so callers have to clip or test for
// themselves. unproject() undoes these steps in reverse order; a change to one needs the same
// change in the other.
QPointF StarChart::project(double raHours, double decDegrees) const
{
    const double da = (raHours - m_ra0) * 15 * deg;
    const double d = decDegrees * deg;
    const double d0 = m_dec0 * deg;
    const double cosc = std::sin(d0) * std::sin(d) + std::cos(d0) * std::cos(d) * std::cos(da);
    // The divisor reaches 0 for the point of the sky exactly opposite the centre. The floor keeps
    // the result finite, though very far off the page.
    const double k = 2 / std::max(1 + cosc, 1e-6);
    const double x = k * std::cos(d) * std::sin(da);
    const double y = k * (std::cos(d0) * std::sin(d) - std::sin(d0) * std::cos(d) * std::cos(da));
    // East (growing right ascension) lies to the left on a chart of the sky.
    QPointF p(-x * m_scale, -y * m_scale);
    // Page y grows downwards, so a positive rotation turns the chart clockwise as seen on the
    // page.
    if (m_rotation != 0) {
        const double r = m_rotation * deg;
        p = QPointF(p.x() * std::cos(r) - p.y() * std::sin(r),
                    p.x() * std::sin(r) + p.y() * std::cos(r));
    }
    return m_area.center() + p;
}

// Goes through StarCatalog::get, so an unknown id ends the program here.
QPointF StarChart::at(const QString &id) const
{
    const Star &star = StarCatalog::get(id);
    return project(star.ra, star.dec);
}

// The angle on the sky in degrees, free of the projection's stretching. paintMilkyWay uses it to
// drop stars far behind the view.
double StarChart::distanceFromCentre(double raHours, double decDegrees) const
{
    const double da = (raHours - m_ra0) * 15 * deg;
    const double cosc = std::sin(m_dec0 * deg) * std::sin(decDegrees * deg)
        + std::cos(m_dec0 * deg) * std::cos(decDegrees * deg) * std::cos(da);
    // Rounding can push the cosine just past 1 for a point at the centre, and acos would then give
    // NaN.
    return std::acos(std::clamp(cosc, -1.0, 1.0)) / deg;
}

void StarChart::paintPanel(QPainter *painter) const
{
    QLinearGradient sky(m_area.topLeft(), m_area.bottomLeft());
    sky.setColorAt(0, style::nightDeep);
    sky.setColorAt(1, style::nightBlue);
    painter->setPen(Qt::NoPen);
    painter->setBrush(sky);
    painter->drawRoundedRect(m_area, panelRadius, panelRadius);
}

// Draws the outline alone and fills nothing, so it can go over a finished chart.
void StarChart::paintFrame(QPainter *painter) const
{
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(style::gold, 0.7));
    painter->drawRoundedRect(m_area, panelRadius, panelRadius);
}

// Replaces the clip that the painter had and leaves the new one set, so a caller that needs the
// old clip must save the painter first and restore it afterwards.
void StarChart::clipToPanel(QPainter *painter) const
{
    QPainterPath path;
    path.addRoundedRect(m_area, panelRadius, panelRadius);
    painter->setClipPath(path);
}

// Scatters the stars over the panel and not over the sky, so they ignore the chart's centre, scale
// and rotation. It sets no clip itself, and a star near a corner can fall outside the rounded edge
// unless clipToPanel was called before.
void StarChart::paintFieldStars(QPainter *painter, int count, quint32 seed) const
{
    // Seeded, so every build paints the same sky.
    QRandomGenerator random(seed);
    painter->setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const QPointF p(m_area.left() + random.generateDouble() * m_area.width(),
                        m_area.top() + random.generateDouble() * m_area.height());
        const double u = random.generateDouble();
        // The cube favours small stars: u = 0.5 gives a radius of 0.28, while the largest possible
        // is just under 0.72.
        const qreal r = 0.22 + 0.5 * u * u * u;
        const int alpha = 60 + int(150 * random.generateDouble());
        QColor c = style::starCream;
        c.setAlpha(alpha);
        painter->setBrush(c);
        painter->drawEllipse(p, r, r);
    }
}

// The inverse of project(), used to ask which part of the sky lies under a pixel. On false the two
// outputs are left untouched, so the caller must check the result before reading them.
bool StarChart::unproject(const QPointF &point, double *raHours, double *decDegrees) const
{
    QPointF p = point - m_area.center();
    if (m_rotation != 0) {
        const double r = -m_rotation * deg;
        p = QPointF(p.x() * std::cos(r) - p.y() * std::sin(r),
                    p.x() * std::sin(r) + p.y() * std::cos(r));
    }
    const double x = -p.x() / m_scale;
    const double y = -p.y() / m_scale;
    const double rho = std::hypot(x, y);
    const double d0 = m_dec0 * deg;
    // At the centre itself the formulas below would divide 0 by 0, so the answer is given
    // directly.
    if (rho < 1e-9) {
        *raHours = m_ra0;
        *decDegrees = m_dec0;
        return true;
    }
    // Undoes rho = 2 tan(c / 2), the same relation that the constructor uses for the scale.
    const double c = 2 * std::atan(rho / 2);
    // Points more than 150 degrees from the centre are refused. That is a distance of 2 tan 75° =
    // 7.46 times the scale.
    if (c > 150 * deg)
        return false;
    const double dec = std::asin(
        std::clamp(std::cos(c) * std::sin(d0) + y * std::sin(c) * std::cos(d0) / rho, -1.0, 1.0));
    // atan2 keeps the right quadrant, so da covers a full turn. The 48 hours added below keep
    // fmod's input positive: a centre at 1 hour and an offset of -3 give 46, which becomes 22.
    const double da = std::atan2(x * std::sin(c),
                                 rho * std::cos(d0) * std::cos(c) - y * std::sin(d0) * std::sin(c));
    *decDegrees = dec / deg;
    *raHours = std::fmod(m_ra0 + da / deg / 15 + 48, 24);
    return true;
}

// Takes hours and degrees and gives both results in degrees, with the longitude from 0 to 360.
void StarChart::equatorialToGalactic(double ra, double dec, double *l, double *b)
{
    // The same table as in galacticToEquatorial, here used by rows and not by columns. The two
    // must stay equal, or the dust of faint stars would drift away from the glow it belongs to.
    static constexpr std::array<std::array<double, 3>, 3> t {{
        {-0.0548755604, -0.8734370902, -0.4838350155},
        {0.4941094279, -0.4448296300, 0.7469822445},
        {-0.8676661490, -0.1980763734, 0.4559837762},
    }};
    const double a = ra * 15 * deg;
    const double d = dec * deg;
    const double e[3] = {std::cos(d) * std::cos(a), std::cos(d) * std::sin(a), std::sin(d)};
    double g[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            g[i] += t[i][j] * e[j];
    *b = std::asin(std::clamp(g[2], -1.0, 1.0)) / deg;
    double gl = std::atan2(g[1], g[0]) / deg;
    if (gl < 0)
        gl += 360;
    *l = gl;
}

namespace {

// Smooth value noise on the sky, so the band's clouds sit in the same place on every chart.
double lattice(int i, int j, quint32 seed)
{
    // The sums are meant to overflow: unsigned arithmetic wraps in a defined way, and negative
    // cell numbers convert just as predictably. The same cell and seed therefore give the same
    // value each time.
    quint32 h = quint32(i) * 374761393u + quint32(j) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return double(h & 0xffff) / 65535.0;
}

// period, when non-zero, wraps the first coordinate so that longitude 360 meets 0 seamlessly.
double valueNoise(double x, double y, quint32 seed, int period = 0)
{
    // floor is needed for southern latitudes: -0.3 belongs to cell -1 with a fraction of 0.7,
    // where a plain cast would give cell 0 and a fraction of -0.3.
    const int i = int(std::floor(x));
    const int j = int(std::floor(y));
    const double fx = x - i;
    const double fy = y - j;
    // This easing curve is flat at 0 and 1, so neighbouring cells join without a visible crease. A
    // fraction of 0.25 becomes 0.156.
    const double sx = fx * fx * (3 - 2 * fx);
    const double sy = fy * fy * (3 - 2 * fy);
    auto wrap = [period](int k) {
        // The remainder of a negative number is negative in C++, hence the second step: with a
        // period of 60, -1 becomes 59 and 60 becomes 0.
        return period > 0 ? ((k % period) + period) % period : k;
    };
    const int i0 = wrap(i);
    const int i1 = wrap(i + 1);
    const double a = lattice(i0, j, seed) + (lattice(i1, j, seed) - lattice(i0, j, seed)) * sx;
    const double b
        = lattice(i0, j + 1, seed) + (lattice(i1, j + 1, seed) - lattice(i0, j + 1, seed)) * sx;
    return a + (b - a) * sy;
}

// Adds three sizes of noise, with weights that sum to 1 so the result stays within 0..1. Each
// period is 360 divided by the cell size, as in 360 / 6 = 60; change one and the other must
// follow, or a seam appears at longitude 0.
double clouds(double l, double b)
{
    return 0.5 * valueNoise(l / 6, b / 6, 11, 60) + 0.3 * valueNoise(l / 3, b / 3, 23, 120)
        + 0.2 * valueNoise(l / 1.5, b / 1.5, 37, 240);
}

} // namespace

// Paints two layers inside the panel, first a soft glow and then single faint stars. The painter's
// state is saved and restored around both, so the clip does not leak out.
void StarChart::paintMilkyWay(QPainter *painter, double strength) const
{
    // The band's glow is computed per point of a coarse image from its galactic
    // latitude: brightest towards the centre in Sagittarius, mottled with star
    // clouds, and split by the dark rift that runs from Cygnus down.
    const QSize size(std::max(8, int(m_area.width())), std::max(8, int(m_area.height())));
    QImage glow(size, QImage::Format_ARGB32_Premultiplied);
    glow.fill(Qt::transparent);
    const QColor tint(0xdc, 0xe3, 0xf0);
    for (int py = 0; py < size.height(); ++py) {
        QRgb *row = reinterpret_cast<QRgb *>(glow.scanLine(py));
        for (int px = 0; px < size.width(); ++px) {
            const QPointF at(m_area.left() + (px + 0.5) * m_area.width() / size.width(),
                             m_area.top() + (py + 0.5) * m_area.height() / size.height());
            double ra, dec;
            // Pixels with no usable sky position stay transparent from the fill above.
            if (!unproject(at, &ra, &dec))
                continue;
            double l, b;
            equatorialToGalactic(ra, dec, &l, &b);
            // Folds the longitude into a distance from the galactic centre, so 350 counts as 10.
            const double fromCentre = l > 180 ? 360 - l : l;
            // The band's spread in degrees of latitude: 12 at the centre, about 10 at longitude
            // 30, and close to 7 on the far side.
            const double width = 7 + 5 * std::exp(-fromCentre * fromCentre / (2 * 30.0 * 30.0));
            const double bulge
                = 0.55 + 0.45 * std::exp(-fromCentre * fromCentre / (2 * 45.0 * 45.0));
            double v = bulge * std::exp(-b * b / (2 * width * width));
            v *= 0.45 + 0.75 * clouds(l, b);
            if (l > 2 && l < 85) {
                // The rift wanders and frays; noise keeps it from looking ruled.
                const double centre = 1.4 + 2.4 * (valueNoise(l / 9, 0.5, 53) - 0.5);
                const double spread = 1.0 + 1.6 * valueNoise(l / 5, 3.5, 61);
                const double depth = 0.45 + 0.4 * valueNoise(l / 4, b / 2, 71);
                const double rift = std::exp(-(b - centre) * (b - centre) / (2 * spread * spread));
                // The last factor fades the rift in and out, so it has no hard ends: it is 0.5 at
                // longitude 5 and again at 75, and 1 between 8 and 65.
                v *= 1 - depth * rift * std::min({1.0, (85 - l) / 20, (l - 2) / 6});
            }
            const double alpha = std::clamp(v * 0.32 * strength, 0.0, 0.9);
            // The image format stores colours already multiplied by their alpha, so each pixel
            // must be converted before it is written.
            row[px] = qPremultiply(qRgba(tint.red(), tint.green(), tint.blue(), int(alpha * 255)));
        }
    }
    painter->save();
    clipToPanel(painter);
    // The glow has about one pixel per page unit, so smoothing is needed to hide the pixels when
    // the page is painted at a larger scale.
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(m_area, glow);

    // A dusting of faint stars crowding towards the plane.
    QRandomGenerator random(0x5eed);
    painter->setPen(Qt::NoPen);
    for (int i = 0; i < 2600; ++i) {
        const double l = random.generateDouble() * 360;
        // The sum of three random numbers gathers around 1.5, so most stars lie near latitude 0
        // and none lies beyond 13.5 degrees.
        const double b
            = (random.generateDouble() + random.generateDouble() + random.generateDouble() - 1.5)
            * 9;
        double ra, dec;
        galacticToEquatorial(l, b, &ra, &dec);
        // A star dropped here or by the next test uses no random numbers for its brightness and
        // size, so the stars that follow depend on the chart's view.
        if (distanceFromCentre(ra, dec) > 100)
            continue;
        const QPointF p = project(ra, dec);
        if (!m_area.contains(p))
            continue;
        QColor c = style::starCream;
        c.setAlpha(int((50 + 120 * random.generateDouble()) * std::min(1.0, strength)));
        painter->setBrush(c);
        const qreal r = 0.18 + 0.25 * random.generateDouble();
        painter->drawEllipse(p, r, r);
    }
    painter->restore();
}

// Spaces separate the chains and hyphens join the stars within one: "aLyr-zLyr-bLyr zLyr-eLyr"
// draws three lines. A chain of one star draws nothing, and an unknown id in a line ends the
// program.
void StarChart::paintFigure(QPainter *painter, const QString &chains, const QColor &colour,
                            qreal width, bool dashed) const
{
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    // Dash lengths count in pen widths, so the pattern grows with the line.
    if (dashed)
        pen.setDashPattern({3, 2.5});
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    for (const QString &chain : chains.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList ids = chain.split(QLatin1Char('-'));
        for (qsizetype i = 1; i < ids.size(); ++i) {
            // Stop the line short of each star so the dots stand free.
            const QPointF a = at(ids.at(i - 1));
            const QPointF b = at(ids.at(i));
            const QLineF line(a, b);
            // The gap uses the plain radius, without the boost that paintStars may apply. For aLyr
            // it is 1.99 + 1.2 = 3.19.
            const qreal gapA = starRadius(StarCatalog::get(ids.at(i - 1)).mag) + 1.2;
            const qreal gapB = starRadius(StarCatalog::get(ids.at(i)).mag) + 1.2;
            // When the gaps meet there is no line left to draw. This also catches two stars on the
            // same point, where the divisions below would have a length of 0.
            if (line.length() <= gapA + gapB)
                continue;
            const QPointF ua = line.pointAt(gapA / line.length());
            const QPointF ub = line.pointAt(1 - gapB / line.length());
            painter->drawLine(ua, ub);
        }
    }
}

qreal StarChart::starRadius(double mag)
{
    return std::clamp(2.0 - 0.36 * mag, 0.45, 2.7);
}

// Blends from the cream at a tint of 0 to the full black-body colour at 1; tint is expected to
// stay within that range.
QColor StarChart::starColour(const Star &star, double tint)
{
    if (star.kelvin <= 0 || tint <= 0)
        return style::starCream;
    const QColor body = StarCatalog::blackBody(star.kelvin);
    const QColor base = style::starCream;
    return QColor::fromRgbF(base.redF() + (body.redF() - base.redF()) * tint,
                            base.greenF() + (body.greenF() - base.greenF()) * tint,
                            base.blueF() + (body.blueF() - base.blueF()) * tint);
}

void StarChart::paintStar(QPainter *painter, const QPointF &centre, double mag,
                          const QColor &colour, double boost) const
{
    const qreal r = starRadius(mag) * boost;
    // Only the brightest stars get a halo, painted first so the disc lies on top: aGem at 1.58 has
    // one and gOri at 1.64 does not.
    if (mag < 1.6) {
        QRadialGradient glow(centre, r * 3.2);
        QColor inner = colour;
        inner.setAlphaF(0.45);
        QColor outer = colour;
        outer.setAlphaF(0);
        glow.setColorAt(0, inner);
        glow.setColorAt(1, outer);
        painter->setPen(Qt::NoPen);
        painter->setBrush(glow);
        painter->drawEllipse(centre, r * 3.2, r * 3.2);
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    painter->drawEllipse(centre, r, r);
}

void StarChart::paintStars(QPainter *painter, const QStringList &ids, double tint,
                           double boost) const
{
    for (const QString &id : ids) {
        const Star &star = StarCatalog::get(id);
        paintStar(painter, project(star.ra, star.dec), star.mag, starColour(star, tint), boost);
    }
}

// side says where the label goes as seen from the star. The anchor moves that way by the star's
// radius and a margin, and the text is aligned the opposite way so that it grows outwards. With no
// side given, the text is centred on the star itself.
void StarChart::paintLabel(QPainter *painter, const QString &id, const QString &text,
                           Qt::Alignment side, qreal size, const QColor &colour) const
{
    const Star &star = StarCatalog::get(id);
    const QPointF p = project(star.ra, star.dec);
    const qreal gap = starRadius(star.mag) + 2.2;
    QPointF anchor = p;
    Qt::Alignment align;
    if (side & Qt::AlignLeft) {
        anchor.rx() -= gap;
        align |= Qt::AlignRight;
    } else if (side & Qt::AlignRight) {
        anchor.rx() += gap;
        align |= Qt::AlignLeft;
    } else {
        align |= Qt::AlignHCenter;
    }
    if (side & Qt::AlignTop) {
        anchor.ry() -= gap;
        align |= Qt::AlignBottom;
    } else if (side & Qt::AlignBottom) {
        anchor.ry() += gap;
        align |= Qt::AlignTop;
    } else {
        align |= Qt::AlignVCenter;
    }
    // An invalid colour stands for the default pale gold.
    FigurePainter::text(painter, anchor, text, size, colour.isValid() ? colour : style::paleGold,
                        align);
}

void StarChart::paintCompass(QPainter *painter, Qt::Corner corner) const
{
    // Leaves room for the arms and letters, whose centres lie 13.5 from the origin.
    const qreal inset = 22;
    QPointF origin;
    switch (corner) {
    case Qt::TopLeftCorner:
        origin = m_area.topLeft() + QPointF(inset, inset);
        break;
    case Qt::TopRightCorner:
        origin = m_area.topRight() + QPointF(-inset, inset);
        break;
    case Qt::BottomLeftCorner:
        origin = m_area.bottomLeft() + QPointF(inset, -inset);
        break;
    case Qt::BottomRightCorner:
        origin = m_area.bottomRight() + QPointF(-inset, -inset);
        break;
    }
    // Directions taken from the projection itself, so a turned chart shows them truly.
    const double dec = std::clamp(m_dec0, -85.0, 85.0);
    const QPointF c = project(m_ra0, dec);
    // Steps one degree north and keeps only the direction. The limit of 85 on the declination
    // keeps this step short of the pole.
    QPointF north = project(m_ra0, dec + 1) - c;
    // The step is one degree of arc to the east, so it widens as the circles shrink: at
    // declination 60 it is 2 degrees of right ascension, or 0.133 hours. On an unturned chart it
    // points left.
    QPointF east = project(m_ra0 + 1.0 / 15.0 / std::max(0.05, std::cos(dec * deg)), dec) - c;
    auto unit = [](QPointF v) {
        const qreal len = std::hypot(v.x(), v.y());
        // A zero vector is returned as it is, to avoid dividing by 0.
        return len > 0 ? v / len : v;
    };
    north = unit(north);
    east = unit(east);
    const qreal len = 9;
    QColor colour = style::paleGold;
    colour.setAlphaF(0.85);
    painter->setPen(QPen(colour, 0.6));
    painter->drawLine(origin, origin + north * len);
    painter->drawLine(origin, origin + east * len);
    FigurePainter::text(painter, origin + north * (len + 4.5), QStringLiteral("北"), 6.2, colour,
                        Qt::AlignCenter);
    FigurePainter::text(painter, origin + east * (len + 4.5), QStringLiteral("東"), 6.2, colour,
                        Qt::AlignCenter);
}

} // namespace pagerender
