// SPDX-License-Identifier: MIT
// presenterrender: paints the presenter's frames at build time.
//
//   presenterrender --output <dir>
//
// Writes frames/, movie.json and man.qrc into the output folder; rcc packs
// them into Review/man.hsm. Any file it cannot write ends it with a message
// and a non-zero exit.

#include "presentertimeline.h"
#include "presenterwriter.h"

#include <QCommandLineParser>
#include <QGuiApplication>

#include <cstdio>

using namespace presenter;

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("presenterrender"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Paints the presenter animation's frames."));
    parser.addHelpOption();
    const QCommandLineOption outputOption(QStringLiteral("output"),
                                          QStringLiteral("Output folder."), QStringLiteral("dir"));
    parser.addOption(outputOption);
    parser.process(app);

    const QString output = parser.value(outputOption);
    const QList<FrameSpec> frames = PresenterTimeline::frames();
    QString error = QStringLiteral("--output is required");
    if (output.isEmpty() || !PresenterWriter::write(output, frames, &error)) {
        std::fprintf(stderr, "presenterrender: error: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("presenterrender: %lld frames\n", qlonglong(frames.size()));
    return 0;
}
