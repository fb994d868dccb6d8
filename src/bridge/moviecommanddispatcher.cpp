// SPDX-License-Identifier: MIT
// The book movie's commands: window, toolbar, settings and root-label commands sent to the host.
#include "moviecommanddispatcher.h"

#include "bridge/moviecommandhost.h"
#include "bridge/shockwaveflash.h"
#include "platform/controlerror.h"
#include "platform/messagebox.h"
#include "platform/text.h"

#include <QDir>
#include <exception>

namespace bridge {

namespace {

using platform::is;
using Button = MovieCommandHost::Button;

} // namespace

// The host is kept by reference and must outlive the dispatcher.
MovieCommandDispatcher::MovieCommandDispatcher(MovieCommandHost &host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{ }

// The movie's way in. Exceptions of these two kinds end here as a fatal message from the host
// instead of passing on to the caller. ControlError is caught first so that its own message() is
// used.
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

// Matches the command's name from the top and runs one branch. A name that is not listed does
// nothing and is not reported.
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
        // The argument is stored as the showHelp setting, which handOverSettings() later compares
        // with "1". Sound is switched on in the settings along with it, whatever the argument
        // says.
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
        // The movie is sent to its stopMan label before the host closes the player. unloadMan
        // below sends it there too, but then shows the toolbar and leaves the sound player alone.
        callRootLabel(QStringLiteral("stopMan"));
        m_host.closeSoundPlayer();
    } else if (is(command, "unloadMan")) {
        callRootLabel(QStringLiteral("stopMan"));
        m_host.showToolbar(true);
    } else if (is(command, "hsmok.Toolbar")) {
        toolbarCommand(args);
    } else if (is(command, "savePoint")) {
        m_host.savePoint(args);
    } else if (is(command, "deletePoint")) {
        m_host.deletePoint(args);
    }
}

// Answers hsmok.getReg by setting variables in the movie. It needs a movie player from the host,
// as it uses the pointer straight away. showHelp goes first, so the movie has it while the guide
// is up.
void MovieCommandDispatcher::handOverSettings()
{
    ShockwaveFlash *player = m_host.moviePlayer();
    const QString showHelp = m_host.readSetting(QStringLiteral("showHelp"));
    player->SetVariable(QStringLiteral("showHelp"), showHelp);
    // The rest reaches the movie only after the reader has closed the guide.
    if (showHelp == QLatin1String("1"))
        m_host.showGuide();
    // The names differ on the two sides: the setting helpMe reaches the movie as firstRun.
    player->SetVariable(QStringLiteral("firstRun"), m_host.readSetting(QStringLiteral("helpMe")));
    player->SetVariable(QStringLiteral("kindOfMouse"),
                        m_host.readSetting(QStringLiteral("kindOfMouse")));
    // The movie gets full paths to the two news files, built from the program folder; whether they
    // exist is not checked here.
    const QString folder = m_host.programFolder() + QDir::separator();
    player->SetVariable(QStringLiteral("news"), folder + QStringLiteral("news.tql"));
    player->SetVariable(QStringLiteral("news2"), folder + QStringLiteral("news2.tql"));
}

void MovieCommandDispatcher::windowCommand(const QString &sub)
{
    if (is(sub, "move")) {
        // Nothing.
    } else if (is(sub, "close")) {
        // The second button, No, is the default, so pressing Enter keeps the book open. Only a Yes
        // quits.
        const auto answer
            = platform::msgBox(m_host.commandWindow(), QStringLiteral("確定要離開電子書嗎 ?"),
                               platform::MsgButtons::YesNo, platform::MsgIcon::Information,
                               platform::MsgDefault::Second, QStringLiteral("離開電子書 ?"));
        if (answer == platform::MsgAnswer::Yes)
            m_host.quit();
    } else if (is(sub, "minimize")) {
        m_host.setMainWindowState(Qt::WindowMinimized);
    } else if (is(sub, "maximize")) {
        // The window changes state first and the player is fitted afterwards, so that it fills the
        // new size. Minimizing skips the fitting.
        m_host.setMainWindowState(Qt::WindowMaximized);
        m_host.fillPlayerToWindow();
    } else if (is(sub, "restore")) {
        m_host.setMainWindowState(Qt::WindowNoState);
        m_host.fillPlayerToWindow();
    } else if (is(sub, "showHelp")) {
        m_host.showGuide();
    } else if (is(sub, "showUtility")) {
        m_host.showToolbar(true);
    } else if (is(sub, "hideUtility")) {
        m_host.showToolbar(false);
    } else if (is(sub, "closeApp")) {
        // Unlike "close", this quits without asking.
        m_host.quit();
    }
}

// The zoom buttons have two separate states. noZoomOut, zoomOut, noZoomIn and zoomIn enable or
// disable one button, while noZoom and withZoom show or hide them.
void MovieCommandDispatcher::toolbarCommand(const QString &sub)
{
    // Each pair shows the button that switches the other way from the movie.
    if (is(sub, "mute")) {
        m_host.showOneOfPair(Button::mute, Button::soundOn);
    } else if (is(sub, "soundOn")) {
        m_host.showOneOfPair(Button::soundOn, Button::mute);
    } else if (is(sub, "withLine")) {
        m_host.showOneOfPair(Button::regionLine, Button::regionLine2);
    } else if (is(sub, "withoutLine")) {
        m_host.showOneOfPair(Button::regionLine2, Button::regionLine);
    } else if (is(sub, "noZoomOut")) {
        m_host.enableButton(Button::zoomOut, false);
    } else if (is(sub, "zoomOut")) {
        m_host.enableButton(Button::zoomOut, true);
    } else if (is(sub, "noZoomIn")) {
        m_host.enableButton(Button::zoomIn, false);
    } else if (is(sub, "zoomIn")) {
        m_host.enableButton(Button::zoomIn, true);
    } else if (is(sub, "noZoom")) {
        // Double-page mode: no zoom, a way into single-page mode.
        m_host.showButton(Button::zoomIn, false);
        m_host.showButton(Button::zoomOut, false);
        m_host.showButton(Button::singlePage, true);
        m_host.showButton(Button::doublePage, false);
    } else if (is(sub, "withZoom")) {
        // The reverse of noZoom. Both set all four buttons, so the result does not depend on which
        // mode came before.
        m_host.showButton(Button::zoomIn, true);
        m_host.showButton(Button::zoomOut, true);
        m_host.showButton(Button::singlePage, false);
        m_host.showButton(Button::doublePage, true);
    }
}

// "/" is the movie's main timeline in Flash's slash notation, so the label is looked for there and
// not in a nested clip.
void MovieCommandDispatcher::callRootLabel(const QString &label)
{
    m_host.moviePlayer()->TCallLabel(QStringLiteral("/"), label);
}

} // namespace bridge
