// SPDX-License-Identifier: MIT
// The book's settings: REG_SZ values read and written in the code page, and the first start.
#include "settings.h"

#include "bookconfig.h"
#include "platform/registryhive.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace shell {

namespace {

// Names and data cross the registry in the system code page, as the ANSI calls take them.
QByteArray toCodePage(const QString &text)
{
    return QStringEncoder(QStringEncoder::System)(text);
}

QString fromCodePage(const QByteArray &bytes)
{
    return QStringDecoder(QStringDecoder::System)(bytes);
}

} // namespace

QString bookKeyPath()
{
    return QStringLiteral("SOFTWARE\\Tarquel\\") + QString::fromLatin1(bookconfig::bookId);
}

QString readRegString(platform::RegRoot root, const QString &keyPath, const QString &valueName)
{
    platform::Registry &registry = platform::registry();
    const QByteArray name = toCodePage(valueName);

    // A key that cannot be opened leaves the handle null, and the calls below fail on it.
    platform::RegKey key = platform::nullRegKey;
    registry.openKey(root, toCodePage(keyPath), &key);

    QString result;
    platform::RegType type = platform::RegType::RegNone;
    quint32 size = 0;
    registry.queryValue(key, name, &type, nullptr, &size);
    if (type == platform::RegType::RegSz) {
        QByteArray buffer(qsizetype(size), ' ');
        quint32 length = size;
        if (registry.queryValue(key, name, nullptr, buffer.data(), &length)
            == platform::RegResult::Success) {
            result = fromCodePage(buffer);
            const qsizetype nul = result.indexOf(QChar(0));
            if (nul >= 0)
                result.truncate(nul);
        }
    }
    registry.closeKey(key);

    return result.isEmpty() ? QStringLiteral("none") : result;
}

QString writeRegString(platform::RegRoot root, const QString &keyPath, const QString &valueName,
                       const QString &data)
{
    platform::Registry &registry = platform::registry();

    platform::RegKey key = platform::nullRegKey;
    registry.createKey(root, toCodePage(keyPath), &key);

    QByteArray bytes = toCodePage(data);
    bytes.append('\0');
    registry.setValue(key, toCodePage(valueName), platform::RegType::RegSz, bytes.constData(),
                      quint32(bytes.size()));

    // Only the close decides: a store that failed into an opened key still reads as done.
    return registry.closeKey(key) == platform::RegResult::Success ? QStringLiteral("Success")
                                                                  : QStringLiteral("none");
}

void prepareFirstStart()
{
    // The Windows registry is filled by the installer; only the hive has to be seeded.
    auto *hive = dynamic_cast<platform::RegistryHive *>(&platform::registry());
    if (!hive)
        return;
    hive->setSeeds({
        {platform::RegRoot::LocalMachine, toCodePage(bookKeyPath()), "showHelp",
         platform::RegType::RegSz, QByteArray("1", 2)},
    });
    hive->createIfMissing();
}

void saveShowHelp(const QString &data)
{
    writeRegString(platform::RegRoot::LocalMachine, bookKeyPath(), QStringLiteral("showHelp"),
                   data);
}

bool resumeReadingOn()
{
    return readRegString(platform::RegRoot::LocalMachine, bookKeyPath(),
                         QStringLiteral("resumeReading"))
        != QLatin1String("0");
}

void saveResumeReading(bool on)
{
    writeRegString(platform::RegRoot::LocalMachine, bookKeyPath(), QStringLiteral("resumeReading"),
                   on ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace shell
