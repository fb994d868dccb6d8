// SPDX-License-Identifier: MIT
// Loads Qt's Traditional Chinese translations.
#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QTranslator>

namespace shell {

namespace {
Q_LOGGING_CATEGORY(lcTranslations, "tarquel.shell.translations")
}

bool loadQtTranslations()
{
    // Set only once loading and installing have both worked: later calls then return at once
    // instead of stacking a second translator, while a failed call leaves it null and the next one
    // tries again.
    static QTranslator *installed = nullptr;
    if (installed)
        return true;
    auto *translator = new QTranslator(QCoreApplication::instance());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The locale is spelled out rather than taken from the system; installing is tried only after
    // a successful load.
    if (!translator->load(
            QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan),
            QStringLiteral("qtbase"), QStringLiteral("_"), folder)
        || !QCoreApplication::installTranslator(translator)) {
        qCWarning(lcTranslations) << "Qt's Chinese translations are missing from" << folder;
        // Freed now, or each failed call would leave another translator with the application until
        // exit.
        delete translator;
        return false;
    }
    installed = translator;
    return true;
}

} // namespace shell
