// SPDX-License-Identifier: MIT
// The page-turn painter: the fold line, the pieces of each page, the leaf's back and the shadows.
#include "pagecurl.h"

#include "movie/imageclip.h"
#include "movie/stripes.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace book {

namespace {

constexpr double pi = std::numbers::pi;

const QColor paperColour(0xf7, 0xf1, 0xe3);

double dot(const QPointF &a, const QPointF &b)
{
    return a.x() * b.x() + a.y() * b.y();
}

double length(const QPointF &v)
{
    return std::hypot(v.x(), v.y());
}

QColor black(double alpha)
{
    return QColor(0, 0, 0, std::clamp(qRound(alpha * 255), 0, 255));
}

QColor white(double alpha)
{
    return QColor(255, 255, 255, std::clamp(qRound(alpha * 255), 0, 255));
}

// A line with a unit normal; side() is positive on the normal's side.
struct Line
{
    QPointF point;
    QPointF normal;

    double side(const QPointF &p) const { return dot(p - point, normal); }
    QPointF reflected(const QPointF &p) const { return p - 2 * side(p) * normal; }
    QTransform reflection() const
    {
        const double nx = normal.x();
        const double ny = normal.y();
        const double c = 2 * dot(point, normal);
        return QTransform(1 - 2 * nx * nx, -2 * nx * ny, -2 * nx * ny, 1 - 2 * ny * ny, c * nx,
                          c * ny);
    }
};

// A convex polygon whose edges remember whether they run along the fold; the
// others are the page's own edges, free once the part is lifted.
struct Piece
{
    QPolygonF points;
    std::vector<bool> onFold; // edge i runs from points[i] to points[i + 1]

    bool isEmpty() const { return points.size() < 3; }
};

Piece pieceOf(const QRectF &rect)
{
    return {QPolygonF {rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft()},
            {false, false, false, false}};
}

void append(Piece &piece, const QPointF &p, bool onFold)
{
    // A point repeated where the line passes through a corner would make an
    // edge of no length; the later edge is the one that continues.
    if (!piece.points.isEmpty() && length(piece.points.last() - p) < 1e-9) {
        piece.onFold.back() = onFold;
        return;
    }
    piece.points << p;
    piece.onFold.push_back(onFold);
}

// The part of a convex piece on one side of the line (positive or not).
Piece clipped(const Piece &piece, const Line &line, bool positive)
{
    Piece out;
    const qsizetype n = piece.points.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF a = piece.points[i];
        const QPointF b = piece.points[(i + 1) % n];
        const double sa = positive ? line.side(a) : -line.side(a);
        const double sb = positive ? line.side(b) : -line.side(b);
        const bool aIn = sa >= 0;
        const bool bIn = sb >= 0;
        if (aIn)
            append(out, a, piece.onFold[i]);
        if (aIn != bIn)
            append(out, a + (b - a) * (sa / (sa - sb)), aIn ? true : bool(piece.onFold[i]));
    }
    if (out.points.size() > 1 && length(out.points.first() - out.points.last()) < 1e-9) {
        out.points.removeLast();
        out.onFold.pop_back();
    }
    if (out.isEmpty())
        return {};
    return out;
}

// What stays the same through one soft turn.
struct SoftTurn
{
    QRectF turning;
    QRectF other;
    double spineX = 0;
    QPointF rest; // the turning page's outer bottom corner, flat
    QPointF landed; // the same corner once landed on the other side
    QPointF spineBottom;
    QPointF spineTop;
    double reach = 0; // spine to outer edge
    double diagonal = 0; // spine's top to the outer bottom corner
    double lift = 0; // how far the corner rises at mid-turn
};

// The turning leaf at one eased progress.
struct Leaf
{
    bool lifted = false;
    Line fold; // normal towards the lifted side
    double depth = 0; // fold to corner
    Piece flat; // the part still lying on its side, in place
    Piece raised; // the lifted part, where it lay
    Piece flap; // the lifted part as seen: reflected across the fold
    QTransform backPlacement; // the back's landed place onto the flap
};

QPointF keptWithin(const QPointF &p, const QPointF &centre, double radius)
{
    const QPointF d = p - centre;
    const double len = length(d);
    return len > radius ? centre + d * (radius / len) : p;
}

Leaf leafAt(const SoftTurn &turn, QPointF corner)
{
    // The leaf is bound at the spine: the corner can reach no further from
    // its bottom than the page is wide, nor from its top than the diagonal.
    corner = keptWithin(corner, turn.spineBottom, turn.reach);
    corner = keptWithin(corner, turn.spineTop, turn.diagonal);

    Leaf leaf;
    const Piece page = pieceOf(turn.turning);
    const QPointF d = turn.rest - corner;
    const double len = length(d);
    if (len < 1e-6) {
        leaf.flat = page;
        return leaf;
    }
    leaf.lifted = true;
    leaf.fold = {(turn.rest + corner) / 2, d / len};
    leaf.depth = len / 2;
    leaf.flat = clipped(page, leaf.fold, false);
    leaf.raised = clipped(page, leaf.fold, true);
    leaf.flap = leaf.raised;
    for (QPointF &p : leaf.flap.points)
        p = leaf.fold.reflected(p);
    // Mirroring the landed place across the spine gives the spot on the leaf;
    // reflecting that across the fold gives where it shows now. Two
    // reflections make a rotation, so the back never reads mirrored.
    leaf.backPlacement = QTransform(-1, 0, 0, 1, 2 * turn.spineX, 0) * leaf.fold.reflection();
    return leaf;
}

QPointF cornerAt(const SoftTurn &turn, double e)
{
    return {turn.rest.x() + (turn.landed.x() - turn.rest.x()) * e,
            turn.rest.y() - turn.lift * std::sin(pi * e)};
}

Leaf leafAt(const SoftTurn &turn, double e)
{
    return leafAt(turn, cornerAt(turn, e));
}

void drawFlat(QPainter &painter, const QRectF &rect, const QImage &image)
{
    if (image.isNull())
        painter.fillRect(rect, paperColour);
    else
        movie::ImageClip::drawImage(painter, rect, image); // pixel for pixel where it can
}

// A picture laid into `rect`, moved by `placement`, shown only inside
// `area` (painter coordinates); plain paper for a blank page. The raster
// engine draws images fastest through an aliased clip; the caller smooths
// the outline with a stroke.
void drawClipped(QPainter &painter, const QPainterPath &area, const QImage &image,
                 const QRectF &rect, const QTransform &placement = {})
{
    if (area.isEmpty() || !movie::mayShow(painter, area.boundingRect()))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setClipPath(area, Qt::IntersectClip);
    painter.setTransform(placement, true);
    if (image.isNull())
        painter.fillRect(rect, paperColour);
    else if (placement.isIdentity())
        movie::ImageClip::drawImage(painter, rect, image);
    else
        painter.drawImage(rect, image);
    painter.restore();
}

void drawClipped(QPainter &painter, const QPolygonF &area, const QImage &image, const QRectF &rect,
                 const QTransform &placement = {})
{
    if (area.size() < 3)
        return;
    QPainterPath path;
    path.addPolygon(area);
    drawClipped(painter, path, image, rect, placement);
}

// The rows, in painter coordinates, that the painter's clip lets through: a
// frame is painted a stripe at a time, and work drawn in bands of rows
// skips the bands no stripe of it shows. The painter's transform there
// only scales and moves.
struct Rows
{
    double top = -std::numeric_limits<double>::infinity();
    double bottom = std::numeric_limits<double>::infinity();
    bool meets(double y0, double y1) const { return y1 >= top && y0 <= bottom; }
};

Rows rowsShown(const QPainter &painter)
{
    if (!painter.hasClipping())
        return {};
    const QRectF clip = painter.clipBoundingRect();
    return {clip.top(), clip.bottom()};
}

// Fills a convex polygon, aliased (its edges are smoothed by hairlines or
// fade out), in slabs of at most 64 device rows. The raster engine hands any
// fill taller than about a hundred rows to worker threads, and for fills as
// light as these the hand-over costs several times the work itself.
void fillInSlabs(QPainter &painter, const QPolygonF &area, const QBrush &brush)
{
    if (area.size() < 3 || !movie::mayShow(painter, area.boundingRect()))
        return;
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    const QTransform device = painter.deviceTransform();
    const QRectF box = area.boundingRect();
    constexpr double rows = 64;
    if (device.type() > QTransform::TxScale || device.m22() <= 0
        || box.height() * device.m22() <= rows) {
        painter.drawPolygon(area);
        return;
    }
    // Slab edges on whole device rows, so that no row is filled twice.
    const double scale = device.m22();
    auto logical = [&](double row) {
        return (row - device.dy()) / scale;
    };
    const Piece piece {area, std::vector<bool>(area.size(), false)};
    const double last = box.bottom() * scale + device.dy();
    const Rows shown = rowsShown(painter);
    for (double row = std::floor(box.top() * scale + device.dy()); row < last; row += rows) {
        if (!shown.meets(logical(row), logical(row + rows)))
            continue;
        const Line above {QPointF(0, logical(row)), QPointF(0, 1)};
        const Line below {QPointF(0, logical(row + rows)), QPointF(0, 1)};
        const Piece slab = clipped(clipped(piece, above, true), below, false);
        if (!slab.isEmpty())
            painter.drawPolygon(slab.points);
    }
}

QPointF outwardNormal(const QPolygonF &polygon, qsizetype i)
{
    const QPointF a = polygon[i];
    const QPointF b = polygon[(i + 1) % polygon.size()];
    const QPointF d = b - a;
    const double len = length(d);
    if (len < 1e-9)
        return {};
    QPointF n(d.y() / len, -d.x() / len);
    QPointF centre;
    for (const QPointF &p : polygon)
        centre += p;
    centre /= double(polygon.size());
    if (dot(n, a - centre) < 0)
        n = -n;
    return n;
}

// The soft shadow a lifted flap throws around its free edges: a band along
// each edge and a round fade at each corner between two free edges, kept to
// the near side of the fold (beyond it lies the revealed page, shaded on
// its own).
void paintCastShadow(QPainter &painter, const Piece &flap, const Line &fold, double width,
                     double alpha)
{
    if (flap.isEmpty() || width <= 0 || alpha <= 0)
        return;
    const QPolygonF &pts = flap.points;
    const qsizetype n = pts.size();
    std::vector<QPointF> normals(n);
    for (qsizetype i = 0; i < n; ++i)
        normals[i] = outwardNormal(pts, i);
    auto nearSide = [&](const QPolygonF &polygon) {
        Piece piece {polygon, std::vector<bool>(polygon.size(), false)};
        return clipped(piece, fold, false).points;
    };
    for (qsizetype i = 0; i < n; ++i) {
        if (flap.onFold[i] || normals[i].isNull())
            continue;
        const QPointF a = pts[i];
        const QPointF b = pts[(i + 1) % n];
        const QPointF off = normals[i] * width;
        QLinearGradient band(a, a + off);
        band.setColorAt(0, black(alpha));
        band.setColorAt(0.4, black(alpha * 0.4));
        band.setColorAt(1, black(0));
        fillInSlabs(painter, nearSide({a, b, b + off, a + off}), band);

        const qsizetype next = (i + 1) % n;
        if (flap.onFold[next] || normals[next].isNull())
            continue;
        const double from = std::atan2(normals[i].y(), normals[i].x());
        double sweep = std::atan2(normals[next].y(), normals[next].x()) - from;
        while (sweep > pi)
            sweep -= 2 * pi;
        while (sweep < -pi)
            sweep += 2 * pi;
        QPolygonF wedge {b};
        constexpr int steps = 6;
        for (int s = 0; s <= steps; ++s) {
            const double angle = from + sweep * s / steps;
            wedge << b + QPointF(std::cos(angle), std::sin(angle)) * width;
        }
        QRadialGradient fade(b, width);
        fade.setColorAt(0, black(alpha));
        fade.setColorAt(0.4, black(alpha * 0.4));
        fade.setColorAt(1, black(0));
        fillInSlabs(painter, nearSide(wedge), fade);
    }
}

// The free edges of a piece, one open line from fold to fold.
QPolygonF freeEdges(const Piece &piece)
{
    const qsizetype n = piece.points.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (piece.onFold[i]) {
            start = (i + 1) % n;
            break;
        }
    }
    QPolygonF line {piece.points[start]};
    for (qsizetype k = 0; k < n; ++k) {
        const qsizetype i = (start + k) % n;
        if (piece.onFold[i])
            break;
        line << piece.points[(i + 1) % n];
    }
    return line;
}

// A hairline, one device pixel wide whatever the scale. Opaque on purpose:
// the raster engine draws opaque hairlines directly, translucent ones fifty
// times slower.
void strokeSmooth(QPainter &painter, const QPainterPath &path, const QColor &colour)
{
    if (!movie::mayShow(painter, path.boundingRect()))
        return;
    QPen pen(colour, 1);
    pen.setCosmetic(true);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

// The band of a piece that lies within `width` of the fold, on its side.
Piece nearFold(const Piece &piece, const Line &fold, double towards, double width)
{
    return clipped(piece, Line {fold.point + fold.normal * (towards * width), fold.normal},
                   towards < 0);
}

// Where a horizontal line crosses a convex polygon, if it does.
bool crossing(const QPolygonF &polygon, double y, double &from, double &to)
{
    from = std::numeric_limits<double>::max();
    to = std::numeric_limits<double>::lowest();
    const qsizetype n = polygon.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF a = polygon[i];
        const QPointF b = polygon[(i + 1) % n];
        if ((a.y() - y) * (b.y() - y) > 0 || a.y() == b.y())
            continue;
        const double x = a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y());
        from = std::min(from, x);
        to = std::max(to, x);
    }
    return from <= to;
}

// A page lying flat, drawn in horizontal bands under rectangular clips (the
// raster engine's fast path), leaving out what the flap will cover anyway
// and, for the turning page, what lies beyond the fold. Each band keeps to
// what is certain at both its edges: of the flap's width, the part it covers
// at both, so the page still shows wherever the flap does not; of the fold,
// the nearer side, and the little steps this leaves lie under the flap,
// which borders the fold all along. Bands outside the painter's clip are
// left out.
void drawFlatAround(QPainter &painter, const QRectF &page, const QImage &image,
                    const QPolygonF &flap, const Line *fold)
{
    if (painter.transform().type() > QTransform::TxScale
        || (fold && std::abs(fold->normal.x()) < 0.5)) {
        if (fold) {
            Piece piece = pieceOf(page);
            drawClipped(painter, clipped(piece, *fold, false).points, image, page);
        } else {
            drawFlat(painter, page, image);
        }
        return;
    }
    auto foldX = [&](double y) {
        return fold->point.x() - (y - fold->point.y()) * fold->normal.y() / fold->normal.x();
    };
    constexpr int bands = 64;
    // Band edges on whole device rows, so that no row is drawn by two bands
    // or by none, whichever way the page itself is put down.
    const QTransform device = painter.deviceTransform();
    auto onRow = [&](double y) {
        return device.m22() == 0
            ? y
            : (std::round(y * device.m22() + device.dy()) - device.dy()) / device.m22();
    };
    const Rows shown = rowsShown(painter);
    double y0 = page.top();
    for (int k = 1; k <= bands; ++k) {
        const double y1
            = k == bands ? page.bottom() : onRow(page.top() + page.height() * k / bands);
        // At the page's own edges the picture is its own limit: a clip
        // there could only shave off part of its outermost pixels.
        const double t = y0 <= page.top() ? page.top() - 2 : y0;
        const double b = y1 >= page.bottom() ? page.bottom() + 2 : y1;
        if (!shown.meets(t, b)) {
            y0 = y1;
            continue;
        }
        double left = page.left();
        double right = page.right();
        if (fold) {
            if (fold->normal.x() > 0)
                right = std::min({right, foldX(y0), foldX(y1)});
            else
                left = std::max({left, foldX(y0), foldX(y1)});
        }
        double a0, b0, a1, b1;
        double coveredFrom = right;
        double coveredTo = right;
        if (flap.size() > 2 && crossing(flap, y0, a0, b0) && crossing(flap, y1, a1, b1)
            && std::max(a0, a1) < std::min(b0, b1)) {
            coveredFrom = std::max(a0, a1);
            coveredTo = std::min(b0, b1);
        }
        for (const auto &[from, to] : {std::pair {left, std::min(right, coveredFrom)},
                                       std::pair {std::max(left, coveredTo), right}}) {
            if (to - from <= 0)
                continue;
            painter.save();
            const double l = from <= page.left() ? page.left() - 2 : from;
            const double r = to >= page.right() ? page.right() + 2 : to;
            painter.setClipRect(QRectF(QPointF(l, t), QPointF(r, b)), Qt::IntersectClip);
            drawFlat(painter, page, image);
            painter.restore();
        }
        y0 = y1;
    }
}

// A picture on a board seen in perspective: `picture` (corners in picture
// pixels) onto `quad`, whose near and far edges are upright. The raster
// engine's own perspective drawing is nearly three times dearer than an
// affine one, so the board is drawn in bands a few device rows high, each
// with the affine map that agrees with the perspective at three of its
// corners; across so thin a band the two differ by far less than a pixel.
void drawInPerspective(QPainter &painter, const QImage &image, const QPolygonF &picture,
                       const QPolygonF &quad, double opacity)
{
    QTransform perspective;
    if (!QTransform::quadToQuad(picture, quad, perspective))
        return;
    bool invertible = false;
    const QTransform back = perspective.inverted(&invertible);
    const QTransform device = painter.deviceTransform();
    const QRectF box = quad.boundingRect();
    if (!invertible || box.width() < 1e-3)
        return; // edge-on
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setOpacity(opacity);
    if (device.type() > QTransform::TxScale || device.m22() <= 0) {
        painter.setTransform(perspective, true);
        painter.drawImage(QPointF(0, 0), image);
        painter.restore();
        return;
    }
    constexpr double rows = 6;
    const double scale = device.m22();
    auto logical = [&](double row) {
        return (row - device.dy()) / scale;
    };
    const double left = box.left();
    const double right = box.right();
    const double last = box.bottom() * scale + device.dy();
    const Rows shown = rowsShown(painter);
    for (double row = std::floor(box.top() * scale + device.dy()); row < last; row += rows) {
        const double y0 = logical(row);
        const double y1 = logical(row + rows);
        if (!shown.meets(y0, y1))
            continue;
        const QPointF a = back.map(QPointF(left, y0));
        const QPointF b = back.map(QPointF(right, y0));
        const QPointF d = back.map(QPointF(left, y1));
        const QTransform onPicture(b.x() - a.x(), b.y() - a.y(), d.x() - a.x(), d.y() - a.y(),
                                   a.x(), a.y());
        const QTransform onBand(right - left, 0, 0, y1 - y0, left, y0);
        const QTransform band = onPicture.inverted(&invertible) * onBand;
        if (!invertible)
            continue;
        painter.save();
        painter.setClipRect(QRectF(left - 1, y0, right - left + 2, y1 - y0), Qt::IntersectClip);
        painter.setTransform(band, true);
        painter.drawImage(QPointF(0, 0), image);
        painter.restore();
    }
    painter.restore();
}

} // namespace

double turnEasing(double t)
{
    const double x = std::clamp(t, 0.0, 1.0);
    return x * x * (3 - 2 * x);
}

namespace {

SoftTurn softTurnOf(const QRectF &leftPage, const QRectF &rightPage, bool forward)
{
    SoftTurn turn;
    turn.turning = forward ? rightPage : leftPage;
    turn.other = forward ? leftPage : rightPage;
    turn.spineX = (leftPage.right() + rightPage.left()) / 2;
    turn.rest = forward ? turn.turning.bottomRight() : turn.turning.bottomLeft();
    turn.landed = QPointF(2 * turn.spineX - turn.rest.x(), turn.rest.y());
    turn.spineBottom = QPointF(turn.spineX, turn.turning.bottom());
    turn.spineTop = QPointF(turn.spineX, turn.turning.top());
    turn.reach = std::abs(turn.rest.x() - turn.spineX);
    turn.diagonal = length(turn.rest - turn.spineTop);
    turn.lift = 0.07 * turn.turning.height();
    return turn;
}

void paintLeaf(QPainter &painter, const SoftTurn &turn, const Leaf &leaf, double e,
               const QImage &stayPage, const QImage &turningFront, const QImage &turningBack,
               int extraLeaves);

} // namespace

void paintSoftTurn(QPainter &painter, const QRectF &leftPage, const QRectF &rightPage, bool forward,
                   double t, const QImage &stayPage, const QImage &turningFront,
                   const QImage &turningBack, int extraLeaves)
{
    const SoftTurn turn = softTurnOf(leftPage, rightPage, forward);
    // Pages lying flat are drawn as the caller draws them, with its own
    // hints, so that rest and landing match the spread exactly.
    const double e = turnEasing(t);
    if (e >= 1) {
        drawFlat(painter, turn.other, turningBack);
        return;
    }
    paintLeaf(painter, turn, leafAt(turn, e), e, stayPage, turningFront, turningBack, extraLeaves);
}

void paintSoftTurnAt(QPainter &painter, const QRectF &leftPage, const QRectF &rightPage,
                     bool forward, const QPointF &corner, const QImage &stayPage,
                     const QImage &turningFront, const QImage &turningBack)
{
    const SoftTurn turn = softTurnOf(leftPage, rightPage, forward);
    // How far across the corner has come, for the strength of the shading.
    const double across = (corner.x() - turn.rest.x()) / (turn.landed.x() - turn.rest.x());
    const double e = std::clamp(across, 0.0, 0.999);
    paintLeaf(painter, turn, leafAt(turn, corner), e, stayPage, turningFront, turningBack, 0);
}

namespace {

void paintLeaf(QPainter &painter, const SoftTurn &turn, const Leaf &leaf, double e,
               const QImage &stayPage, const QImage &turningFront, const QImage &turningBack,
               int extraLeaves)
{
    if (!leaf.lifted) {
        drawFlat(painter, turn.other, stayPage);
        drawFlat(painter, turn.turning, turningFront);
        return;
    }
    painter.save();
    drawFlatAround(painter, turn.other, stayPage, leaf.flap.points, nullptr);
    drawFlatAround(painter, turn.turning, turningFront, leaf.flap.points, &leaf.fold);

    const double width = turn.turning.width();
    const double rise = std::sin(pi * e); // 0 when flat or landed, 1 at mid-turn
    const double strength = std::min(1.0, 2.5 * rise);

    // Further leaves of a jump fan out a little ahead of the top one; only
    // their edges show past it.
    const int leaves = std::clamp(extraLeaves, 0, 3);
    std::vector<Leaf> fanned;
    for (int i = leaves; i >= 1; --i)
        fanned.push_back(leafAt(turn, std::min(1.0, e + 0.014 * i * rise)));
    const Piece &outermost = fanned.empty() ? leaf.flap : fanned.front().flap;

    // The shadow the leaves throw on the pages under them.
    paintCastShadow(painter, outermost, leaf.fold, 3 + 14 * rise, 0.3 * strength);

    if (!fanned.empty()) {
        // One sheet of paper for the lot: the leaves are all paper, so only
        // their edges need telling apart.
        fillInSlabs(painter, outermost.points, QColor(0xea, 0xe1, 0xcd));
        QPainterPath edges;
        for (const Leaf &l : fanned) {
            if (!l.flap.isEmpty())
                edges.addPolygon(freeEdges(l.flap));
        }
        strokeSmooth(painter, edges, QColor(168, 152, 124));
    }

    if (!leaf.flap.isEmpty()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        drawClipped(painter, leaf.flap.points, turningBack, turn.other, leaf.backPlacement);
    }

    // One gradient across the fold: on the leaf, dark in the crease, a sheen
    // where the curve faces the light, then the flat of the leaf; on the
    // revealed page, the shade of the leaf still bending over it.
    {
        const double onLeaf = std::min(leaf.depth, 0.2 * width);
        const double onPage = std::min(leaf.depth, 0.22 * width);
        const Piece leafBand = nearFold(leaf.flap, leaf.fold, -1, onLeaf);
        const Piece pageBand = nearFold(leaf.raised, leaf.fold, 1, onPage);
        const double k = std::min(1.0, 3 * rise);
        const double a = 0.5 * strength;
        const double fold = onLeaf / (onLeaf + onPage);
        QLinearGradient shade(leaf.fold.point - leaf.fold.normal * onLeaf,
                              leaf.fold.point + leaf.fold.normal * onPage);
        auto leafStop = [&](double u, const QColor &c) {
            shade.setColorAt(fold * (1 - u), c);
        };
        auto pageStop = [&](double v, const QColor &c) {
            shade.setColorAt(fold + (1 - fold) * v, c);
        };
        leafStop(1, black(0));
        leafStop(0.72, white(0.05 * k));
        leafStop(0.34, white(0.2 * k));
        leafStop(0.12, black(0.12 * k));
        leafStop(0.0005, black(0.3 * k));
        pageStop(0.0005, black(a));
        pageStop(0.22, black(a * 0.55));
        pageStop(0.6, black(a * 0.15));
        pageStop(1, black(0));
        fillInSlabs(painter, leafBand.points, shade);
        fillInSlabs(painter, pageBand.points, shade);
    }

    // The leaf's outline, which also smooths its clipped edges.
    if (!leaf.flap.isEmpty()) {
        QPainterPath outline;
        outline.addPolygon(freeEdges(leaf.flap));
        strokeSmooth(painter, outline, QColor(176, 165, 145));
    }
    painter.restore();
}

} // namespace

void paintHardTurn(QPainter &painter, const QRectF &from, const QRectF &to, double spineX, double t,
                   const QImage &front, const QImage &back)
{
    const double e = turnEasing(t);
    if (e <= 0 || e >= 1) {
        drawFlat(painter, e <= 0 ? from : to, e <= 0 ? front : back);
        return;
    }

    auto sideOf = [spineX](const QRectF &r) {
        return r.center().x() >= spineX ? 1.0 : -1.0;
    };
    auto nearOf = [&](const QRectF &r) {
        return sideOf(r) > 0 ? r.left() - spineX : spineX - r.right();
    };
    auto farOf = [&](const QRectF &r) {
        return sideOf(r) > 0 ? r.right() - spineX : spineX - r.left();
    };
    auto mix = [e](double a, double b) {
        return a + (b - a) * e;
    };

    // The board rises on its first side to upright, then comes down on the
    // other; from upright on we see its other face.
    const double theta = pi * e;
    const bool rising = theta < pi / 2;
    const double angle = rising ? theta : pi - theta;
    const double side = sideOf(rising ? from : to);
    const QImage &face = rising ? front : back;
    const double nearD = mix(nearOf(from), nearOf(to));
    const double farD = mix(farOf(from), farOf(to));
    const double top = mix(from.top(), to.top());
    const double bottom = mix(from.bottom(), to.bottom());
    // Seen from low on the page, so that the board grows mostly upwards,
    // where the stage has room above the book.
    const double eyeY = top + 0.8 * (bottom - top);
    const double viewer = 15 * farD; // distance to the eye
    const double c = std::cos(angle);
    const double s = std::sin(angle);

    // x across the spine, z up from the book, y down the page.
    auto project = [&](double x, double z, double y) {
        const double f = viewer / (viewer - z);
        return QPointF(spineX + x * f, eyeY + (y - eyeY) * f);
    };
    auto onBoard = [&](double d, double y, double thickness = 0) {
        return project(side * (d * c + thickness * s), d * s - thickness * c, y);
    };
    const QPolygonF quad {onBoard(nearD, top), onBoard(farD, top), onBoard(farD, bottom),
                          onBoard(nearD, bottom)};

    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    // Shadow on the surface: beyond the board's far edge on its own side,
    // and, as it stands up, on the other side of the spine too.
    {
        const double spread = 0.35 * farD * s;
        const double a = 0.42 * std::sqrt(s);
        const double edge = farD * c;
        const double own = edge + spread;
        const double other = spread * (1 - c);
        if (own + other > 0.5 && a > 0) {
            const double start = spineX - side * other;
            const double end = spineX + side * own;
            const double spine = other / (own + other);
            QLinearGradient shade(QPointF(start, 0), QPointF(end, 0));
            shade.setColorAt(0, black(0));
            if (other > 0.5) {
                shade.setColorAt(spine * 0.65, black(a * 0.35));
                shade.setColorAt(spine * 0.99, black(a * 0.8));
            }
            shade.setColorAt(spine, black(a));
            shade.setColorAt(spine + (1 - spine) * edge / own, black(a * 0.75));
            shade.setColorAt(1, black(0));
            // Blurred away from the hinge: the ends spread a little.
            const double blurOwn = 0.04 * own;
            const double blurOther = 0.04 * other;
            // Under the board it would not show: start at its far edge.
            const double hidden = std::min(std::abs(quad[1].x() - spineX), own) / own;
            const double beyond = spineX + side * own * hidden;
            if (hidden < 1)
                fillInSlabs(painter,
                            {{beyond, top - blurOwn * hidden},
                             {end, top - blurOwn},
                             {end, bottom + blurOwn},
                             {beyond, bottom + blurOwn * hidden}},
                            shade);
            if (other > 0.5)
                fillInSlabs(painter,
                            {{spineX, top},
                             {start, top - blurOther},
                             {start, bottom + blurOther},
                             {spineX, bottom}},
                            shade);
        }
    }

    // The board's far edge, its thickness seen as it rises; the face covers
    // the inner half.
    {
        constexpr double thickness = 7;
        const QPointF topOut = onBoard(farD, top, thickness / 2);
        const QPointF bottomOut = onBoard(farD, bottom, thickness / 2);
        const QPointF topEdge = onBoard(farD, top);
        const QPointF bottomEdge = onBoard(farD, bottom);
        // Hairlines side by side, one a device pixel: far cheaper than a
        // filled strip this thin and this tall.
        const double pixels = std::abs(topOut.x() - topEdge.x()) * painter.deviceTransform().m11();
        if (pixels > 0.3) {
            const int lines = int(std::ceil(pixels));
            QPainterPath strip;
            for (int i = 0; i <= lines; ++i) {
                const double f = double(i) / lines;
                strip.moveTo(topEdge + (topOut - topEdge) * f);
                strip.lineTo(bottomEdge + (bottomOut - bottomEdge) * f);
            }
            strokeSmooth(painter, strip, QColor(44, 36, 30));
        }
    }

    // The face, in perspective, darker as it turns away from the light: the
    // picture partly see-through over black, since an opaque fill costs far
    // less than a translucent shade laid over the picture.
    const double dark = 0.38 * (1 - c);
    const bool shaded = dark > 0.004;
    if (shaded)
        fillInSlabs(painter, quad, Qt::black);
    if (face.isNull()) {
        painter.setOpacity(shaded ? 1 - dark : 1);
        fillInSlabs(painter, quad, paperColour);
    } else {
        const double w = face.width();
        const double h = face.height();
        const QPolygonF picture = side > 0 ? QPolygonF {{0, 0}, {w, 0}, {w, h}, {0, h}}
                                           : QPolygonF {{w, 0}, {0, 0}, {0, h}, {w, h}};
        drawInPerspective(painter, face, picture, quad, shaded ? 1 - dark : 1);
    }
    painter.setOpacity(1);
    QPainterPath outline;
    outline.addPolygon(quad);
    outline.closeSubpath();
    strokeSmooth(painter, outline, QColor(40, 34, 30));
    painter.restore();
}

} // namespace book
