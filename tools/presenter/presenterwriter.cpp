// SPDX-License-Identifier: MIT
// Writes the presenter's frames, movie.json and the .qrc for rcc.
#include "presenterwriter.h"

#include "presenterpainter.h"

#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

namespace presenter {

namespace {

// Turns a list of poses into a folder that rcc can pack: one PNG per frame, a JSON description and
// a resource list. write() paints, encodes and saves frame by frame, then adds the JSON from
// manifest() and, last, the list. framePath() supplies the same relative path to all three, so
// they agree on names. Saving goes through QSaveFile, so a failed write leaves an earlier file of
// that name as it was. The error pointer is written without a null check, so callers must pass a
// real string.
bool save(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace

// Pads to at least two digits: 1 gives frames/man01.png, 14 gives frames/man14.png.
QString PresenterWriter::framePath(int frame)
{
    return QStringLiteral("frames/man%1.png").arg(frame, 2, 10, QLatin1Char('0'));
}

QJsonObject PresenterWriter::manifest(const QList<FrameSpec> &frames)
{
    QJsonArray list;
    for (int i = 0; i < frames.size(); ++i) {
        // Frames count from 1, as the numbers in actions such as "gotoAndPlay 6" do.
        QJsonObject frame {{QStringLiteral("image"), framePath(i + 1)}};
        if (!frames.at(i).action.isEmpty())
            frame.insert(QStringLiteral("action"), frames.at(i).action);
        list.append(frame);
    }
    const QJsonObject animation {
        {QStringLiteral("rect"),
         QJsonArray {stageRect.x(), stageRect.y(), stageRect.width(), stageRect.height()}},
        {QStringLiteral("frames"), list}};
    const QJsonObject stage {{QStringLiteral("width"), 800},
                             {QStringLiteral("height"), 600},
                             {QStringLiteral("frameRate"), 8}};
    return QJsonObject {{QStringLiteral("kind"), QStringLiteral("animation")},
                        {QStringLiteral("version"), 1},
                        {QStringLiteral("stage"), stage},
                        {QStringLiteral("animation"), animation}};
}

// Stops at the first failure; files saved before it stay on disk.
bool PresenterWriter::write(const QString &directory, const QList<FrameSpec> &frames,
                            QString *error)
{
    const QDir dir(directory);
    // Also creates the output directory itself if needed, and succeeds when the folder already
    // exists.
    if (!dir.mkpath(QStringLiteral("frames"))) {
        *error = QStringLiteral("cannot create %1").arg(dir.filePath(QStringLiteral("frames")));
        return false;
    }

    QByteArray qrc = "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
    qrc += "    <file>movie.json</file>\n";
    for (int i = 0; i < frames.size(); ++i) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // Quality 0 asks for the strongest PNG compression.
        if (!PresenterPainter::paint(frames.at(i).pose).save(&buffer, "PNG", 0)) {
            *error = QStringLiteral("cannot encode frame %1").arg(i + 1);
            return false;
        }
        if (!save(dir.filePath(framePath(i + 1)), png, error))
            return false;
        // rcc resolves these paths from the list's own folder, so the list must sit beside frames.
        qrc += "    <file>" + framePath(i + 1).toUtf8() + "</file>\n";
    }
    qrc += "</qresource>\n</RCC>\n";

    const QByteArray json = QJsonDocument(manifest(frames)).toJson(QJsonDocument::Indented);
    return save(dir.filePath(QStringLiteral("movie.json")), json, error)
        && save(dir.filePath(qrcName()), qrc, error);
}

} // namespace presenter
