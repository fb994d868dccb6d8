// SPDX-License-Identifier: MIT
// Highlights that last: the marker-line menu item and the lines kept in the book's file.
#pragma once

#include "markerlinefile.h"

#include <QObject>

class QAction;
class QMenu;

namespace bridge {
class MovieCommandHost;
}

namespace shell {

// Highlights that last: the reader switches the movie's marker-line mode
// from the application menu ("螢光筆", Ctrl+M), and the lines the movie
// reports are kept in the book's marker-line file, which the movie is
// given through `XMLFile` and reloads after each change.
class Highlights : public QObject
{
    Q_OBJECT
public:
    Highlights(bridge::MovieCommandHost &host, const QString &bookId, QObject *parent = nullptr);

    // The checkable menu item; also the Ctrl+M shortcut once added to a window.
    QAction *action() const { return m_action; }
    // Puts the item last in the application menu and keeps its check in
    // step with the movie each time the menu opens.
    void addTo(QMenu *menu);

    // Reads the book's file, beside the player's stores, and names it to the
    // movie. Until then the movie's reports are not ours to keep.
    void handOver();
    bool isHandedOver() const { return m_handedOver; }

    void savePoint(const QString &args);
    void deletePoint(const QString &args);

    const MarkerLineFile &file() const { return m_file; }

private:
    void switchMode(bool on);
    void syncCheck();
    // Writes the change, or undoes it in memory and tells the reader.
    bool commit(const MarkerLineFile &before);

    bridge::MovieCommandHost &m_host;
    QString m_bookId;
    MarkerLineFile m_file;
    QAction *m_action = nullptr;
    bool m_handedOver = false;
};

} // namespace shell
