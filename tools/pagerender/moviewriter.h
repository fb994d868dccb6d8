// SPDX-License-Identifier: MIT
// Writes the book movie's manifest and the resource list rcc packs it from.
#pragma once

#include "pagecomposer.h"

#include <QJsonObject>
#include <QList>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <utility>

namespace pagerender {

struct MovieInfo
{
    QString bookId;
    QString title;
    int pageCount = 0;
    QList<ContentsEntry> contents;
};

// A picture shipped again at a smaller size, for screens that draw it smaller: decoding
// a copy near the drawn size is much cheaper than decoding the whole picture.
struct PictureCopy
{
    QString path;
    QSize size;
};

// The movie file's manifest and the resource list rcc packs it from.
class MovieWriter
{
public:
    static QString pagePath(int page);
    static QString frontCoverPath() { return QStringLiteral("covers/top_page.jpg"); }
    static QString backCoverPath() { return QStringLiteral("covers/bottom_page.jpg"); }
    static QString backgroundPath() { return QStringLiteral("stage/background.jpg"); }
    static QString turnPageSoundPath() { return QStringLiteral("sounds/turnPage.wav"); }

    // The copies of the picture at `path`, painted at imageScale times `units`: one at
    // each of the scales the stage is drawn at on common screens (about 768, 1080 and
    // 1440 pixels high), each size rounded up so that it is never below that scale.
    static QList<PictureCopy> smallerCopies(const QString &path, QSizeF units);
    // The pictures that have smaller copies, with their sizes in stage units.
    static QList<std::pair<QString, QSizeF>> copiedPictures();

    static QJsonObject manifest(const MovieInfo &info);
    // Every asset the manifest names, relative to the output folder.
    static QStringList assets(const MovieInfo &info);
    static bool write(const QString &directory, const MovieInfo &info, QString *error);
};

} // namespace pagerender
