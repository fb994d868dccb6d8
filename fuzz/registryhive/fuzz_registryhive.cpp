// SPDX-License-Identifier: MIT
// The settings hive read from any file, then written through: a value that
// is stored reads back byte for byte, and the values that were there before
// are still there after the write.
//
// Input: the hive file, optionally followed by parts after "\n%%\n" lines:
// a value name, its data and a key path (defaults: the book's "soundOn" = "1").

#include "common/fuzzsupport.h"
#include "platform/registryhive.h"

#include <QHash>

using platform::RegistryHive;
using platform::RegKey;
using platform::RegResult;
using platform::RegRoot;
using platform::RegType;

namespace {

const QByteArray bookKey = "SOFTWARE\\Tarquel\\B19980712007";

struct Read
{
    RegResult result = RegResult::Error;
    RegType type = RegType::RegNone;
    QByteArray data;
    bool operator==(const Read &o) const
    {
        return result == o.result && type == o.type && data == o.data;
    }
};

// The two queries of the settings reader: the size first, then the data.
Read readValue(RegistryHive &hive, RegRoot root, const QByteArray &keyPath, const QByteArray &name)
{
    Read read;
    RegKey key = platform::nullRegKey;
    read.result = hive.openKey(root, keyPath, &key);
    if (read.result != RegResult::Success)
        return read;
    quint32 size = 0;
    read.result = hive.queryValue(key, name, &read.type, nullptr, &size);
    if (read.result == RegResult::Success) {
        QByteArray buffer(qsizetype(size), ' ');
        quint32 got = size;
        RegType again = RegType::RegNone;
        read.result = hive.queryValue(key, name, &again, buffer.data(), &got);
        fuzzing::require(read.result != RegResult::MoreData,
                         "the size the hive asked for was not enough");
        fuzzing::require(read.result != RegResult::Success || (got == size && again == read.type),
                         "the second query disagrees with the first");
        read.data = buffer.left(got);
    }
    fuzzing::require(hive.closeKey(key) == RegResult::Success, "an open key does not close");
    return read;
}

// Names as Windows compares them: case-folded text, empty subkeys dropped.
QString folded(const QByteArray &name)
{
    QByteArrayList parts = name.split('\\');
    parts.removeAll(QByteArray());
    return QString::fromLocal8Bit(parts.join('\\')).toCaseFolded();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzing::startApplication(argc, argv, fuzzing::AppKind::Core);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = fuzzing::splitParts(fuzzing::bytes(data, size), "\n%%\n");
    const QByteArray name = parts.size() > 1 ? parts.at(1) : QByteArray("soundOn");
    const QByteArray value = parts.size() > 2 ? parts.at(2) : QByteArray("1", 2);
    const QByteArray keyPath = parts.size() > 3 ? parts.at(3) : bookKey;

    fuzzing::clearScratch();
    const QString path = fuzzing::writeScratch(QStringLiteral("registry.hive"), parts.at(0));
    RegistryHive hive(path);

    // What the settings read before anything is written.
    const QByteArray names[] = {"soundOn", "showHelp", "helpMe", "kindOfMouse"};
    QHash<QByteArray, Read> before;
    for (const QByteArray &n : names)
        before.insert(n, readValue(hive, RegRoot::LocalMachine, bookKey, n));

    RegKey key = platform::nullRegKey;
    if (hive.createKey(RegRoot::LocalMachine, keyPath, &key) != RegResult::Success)
        return 0;
    const RegResult stored
        = hive.setValue(key, name, RegType::RegSz, value.constData(), quint32(value.size()));
    fuzzing::require(hive.closeKey(key) == RegResult::Success, "a created key does not close");
    if (stored != RegResult::Success)
        return 0;

    // A write reported as done happened.
    const Read back = readValue(hive, RegRoot::LocalMachine, keyPath, name);
    fuzzing::require(
        back.result == RegResult::Success && back.type == RegType::RegSz && back.data == value,
        "a stored value does not read back", QString::fromLatin1(back.data.toHex(' ')));

    // Nothing else was lost. (A file that could not be parsed read as empty and was kept aside.)
    const bool sameKey = folded(keyPath) == folded(bookKey);
    for (const QByteArray &n : names) {
        const Read old = before.value(n);
        if (old.result != RegResult::Success || (sameKey && folded(n) == folded(name)))
            continue;
        const Read now = readValue(hive, RegRoot::LocalMachine, bookKey, n);
        fuzzing::require(now == old, "a write lost or changed another value",
                         QString::fromLatin1(n));
    }
    return 0;
}
