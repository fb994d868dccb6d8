// SPDX-License-Identifier: MIT
// The movie player control: loading the movie, variables, labels, properties and twips sizes.
#include "shockwaveflash.h"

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
    // While anything plays, paint at the display's rate so animations move
    // smoothly between the movie's own frames.
    m_animationTimer.setTimerType(Qt::PreciseTimer);
    m_animationTimer.setInterval(8);
    connect(&m_animationTimer, &QTimer::timeout, this, [this] {
        if (m_player.paintsBetweenFrames())
            refresh();
        else
            m_animationTimer.stop();
    });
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
    // looked at.
    if (!m_refreshQueued && m_player.hasChangesToPaint()) {
        m_refreshQueued = true;
        QMetaObject::invokeMethod(this, &ShockwaveFlash::refresh, Qt::QueuedConnection);
    }
    updateCursor();
    if (!m_animationTimer.isActive() && m_player.paintsBetweenFrames()) {
        // As often as the screen shows a new picture.
        const qreal rate = screen() ? screen()->refreshRate() : 60;
        m_animationTimer.start(std::max(4, int(1000 / std::max<qreal>(rate, 1))));
    }
}

bool ShockwaveFlash::fitFrame()
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = size() * ratio;
    if (m_frame.size() == pixels && m_frame.devicePixelRatio() == ratio)
        return true;
    m_frame = QImage(pixels, QImage::Format_RGB32);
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
    const QRegion changed = m_player.paintChanges(m_frame, QSizeF(size()));
    // Now, not at the window system's next update: the frame is ready, and
    // whatever runs next (an idle job) must not hold it back.
    if (!changed.isEmpty())
        repaint(changed);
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
    painter.drawImage(QPointF(0, 0), m_frame);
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
