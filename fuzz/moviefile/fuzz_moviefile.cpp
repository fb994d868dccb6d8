// SPDX-License-Identifier: MIT
// A movie file of any bytes, opened as the player opens the book's movie or
// a downloaded one: it is refused with a reason or opened, and an opened one
// loads, plays, turns and paints without harm.
//
// Input: the movie file (a Qt binary resource holding movie.json and assets).

#include "common/fuzzsupport.h"
#include "common/moviesupport.h"
#include "movie/moviefile.h"
#include "movie/player.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Every text in the manifest may name an asset; ask for each.
void touchAssets(const movie::MovieFile &file, const QJsonValue &value, int depth = 0)
{
    if (depth > 8)
        return;
    if (value.isString()) {
        const QString name = value.toString();
        file.readAsset(name);
        file.imageSize(name);
    } else if (value.isArray()) {
        for (const QJsonValue v : value.toArray())
            touchAssets(file, v, depth + 1);
    } else if (value.isObject()) {
        for (const QJsonValue v : value.toObject())
            touchAssets(file, v, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzing::startApplication(argc, argv, fuzzing::AppKind::Gui);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::clearScratch();
    const QString path
        = fuzzing::writeScratch(QStringLiteral("movie.hsm"), fuzzing::bytes(data, size));
    QString error;
    {
        const auto file = movie::MovieFile::open(path, &error);
        fuzzing::require(file || !error.isEmpty(), "a movie was refused without a reason");
        if (!file)
            return 0;
        fuzzing::require(!file->kind().isEmpty(), "a movie without a kind was opened");
        touchAssets(*file, file->manifest());
    }
    const auto player = fuzzing::makePlayer();
    if (player->loadMovie(path, 0, &error))
        fuzzing::readThrough(*player);
    return 0;
}
