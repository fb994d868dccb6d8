// SPDX-License-Identifier: MIT
// The movie player control: loading the movie, variables, labels, properties and twips sizes.
#include "shockwaveflash.h"

#include "movie/damage.h"
#include "movie/keycodes.h"
#include "platform/controlerror.h"
#include "platform/twips.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <thread>

namespace bridge {

ShockwaveFlash::ShockwaveFlash(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ShockwaveFlash1"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    connect(&m_player, &movie::Player::command, this, &ShockwaveFlash::FSCommand);
    connect(&m_player, &movie::Player::changed, this, &ShockwaveFlash::onChanged);
    // While anything moves between the movie's own frames, frames come at
    // the display's rate.
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    m_frameTimer.setSingleShot(true);
    connect(&m_frameTimer, &QTimer::timeout, this, &ShockwaveFlash::nextFrame);
}

ShockwaveFlash::~ShockwaveFlash() = default;

void ShockwaveFlash::setMovie(const QString &path)
{
    QString error;
    m_player.clock().stop();
    m_player.setViewportHint(QSizeF(size()), devicePixelRatioF());
    if (!m_player.loadMovie(path, 0, &error)) {
        m_movie.clear();
        throw platform::ControlError(
            QStringLiteral("The movie %1 cannot be played: %2").arg(path, error));
    }
    m_movie = path;
    if (m_clockWanted)
        m_player.clock().start();
    update();
}

void ShockwaveFlash::setClockRunning(bool running)
{
    m_clockWanted = running;
    if (!running)
        m_player.clock().stop();
    else if (m_player.hasMovie())
        m_player.clock().start();
}

void ShockwaveFlash::requireMovie(const char *operation) const
{
    if (!m_player.hasMovie())
        throw platform::ControlError(
            QStringLiteral("%1: no movie is loaded").arg(QLatin1String(operation)));
}

void ShockwaveFlash::SetVariable(const QString &name, const QString &value)
{
    requireMovie("SetVariable");
    // Like the player, a variable whose target does not exist is dropped.
    m_player.setVariable(name, value);
}

QString ShockwaveFlash::GetVariable(const QString &path)
{
    requireMovie("GetVariable");
    const auto value = m_player.getVariable(path);
    if (!value)
        throw platform::ControlError(QStringLiteral("GetVariable: no such variable %1").arg(path));
    return *value;
}

void ShockwaveFlash::TCallLabel(const QString &target, const QString &label)
{
    requireMovie("TCallLabel");
    if (!m_player.callLabel(target, label))
        throw platform::ControlError(
            QStringLiteral("TCallLabel: %1 has no label %2").arg(target, label));
}

QString ShockwaveFlash::TGetProperty(const QString &target, int property)
{
    requireMovie("TGetProperty");
    const auto value = m_player.property(target, property);
    if (!value)
        throw platform::ControlError(
            QStringLiteral("TGetProperty: no property %1 of %2").arg(property).arg(target));
    return *value;
}

using platform::twips::fromPixels;
using platform::twips::toPixels;

// The container keeps the twips it was given while its pixel size still
// matches them, so a size set in twips reads back unchanged.
int ShockwaveFlash::Width() const
{
    return toPixels(m_widthTwips) == width() ? m_widthTwips : fromPixels(width());
}

int ShockwaveFlash::Height() const
{
    return toPixels(m_heightTwips) == height() ? m_heightTwips : fromPixels(height());
}

void ShockwaveFlash::setWidth(int twips)
{
    m_widthTwips = twips;
    resize(toPixels(twips), height());
}

void ShockwaveFlash::setHeight(int twips)
{
    m_heightTwips = twips;
    resize(width(), toPixels(twips));
}

void ShockwaveFlash::updateCursor()
{
    // A movie that draws its own pointer (the marker pen) hides the system one.
    const Qt::CursorShape shape = m_player.isPointerHidden() ? Qt::BlankCursor
        : m_player.isOverButton()                            ? Qt::PointingHandCursor
                                                             : Qt::ArrowCursor;
    // Every tick asks; only a new shape goes to the window system.
    if (!testAttribute(Qt::WA_SetCursor) || cursor().shape() != shape)
        setCursor(shape);
}

void ShockwaveFlash::onChanged()
{
    // Several changes in one go (a tick, its scripts, a call) are looked at
    // once, after they are all done; a tick that changed nothing is not
    // looked at. While frames come at the display's rate, the next one
    // shows them.
    if (!m_pacer.isRunning() && !m_refreshQueued && m_player.hasChangesToPaint()) {
        m_refreshQueued = true;
        QMetaObject::invokeMethod(this, &ShockwaveFlash::refresh, Qt::QueuedConnection);
    }
    updateCursor();
}

bool ShockwaveFlash::fitFrame()
{
    // Only the stage's pixels: beside it, the background colour is all
    // there is to paint.
    const qreal ratio = devicePixelRatioF();
    const QRect pixels = m_player.stagePixels(QSizeF(size()), ratio);
    if (m_frame.size() == pixels.size() && m_frame.offset() == pixels.topLeft()
        && m_frame.devicePixelRatio() == ratio)
        return true;
    m_frame = QImage(pixels.size(), QImage::Format_RGB32);
    m_frame.setOffset(pixels.topLeft());
    m_frame.setDevicePixelRatio(ratio);
    m_player.forgetPainting();
    return false;
}

void ShockwaveFlash::refresh()
{
    m_refreshQueued = false;
    if (!isVisible() || size().isEmpty())
        return;
    // A frame made anew is painted whole.
    fitFrame();
    const auto start = FramePacer::Clock::now();
    const QRegion changed = m_player.paintChanges(m_frame, QSizeF(size()));
    m_pacer.painted(FramePacer::Clock::now() - start);
    // Now, not at the window system's next update: the frame is ready, and
    // whatever runs next (an idle job) must not hold it back.
    const auto shown = changed.isEmpty() ? FramePacer::Clock::now() : handOver(changed);
    if (!m_pacer.isRunning() && m_player.paintsBetweenFrames()) {
        // As often as the screen shows a new picture, from this one on.
        const qreal rate = screen() ? screen()->refreshRate() : 60;
        m_pacer.start(shown, FramePacer::Ms(std::max(4, int(1000 / std::max<qreal>(rate, 1)))));
        armFrameTimer(m_pacer.paintAt());
    }
}

FramePacer::Clock::time_point ShockwaveFlash::handOver(const QRegion &region)
{
    const auto start = FramePacer::Clock::now();
    const std::int64_t pixels = devicePixelsOf(region);
    const auto shown = start
        + std::chrono::duration_cast<FramePacer::Clock::duration>(m_pacer.handOverCost(pixels));
    repaint(region);
    m_pacer.handedOver(pixels, FramePacer::Clock::now() - start);
    return shown;
}

std::int64_t ShockwaveFlash::devicePixelsOf(const QRegion &region) const
{
    const qreal ratio = devicePixelRatioF();
    return std::int64_t(double(movie::areaOf(region)) * ratio * ratio);
}

void ShockwaveFlash::armFrameTimer(FramePacer::Clock::time_point at)
{
    // The timer may fire up to a millisecond late; a painting that starts a
    // little early only waits a little longer for its moment.
    const double ms = FramePacer::Ms(at - FramePacer::Clock::now()).count() - 1;
    m_frameTimer.start(std::max(0, int(std::floor(ms))));
}

void ShockwaveFlash::nextFrame()
{
    using Clock = FramePacer::Clock;
    if (!isVisible() || size().isEmpty() || !m_player.hasChangesToPaint()) {
        m_pacer.stop();
        return;
    }
    fitFrame();
    const auto start = Clock::now();
    const double ahead = std::max(0.0, FramePacer::Ms(m_pacer.due() - start).count());
    // A movie frame due before this one is on screen runs first, or the
    // picture would stop at it.
    m_player.runDueWithin(ahead);
    const QRegion changed = m_player.paintChanges(m_frame, QSizeF(size()), ahead);
    m_pacer.painted(Clock::now() - start);
    // The frame waits for its moment here, not in the event loop: whatever
    // else is due meanwhile (the movie's next tick) could hold it back.
    std::this_thread::sleep_until(m_pacer.handOverAt(devicePixelsOf(changed)));
    if (!changed.isEmpty())
        handOver(changed);
    m_pacer.advance(Clock::now());
    if (m_player.hasChangesToPaint())
        armFrameTimer(m_pacer.paintAt());
    else
        m_pacer.stop();
}

QPointF ShockwaveFlash::toStage(const QPointF &widgetPos) const
{
    return m_player.showAllTransform(QSizeF(size())).inverted().map(widgetPos);
}

void ShockwaveFlash::paintEvent(QPaintEvent *event)
{
    // A new frame, or changes not yet looked at, go into the frame first;
    // what lies outside this event's region is asked for on its own.
    // Otherwise the frame is as current as the last look made it.
    if (!fitFrame() || m_refreshQueued) {
        const QRegion changed = m_player.paintChanges(m_frame, QSizeF(size()));
        if (const QRegion rest = changed - event->region(); !rest.isEmpty())
            update(rest);
    }
    QPainter painter(this);
    const qreal ratio = m_frame.devicePixelRatio();
    const QRectF frame(QPointF(m_frame.offset()) / ratio, QSizeF(m_frame.size()) / ratio);
    // The pixels the frame leaves out lie outside what it covers in whole
    // units; those at its edges it paints itself, after.
    const QPoint inTop(int(std::ceil(frame.left())), int(std::ceil(frame.top())));
    const QPoint inBottom(int(std::floor(frame.right())), int(std::floor(frame.bottom())));
    for (const QRect &margin : event->region() - QRect(inTop, inBottom - QPoint(1, 1)))
        painter.fillRect(margin, m_player.backgroundColor());
    painter.drawImage(frame.topLeft(), m_frame);
    painter.end();
    if (!m_firstPaintSent && m_player.hasMovie()) {
        m_firstPaintSent = true;
        emit firstPaint();
    }
}

void ShockwaveFlash::mouseMoveEvent(QMouseEvent *event)
{
    m_player.pointerMove(toStage(event->position()));
    updateCursor();
}

void ShockwaveFlash::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Ctrl pressed while another window had the keys still counts as held.
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    if (ctrl != m_player.isKeyDown(movie::keycode::Control)) {
        if (ctrl)
            m_player.keyPress(movie::keycode::Control);
        else
            m_player.keyRelease(movie::keycode::Control);
    }
    m_player.pointerPress(toStage(event->position()));
}

void ShockwaveFlash::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_player.pointerRelease(toStage(event->position()));
}

void ShockwaveFlash::leaveEvent(QEvent *)
{
    m_player.pointerMove(QPointF(-1, -1));
}

void ShockwaveFlash::keyPressEvent(QKeyEvent *event)
{
    const int code = movie::keyCodeFor(event->key());
    if (code == 0 && event->text().isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    m_player.keyPress(code, event->text());
}

void ShockwaveFlash::keyReleaseEvent(QKeyEvent *event)
{
    // A held key repeats as release and press pairs; it is still down.
    if (event->isAutoRepeat())
        return;
    m_player.keyRelease(movie::keyCodeFor(event->key()));
}

void ShockwaveFlash::wheelEvent(QWheelEvent *event)
{
    // 120 eighths of a degree make one notch of a common wheel.
    const int delta = event->angleDelta().y();
    if (delta == 0 || !m_player.hasMovie()) {
        event->ignore();
        return;
    }
    m_player.wheel(delta / 120.0);
    event->accept();
}

void ShockwaveFlash::focusOutEvent(QFocusEvent *event)
{
    // Keys let go elsewhere never come back here as releases.
    m_player.releaseKeys();
    QWidget::focusOutEvent(event);
}

void ShockwaveFlash::contextMenuEvent(QContextMenuEvent *event)
{
    // The player's own small menu; the book's window replaces it with its own.
    if (!m_contextMenu) {
        m_contextMenu = new QMenu(this);
        m_contextMenu->setObjectName(QStringLiteral("playerContextMenu"));
        m_contextMenu->addAction(tr("Show All"))->setCheckable(true);
        m_contextMenu->actions().first()->setChecked(true);
        m_contextMenu->addSeparator();
        m_contextMenu->addAction(tr("About the Movie Player"));
    }
    m_contextMenu->popup(event->globalPos());
}

} // namespace bridge
