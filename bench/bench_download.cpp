// SPDX-License-Identifier: MIT
// One chapter's sound fetched the way the book does it: "loadSound" through
// the main window's dispatcher, HEAD, GET, the spool, the body counted out
// in 1024-byte chunks with the window live (moved from the spool, or copied
// when it cannot be moved), the move to the final name. Prints the time
// from the command to the player's start and the memory it cost.
// Usage: bench_download BASE-URL FOLDER CHAPTER   (bench/download.sh runs it)
#include "audio/sounddownload.h"
#include "bridge/moviecommanddispatcher.h"
#include "platform/inet.h"
#include "shell/form1.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <cstdio>

namespace {

class BenchForm : public shell::Form1
{
public:
    QString folder;
    QString played;
    QString programFolder() override { return QDir::toNativeSeparators(folder); }
    void startPlayer(const QString &path) override { played = path; }
};

// VmRSS or VmHWM in MB.
double statusMb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field) + 1).trimmed().split(' ').first().toDouble() / 1024;
    }
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_download BASE-URL FOLDER CHAPTER\n");
        return 2;
    }
    qputenv("EBOOK_DOWNLOAD_BASE", argv[1]);
    BenchForm form;
    form.folder = QString::fromLocal8Bit(argv[2]);
    form.show();
    QCoreApplication::processEvents();

    const double idle = statusMb("VmRSS:");
    // The peak from here on (Linux: 5 resets VmHWM to the present size).
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    clear.close();

    QElapsedTimer timer;
    timer.start();
    form.dispatcher()->FSCommand(QStringLiteral("loadSound"), QString::fromLocal8Bit(argv[3]));
    while (form.played.isEmpty() && timer.elapsed() < 600000) {
        if (form.Inet1 && !form.Inet1->StillExecuting() && !form.isDownloadOpen
            && !form.soundDownload()->downloadWindow() && form.played.isEmpty()
            && timer.elapsed() > 1000 && !form.endDownload) {
            // Nothing running and nothing played: the transfer failed.
            break;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double peak = statusMb("VmHWM:");
    if (form.played.isEmpty()) {
        std::fprintf(stderr, "download failed\n");
        return 1;
    }
    std::printf("seconds=%.3f idle_mb=%.1f peak_mb=%.1f above_idle_mb=%.1f\n", seconds, idle, peak,
                peak - idle);
    return 0;
}
