// SPDX-License-Identifier: MIT
// The toolbar's button clicks and the single-page menu commands, each call guarded.
#include "toolbar/toolbarcommands.h"

#include "bridge/shockwaveflash.h"
#include "platform/controlerror.h"
#include "platform/text.h"
#include "toolbar/asxtoolbar.h"
#include "toolbar/toolbarcommandhost.h"

#include <QLoggingCategory>

namespace toolbar {

namespace {

Q_LOGGING_CATEGORY(lcCommands, "tarquel.toolbar.commands")

// One statement under the toolbar's error policy: a failing control call is
// passed over and the handler goes on.
template<class Call>
void guarded(Call &&call)
{
    try {
        call();
    } catch (const platform::ControlError &e) {
        qCDebug(lcCommands) << "skipped:" << e.message();
    }
}

using platform::is;

} // namespace

ToolbarCommands::ToolbarCommands(ToolbarCommandHost &host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{ }

void ToolbarCommands::label(const QString &name)
{
    m_host.moviePlayer()->TCallLabel(QStringLiteral("/"), name);
}

short ToolbarCommands::rootFrame()
{
    short frame = 0;
    guarded([&] {
        const QString text = m_host.moviePlayer()->TGetProperty(QStringLiteral("/"), 4);
        if (const auto value = platform::toInt16(text))
            frame = *value;
        else
            throw platform::ControlError(
                QStringLiteral("The root frame number %1 is not a number").arg(text));
    });
    return frame;
}

void ToolbarCommands::ButtonClick(ToolbarButton *button, const QString &key)
{
    Q_UNUSED(button);
    if (is(key, "Index")) {
        guarded([&] { label(QStringLiteral("indexPage")); });
    } else if (is(key, "Discuss")) {
        guarded([&] { label(QStringLiteral("discuss")); });
    } else if (is(key, "mute")) {
        // The button shown while muted turns the sound on, and the other way round.
        guarded([&] { label(QStringLiteral("soundOn")); });
    } else if (is(key, "soundOn")) {
        guarded([&] { label(QStringLiteral("mute")); });
    } else if (is(key, "Help")) {
        guarded([&] { m_host.showHelpWindow(); });
    } else if (is(key, "regionLine") || is(key, "regionLine2")) {
        // Both buttons of the pair call the one toggle.
        guarded([&] { label(QStringLiteral("regionLine")); });
    } else if (is(key, "zoomOut")) {
        guarded([&] { label(QStringLiteral("singleZoomOut")); });
    } else if (is(key, "zoomIn")) {
        guarded([&] { label(QStringLiteral("singleZoomIn")); });
    } else if (is(key, "doublePage")) {
        // The movie settles the buttons when it is back on frame 1, and may do
        // so before the label call returns: its "noZoom" must come after this
        // hide, or the way back into single-page mode is gone.
        guarded([&] { m_host.mainToolbar()->setButtonVisible(AsxToolbar::singlePage, false); });
        guarded([&] { label(QStringLiteral("doublePage")); });
    } else if (is(key, "singlePage")) {
        guarded([&] { m_host.popupMenu(PageMenu::singlePages); });
    } else if (is(key, "bookmark")) {
        const short frame = rootFrame();
        guarded([&] { m_host.popupMenu(frame == 1 ? PageMenu::Bookmark1 : PageMenu::Bookmark2); });
    } else if (is(key, "Note")) {
        const short frame = rootFrame();
        guarded([&] { m_host.popupMenu(frame == 1 ? PageMenu::Notes1 : PageMenu::Notes2); });
    } else if (is(key, "player")) {
        if (!m_host.downloadWindowOpen())
            guarded([&] { label(QStringLiteral("LoadingSound")); });
    }
}

void ToolbarCommands::leftSingle()
{
    label(QStringLiteral("singleLeft"));
    m_host.mainToolbar()->setButtonVisible(AsxToolbar::singlePage, false);
    m_host.mainToolbar()->setButtonVisible(AsxToolbar::doublePage, true);
}

void ToolbarCommands::rightSingle()
{
    label(QStringLiteral("singleRight"));
    m_host.mainToolbar()->setButtonVisible(AsxToolbar::singlePage, false);
    m_host.mainToolbar()->setButtonVisible(AsxToolbar::doublePage, true);
}

} // namespace toolbar
