#include "book/bookmovie.h"
#include "bookconfig.h"
#include "platform/messagebox.h"
#include "shell/fatalerror.h"
#include "shell/form1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QWindow>
#include <exception>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("tarquel"));
    QApplication::setApplicationName(QStringLiteral("ebook"));
    QApplication::setApplicationDisplayName(QString::fromUtf8(bookconfig::bookTitle));

    book::registerBookRuntime();

    shell::Form1 form;
    // The window is up, at its full size, before the book starts, so that
    // whatever the book opens at start (the guide) opens centred over it.
    form.showMaximized();
    QElapsedTimer waited;
    waited.start();
    const auto atFullSize = [&form] {
        const QScreen *screen = form.screen();
        return form.windowHandle() && form.windowHandle()->isExposed() && screen
               && form.width() >= screen->availableGeometry().width() * 9 / 10;
    };
    while (waited.elapsed() < 1000 && !atFullSize())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    try {
        form.load();
    } catch (const std::exception &e) {
        shell::fatalError(&form, QString::fromUtf8(e.what()));
        return 1;
    }
    return app.exec();
}
