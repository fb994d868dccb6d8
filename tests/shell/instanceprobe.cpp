// SPDX-License-Identifier: MIT
// Starts as the book does as far as the single-copy rule goes: the copy that
// claims the book says "serving" and "raised" for each later start; a later
// start hands over and ends with 0, or 1 when nobody answered. Anything on its input ends
// the claiming copy as closing the book would.
#include "shell/singleinstance.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString bookId = app.arguments().value(1, QStringLiteral("B19980712007"));
    shell::SingleInstance instance(bookId);
    if (!instance.claim())
        return instance.wakeRunning(5000) ? 0 : 1;
    QObject::connect(&instance, &shell::SingleInstance::activationRequested, [] {
        std::fputs("raised\n", stdout);
        std::fflush(stdout);
    });
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::fputs("serving\n", stdout);
    std::fflush(stdout);
    return app.exec();
}
