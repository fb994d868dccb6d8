#include "localstore.h"

#include "logging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

namespace movie {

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

void LocalStore::load()
{
    QFile file(m_path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcMovie) << "local store" << m_path << "cannot be opened:" << file.errorString();
        return;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    if (doc.isObject()) {
        m_data = doc.object();
        return;
    }
    // Never write over what we cannot read: keep it aside for the reader.
    const QString aside = m_path + QStringLiteral(".unreadable-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddThhmmsszzz"));
    if (QFile::rename(m_path, aside))
        qCWarning(lcMovie) << "local store" << m_path << "is unreadable (" << error.errorString()
                           << "), kept as" << aside;
    else
        qCWarning(lcMovie) << "local store" << m_path
                           << "is unreadable and could not be moved aside";
}

bool LocalStore::flush()
{
    if (!QDir().mkpath(m_directory)) {
        qCWarning(lcMovie) << "cannot create the store folder" << m_directory;
        return false;
    }
    if (QFile::exists(m_path) && !QFileInfo(m_path).isFile()) {
        qCWarning(lcMovie) << "local store" << m_path << "is not a file";
        return false;
    }
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcMovie) << "cannot write local store" << m_path << ":" << file.errorString();
        return false;
    }
    file.write(QJsonDocument(m_data).toJson(QJsonDocument::Indented));
    // commit() syncs the new file before it takes the old one's place.
    if (!file.commit()) {
        qCWarning(lcMovie) << "cannot write local store" << m_path << ":" << file.errorString();
        return false;
    }
    return true;
}

} // namespace movie
