#include "book/bookmovie.h"
#include "bookconfig.h"
#include "platform/messagebox.h"
#include "shell/fatalerror.h"
#include "shell/form1.h"

#include <QApplication>
#include <exception>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("tarquel"));
    QApplication::setApplicationName(QStringLiteral("ebook"));
    QApplication::setApplicationDisplayName(QString::fromUtf8(bookconfig::bookTitle));

    book::registerBookRuntime();

    shell::Form1 form;
    // The window is up before the book starts, so that whatever the book
    // opens at start (the guide) opens over it.
    form.showMaximized();
    try {
        form.load();
    } catch (const std::exception &e) {
        shell::fatalError(&form, QString::fromUtf8(e.what()));
        return 1;
    }
    return app.exec();
}
