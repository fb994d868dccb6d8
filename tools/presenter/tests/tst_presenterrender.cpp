// SPDX-License-Identifier: MIT
// The presenter renderer: the manifest's shape, the frames written and an unwritable output.
#include "presenterpainter.h"
#include "presentertimeline.h"
#include "presenterwriter.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace presenter;

namespace {

// Checks the presenter's output at three levels: the manifest as a JSON object, the files and
// pixels that a full write leaves in a temporary folder, and the failure path, both through
// PresenterWriter and through the command-line tool. Expected values are mostly spelled out as
// literals, so a change to the stage, the frame order or the file names has to be repeated here.
// maxAlpha() reduces an image to its most opaque pixel, which is how the pixel checks measure
// fading; it reads rows as QRgb and so needs a 32-bit ARGB image.
int maxAlpha(const QImage &image)
{
    int most = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            most = qMax(most, qAlpha(row[x]));
    }
    return most;
}

} // namespace

// Qt Test runs the private slots as tests, except that unwritableOutput_data() only supplies the
// rows for unwritableOutput().
class TestPresenterRender : public QObject
{
    Q_OBJECT

private slots:
    void manifestShape();
    void writtenFrames();
    void unwritableOutput_data();
    void unwritableOutput();
};

void TestPresenterRender::manifestShape()
{
    const QJsonObject m = PresenterWriter::manifest(PresenterTimeline::frames());
    QCOMPARE(m.value(QLatin1String("kind")).toString(), QStringLiteral("animation"));
    QCOMPARE(m.value(QLatin1String("version")).toInt(), 1);
    const QJsonObject stage = m.value(QLatin1String("stage")).toObject();
    QCOMPARE(stage.value(QLatin1String("width")).toInt(), 800);
    QCOMPARE(stage.value(QLatin1String("height")).toInt(), 600);
    QCOMPARE(stage.value(QLatin1String("frameRate")).toInt(), 8);

    const QJsonObject animation = m.value(QLatin1String("animation")).toObject();
    QCOMPARE(animation.value(QLatin1String("rect")).toArray(), (QJsonArray {668, 418, 120, 170}));
    const QJsonArray frames = animation.value(QLatin1String("frames")).toArray();
    QCOMPARE(frames.size(), PresenterTimeline::goodbyeLast);

    // Only the idle hold, the talking loop's jump back and the final stop act.
    const QHash<int, QString> actions {{1, QStringLiteral("stop")},
                                       {9, QStringLiteral("gotoAndPlay 6")},
                                       {14, QStringLiteral("stop")}};
    for (int i = 0; i < frames.size(); ++i) {
        const QJsonObject frame = frames.at(i).toObject();
        // The path is built here instead of taken from framePath(), so that a change to the naming
        // shows up.
        QCOMPARE(frame.value(QLatin1String("image")).toString(),
                 QStringLiteral("frames/man%1.png").arg(i + 1, 2, 10, QLatin1Char('0')));
        // A missing key and an empty action both read back as an empty string, so the key's
        // presence is compared separately from its value.
        QCOMPARE(frame.contains(QLatin1String("action")), actions.contains(i + 1));
        QCOMPARE(frame.value(QLatin1String("action")).toString(), actions.value(i + 1));
    }
}

void TestPresenterRender::writtenFrames()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QList<FrameSpec> frames = PresenterTimeline::frames();
    QString error;
    QVERIFY2(PresenterWriter::write(dir.path(), frames, &error), qPrintable(error));

    QFile qrc(dir.filePath(PresenterWriter::qrcName()));
    QVERIFY(qrc.open(QIODevice::ReadOnly));
    const QByteArray list = qrc.readAll();
    QVERIFY(list.contains("<file>movie.json</file>"));
    QFile json(dir.filePath(QStringLiteral("movie.json")));
    QVERIFY(json.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(json.readAll()).object(), PresenterWriter::manifest(frames));

    // The blank image at index 0 lets the frame constants be used directly as indexes.
    QList<QImage> images {QImage()}; // frame numbers count from 1
    for (int frame = 1; frame <= frames.size(); ++frame) {
        const QString path = PresenterWriter::framePath(frame);
        QVERIFY2(list.contains("<file>" + path.toUtf8() + "</file>"), qPrintable(path));
        const QImage image(dir.filePath(path));
        QVERIFY2(!image.isNull(), qPrintable(path));
        // Three pixels per unit of the 120 x 170 figure: 360 x 510.
        QCOMPARE(image.size(), QSize(360, 510));
        QVERIFY(image.hasAlphaChannel());
        // One common format lets maxAlpha() read the rows and keeps the comparisons between frames
        // about pixels alone.
        images.append(image.convertToFormat(QImage::Format_ARGB32));
    }

    // The figure stands on a transparent ground, inside its image.
    const QImage &idle = images.at(PresenterTimeline::idleFrame);
    QCOMPARE(maxAlpha(idle), 255);
    for (const QPoint &corner : {QPoint(0, 0), QPoint(359, 0), QPoint(0, 509), QPoint(359, 509)})
        QCOMPARE(qAlpha(idle.pixel(corner)), 0);
    // Clear top and bottom rows show that the figure is not cut off at the head or the feet.
    for (int x = 0; x < idle.width(); ++x) {
        QCOMPARE(qAlpha(idle.pixel(x, 0)), 0);
        QCOMPARE(qAlpha(idle.pixel(x, idle.height() - 1)), 0);
    }

    // Every talking frame moves; the goodbye fades to nothing.
    for (int a = PresenterTimeline::talkFirst; a <= PresenterTimeline::talkLast; ++a) {
        // Compares each pair once, six in all for frames 6 to 9, so frame 9 must differ too
        // although the loop jumps back before drawing it.
        for (int b = a + 1; b <= PresenterTimeline::talkLast; ++b)
            QVERIFY2(images.at(a) != images.at(b),
                     qPrintable(QStringLiteral("%1 == %2").arg(a).arg(b)));
    }
    // Starts above the highest alpha, 255, so the first frame compared can be fully opaque.
    int previous = 256;
    // Skips the first goodbye frame: it and the next both have opacity 1, so a strict fall can
    // only begin after them. Frames 11 to 14 have opacities 1, 0.8, 0.4 and 0.
    for (int frame = PresenterTimeline::goodbyeFirst + 1; frame <= PresenterTimeline::goodbyeLast;
         ++frame) {
        const int alpha = maxAlpha(images.at(frame));
        QVERIFY2(alpha < previous, qPrintable(QStringLiteral("frame %1").arg(frame)));
        previous = alpha;
    }
    QCOMPARE(previous, 0);
}

void TestPresenterRender::unwritableOutput_data()
{
    QTest::addColumn<QString>("output");
    // Each row puts a plain file where a directory is needed, which blocks the output whatever the
    // user's permissions: at the output itself, above it, or at its frames subfolder.
    QTest::newRow("a file") << QStringLiteral("blocker");
    QTest::newRow("under a file") << QStringLiteral("blocker/out");
    QTest::newRow("frames folder is a file") << QStringLiteral("taken");
}

void TestPresenterRender::unwritableOutput()
{
    QFETCH(QString, output);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString &file : {QStringLiteral("blocker"), QStringLiteral("taken/frames")}) {
        // For "blocker" the parent is ".", which already exists; for "taken/frames" this creates
        // the folder "taken".
        QVERIFY(QDir(dir.path()).mkpath(QFileInfo(file).path()));
        QFile f(dir.filePath(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    QString error;
    QVERIFY(!PresenterWriter::write(dir.filePath(output), PresenterTimeline::frames(), &error));
    QVERIFY(!error.isEmpty());

    // The same output goes to the real program, to show that the failure reaches its exit code and
    // its error stream.
    QProcess tool;
    tool.start(QStringLiteral(PRESENTERRENDER_PATH),
               {QStringLiteral("--output"), dir.filePath(output)});
    QVERIFY(tool.waitForFinished(60000));
    // Checked before the exit code, because a crash would otherwise pass for a reported error.
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QVERIFY(tool.exitCode() != 0);
    QVERIFY(tool.readAllStandardError().contains("presenterrender: error:"));
}

// Runs with a QCoreApplication only, so the tests need no display; painting into a QImage must
// keep working that way.
QTEST_GUILESS_MAIN(TestPresenterRender)
#include "tst_presenterrender.moc"
