// SPDX-License-Identifier: MIT
// The local store: reading, flushing, unreadable files set aside, killed writers' leftovers.
#include "localstore.h"

#include "jsonwriter.h"
#include "logging.h"
#include "savefile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>

namespace movie {

namespace {

// Stores up to this size keep a copy of what the file holds.
constexpr qsizetype keptCopyLimit = 64 * 1024;

// A writer killed in the middle of a flush leaves its temporary file ("<file>.XXXXXX") behind.
// One older than a minute belongs to no write still going on.
void removeLeftovers(const QString &directory, const QString &fileName)
{
    const QRegularExpression temporary(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(fileName) + QStringLiteral("\\.[A-Za-z0-9]{6}")));
    const QDateTime stale = QDateTime::currentDateTimeUtc().addSecs(-60);
    const QFileInfoList candidates = QDir(directory).entryInfoList(
        {fileName + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &info : candidates) {
        if (temporary.match(info.fileName()).hasMatch() && info.lastModified() < stale
            && QFile::remove(info.filePath()))
            qCInfo(lcMovie) << "removed the leftover" << info.filePath();
    }
}

} // namespace

LocalStore::LocalStore(const QString &directory, const QString &name)
    : m_name(name)
    , m_directory(directory)
    , m_path(QDir(directory).filePath(fileNameFor(name)))
{
    load();
}

QString LocalStore::defaultDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/tarquel/ebook/stores");
}

QString LocalStore::fileNameFor(const QString &name)
{
    QString safe;
    for (QChar c : name) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_')
            || c == QLatin1Char('-');
        safe += plain ? c : QLatin1Char('_');
    }
    if (safe.isEmpty())
        safe = QStringLiteral("_");
    return safe + QStringLiteral(".json");
}

void LocalStore::setValue(const QString &key, const QJsonValue &value)
{
    m_data.insert(key, value);
    m_written.erase(key);
}

void LocalStore::setValue(const QString &key, const QJsonValue &value, QByteArray text)
{
    m_data.insert(key, value);
    m_written.insert_or_assign(key, std::move(text));
}

void LocalStore::clear()
{
    m_data = {};
    m_written.clear();
}

void LocalStore::load()
{
    removeLeftovers(m_directory, QFileInfo(m_path).fileName());
    const QFileInfo info(m_path);
    if (!info.exists() && !info.isSymLink())
        return;
    QString problem;
    if (!info.isFile()) {
        // Never opened: a fifo would block the reader for good.
        problem = QStringLiteral("not a plain file");
    } else {
        QFile file(m_path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            if (file.error() == QFileDevice::NoError) {
                QJsonParseError error;
                const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
                if (doc.isObject()) {
                    m_data = doc.object();
                    noteOnDisk(bytes);
                    return;
                }
                problem = error.errorString();
            } else {
                problem = file.errorString();
            }
        } else {
            problem = file.errorString();
        }
    }
    // Never write over what we cannot read: keep it aside for the reader.
    if (const QString aside = moveAside(m_path); !aside.isEmpty()) {
        qCWarning(lcMovie) << "local store" << m_path << "is unreadable (" << problem
                           << "), kept as" << aside;
        return;
    }
    m_keptOff = true;
    qCWarning(lcMovie) << "local store" << m_path << "is unreadable (" << problem
                       << ") and could not be moved aside; it will not be written";
}

bool LocalStore::flush()
{
    if (m_keptOff) {
        // Whatever we could not read is still in the way; once it is gone we may write.
        const QFileInfo info(m_path);
        if (info.exists() || info.isSymLink()) {
            qCWarning(lcMovie) << "local store" << m_path << "is kept as it is, not written";
            return false;
        }
        m_keptOff = false;
    }
    if (!QDir().mkpath(m_directory)) {
        qCWarning(lcMovie) << "cannot create the store folder" << m_directory;
        return false;
    }
    if (QFile::exists(m_path) && !QFileInfo(m_path).isFile()) {
        qCWarning(lcMovie) << "local store" << m_path << "is not a file";
        return false;
    }
    writeCompactJson(m_text, m_data, m_written);
    // The file already holds these very bytes (an empty list stored again at
    // each start): it is on disk as it would be after the write.
    if (diskHolds(m_text))
        return true;
    // Room kept for a store that has shrunk a long way goes back.
    if (m_text.capacity() > 4 * m_text.size() + 65536)
        m_text.squeeze();
    QString error;
    if (!saveFileAtomically(m_path, m_text, &error)) {
        qCWarning(lcMovie) << "cannot write local store" << m_path << ":" << error;
        m_onDisk.clear();
        return false;
    }
    noteOnDisk(m_text);
    return true;
}

void LocalStore::noteOnDisk(const QByteArray &bytes)
{
    const QFileInfo info(m_path);
    if (bytes.size() > keptCopyLimit || !info.isFile() || info.size() != bytes.size()) {
        m_onDisk.clear();
        return;
    }
    m_onDisk = bytes;
    m_onDiskTime = info.lastModified();
}

bool LocalStore::diskHolds(const QByteArray &bytes) const
{
    if (m_onDisk.isNull() || m_onDisk != bytes)
        return false;
    // Changed since by anyone else, it is written again.
    const QFileInfo info(m_path);
    return info.isFile() && !info.isSymLink() && info.size() == bytes.size()
        && info.lastModified() == m_onDiskTime;
}

} // namespace movie
