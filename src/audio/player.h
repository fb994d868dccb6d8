// SPDX-License-Identifier: MIT
// The guided-reading player window: the chapter's sound movie in its own player control.
#pragma once

#include <QWidget>

namespace bridge {
class ShockwaveFlash;
}

namespace audio {

class PlayerHost;
class SoundMovie;

// The small guided-reading window: the chapter's sound movie in its own
// player control. Its movie's commands start, stop and switch the presenter
// over the book through the main window. Closing it always goes ahead and
// first tells the presenter that the sound has stopped.
class player : public QWidget
{
    Q_OBJECT
public:
    // Created hidden, owned by the main window, deleted when closed.
    player(PlayerHost &host, QWidget *owner);
    ~player() override;

    bridge::ShockwaveFlash *ShockwaveFlash1 = nullptr;

    // The sound movie now playing, if the control holds one.
    SoundMovie *soundMovie() const;

    // Closed while one of its movie's commands ran: it goes once that returns.
    bool isClosing() const { return m_closePending; }

    // The player control's command event.
    void FSCommand(const QString &command, const QString &args);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    PlayerHost &m_host;
    // Commands of the movie still running; a close meanwhile waits for them
    // before the window and its movie go.
    int m_commandDepth = 0;
    bool m_closePending = false;
};

} // namespace audio
