// SPDX-License-Identifier: MIT
// Writes the book movie's manifest and the resource list rcc packs it from.
#pragma once

#include "pagecomposer.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace pagerender {

struct MovieInfo
{
    QString bookId;
    QString title;
    int pageCount = 0;
    QList<ContentsEntry> contents;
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

    static QJsonObject manifest(const MovieInfo &info);
    // Every asset the manifest names, relative to the output folder.
    static QStringList assets(const MovieInfo &info);
    static bool write(const QString &directory, const MovieInfo &info, QString *error);
};

} // namespace pagerender
