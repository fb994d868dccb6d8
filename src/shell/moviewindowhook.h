// SPDX-License-Identifier: MIT
// Gives the book a right-click menu of its own in place of the player's.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class QMenu;

namespace shell {

// Gives the book a right-click menu of its own: finds the player's window
// among the main window's descendants and catches the right button on it,
// so the player's own context menu never shows.
class MovieWindowHook : public QObject
{
    Q_OBJECT
public:
    explicit MovieWindowHook(QMenu *popup, QObject *parent = nullptr);

    // The enumeration callback: true to go on, false once the player's
    // window is found (it is then kept as movieWindow).
    bool findMovieWindow(QWidget *window, int extra);
    // Installs the catch on movieWindow. Whatever it does not consume goes
    // on to the window's own handling, as before the hook.
    void hookMovieWindow();
    QWidget *movieWindow() const { return m_movieWindow; }
    bool isHooked() const { return m_hooked; }

    // Visits every descendant, children before their own descendants, in
    // creation order, until the callback returns false.
    static void enumChildWindows(QWidget *parent,
                                 const std::function<bool(QWidget *, int)> &callback,
                                 int extra = 0);
    // A window's class name: the "windowClass" property where one is set
    // (how foreign windows are named), else the widget's class.
    static QString windowClassName(const QWidget *window);
    static bool isMovieWindowClass(const QString &className);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMenu *m_popup;
    QPointer<QWidget> m_movieWindow;
    bool m_hooked = false;
};

} // namespace shell
