// SPDX-License-Identifier: MIT
// The guided-reading player window: its place and size, its movie's commands and its closing.
#include "player.h"

#include "playerhost.h"
#include "soundmovie.h"

#include "bridge/shockwaveflash.h"
#include "platform/controlerror.h"
#include "platform/twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScopeGuard>
#include <exception>

namespace audio {

namespace {

int px(int twips)
{
    return platform::twips::toPixels(twips);
}

// Where the window's outer corner goes, from the screen's corner.
QPoint corner()
{
    return {px(9045), px(735)};
}

} // namespace

player::player(PlayerHost &host, QWidget *owner)
    : QWidget(owner,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                  | Qt::MSWindowsFixedSizeDialogHint)
    , m_host(host)
{
    setObjectName(QStringLiteral("player"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("播放導讀"));
    setWindowIcon(QApplication::windowIcon());
    // Placed by position from the screen's corner, never centred.
    setFixedSize(px(3255), px(1500));
    move(corner());

    ShockwaveFlash1 = new bridge::ShockwaveFlash(this);
    ShockwaveFlash1->setObjectName(QStringLiteral("ShockwaveFlash1"));
    ShockwaveFlash1->setGeometry(0, 0, px(3255), px(1500));
    connect(ShockwaveFlash1, &bridge::ShockwaveFlash::FSCommand, this, &player::FSCommand);
}

player::~player() = default;

SoundMovie *player::soundMovie() const
{
    return dynamic_cast<SoundMovie *>(ShockwaveFlash1->player().level(0));
}

void player::FSCommand(const QString &command, const QString &args)
{
    ++m_commandDepth;
    const auto done = qScopeGuard([this] {
        if (--m_commandDepth == 0 && m_closePending)
            deleteLater();
    });
    try {
        if (command == QLatin1String("playAnimation")) {
            if (args == QLatin1String("true")) {
                bool state = true;
                m_host.playAnimation(state);
            } else if (args == QLatin1String("false")) {
                bool state = false;
                m_host.playAnimation(state);
            }
        } else if (command == QLatin1String("toggleAnimation")) {
            m_host.toggleAnimation();
        }
    } catch (const platform::ControlError &e) {
        m_host.fatal(e.message());
    } catch (const std::exception &e) {
        m_host.fatal(QString::fromLocal8Bit(e.what()));
    }
}

void player::closeEvent(QCloseEvent *event)
{
    // The narration falls silent now; the movie itself goes with the window,
    // later, so that no call still running inside it loses its object.
    if (SoundMovie *movie = soundMovie())
        movie->halt();
    try {
        bool state = false;
        m_host.playAnimation(state);
    } catch (const platform::ControlError &e) {
        m_host.fatal(e.message());
    }
    event->accept();
    // A message box opened from one of the movie's commands lets the reader
    // close the window under that command: it is deleted once it returns.
    if (m_commandDepth > 0) {
        setAttribute(Qt::WA_DeleteOnClose, false);
        m_closePending = true;
    }
}

} // namespace audio
