// SPDX-License-Identifier: MIT
// The recording paint device and the comparison of two recorded paintings.
#include "damage.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>
#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace movie {

namespace {

// Folds values into one running hash, each method returning the hasher for chaining. Equal input
// in equal order gives an equal value, which is how two recorded calls are compared without
// keeping their arguments. Callers pass different seeds for different kinds of input.
class Hasher
{
public:
    explicit Hasher(std::size_t seed = 0x2545f4914f6cdd1dULL)
        : m_h(seed)
    { }
    Hasher &integer(std::size_t v)
    {
        // The running hash is mixed with shifted copies of itself, so order matters: the point (1,
        // 2) and the point (2, 1) get different values.
        m_h ^= v + 0x9e3779b97f4a7c15ULL + (m_h << 6) + (m_h >> 2);
        return *this;
    }
    Hasher &real(double v) { return integer(qHash(v)); }
    Hasher &point(const QPointF &p) { return real(p.x()).real(p.y()); }
    Hasher &rect(const QRectF &r) { return point(r.topLeft()).point(r.bottomRight()); }
    Hasher &color(const QColor &c) { return integer(std::size_t(quint64(c.rgba64()))); }
    Hasher &transform(const QTransform &t)
    {
        return real(t.m11())
            .real(t.m12())
            .real(t.m13())
            .real(t.m21())
            .real(t.m22())
            .real(t.m23())
            .real(t.m31())
            .real(t.m32())
            .real(t.m33());
    }
    // Element types are hashed with the coordinates, since a line and a curve may run through the
    // same numbers.
    Hasher &path(const QPainterPath &path)
    {
        integer(std::size_t(path.fillRule()));
        for (int i = 0, n = path.elementCount(); i < n; ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            integer(std::size_t(e.type)).real(e.x).real(e.y);
        }
        return *this;
    }
    Hasher &gradient(const QGradient &g)
    {
        integer(std::size_t(g.type())).integer(std::size_t(g.spread()));
        integer(std::size_t(g.coordinateMode())).integer(std::size_t(g.interpolationMode()));
        for (const QGradientStop &stop : g.stops())
            real(stop.first).color(stop.second);
        // The casts are sound only because type() names the concrete gradient; what is hashed here
        // is the geometry that each kind adds to the common stops and modes.
        switch (g.type()) {
        case QGradient::LinearGradient: {
            const auto &l = static_cast<const QLinearGradient &>(g);
            return point(l.start()).point(l.finalStop());
        }
        case QGradient::RadialGradient: {
            const auto &r = static_cast<const QRadialGradient &>(g);
            return point(r.center())
                .real(r.centerRadius())
                .point(r.focalPoint())
                .real(r.focalRadius());
        }
        case QGradient::ConicalGradient: {
            const auto &c = static_cast<const QConicalGradient &>(g);
            return point(c.center()).real(c.angle());
        }
        default:
            return *this;
        }
    }
    Hasher &brush(const QBrush &b)
    {
        integer(std::size_t(b.style())).color(b.color()).transform(b.transform());
        if (const QGradient *g = b.gradient())
            gradient(*g);
        if (b.style() == Qt::TexturePattern) {
            const QImage image = b.textureImage();
            // The cache key stands for the pixels without reading them. Two separately made images
            // with equal pixels have different keys, which costs a needless repaint but never
            // hides a change.
            integer(std::size_t(image.isNull() ? b.texture().cacheKey() : image.cacheKey()));
        }
        return *this;
    }
    Hasher &pen(const QPen &p)
    {
        integer(std::size_t(p.style())).real(p.widthF()).brush(p.brush());
        integer(std::size_t(p.capStyle())).integer(std::size_t(p.joinStyle()));
        real(p.miterLimit()).real(p.dashOffset()).integer(std::size_t(p.isCosmetic()));
        // Only a custom style has a pattern of its own; for the others the style hashed above
        // already settles it.
        if (p.style() == Qt::CustomDashLine) {
            for (qreal d : p.dashPattern())
                real(d);
        }
        return *this;
    }
    std::size_t value() const { return m_h; }

private:
    std::size_t m_h;
};

// Seeds the hash of each call, so that an ellipse and a rectangle with the same bounds do not pass
// for the same drawing.
enum class Call : std::size_t {
    Pixmap = 1,
    Image,
    Tiled,
    Path,
    Polygon,
    Rects,
    Lines,
    Points,
    Ellipse,
    Text
};

} // namespace

// A paint engine that paints no pixels. updateState keeps the painter's state as hash keys, each
// draw function hashes its geometry and estimates its extent, and record joins the two into a
// DrawCall. QPainter reports state changes before the drawing they affect, so record can use the
// members as they stand.
class DrawingRecorder::Engine : public QPaintEngine
{
public:
    Engine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    { }

    // Puts transform, clip, pen and brush back to a painter's defaults. The calls are left alone;
    // takeCalls is what empties them.
    bool begin(QPaintDevice *device) override
    {
        m_device = device;
        m_transform = QTransform();
        m_transformKey = Hasher().transform(m_transform).value();
        m_clipOn = false;
        m_hasClip = false;
        m_clipExact = false;
        m_coversBelow = true;
        m_brush = QBrush();
        m_pen = QPen();
        return true;
    }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    // Order matters here: the transform is taken over first because both clip branches map with
    // it, and the enabled flag comes last because clipTo switches clipping on by itself.
    void updateState(const QPaintEngineState &current) override
    {
        const DirtyFlags dirty = current.state();
        if (dirty & DirtyTransform) {
            m_transform = current.transform();
            m_transformKey = Hasher().transform(m_transform).value();
        }
        if (dirty
            & (DirtyPen | DirtyBrush | DirtyBrushOrigin | DirtyBackground | DirtyBackgroundMode
               | DirtyCompositionMode | DirtyHints | DirtyOpacity)) {
            const QPen pen = current.pen();
            m_pen = pen;
            m_brush = current.brush();
            // Holds only the state that a plain copy of a picture depends on. A new pen changes
            // m_styleKey but not this key, so the copy can still be recognised.
            m_lookKey = Hasher(11)
                            .integer(std::size_t(current.compositionMode()))
                            .integer(std::size_t(
                                current.renderHints().testFlag(QPainter::SmoothPixmapTransform)))
                            .real(current.opacity())
                            .value();
            // Opaque colours hide what lies below only at full opacity and in a mode that puts
            // them over or in place of it.
            m_coversBelow = current.opacity() >= 1
                && (current.compositionMode() == QPainter::CompositionMode_SourceOver
                    || current.compositionMode() == QPainter::CompositionMode_Source);
            // Takes in the state that may alter any kind of call. It may differ where the pixels
            // would not, which only enlarges the damage.
            m_styleKey = Hasher()
                             .pen(pen)
                             .brush(current.brush())
                             .point(current.brushOrigin())
                             .brush(current.backgroundBrush())
                             .integer(std::size_t(current.backgroundMode()))
                             .integer(std::size_t(current.compositionMode()))
                             .integer(std::size_t(int(current.renderHints())))
                             .real(current.opacity())
                             .value();
        }
        // The clip arrives in logical coordinates and is kept in device coordinates, so it stays
        // right when the transform changes later.
        if (dirty & DirtyClipRegion) {
            const QRegion region = current.clipRegion();
            Hasher h(7);
            h.transform(m_transform);
            for (const QRect &r : region)
                h.rect(r);
            // One rectangle, moved and scaled, clips to the pixels whose
            // centres fall inside its image.
            const bool exact = region.rectCount() <= 1 && m_transform.type() <= QTransform::TxScale;
            // A rotated or many-part region is kept as its bounding box, which may be larger than
            // the clip; `exact` tells record not to rely on it as covered area.
            clipTo(current.clipOperation(),
                   exact ? m_transform.mapRect(QRectF(region.boundingRect()))
                         : QRectF(m_transform.map(region).boundingRect()),
                   h, exact);
        }
        if (dirty & DirtyClipPath) {
            const QPainterPath path = current.clipPath();
            // A path counts as a rectangle only when it equals the path that its own bounding box
            // would make.
            QPainterPath box;
            box.addRect(path.boundingRect());
            const bool exact = m_transform.type() <= QTransform::TxScale && path == box;
            clipTo(current.clipOperation(), m_transform.map(path).boundingRect(),
                   Hasher(8).transform(m_transform).path(path), exact);
        }
        // Switching clipping on without a clip set has no effect, hence the test of m_hasClip.
        if (dirty & DirtyClipEnabled)
            m_clipOn = current.isClipEnabled() && m_hasClip;
    }

    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override
    {
        // Opaque only when the pixmap has no alpha and the source lies wholly inside it; source
        // area beyond the edge would leave part of the target unpainted.
        record(Hasher(std::size_t(Call::Pixmap)).rect(r).rect(sr).integer(pm.cacheKey()), r, false,
               !pm.hasAlphaChannel() && QRectF(pm.rect()).contains(sr), sr.size());
    }
    void drawImage(const QRectF &r, const QImage &image, const QRectF &sr,
                   Qt::ImageConversionFlags flags) override
    {
        record(Hasher(std::size_t(Call::Image))
                   .rect(r)
                   .rect(sr)
                   .integer(std::size_t(image.cacheKey()))
                   .integer(std::size_t(int(flags))),
               r, false, !image.hasAlphaChannel() && QRectF(image.rect()).contains(sr), sr.size());
    }
    void drawTiledPixmap(const QRectF &r, const QPixmap &pm, const QPointF &s) override
    {
        record(Hasher(std::size_t(Call::Tiled)).rect(r).point(s).integer(pm.cacheKey()), r, false);
    }
    void drawPath(const QPainterPath &path) override
    {
        // The control points enclose the curves, so their box is never too small, though it may be
        // larger than the shape.
        record(Hasher(std::size_t(Call::Path)).path(path), path.controlPointRect(), true);
    }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        // points[0] is read below, so an empty polygon has to leave here.
        if (count <= 0)
            return;
        Hasher h {std::size_t(Call::Polygon)};
        h.integer(std::size_t(mode));
        qreal left = points[0].x(), right = left, top = points[0].y(), bottom = top;
        for (int i = 0; i < count; ++i) {
            h.point(points[i]);
            left = std::min(left, points[i].x());
            right = std::max(right, points[i].x());
            top = std::min(top, points[i].y());
            bottom = std::max(bottom, points[i].y());
        }
        record(h, QRectF(QPointF(left, top), QPointF(right, bottom)), true);
    }
    void drawPolygon(const QPoint *points, int count, PolygonDrawMode mode) override
    {
        QPolygonF polygon;
        polygon.reserve(count);
        for (int i = 0; i < count; ++i)
            polygon.append(QPointF(points[i]));
        // Going through the floating-point version gives the same key to the same corners,
        // whichever overload the painter used.
        drawPolygon(polygon.constData(), count, mode);
    }
    void drawRects(const QRectF *rects, int count) override
    {
        if (count <= 0)
            return;
        Hasher h {std::size_t(Call::Rects)};
        // Normalised because a rectangle may have a negative width or height, which would spoil
        // the union.
        QRectF all = rects[0].normalized();
        for (int i = 0; i < count; ++i) {
            h.rect(rects[i]);
            all |= rects[i].normalized();
        }
        // One solid fill covers its rectangle whatever its pen does.
        const bool solid = m_brush.style() == Qt::SolidPattern && m_brush.color().alpha() == 255;
        // Several rectangles may leave gaps in their union: 0 to 10 and 20 to 30 unite to 0 to 30,
        // of which the middle is not filled. So only a single one is reported as opaque.
        record(h, all, true, solid && count == 1);
    }
    void drawLines(const QLineF *lines, int count) override
    {
        if (count <= 0)
            return;
        Hasher h {std::size_t(Call::Lines)};
        QRectF all;
        for (int i = 0; i < count; ++i) {
            h.point(lines[i].p1()).point(lines[i].p2());
            // QRectF ignores a null rectangle when uniting, so a line of no length would vanish
            // from the bounds without the extra thousandth.
            all |= QRectF(lines[i].p1(), lines[i].p2()).normalized().adjusted(0, 0, 1e-3, 1e-3);
        }
        record(h, all, true);
    }
    void drawPoints(const QPointF *points, int count) override
    {
        if (count <= 0)
            return;
        Hasher h {std::size_t(Call::Points)};
        QRectF all;
        for (int i = 0; i < count; ++i) {
            h.point(points[i]);
            // A point needs the same tiny size, or the union would drop it.
            all |= QRectF(points[i], QSizeF(1e-3, 1e-3));
        }
        record(h, all, true);
    }
    void drawEllipse(const QRectF &r) override
    {
        record(Hasher(std::size_t(Call::Ellipse)).rect(r), r.normalized(), true);
    }
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        const QFont font = item.font();
        const QFontMetricsF metrics(font, m_device);
        const QString text = item.text();
        const qreal width = metrics.horizontalAdvance(text);
        const qreal h = metrics.height();
        // Generous on every side: italics and accents overhang the advance.
        const QRectF box(p.x() - h, p.y() - metrics.ascent() - h / 2, width + 2 * h, 2 * h);
        record(Hasher(std::size_t(Call::Text))
                   .point(p)
                   .integer(qHash(text))
                   .integer(qHash(font.key()))
                   .integer(std::size_t(int(item.renderFlags()))),
               box, false);
    }

    // In painting order, a later call lying over an earlier one; damageBetween depends on that
    // order.
    std::vector<DrawCall> calls;

private:
    // Keeps a box, a key and the exact flag in step. Intersecting with no clip set is the same as
    // replacing. Otherwise the boxes intersect, the new key is folded into the old one, and a
    // single inexact shape makes the whole clip inexact.
    void clipTo(Qt::ClipOperation op, const QRectF &deviceRect, const Hasher &key, bool exact)
    {
        switch (op) {
        case Qt::NoClip:
            m_hasClip = false;
            m_clipOn = false;
            return;
        case Qt::ReplaceClip:
            m_clipRect = deviceRect;
            m_clipKey = key.value();
            m_clipExact = exact;
            break;
        case Qt::IntersectClip:
            if (m_hasClip) {
                m_clipRect &= deviceRect;
                m_clipKey = Hasher(m_clipKey).integer(key.value()).value();
                m_clipExact = m_clipExact && exact;
            } else {
                m_clipRect = deviceRect;
                m_clipKey = key.value();
                m_clipExact = exact;
            }
            break;
        }
        m_hasClip = true;
        m_clipOn = true;
    }

    // `opaqueFill`: the call fills `logical` with opaque colours when drawn
    // plainly (no translucency, no shape but a rectangle).
    // `picture`: the call puts down a picture of that many pixels, whose
    // pixels depend on its geometry, the transform and the look of the
    // painter alone.
    void record(const Hasher &geometry, const QRectF &logical, bool stroked,
                bool opaqueFill = false, std::optional<QSizeF> picture = {})
    {
        // Mapping a rectangle gives the bounding box of its image, so under rotation this is
        // larger than what is drawn.
        QRectF device = m_transform.mapRect(logical);
        // A picture put down pixel for pixel on whole pixels reaches no further.
        const bool blit = picture && m_transform.type() <= QTransform::TxTranslate
            && device.size() == *picture && device.left() == std::round(device.left())
            && device.top() == std::round(device.top());
        QRect opaque;
        // Each condition guards against claiming a pixel that still shows what is below:
        // translucent paint, a rotated shape that does not fill its box, or a clip known only by
        // its bounds.
        if (opaqueFill && m_coversBelow && m_transform.type() <= QTransform::TxScale
            && (!m_clipOn || m_clipExact)) {
            QRectF covered = device.normalized();
            if (m_clipOn)
                covered &= m_clipRect;
            // Only pixels wholly inside: an edge pixel may be blended.
            const int l = int(std::ceil(covered.left())), t = int(std::ceil(covered.top()));
            const int r = int(std::floor(covered.right())), b = int(std::floor(covered.bottom()));
            // Covered area from 10.3 to 20.7 gives l 11 and r 20, hence pixels 11 to 19, as
            // QRect's corner points are inclusive. Less than one whole pixel leaves `opaque`
            // empty.
            if (!covered.isEmpty() && r > l && b > t)
                opaque = QRect(QPoint(l, t), QPoint(r - 1, b - 1));
        }
        // Antialiased edges and smoothly scaled pictures reach a pixel or
        // so past their geometry; a pen reaches half its width and its joins.
        qreal margin = blit ? 0 : 2;
        if (stroked && m_pen.style() != Qt::NoPen) {
            // The longer of the two transformed unit axes, so an uneven scale never makes the
            // margin too small.
            const qreal scale = std::max(std::hypot(m_transform.m11(), m_transform.m12()),
                                         std::hypot(m_transform.m21(), m_transform.m22()));
            const qreal width = m_pen.widthF();
            // A cosmetic pen keeps its width in pixels, and width 0 counts as one pixel. Any other
            // pen is scaled: width 3, miter limit 2 and scale 2 add 12, for a margin of 14 with
            // the base of 2.
            margin += m_pen.isCosmetic() || width == 0
                ? std::max<qreal>(width, 1)
                : width * std::max<qreal>(1, m_pen.miterLimit()) * scale;
        }
        device.adjust(-margin, -margin, margin, margin);
        Hasher key(geometry.value());
        // The key names everything that can alter the pixels: geometry, transform, style and,
        // below, the clip. Leaving one out would let a changed call pass as unchanged.
        key.integer(m_transformKey).integer(m_styleKey);
        if (m_clipOn) {
            // A rectangle clips to the pixels whose centres it holds; any
            // other shape may reach a pixel further.
            device &= m_clipExact ? m_clipRect : m_clipRect.adjusted(-1, -1, 1, 1);
            key.integer(m_clipKey);
        }
        // A call clipped away entirely is not recorded, so changes to it cause no damage. The
        // finiteness test keeps toAlignedRect from turning infinite values into integers.
        if (device.isEmpty() || !std::isfinite(device.width()) || !std::isfinite(device.height()))
            return;
        // Zero means that the call has no piece to be matched in damageBetween. The clip is left
        // out of the other values on purpose, so that one picture in one place keeps its look
        // under different clips.
        std::size_t look = 0;
        // Only a plain copy is sure to come out the same whatever clips it:
        // the raster engine scales pictures by other means under other clips.
        if (blit && !opaque.isEmpty())
            look = Hasher(geometry.value()).integer(m_transformKey).integer(m_lookKey).value();
        // The bounds are rounded outwards and the opaque area was rounded inwards, so each errs
        // towards repainting too much.
        calls.push_back({key.value(), device.toAlignedRect(), opaque, look});
    }

    // Needed for font metrics at the device's own resolution.
    QPaintDevice *m_device = nullptr;
    QTransform m_transform;
    std::size_t m_transformKey = 0;
    std::size_t m_styleKey = 0;
    QPen m_pen;
    QBrush m_brush;
    std::size_t m_lookKey = 0;
    bool m_coversBelow = true;
    bool m_clipExact = false;
    // Remembers that a clip is set even while clipping is switched off, so that it can be switched
    // on again; m_clipOn says whether it applies now.
    bool m_hasClip = false;
    bool m_clipOn = false;
    // In device coordinates, and meaningful only while m_hasClip is true.
    QRectF m_clipRect;
    std::size_t m_clipKey = 0;
};

// Takes over the image's metrics so that painting code which asks the device for its resolution
// lays itself out as it would on that image. The millimetres grow with the size: 200 pixels at 100
// mm become 200 mm for 400 pixels. An empty image gives 0 instead of a division by zero.
DrawingRecorder::DrawingRecorder(const QImage &like, const QSize &size)
    : m_engine(std::make_unique<Engine>())
    , m_size(size)
    , m_widthMM(like.width() > 0 ? like.widthMM() * size.width() / like.width() : 0)
    , m_heightMM(like.height() > 0 ? like.heightMM() * size.height() / like.height() : 0)
    , m_depth(like.depth())
    , m_dpiX(like.logicalDpiX())
    , m_dpiY(like.logicalDpiY())
    , m_physicalDpiX(like.physicalDpiX())
    , m_physicalDpiY(like.physicalDpiY())
    , m_ratio(like.devicePixelRatio())
{ }

// Defined here because destroying the engine needs its complete type, which only this source has.
DrawingRecorder::~DrawingRecorder() = default;

QPaintEngine *DrawingRecorder::paintEngine() const
{
    return m_engine.get();
}

std::vector<DrawCall> DrawingRecorder::takeCalls()
{
    // The exchange leaves an empty list behind, so the next painting starts from nothing.
    return std::exchange(m_engine->calls, {});
}

int DrawingRecorder::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return m_size.width();
    case PdmHeight:
        return m_size.height();
    case PdmWidthMM:
        return m_widthMM;
    case PdmHeightMM:
        return m_heightMM;
    case PdmNumColors:
        return 0;
    case PdmDepth:
        return m_depth;
    case PdmDpiX:
        return m_dpiX;
    case PdmDpiY:
        return m_dpiY;
    case PdmPhysicalDpiX:
        return m_physicalDpiX;
    case PdmPhysicalDpiY:
        return m_physicalDpiY;
    case PdmDevicePixelRatio:
        return int(m_ratio);
    case PdmDevicePixelRatioScaled:
        // Scaled up before it becomes an integer, so a ratio of 1.5 keeps the fraction that the
        // plain metric above loses.
        return int(m_ratio * devicePixelRatioFScale());
    default:
        return QPaintDevice::metric(metric);
    }
}

// Finds where two paintings may differ. Equal calls at both ends are set aside, the rest is
// matched by a longest common subsequence, and the bounds of unmatched calls make the damage, less
// what is hidden or shows the same picture anyway. When in doubt the region is too large rather
// than too small.
QRegion damageBetween(const std::vector<DrawCall> &before, const std::vector<DrawCall> &after)
{
    std::size_t head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head])
        ++head;
    std::size_t tailB = before.size(), tailA = after.size();
    // Stopping at head keeps a call from being counted at both ends: for [A, A] against [A], head
    // takes one A and the other is left as removed.
    while (tailB > head && tailA > head && before[tailB - 1] == after[tailA - 1]) {
        --tailB;
        --tailA;
    }
    const std::size_t n = tailB - head, m = tailA - head;
    // Starts with nothing kept, so when the table would be too large and is skipped, all remaining
    // calls count as changed.
    std::vector<char> keptB(n, 0), keptA(m, 0);
    // The longest common run of what is left, by the classic table; the
    // changes between two frames are few, so what is left is short.
    if (n > 0 && m > 0 && n * m <= 4'000'000) {
        // The extra row and column stay zero and stand for an empty remainder, so the loops need
        // no edge cases.
        std::vector<std::uint32_t> table((n + 1) * (m + 1), 0);
        auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t & {
            return table[i * (m + 1) + j];
        };
        // at(i, j) is the longest match between the calls from i on and those from j on, so
        // filling runs backwards from the ends.
        for (std::size_t i = n; i-- > 0;) {
            for (std::size_t j = m; j-- > 0;) {
                at(i, j) = before[head + i] == after[head + j]
                    ? at(i + 1, j + 1) + 1
                    : std::max(at(i + 1, j), at(i, j + 1));
            }
        }
        std::size_t i = 0, j = 0;
        // Retraces the best match from the front. For [X, P, Q] against [P, Y], X is passed over,
        // since the match of length 1 lies beyond it, P is kept on both sides, and Q and Y remain
        // as changes.
        while (i < n && j < m) {
            if (before[head + i] == after[head + j]) {
                keptB[i++] = 1;
                keptA[j++] = 1;
            } else if (at(i + 1, j) >= at(i, j + 1)) {
                ++i;
            } else {
                ++j;
            }
        }
    }
    QRegion damage;
    // A call that changed counts only where no later call of its painting
    // covers it opaquely: there it never showed, before or after.
    auto addChanged = [&damage](const std::vector<DrawCall> &calls, std::size_t from,
                                const std::vector<char> &kept) {
        QRegion covered;
        // Runs from the top down, so `covered` holds the opaque areas painted after the call at
        // hand. The calls before `from` lie below every changed one and cannot cover it.
        for (std::size_t k = calls.size(); k-- > from;) {
            const DrawCall &call = calls[k];
            const std::size_t at = k - from;
            // An index beyond `kept` belongs to the equal tail: such a call adds no damage, but it
            // may still cover calls below it.
            if (at < kept.size() && !kept[at])
                damage += covered.isEmpty() ? QRegion(call.bounds) : QRegion(call.bounds) - covered;
            if (!call.opaque.isEmpty())
                covered += call.opaque;
        }
    };
    // The old painting gives the places where something vanished, the new one those where
    // something appeared; a moved call needs both.
    addChanged(before, head, keptB);
    addChanged(after, head, keptA);
    if (damage.isEmpty())
        return damage;
    // Where the last call of both paintings is an opaque piece of one
    // picture in one place, the pixel is that picture's, before and after.
    auto lastPieces = [](const std::vector<DrawCall> &calls) {
        std::unordered_map<std::size_t, QRegion> pieces;
        QRegion later;
        // Again from the top down, but here `later` collects full bounds, translucent calls
        // included, so a piece counts only where nothing at all was painted after it.
        for (std::size_t k = calls.size(); k-- > 0;) {
            const DrawCall &call = calls[k];
            if (call.look != 0) {
                QRegion shown
                    = later.isEmpty() ? QRegion(call.opaque) : QRegion(call.opaque) - later;
                if (!shown.isEmpty())
                    pieces[call.look] += shown;
            }
            // Added after the call's own piece has been worked out, since otherwise the call would
            // hide itself.
            later += call.bounds;
        }
        return pieces;
    };
    // The full lists are used, not just the unmatched middle, because equal calls above a piece
    // also decide whether it shows.
    const auto shownBefore = lastPieces(before);
    const auto shownAfter = lastPieces(after);
    QRegion same;
    for (const auto &[look, shown] : shownAfter) {
        // Equal looks mean one picture at one place, so only the area visible in both paintings is
        // spared. A picture painted whole before and in two clipped halves after has changed
        // calls, but its pieces unite to the same area and leave no damage there.
        if (const auto it = shownBefore.find(look); it != shownBefore.end())
            same += shown & it->second;
    }
    return same.isEmpty() ? damage : damage - same;
}

} // namespace movie
