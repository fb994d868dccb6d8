// SPDX-License-Identifier: MIT
// A local store opened on any file: what can be read is read whole, what
// cannot is never overwritten (kept aside, or left where it is); a flush
// that reports success reads back as written; no store name reaches outside
// its folder.
//
// Input: the store file, optionally followed by parts after "\n%%\n" lines:
// the store name, then a key and a JSON value to store under it.

#include "common/fuzzsupport.h"
#include "movie/localstore.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzing::startApplication(argc, argv, fuzzing::AppKind::Core);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = fuzzing::splitParts(fuzzing::bytes(data, size), "\n%%\n");
    const QByteArray file = parts.at(0);
    const QString name
        = parts.size() > 1 ? QString::fromUtf8(parts.at(1)) : QStringLiteral("b_B19980712007");
    const QString key
        = parts.size() > 2 ? QString::fromUtf8(parts.at(2)) : QStringLiteral("bookmark");
    const QJsonDocument valueDoc
        = QJsonDocument::fromJson("[" + (parts.size() > 3 ? parts.at(3) : QByteArray("1")) + "]");
    const QJsonValue value = valueDoc.isArray() ? valueDoc.array().at(0) : QJsonValue(1);

    fuzzing::clearScratch();
    const QString folder = fuzzing::scratchDir() + QStringLiteral("/stores");
    const QString fileName = movie::LocalStore::fileNameFor(name);
    fuzzing::require(!fileName.contains(u'/') && !fileName.startsWith(u'.')
                         && fileName.endsWith(QLatin1String(".json")),
                     "a store name makes an unsafe file name", fileName);
    if (fileName.toUtf8().size() > 255)
        return 0; // no such file can exist
    const QString path = fuzzing::writeScratch(QStringLiteral("stores/") + fileName, file);

    QJsonParseError error;
    const QJsonDocument expected = QJsonDocument::fromJson(file, &error);
    const bool readable = expected.isObject();
    movie::LocalStore store(folder, name);
    fuzzing::require(QFileInfo(store.filePath()).absolutePath()
                         == QFileInfo(folder).absoluteFilePath(),
                     "a store file lies outside the store folder", store.filePath());
    const auto keptAside = [&] {
        const QStringList aside
            = QDir(folder).entryList({fileName + QStringLiteral(".unreadable-*")}, QDir::Files);
        return aside.size() == 1 && fuzzing::readFile(QDir(folder).filePath(aside.first())) == file;
    };
    if (readable) {
        fuzzing::require(store.data() == expected.object(), "a readable store was not read whole");
    } else {
        fuzzing::require(store.data().isEmpty(), "an unreadable store read as data");
        fuzzing::require(keptAside() || QFileInfo::exists(path),
                         "an unreadable store was lost on reading");
    }

    store.setValue(key, value);
    const QJsonObject written = store.data();
    const bool flushed = store.flush();
    // Only an unreadable store that could not be kept aside may stop the write.
    fuzzing::require(flushed || (!readable && !keptAside()),
                     "a store on a writable folder could not be written");
    fuzzing::require(readable || keptAside() || fuzzing::readFile(path) == file,
                     "an unreadable store was overwritten");
    if (!flushed)
        return 0;
    const movie::LocalStore again(folder, name);
    fuzzing::require(again.data() == written, "a flushed store does not read back",
                     QString::fromUtf8(fuzzing::readFile(path).left(400)));
    return 0;
}
