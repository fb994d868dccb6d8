// SPDX-License-Identifier: MIT
// The marker-line menu item, and each line the movie reports written to the book's file.
#include "highlights.h"

#include "bridge/moviecommandhost.h"
#include "bridge/shockwaveflash.h"
#include "platform/controlerror.h"
#include "platform/messagebox.h"

#include <QAction>
#include <QDir>
#include <QMenu>

namespace shell {

// Carries the marker-line switch and the movie's line reports between the host's player and a
// MarkerLineFile. handOver must run first: it settles the path, loads the file and names it to the
// movie, and reports that come earlier are dropped. Each later report reloads the file, changes it
// in memory and goes through commit, which saves it and tells the movie, or puts the earlier lines
// back.
Highlights::Highlights(bridge::MovieCommandHost &host, const QString &bookId, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_bookId(bookId)
    , m_file(QString())
{
    m_action = new QAction(QStringLiteral("螢光筆"), this);
    m_action->setObjectName(QStringLiteral("markerLine"));
    m_action->setCheckable(true);
    m_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    m_action->setShortcutContext(Qt::WindowShortcut);
    connect(m_action, &QAction::triggered, this, &Highlights::switchMode);
}

void Highlights::addTo(QMenu *menu)
{
    menu->addAction(m_action);
    connect(menu, &QMenu::aboutToShow, this, &Highlights::syncCheck);
}

void Highlights::syncCheck()
{
    bridge::ShockwaveFlash *player = m_host.moviePlayer();
    if (!player || !player->player().hasMovie())
        return;
    // A variable without a value, or with any text but "true", leaves the item unchecked.
    const auto mode = player->player().getVariable(QStringLiteral("paintPage"));
    m_action->setChecked(mode && *mode == QLatin1String("true"));
}

void Highlights::switchMode(bool on)
{
    try {
        m_host.moviePlayer()->TCallLabel(
            QStringLiteral("/"), on ? QStringLiteral("paintLine") : QStringLiteral("noPaintLine"));
    } catch (const platform::ControlError &e) {
        m_host.fatal(e.message());
    }
    // Qt has already flipped the check when triggered arrives, so it is read back here: if the
    // movie did not change mode, the item returns to the movie's state.
    syncCheck();
}

void Highlights::handOver()
{
    bridge::ShockwaveFlash *player = m_host.moviePlayer();
    m_file = MarkerLineFile(MarkerLineFile::pathFor(player->player().storeDirectory(), m_bookId));
    // Loaded before the movie gets the path, because load may move an unreadable file aside.
    m_file.load();
    m_handedOver = true;
    player->SetVariable(QStringLiteral("XMLFile"), QDir::toNativeSeparators(m_file.path()));
}

bool Highlights::commit(const MarkerLineFile &before)
{
    QString error;
    if (m_file.save(&error)) {
        // The movie draws the saved lines as it next builds each page.
        m_host.moviePlayer()->TCallLabel(QStringLiteral("/"), QStringLiteral("updateXML"));
        return true;
    }
    // Memory goes back to the lines as loaded, so file() does not show a change that the disk
    // lacks.
    m_file = before;
    platform::msgBox(m_host.commandWindow(),
                     QStringLiteral("螢光筆畫線無法儲存，翻頁後將不再顯示。\n%1\n%2")
                         .arg(QDir::toNativeSeparators(m_file.path()), error),
                     platform::MsgButtons::Ok, platform::MsgIcon::Exclamation);
    return false;
}

void Highlights::savePoint(const QString &args)
{
    const auto command = MarkerLineFile::parseCommand(args);
    if (!m_handedOver || !command)
        return;
    // Another copy of the book may have written since: start from the file.
    m_file.load();
    const MarkerLineFile before = m_file;
    m_file.add(*command);
    commit(before);
}

void Highlights::deletePoint(const QString &args)
{
    const auto command = MarkerLineFile::parseCommand(args);
    if (!m_handedOver || !command)
        return;
    m_file.load();
    const MarkerLineFile before = m_file;
    // Without a match nothing is written and the movie is not told.
    if (m_file.remove(*command))
        commit(before);
}

} // namespace shell
