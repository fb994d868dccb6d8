// SPDX-License-Identifier: MIT
// A book movie whose manifest says anything: it is refused, or the book
// builds, opens, turns, zooms and paints with whatever sizes, pages,
// chapters and contents links the manifest gives.
//
// Input: the text of movie.json. It is packed with a few small pictures and
// a sound under the names the seeds use (page.png, cover.png, back.png,
// background.png, turn.wav).

#include "book/bookmanifest.h"
#include "common/fuzzsupport.h"
#include "common/moviesupport.h"
#include "movie/moviefile.h"
#include "movie/player.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QJsonDocument>

namespace {

QByteArray png(QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

// A mono 16-bit sound of four silent samples.
QByteArray wav()
{
    const auto le = [](quint32 v, int bytes) {
        QByteArray out;
        for (int i = 0; i < bytes; ++i)
            out += char((v >> (8 * i)) & 0xff);
        return out;
    };
    const QByteArray samples(8, '\0');
    return "RIFF" + le(36 + samples.size(), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2)
        + le(8000, 4) + le(16000, 4) + le(2, 2) + le(16, 2) + "data" + le(samples.size(), 4)
        + samples;
}

QList<QPair<QString, QByteArray>> g_assets;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzing::startApplication(argc, argv, fuzzing::AppKind::Gui);
    g_assets = {
        {QStringLiteral("page.png"), png(QSize(12, 17), Qt::white)},
        {QStringLiteral("cover.png"), png(QSize(13, 18), Qt::darkBlue)},
        {QStringLiteral("back.png"), png(QSize(13, 18), Qt::darkRed)},
        {QStringLiteral("background.png"), png(QSize(8, 6), Qt::black)},
        {QStringLiteral("turn.wav"), wav()},
    };
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray manifest = fuzzing::bytes(data, size);
    const QJsonDocument doc = QJsonDocument::fromJson(manifest);
    if (!doc.isObject())
        return 0;
    book::BookManifest parsed;
    QString why;
    const bool valid = book::BookManifest::parse(doc.object(), parsed, &why);
    fuzzing::require(valid || !why.isEmpty(), "a manifest was refused without a reason");
    if (valid)
        fuzzing::require(parsed.pageCount >= 4 && parsed.pages.size() == parsed.pageCount
                             && !parsed.chapters.isEmpty(),
                         "a manifest the book cannot use was accepted");

    fuzzing::clearScratch();
    auto files = g_assets;
    files.append({QStringLiteral("movie.json"), manifest});
    const QString path
        = fuzzing::writeScratch(QStringLiteral("book.hsm"), fuzzing::packResources(files));
    const auto player = fuzzing::makePlayer();
    QString error;
    const bool loaded = player->loadMovie(path, 0, &error);
    // Any manifest with a kind and a playable stage opens; only a book the
    // manifest cannot describe fails to build.
    const bool playableStage = movie::MovieFile::stageProblem(doc.object()).isEmpty();
    fuzzing::require(loaded || !valid || !playableStage
                         || doc.object().value(QLatin1String("kind")).toString()
                             != QLatin1String("book"),
                     "a valid book manifest did not load", error);
    if (loaded)
        fuzzing::readThrough(*player);
    return 0;
}
