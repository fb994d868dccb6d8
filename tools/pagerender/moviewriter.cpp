// SPDX-License-Identifier: MIT
// Writes movie.json and book.qrc, naming every page, cover, stage and sound asset.
#include "moviewriter.h"

#include "bookstyle.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include <cmath>

namespace pagerender {

namespace {

// Halves round away from zero, so 12.346 becomes 123.46, then 123, then 12.3, and 0.25 becomes
// 0.3.
double tenth(qreal v)
{
    return std::round(v * 10) / 10;
}

// Writes through QSaveFile, which fills a temporary file and replaces the target only on commit,
// so a failed save leaves an earlier file at that path as it was. `error` is set only on failure.
bool save(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    // The tests run left to right: commit() is reached only after write() has taken the full byte
    // count, so a short write cannot replace the target.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace

// Pages count from zero and are not padded, so page 7 is pages/page7.png. Both manifest() and
// assets() take their names from here.
QString MovieWriter::pagePath(int page)
{
    return QStringLiteral("pages/page%1.png").arg(page);
}

QList<PictureCopy> MovieWriter::smallerCopies(const QString &path, QSizeF units)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    QList<PictureCopy> copies;
    for (const double scale : {1.2, 1.8, 2.4}) {
        // A hair below the exact product first, so that 1.2 x 800 gives 960, not 961.
        const QSize size(int(std::ceil(units.width() * scale - 1e-6)),
                         int(std::ceil(units.height() * scale - 1e-6)));
        copies.append({path.left(dot)
                           + QStringLiteral("-%1x%2").arg(size.width()).arg(size.height())
                           + path.mid(dot),
                       size});
    }
    return copies;
}

// The one list that both manifest() and assets() walk, so the copies named in the manifest and
// those put in the resource list stay the same. An entry added here makes write() demand three
// more files.
QList<std::pair<QString, QSizeF>> MovieWriter::copiedPictures()
{
    return {{backgroundPath(), style::stageSize},
            {frontCoverPath(), style::coverSize},
            {backCoverPath(), style::coverSize}};
}

// Builds the manifest from `info` and the style constants alone, without looking at the disk;
// write() checks the files through assets().
QJsonObject MovieWriter::manifest(const MovieInfo &info)
{
    QJsonObject stage {{QStringLiteral("width"), int(style::stageSize.width())},
                       {QStringLiteral("height"), int(style::stageSize.height())},
                       {QStringLiteral("frameRate"), 8},
                       {QStringLiteral("backgroundColor"), QStringLiteral("#0d1326")},
                       {QStringLiteral("background"), backgroundPath()}};

    // Position in this array is the page number, counted from zero like the `page` of each
    // contents entry, so page 0, the front endpaper, has to stay first.
    QJsonArray pages;
    for (int p = 0; p < info.pageCount; ++p)
        pages.append(pagePath(p));

    QJsonArray contents;
    for (const ContentsEntry &entry : info.contents) {
        contents.append(
            QJsonObject {{QStringLiteral("page"), entry.page},
                         {QStringLiteral("title"), entry.title},
                         {QStringLiteral("rect"),
                          QJsonArray {tenth(entry.rect.x()), tenth(entry.rect.y()),
                                      tenth(entry.rect.width()), tenth(entry.rect.height())}}});
    }

    QJsonObject book {
        {QStringLiteral("id"), info.bookId},
        {QStringLiteral("title"), info.title},
        {QStringLiteral("pageCount"), info.pageCount},
        {QStringLiteral("chapters"), QJsonArray {0}},
        {QStringLiteral("pageSize"),
         QJsonArray {int(style::pageSize.width()), int(style::pageSize.height())}},
        {QStringLiteral("coverSize"),
         QJsonArray {int(style::coverSize.width()), int(style::coverSize.height())}},
        {QStringLiteral("imageScale"), style::imageScale},
        {QStringLiteral("pages"), pages},
        {QStringLiteral("covers"),
         QJsonObject {{QStringLiteral("front"), frontCoverPath()},
                      {QStringLiteral("back"), backCoverPath()}}},
        {QStringLiteral("sounds"), QJsonObject {{QStringLiteral("turnPage"), turnPageSoundPath()}}},
        {QStringLiteral("contents"), contents},
    };

    // Readers that know nothing of the copies draw the pictures themselves.
    QJsonObject copies;
    // Each list of copies is keyed by the path of the full picture, so the key must match the path
    // given under stage or covers exactly.
    for (const auto &[picture, units] : copiedPictures()) {
        QJsonArray list;
        for (const PictureCopy &copy : smallerCopies(picture, units)) {
            list.append(QJsonObject {{QStringLiteral("file"), copy.path},
                                     {QStringLiteral("width"), copy.size.width()},
                                     {QStringLiteral("height"), copy.size.height()}});
        }
        copies.insert(picture, list);
    }

    return QJsonObject {{QStringLiteral("kind"), QStringLiteral("book")},
                        {QStringLiteral("version"), 1},
                        {QStringLiteral("stage"), stage},
                        {QStringLiteral("book"), book},
                        {QStringLiteral("smallerCopies"), copies}};
}

// Must name the same files as manifest(); a path added there has to be added here too. A book of
// 40 pages gives 40 + 4 + 3 x 3 = 53 entries. movie.json is left out because write() lists it
// itself.
QStringList MovieWriter::assets(const MovieInfo &info)
{
    QStringList files;
    for (int p = 0; p < info.pageCount; ++p)
        files.append(pagePath(p));
    files << frontCoverPath() << backCoverPath() << backgroundPath() << turnPageSoundPath();
    for (const auto &[picture, units] : copiedPictures()) {
        for (const PictureCopy &copy : smallerCopies(picture, units))
            files << copy.path;
    }
    return files;
}

bool MovieWriter::write(const QString &directory, const MovieInfo &info, QString *error)
{
    const QDir dir(directory);
    const QByteArray json = QJsonDocument(manifest(info)).toJson(QJsonDocument::Indented);
    if (!save(dir.filePath(QStringLiteral("movie.json")), json, error))
        return false;

    // rcc resolves these names relative to the .qrc file, which is why it is saved in the same
    // directory as the assets. The names are built from fixed plain words and numbers, so they
    // need no XML escaping.
    QByteArray qrc = "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
    qrc += "    <file>movie.json</file>\n";
    for (const QString &asset : assets(info)) {
        // Stops at the first missing asset and names it, before rcc would have to trip over it.
        if (!dir.exists(asset)) {
            *error = QStringLiteral("asset %1 was not written").arg(asset);
            return false;
        }
        qrc += "    <file>" + asset.toUtf8() + "</file>\n";
    }
    qrc += "</qresource>\n</RCC>\n";
    return save(dir.filePath(QStringLiteral("book.qrc")), qrc, error);
}

} // namespace pagerender
