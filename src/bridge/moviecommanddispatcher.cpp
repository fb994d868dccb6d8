#include "moviecommanddispatcher.h"

#include "bridge/moviecommandhost.h"
#include "bridge/shockwaveflash.h"
#include "platform/controlerror.h"
#include "platform/messagebox.h"
#include "toolbar/asxtoolbar.h"

#include <QDir>
#include <exception>

namespace bridge {

namespace {

// Toolbar buttons by index.
constexpr short zoomIn = 3;
constexpr short zoomOut = 4;
constexpr short singlePage = 5;
constexpr short doublePage = 6;
constexpr short mute = 9;
constexpr short soundOn = 10;
constexpr short regionLine = 12;
constexpr short regionLine2 = 13;

bool is(const QString &text, const char *literal)
{
    return text == QLatin1String(literal);
}

} // namespace

MovieCommandDispatcher::MovieCommandDispatcher(MovieCommandHost &host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{ }

void MovieCommandDispatcher::FSCommand(const QString &command, const QString &args)
{
    try {
        dispatch(command, args);
    } catch (const platform::ControlError &e) {
        m_host.fatal(e.message());
    } catch (const std::exception &e) {
        m_host.fatal(QString::fromLocal8Bit(e.what()));
    }
}

void MovieCommandDispatcher::dispatch(const QString &command, const QString &args)
{
    if (is(command, "show")) {
        platform::msgBox(m_host.commandWindow(), args, platform::MsgButtons::Ok,
                         platform::MsgIcon::None);
    } else if (is(command, "stopAnimation")) {
        // Nothing: the presenter stops itself.
    } else if (is(command, "hsmok.getReg")) {
        handOverSettings();
    } else if (is(command, "hsmok.setReg")) {
        m_host.writeSetting(QStringLiteral("showHelp"), args);
        m_host.writeSetting(QStringLiteral("soundOn"), QStringLiteral("1"));
    } else if (is(command, "hsmok.Win")) {
        windowCommand(args);
    } else if (is(command, "startPlay")) {
        callRootLabel(QStringLiteral("startPlay"));
    } else if (is(command, "hsmok.check")) {
        // Nothing.
    } else if (is(command, "viewNote")) {
        m_host.viewNote(args);
    } else if (is(command, "loadSound")) {
        m_host.loadSound(args);
    } else if (is(command, "unloadSound")) {
        callRootLabel(QStringLiteral("stopMan"));
        m_host.closeSoundPlayer();
    } else if (is(command, "unloadMan")) {
        callRootLabel(QStringLiteral("stopMan"));
        m_host.mainToolbar()->setVisible(true);
    } else if (is(command, "hsmok.Toolbar")) {
        toolbarCommand(args);
    } else if (is(command, "savePoint")) {
        m_host.savePoint(args);
    } else if (is(command, "deletePoint")) {
        m_host.deletePoint(args);
    }
}

void MovieCommandDispatcher::handOverSettings()
{
    ShockwaveFlash *player = m_host.moviePlayer();
    const QString showHelp = m_host.readSetting(QStringLiteral("showHelp"));
    player->SetVariable(QStringLiteral("showHelp"), showHelp);
    // The rest reaches the movie only after the reader has closed the guide.
    if (showHelp == QLatin1String("1"))
        m_host.showGuide();
    player->SetVariable(QStringLiteral("firstRun"), m_host.readSetting(QStringLiteral("helpMe")));
    player->SetVariable(QStringLiteral("kindOfMouse"),
                        m_host.readSetting(QStringLiteral("kindOfMouse")));
    const QString folder = m_host.programFolder() + QDir::separator();
    player->SetVariable(QStringLiteral("news"), folder + QStringLiteral("news.tql"));
    player->SetVariable(QStringLiteral("news2"), folder + QStringLiteral("news2.tql"));
}

void MovieCommandDispatcher::windowCommand(const QString &sub)
{
    if (is(sub, "move")) {
        // Nothing.
    } else if (is(sub, "close")) {
        const auto answer
            = platform::msgBox(m_host.commandWindow(), QStringLiteral("確定要離開電子書嗎 ?"),
                               platform::MsgButtons::YesNo, platform::MsgIcon::Information,
                               platform::MsgDefault::Second, QStringLiteral("離開電子書 ?"));
        if (answer == platform::MsgAnswer::Yes)
            m_host.quit();
    } else if (is(sub, "minimize")) {
        m_host.setMainWindowState(Qt::WindowMinimized);
    } else if (is(sub, "maximize")) {
        m_host.setMainWindowState(Qt::WindowMaximized);
        m_host.fillPlayerToWindow();
    } else if (is(sub, "restore")) {
        m_host.setMainWindowState(Qt::WindowNoState);
        m_host.fillPlayerToWindow();
    } else if (is(sub, "showHelp")) {
        m_host.showGuide();
    } else if (is(sub, "showUtility")) {
        m_host.mainToolbar()->setVisible(true);
    } else if (is(sub, "hideUtility")) {
        m_host.mainToolbar()->setVisible(false);
    } else if (is(sub, "closeApp")) {
        m_host.quit();
    }
}

void MovieCommandDispatcher::toolbarCommand(const QString &sub)
{
    toolbar::AsxToolbar &bar = *m_host.mainToolbar();
    // Each pair shows the button that switches the other way from the movie.
    const auto showPair = [&bar](short shown, short hidden) {
        bar.setButtonVisible(shown, true);
        bar.setButtonVisible(hidden, false);
    };
    const auto enable = [&bar](short index, bool enabled) {
        bar.Button(index).setEnabled(enabled);
        bar.UpdateButton(index);
        bar.UpdateBar();
    };

    if (is(sub, "mute")) {
        showPair(mute, soundOn);
    } else if (is(sub, "soundOn")) {
        showPair(soundOn, mute);
    } else if (is(sub, "withLine")) {
        showPair(regionLine, regionLine2);
    } else if (is(sub, "withoutLine")) {
        showPair(regionLine2, regionLine);
    } else if (is(sub, "noZoomOut")) {
        enable(zoomOut, false);
    } else if (is(sub, "zoomOut")) {
        enable(zoomOut, true);
    } else if (is(sub, "noZoomIn")) {
        enable(zoomIn, false);
    } else if (is(sub, "zoomIn")) {
        enable(zoomIn, true);
    } else if (is(sub, "noZoom")) {
        // Double-page mode: no zoom, a way into single-page mode.
        bar.setButtonVisible(zoomIn, false);
        bar.setButtonVisible(zoomOut, false);
        bar.setButtonVisible(singlePage, true);
        bar.setButtonVisible(doublePage, false);
    } else if (is(sub, "withZoom")) {
        bar.setButtonVisible(zoomIn, true);
        bar.setButtonVisible(zoomOut, true);
        bar.setButtonVisible(singlePage, false);
        bar.setButtonVisible(doublePage, true);
    }
}

void MovieCommandDispatcher::callRootLabel(const QString &label)
{
    m_host.moviePlayer()->TCallLabel(QStringLiteral("/"), label);
}

} // namespace bridge
