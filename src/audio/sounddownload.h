// SPDX-License-Identifier: MIT
// Fetches a chapter's guided-reading sound over HTTP and hands it to the player.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace platform {
class Inet;
}

namespace audio {

class DownloadHost;
class download;

// Fetches a chapter's guided-reading sound and hands it to the player: the
// "loadSound" command, the size request, the transfer's states and the
// writing of the file. Its state is the host's; the transfer is the host's
// transfer control.
class SoundDownload : public QObject
{
    Q_OBJECT
public:
    SoundDownload(DownloadHost &host, platform::Inet &inet, QObject *parent = nullptr);

    // "loadSound" with the chapter number as the movie sent it.
    void loadSound(const QString &chapter);
    // kind 0 starts the transfer; any other value stops after the size.
    void DownloadFile(const QString &strSrcHTTPFile, const QString &strDestSaveFile, short kind);
    // The size announced for url, or -1.
    qint32 GetHTTPFileSize(const QString &url);
    // The transfer control's StateChanged.
    void StateChanged(short state);

    // The download window while it is open, or null.
    download *downloadWindow() const;

    // A chapter number the book can name files with: a plain decimal whole
    // number of 16 bits ("0", "7", "32767"), nothing else.
    static bool isChapterArgument(const QString &chapter);
    // The server's base address, ending in "/": EBOOK_DOWNLOAD_BASE from the
    // environment when it holds an http or https address, else the book's own.
    static QString downloadBase();
    // The percentage shown for count bytes of size: rounded half to even,
    // kept within 0 and 100.
    static int percentage(qint64 count, qint32 size);
    // What the size request makes of a Content-length text; -1 for none.
    static qint32 sizeFromHeader(const QString &header);

private:
    void waitWhileExecuting();
    void completion();
    void failedTransfer(const QString &finalPath, const QString &tempPath);
    download *ensureWindow();
    void closeWindow();

    DownloadHost &m_host;
    platform::Inet &m_inet;
    QPointer<download> m_window;
    // The names the running transfer started with; a later "loadSound"
    // changes the host's, never these.
    QString m_transferPath;
    QString m_transferTemp;
};

} // namespace audio
