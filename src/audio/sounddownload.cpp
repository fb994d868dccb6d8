// SPDX-License-Identifier: MIT
// The sound download: "loadSound", the size request, the transfer's states and the written file.
#include "sounddownload.h"

#include "backends/backends.h"
#include "bookconfig.h"
#include "download.h"
#include "downloadhost.h"
#include "platform/controlerror.h"
#include "platform/inet.h"
#include "platform/messagebox.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <vector>

namespace audio {

namespace {

// The transfer code passes over a statement that fails and goes on.
template<typename Statement>
void guarded(Statement &&statement)
{
    try {
        statement();
    } catch (const std::exception &) { }
}

bool fileExists(const QString &path)
{
    return QFileInfo(path).isFile();
}

// Read-only files go too; a link goes, never what it points to.
void deleteFile(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        QFile::remove(path);
        return;
    }
    if (!info.isFile())
        return;
#ifdef Q_OS_WIN
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
#endif
    QFile::remove(path);
}

bool isOnThisMachine(const QString &url)
{
    const QString host = QUrl(url).host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const backends::Api *api = backends::api();
    return api && api->isLoopback(host);
}

constexpr qsizetype writeBlock = 1 << 20;

QString bookId()
{
    return QString::fromLatin1(bookconfig::bookId);
}

} // namespace

SoundDownload::SoundDownload(DownloadHost &host, platform::Inet &inet, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_inet(inet)
{ }

bool SoundDownload::isChapterArgument(const QString &chapter)
{
    if (chapter.isEmpty() || chapter.size() > 5)
        return false;
    for (const QChar c : chapter) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    if (chapter.size() > 1 && chapter.front() == QLatin1Char('0'))
        return false;
    return chapter.toInt() <= std::numeric_limits<qint16>::max();
}

QString SoundDownload::downloadBase()
{
    const QString fromEnvironment = qEnvironmentVariable("EBOOK_DOWNLOAD_BASE").trimmed();
    if (!fromEnvironment.isEmpty()) {
        const QUrl url(fromEnvironment, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (url.isValid() && !url.host().isEmpty()
            && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
            return fromEnvironment.endsWith(QLatin1Char('/')) ? fromEnvironment
                                                              : fromEnvironment + QLatin1Char('/');
    }
    return QString::fromUtf8(bookconfig::downloadBase);
}

int SoundDownload::percentage(qint64 count, qint32 size)
{
    if (size <= 0)
        return 0;
    // rint rounds halves to the even neighbour, as the book always did.
    const double p = std::rint(double(count) / double(size) * 100.0);
    if (p > 100)
        return 100;
    if (p < 0)
        return 0;
    return int(p);
}

qint32 SoundDownload::sizeFromHeader(const QString &header)
{
    // Any decimal number counts, taken to the nearest whole one; no hex, no
    // digit groups, nothing beyond 32 bits.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(header.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return -1;
    const double whole = std::rint(value);
    if (whole > std::numeric_limits<qint32>::max() || whole <= 0)
        return -1;
    return qint32(whole);
}

void SoundDownload::loadSound(const QString &chapter)
{
    // The argument becomes part of file names: only a plain number may.
    if (!isChapterArgument(chapter))
        return;
    QPointer<SoundDownload> alive(this);
    const QString folder = m_host.programFolder() + QDir::separator() + QStringLiteral("Review");
    const QString name = bookId() + QLatin1Char('_') + chapter;
    m_host.chapterPath = folder + QDir::separator() + name + QStringLiteral(".hsm");
    m_host.chapterTemp = folder + QDir::separator() + name + QStringLiteral(".hs");

    if (fileExists(m_host.chapterPath)) {
        m_host.endDownload = true;
    } else {
        const QString url = downloadBase() + bookId() + QStringLiteral("/Review/") + name
            + QStringLiteral(".hsm");
        // A server on this machine needs no connection to the outside.
        if (!isOnThisMachine(url) && !m_host.internetConnected()) {
            platform::msgBox(m_host.commandWindow(), QStringLiteral("請連線，謝謝您。"));
            return;
        }
        if (!QFileInfo(folder).isDir())
            QDir().mkpath(folder);
        if (m_inet.StillExecuting()) {
            platform::msgBox(m_host.commandWindow(), QStringLiteral("正在下載當中，請稍後。"));
            if (!alive)
                return;
        } else {
            m_host.endDownload = false;
            m_host.isStartDownload = false;
            DownloadFile(url, m_host.chapterTemp, 0);
            if (!alive)
                return;
        }
        if (!m_host.endDownload) {
            // Leftovers of an earlier attempt; the new transfer has written
            // nothing yet.
            deleteFile(m_host.chapterPath);
            deleteFile(m_host.chapterTemp);
            return;
        }
    }
    m_host.startPlayer(m_host.chapterPath);
    m_host.showMainToolbar();
}

void SoundDownload::DownloadFile(const QString &strSrcHTTPFile, const QString &strDestSaveFile,
                                 short kind)
{
    // Taken as values now: the main window stays live during the size
    // request and a later "loadSound" may change the host's.
    const QString source = strSrcHTTPFile;
    const QString destination = strDestSaveFile;
    const QString finalPath = m_host.chapterPath;
    const QString tempPath = m_host.chapterTemp;
    QPointer<SoundDownload> alive(this);

    m_host.isDownloadReady = false;
    const qint32 size = GetHTTPFileSize(source);
    if (!alive)
        return;
    m_host.fileSize = size;
    if (size == -1)
        return;
    m_host.destFile = destination;
    m_host.isDownloadReady = true;
    m_transferPath = finalPath;
    m_transferTemp = tempPath;
    if (kind != 0)
        return;
    m_host.isStartDownload = true;
    guarded(
        [&] { m_inet.Execute(source, QStringLiteral("GET \"") + destination + QLatin1Char('"')); });
}

void SoundDownload::waitWhileExecuting()
{
    QPointer<SoundDownload> alive(this);
    // The window stays live meanwhile; other commands can arrive.
    while (alive && m_inet.StillExecuting())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

qint32 SoundDownload::GetHTTPFileSize(const QString &url)
{
    QPointer<SoundDownload> alive(this);
    m_host.isCheckingSize = true;
    qint32 size = -1;
    try {
        m_inet.Execute(url, QStringLiteral("HEAD \"") + url + QLatin1Char('"'));
        waitWhileExecuting();
        if (!alive)
            return -1;
        const QString header = m_inet.GetHeader(QStringLiteral("Content-length"));
        waitWhileExecuting();
        if (!alive)
            return -1;
        // What an error page says of its own length is not the file's size.
        const int status = m_inet.ResponseCode();
        if (status >= 200 && status <= 299)
            size = sizeFromHeader(header);
    } catch (const std::exception &) {
        size = -1;
    }
    if (alive)
        m_host.isCheckingSize = false;
    return size;
}

void SoundDownload::StateChanged(short state)
{
    QPointer<SoundDownload> alive(this);
    switch (state) {
    case platform::Inet::icError:
        guarded([&] {
            platform::msgBox(m_host.commandWindow(),
                             QStringLiteral("很抱歉，現在無法與主機連線。\r\n請稍後再連線，謝謝。"),
                             platform::MsgButtons::Ok, platform::MsgIcon::Exclamation,
                             platform::MsgDefault::First, QStringLiteral("無法連線"));
        });
        if (!alive)
            return;
        guarded([&] { closeWindow(); });
        guarded([&] { m_host.showMainToolbar(); });
        break;
    case platform::Inet::icConnected:
        guarded([&] {
            if (!m_host.isStartDownload)
                return;
            download *window = ensureWindow();
            if (window->isVisible())
                throw platform::ControlError(
                    QStringLiteral("The download window is shown already."));
            window->exec();
        });
        if (!alive)
            return;
        guarded([&] { m_host.showMainToolbar(); });
        break;
    case platform::Inet::icResponseCompleted:
        if (m_host.isCheckingSize)
            break;
        if (!m_host.isDownloadReady)
            guarded([&] { m_host.showMainToolbar(); });
        else
            completion();
        break;
    default:
        guarded([&] { m_host.showMainToolbar(); });
        break;
    }
}

void SoundDownload::completion()
{
    QPointer<SoundDownload> alive(this);
    const QString destination = m_host.destFile;
    const qint32 size = m_host.fileSize;
    const QString finalPath = m_transferPath;
    const QString tempPath = m_transferTemp;

    deleteFile(destination);
    QPointer<download> window;
    guarded([&] { window = ensureWindow(); });

    // The body is already on this disk, in the spool beside the destination:
    // when it can move there whole, the loop below only counts the pieces
    // it would have copied, with the same progress and the same chances to
    // cancel, and what it would not have copied is cut off again at the end.
    // Otherwise it is copied piece by piece.
    const qint64 moved = m_inet.TakeBody(destination);
    QFile file(destination);
    const bool open = moved >= 0
        || file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
    qint64 count = 0;
    qint64 written = 0;
    // The pieces go to the file a megabyte at a time.
    std::vector<char> pending(moved >= 0 ? 0 : writeBlock);
    qsizetype filled = 0;
    const auto writePending = [&] {
        if (filled == 0)
            return;
        const qint64 n = file.write(pending.data(), filled);
        if (n > 0)
            written += n;
        filled = 0;
    };
    int shown = 0;
    int onScreen = -1;
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    for (;;) {
        QByteArray chunk;
        qint64 piece = 0;
        try {
            if (moved >= 0)
                piece = m_inet.SkipChunk(1024);
            else
                chunk = m_inet.GetChunk(1024, platform::Inet::icByteArray);
        } catch (const std::exception &) {
            // A read that fails ends the body like an empty one.
        }
        if (moved < 0)
            piece = chunk.size();
        count += piece;
        shown = percentage(count, size);
        if (shown != onScreen && window && !window->isUnloaded()) {
            window->setPercentage(shown);
            onScreen = shown;
        }
        if (moved >= 0)
            written += piece;
        else if (open && !chunk.isEmpty()) {
            if (filled + chunk.size() > writeBlock)
                writePending();
            std::memcpy(pending.data() + filled, chunk.constData(), size_t(chunk.size()));
            filled += chunk.size();
        }
        if (piece == 0)
            break;
        // The reader can cancel here. A few milliseconds apart are as live
        // for the reader as after every piece, and a fast server is not held
        // up by a thousand idle passes per megabyte.
        if (sinceEvents.elapsed() >= 4) {
            QCoreApplication::processEvents();
            if (!alive) {
                if (moved >= 0 && written != moved)
                    QFile::resize(destination, written);
                return;
            }
            sinceEvents.restart();
        }
    }
    bool whole;
    if (moved >= 0) {
        // A cancel part way leaves what the copy would have written by then.
        whole = written == moved || QFile::resize(destination, written);
    } else {
        if (open)
            writePending();
        whole = open && file.flush() && file.error() == QFileDevice::NoError;
        file.close();
    }

    // All of it, or nothing: a body that ends short or runs long rounds to
    // 100 all the same, and is not the file the server announced.
    if (shown != 100 || !whole || written != size) {
        failedTransfer(finalPath, tempPath);
        return;
    }
    if (!fileExists(tempPath))
        return;
    if (!fileExists(finalPath)) {
        if (!QFile::rename(tempPath, finalPath)) {
            failedTransfer(finalPath, tempPath);
            return;
        }
        m_host.endDownload = true;
        guarded([&] { closeWindow(); });
        guarded([&] { m_host.startPlayer(finalPath); });
        return;
    }
    const auto answer = platform::msgBox(m_host.commandWindow(),
                                         QStringLiteral("File Already Exists, Replace Anyway ? "),
                                         platform::MsgButtons::YesNo, platform::MsgIcon::None,
                                         platform::MsgDefault::First, QStringLiteral("檔案已存在"));
    if (!alive || answer != platform::MsgAnswer::Yes)
        return;
    deleteFile(finalPath);
    if (!QFile::rename(tempPath, finalPath)) {
        failedTransfer(finalPath, tempPath);
        return;
    }
    m_host.endDownload = true;
    m_host.isDownloadOpen = false;
    guarded([&] { closeWindow(); });
    guarded([&] { m_host.startPlayer(finalPath); });
    guarded([&] { m_host.showMainToolbar(); });
}

void SoundDownload::failedTransfer(const QString &finalPath, const QString &tempPath)
{
    deleteFile(finalPath);
    deleteFile(tempPath);
    // A shown window stays for the reader to close; one made hidden for the
    // count would never be closed and would keep the player button dead.
    if (m_window && !m_window->isUnloaded() && !m_window->isVisible())
        closeWindow();
}

download *SoundDownload::downloadWindow() const
{
    return m_window && !m_window->isUnloaded() ? m_window.data() : nullptr;
}

download *SoundDownload::ensureWindow()
{
    if (download *open = downloadWindow())
        return open;
    m_window = new download(m_host, m_inet, m_host.commandWindow());
    return m_window;
}

void SoundDownload::closeWindow()
{
    if (download *open = downloadWindow())
        open->close();
}

} // namespace audio
