// SPDX-License-Identifier: MIT
// The single view's zoom steps and the scroller that moves a zoomed page.
#include "singlezoom.h"

#include "bookroot.h"
#include "singleview.h"
#include "vscroll.h"

#include <QPainter>
#include <algorithm>

namespace book {

namespace {

// The single view's zoom steps: slider minimum and scroll step.
struct ZoomStep
{
    // The lowest y the view may be moved to; a larger page needs a lower one to bring its foot
    // into sight.
    double minimum;
    // How far one call of scrollHeld moves the view while a button is held.
    int maxStep;
};
constexpr ZoomStep zoomSteps[] = {{0, 20}, {-50, 30}, {-180, 40}, {-300, 60}};

// The scroller stands clear of the view's right edge and of the next-page
// button that sits on it, whatever the zoom.
qreal scrollerX(const SingleView &view)
{
    // Scales are percentages and bounds() is unscaled. At 98 the scroller stands (14 + 3) * 0.98 =
    // 16.66 units right of the view's edge.
    const qreal scale = view.xscale() / 100;
    return view.x() + view.bounds().width() * scale + (SingleView::pageButtonRadius + 3) * scale;
}

// A small round button with an arrow, for the single view's scroller.
class ScrollButton : public movie::Clip
{
public:
    ScrollButton(const QString &name, bool up)
        : Clip(name)
        , m_up(up)
    {
        setHitArea(QRectF(0, 0, 14, 14));
    }

protected:
    void paintContent(QPainter &painter, const movie::PaintContext &) const override
    {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xd9, 0xb2, 0x5f, 230));
        painter.drawEllipse(QRectF(0, 0, 14, 14));
        painter.setBrush(QColor(0x16, 0x20, 0x3d));
        const QPolygonF arrow = m_up ? QPolygonF({{7, 3.5}, {11, 9.5}, {3, 9.5}})
                                     : QPolygonF({{7, 10.5}, {11, 4.5}, {3, 4.5}});
        painter.drawPolygon(arrow);
    }

private:
    bool m_up;
};

} // namespace

// Takes three depths on the one frame, from depth to depth + 2. The button handlers keep this
// object's pointer, so it must outlive them.
void SingleZoom::placeScroller(int frame, int depth)
{
    m_root.placeOnFrames(frame, frame, depth, [] {
        auto slider = std::make_unique<VScroll>();
        slider->setPos(667, 80);
        slider->setRange(-50, sliderMaximum);
        slider->setValue(50);
        return slider;
    });
    // Sits at the foot with its arrow down. Its -1 lowers the view's y, which moves the page up
    // and brings lower text into sight.
    m_root.placeOnFrames(frame, frame, depth + 1, [this] {
        auto button = std::make_unique<ScrollButton>(QStringLiteral("s_upScroll"), false);
        button->setPos(667, 530);
        button->onPress = [this] {
            // A press moves nothing itself: it sets the amount and the direction, and scrollHeld
            // does the moving until the amount is 0 again.
            m_root.setVariable(QStringLiteral("value"), m_root.variable(QStringLiteral("maxStep")));
            m_root.setVariable(QStringLiteral("scrolling"), -1);
        };
        // Letting go outside the button must stop the scrolling too, or it would go on with no
        // button held.
        button->onRelease = button->onReleaseOutside = [this] {
            m_root.setVariable(QStringLiteral("value"), 0);
        };
        return button;
    });
    m_root.placeOnFrames(frame, frame, depth + 2, [this] {
        auto button = std::make_unique<ScrollButton>(QStringLiteral("s_downScroll"), true);
        button->setPos(667, 69);
        button->onPress = [this] {
            m_root.setVariable(QStringLiteral("value"), m_root.variable(QStringLiteral("maxStep")));
            m_root.setVariable(QStringLiteral("scrolling"), 1);
        };
        button->onRelease = button->onReleaseOutside = [this] {
            m_root.setVariable(QStringLiteral("value"), 0);
        };
        return button;
    });
}

// Back to step 0, at scale 98 and centred on x = 400. zoom() changes the scale relative to the
// current one, so the step and the scale have to be reset together.
void SingleZoom::start()
{
    m_step = 0;
    m_root.setVariable(QStringLiteral("value"), 0);
    m_root.setVariable(QStringLiteral("maxStep"), zoomSteps[0].maxStep);
    if (SingleView *view = m_root.single()) {
        view->setScale(98, 98);
        view->setPos(400 - view->bounds().width() * 0.98 / 2, sliderMaximum);
        if (VScroll *s = m_root.slider()) {
            // The slider drives the view's y from here on. x is read at each change, which keeps
            // the centring that zoom() gives it.
            s->onChange = [view](double v) {
                view->setPos(view->x(), v);
            };
            s->setPos(scrollerX(*view), s->y());
        }
    }
    for (const char *name : {"s_vScroll", "s_upScroll", "s_downScroll"}) {
        if (movie::Clip *c = m_root.child(QString::fromLatin1(name)))
            c->hide();
    }
}

// Moves one step for a direction of 1 or -1. Steps 0 to 3 have scales 98, 118, 138 and 158. A step
// outside that range returns before anything is changed.
void SingleZoom::zoom(int direction)
{
    SingleView *view = m_root.single();
    VScroll *s = m_root.slider();
    if (!m_root.isSingleMode() || !view || !s)
        return;
    const int step = m_step + direction;
    if (step < 0 || step > 3)
        return;
    const qreal scale = view->xscale() + 20 * direction;
    view->setScale(scale, scale);
    const qreal width = view->bounds().width() * scale / 100;
    // Only x is set here, to keep the view centred; y follows from the slider's value at the end.
    view->setPos(400 - width / 2, view->y());
    for (const char *name : {"s_vScroll", "s_upScroll", "s_downScroll"}) {
        if (movie::Clip *c = m_root.child(QString::fromLatin1(name)))
            c->setPos(scrollerX(*view), c->y());
    }
    m_step = step;
    // Read before the range changes, so it is the position the reader had.
    double v = s->value();
    const ZoomStep &z = zoomSteps[step];
    m_root.setVariable(QStringLiteral("maxStep"), z.maxStep);
    // A press on the track pages as far as Page Up and Page Down.
    s->setPageStep(z.maxStep + 20);
    const bool shown = step > 0;
    for (const char *name : {"s_vScroll", "s_upScroll", "s_downScroll"}) {
        if (movie::Clip *c = m_root.child(QString::fromLatin1(name)))
            c->setVisible(shown);
    }
    if (direction > 0) {
        s->setMinimum(z.minimum);
        if (step == 3) {
            m_root.setToolbar(ToolbarState::NoZoomIn);
            m_root.setToolbar(ToolbarState::ZoomOut);
        } else {
            m_root.setToolbar(ToolbarState::ZoomOut);
            m_root.setToolbar(ToolbarState::ZoomIn);
        }
    } else {
        if (step == 0) {
            // Step 0 hides the scroller, so the page returns to the scroller's starting position.
            v = 50;
            s->setMinimum(z.minimum);
            m_root.setToolbar(ToolbarState::NoZoomOut);
            m_root.setToolbar(ToolbarState::ZoomIn);
        } else {
            // The smaller page has a shorter range: from step 3 at -250, step 2 brings the view to
            // -180.
            v = std::max(v, z.minimum);
            s->setMinimum(z.minimum);
            m_root.setToolbar(ToolbarState::ZoomIn);
            m_root.setToolbar(ToolbarState::ZoomOut);
        }
    }
    // Set last, when the new minimum is in place.
    s->setValue(v);
    m_root.prefetchNeighbours();
}

// Adds one signed step per call: at step 1 with the lower button held, a value of 10 becomes 10 -
// 30 = -20. An amount of 0 means no button is held.
void SingleZoom::scrollHeld()
{
    const int amount = m_root.variable(QStringLiteral("value")).toInt();
    VScroll *s = m_root.slider();
    if (!m_root.isSingleMode() || amount == 0 || !s)
        return;
    s->setValue(s->value() + m_root.variable(QStringLiteral("scrolling")).toInt() * amount);
}

} // namespace book
