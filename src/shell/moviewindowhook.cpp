// SPDX-License-Identifier: MIT
// Finds the player's window among the main window's descendants and catches its right button.
#include "moviewindowhook.h"

#include "bridge/shockwaveflash.h"

#include <QEvent>
#include <QMenu>
#include <QMouseEvent>

namespace shell {

MovieWindowHook::MovieWindowHook(QMenu *popup, QObject *parent)
    : QObject(parent)
    , m_popup(popup)
{ }

void MovieWindowHook::enumChildWindows(QWidget *parent,
                                       const std::function<bool(QWidget *, int)> &callback,
                                       int extra)
{
    // Depth first, so "stop" at any level ends the whole walk.
    std::function<bool(QWidget *)> walk = [&](QWidget *w) {
        for (QObject *o : w->children()) {
            auto *child = qobject_cast<QWidget *>(o);
            if (!child)
                continue;
            if (!callback(child, extra) || !walk(child))
                return false;
        }
        return true;
    };
    walk(parent);
}

QString MovieWindowHook::windowClassName(const QWidget *window)
{
    const QVariant foreign = window->property("windowClass");
    QString name = foreign.isValid() ? foreign.toString()
                                     : QString::fromLatin1(window->metaObject()->className());
    // Class names end at the first NUL, as the system reports them.
    const qsizetype nul = name.indexOf(QChar(0));
    if (nul >= 0)
        name.truncate(nul);
    return name.left(254);
}

bool MovieWindowHook::isMovieWindowClass(const QString &className)
{
    return className == QLatin1String("MacromediaFlashPlayerActiveX")
        || className.startsWith(QLatin1String("ATL:"))
        || className == QLatin1String(bridge::ShockwaveFlash::staticMetaObject.className());
}

bool MovieWindowHook::findMovieWindow(QWidget *window, int extra)
{
    Q_UNUSED(extra);
    if (isMovieWindowClass(windowClassName(window))) {
        m_movieWindow = window;
        return false;
    }
    return true;
}

void MovieWindowHook::hookMovieWindow()
{
    if (!m_movieWindow || m_hooked)
        return;
    m_movieWindow->installEventFilter(this);
    m_hooked = true;
}

bool MovieWindowHook::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_movieWindow)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (auto *mouse = static_cast<QMouseEvent *>(event); mouse->button() == Qt::RightButton) {
            // Modal, like the system's popup: returns once an item ran or
            // the menu was dismissed.
            if (m_popup)
                m_popup->exec(mouse->globalPosition().toPoint());
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        return static_cast<QMouseEvent *>(event)->button() == Qt::RightButton;
    case QEvent::ContextMenu:
        // The player's own menu would follow the right button; it never shows.
        return true;
    default:
        return false;
    }
}

} // namespace shell
