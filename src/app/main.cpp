// SPDX-License-Identifier: MIT
// The program's start: print to a file, or claim the single copy, open the main window and run.
#include "audio/soundmovie.h"
#include "backends/backends.h"
#include "book/bookmovie.h"
#include "bookconfig.h"
#include "bridge/shockwaveflash.h"
#include "movie/sound.h"
#include "platform/messagebox.h"
#include "shell/eventwait.h"
#include "shell/fatalerror.h"
#include "shell/form1.h"
#include "shell/printtofile.h"
#include "shell/settings.h"
#include "shell/singleinstance.h"
#include "shell/translations.h"
#include "shell/windowbuffer.h"
#include "toolbar/asxtoolbar.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThreadPool>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <future>
#ifdef __GLIBC__
#include <malloc.h>
#endif

// The book's design keeps the guided-reading button disabled; a build with
// the option on lets the reader start the guided reading from it.
#ifndef EBOOK_GUIDED_READING_BUTTON
#define EBOOK_GUIDED_READING_BUTTON bookconfig::guidedReading
#endif

int main(int argc, char *argv[])
{
#ifdef __GLIBC__
    // Page pictures come and go in large buffers: keep them out of the heap
    // (so freed ones go back to the system at once) and keep the heap to few
    // arenas, so the painting worker threads do not each hold their own.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    mallopt(M_ARENA_MAX, 2);
#endif
    // Printing to a file needs no screen and opens no window.
    const bool printToFile = shell::PrintToFile::isRequested(argc, argv);
    if (printToFile && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The threads that paint the book's frames stay for the whole reading. The pool would let
    // them go after half a minute without work, which is less time than most pages are read
    // for: the next turn would then start its threads anew, each painting its first stripe
    // with nothing of the book's fonts and shading made yet.
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
    QApplication::setOrganizationName(QStringLiteral("tarquel"));
    QApplication::setApplicationName(QStringLiteral("ebook"));
    QApplication::setDesktopFileName(QStringLiteral(EBOOK_APP_ID));
    // Every window of the book carries the book's icon, the guide and the help window
    // included. The picture decodes on a worker thread while the steps below run, and is set
    // before the first window is made.
    // (With no thread to be had it decodes when asked for.)
    std::future<QImage> iconImage = std::async(std::launch::async | std::launch::deferred, [] {
        return QImage(QStringLiteral(":/app/ebook.png"));
    });
    const auto setWindowIcon = [&iconImage] {
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(iconImage.get())));
    };
    // No display name: on X11 it would be appended to every window's title,
    // and each window carries exactly its own.
    shell::loadQtTranslations();

    book::registerBookRuntime();
    // Printing works on its own copy of the book, beside any open one.
    if (printToFile) {
        setWindowIcon();
        return shell::PrintToFile::run(QCoreApplication::arguments());
    }

    // A book already open for this reader comes to the front instead.
    shell::SingleInstance instance(QString::fromLatin1(bookconfig::bookId));
    if (!instance.claim())
        return instance.wakeRunning() ? 0 : 1;

    shell::prepareFirstStart();
    audio::SoundMovie::registerRuntime();

    setWindowIcon();
    shell::Form1 form;
    if (EBOOK_GUIDED_READING_BUTTON) {
        form.asxToolbar1->Button(2).setEnabled(true);
        form.asxToolbar1->UpdateButton(2);
    }
    QObject::connect(&instance, &shell::SingleInstance::activationRequested, &form,
                     &shell::Form1::bringToFront);
    // The window is up, at its full size, before the book starts, so that
    // whatever the book opens at start (the guide) opens centred over it.
    // The start-up benchmark: once the movie's first frame is painted into the window's buffer,
    // say so with the wall-clock time in microseconds, and end at once, leaving no lock behind:
    // each start it times is one after the book was closed, not after a crash.
    if (qEnvironmentVariableIsSet("EBOOK_QUIT_AFTER_FIRST_PAINT")) {
        QObject::connect(form.ShockwaveFlash1, &bridge::ShockwaveFlash::firstPaint, [&instance] {
            const auto at = std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
            instance.release();
            std::printf("first-paint %lld\n", static_cast<long long>(at));
            std::fflush(stdout);
            std::_Exit(0);
        });
    }
    // Sounds and downloads come later: their module loads beside the reading, once the book
    // is on screen.
    QObject::connect(form.ShockwaveFlash1, &bridge::ShockwaveFlash::firstPaint,
                     [] { backends::preload(); });
    // The movie file is written while the window manager maximises the window.
    form.prepareMovieFile();
    form.showMaximized();
    // The book starts once the window has its full size; it need not be on screen yet, so
    // that the first pictures decode while the window manager puts it there.
    const auto atFullSize = [&form] {
        const QScreen *screen = form.screen();
        return form.windowHandle() && screen
            && form.width() >= screen->availableGeometry().width() * 9 / 10;
    };
    shell::waitUntil(atFullSize, 1000);
    // The window manager puts the window on screen some milliseconds from now: its buffer
    // is made and paged in meanwhile.
    shell::prepareWindowBuffer(&form);
    try {
        form.load();
    } catch (const std::exception &e) {
        shell::fatalError(&form, QString::fromUtf8(e.what()));
        return 1;
    }
    const int code = app.exec();
    // The audio back end is torn down with the application: every sink must
    // be stopped and gone before then.
    movie::EffectSoundOutput::releaseAll();
    return code;
}
