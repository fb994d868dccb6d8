// SPDX-License-Identifier: MIT
// The main window's side of the sound download: the shared state, the window and the player.
#pragma once

#include "platform/internetconnection.h"

#include <QString>
#include <QtGlobal>

class QWidget;

namespace audio {

class SoundDownload;

// The main window's side of the sound download. The window owns the
// download state: its other windows read and write the public part, the
// rest belongs to the download alone. It lends the download its window for
// the messages, its toolbar and its player.
class DownloadHost
{
public:
    virtual ~DownloadHost() = default;

    bool isDownloadOpen = false;
    bool endDownload = false;
    bool isStartDownload = false;
    QString chapterPath;
    QString chapterTemp;

    // Owner of the download window and of the messages.
    virtual QWidget *commandWindow() = 0;
    // The executable's folder, in native form, without a trailing separator.
    virtual QString programFolder() = 0;
    // The toolbar's Visible := true.
    virtual void showMainToolbar() = 0;
    // Plays a chapter's sound file in the player window.
    virtual void startPlayer(const QString &path) = 0;
    // InternetGetConnectedState.
    virtual bool internetConnected() { return platform::InternetGetConnectedState(); }

private:
    friend class SoundDownload;

    bool isCheckingSize = false;
    bool isDownloadReady = false;
    qint32 fileSize = 0;
    QString destFile;
};

} // namespace audio
