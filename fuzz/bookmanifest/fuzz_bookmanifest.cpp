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

// A valid RIFF header with a few silent samples.
QByteArray wav()
{
    QByteArray out("RIFF\x2c\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00"
                   "\x40\x1f\x00\x00\x80\x3e\x00\x00\x02\x00\x10\x00data\x08\x00\x00\x00",
                   44);
    out.append(8, '\0');
    return out;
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
    // Any manifest with a kind opens; only a book the manifest cannot describe fails to build.
    fuzzing::require(loaded || !valid || doc.object().value(QLatin1String("kind")).toString() != QLatin1String("book"),
                     "a valid book manifest did not load", error);
    if (loaded)
        fuzzing::readThrough(*player);
    return 0;
}
