// SPDX-License-Identifier: MIT
// The reading-place file: read, checked, set aside when unreadable, written atomically.
#include "readingplacefile.h"

#include "bookconfig.h"
#include "movie/localstore.h"
#include "movie/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

namespace shell {

namespace {

// Translates between the movie's text for a place and a small JSON object on disk. load() accepts
// only a known mode with whole, non-negative numbers; a file that fails goes to setAside() and
// reads as empty. save() takes the text apart, builds the object and replaces the file in one
// step. Both use the path fixed by the constructor, and the details of a failure go to the log.
Q_LOGGING_CATEGORY(lcPlace, "tarquel.shell.place")

// A place is a few dozen bytes; anything far larger is not one of ours.
constexpr qint64 maxFileSize = 4096;

// toInt() gives 0 for a number that is not whole or does not fit an int, so the comparison rejects
// 2.5 and 3000000000; 19 passes, and -3 fails on its sign.
bool isCount(const QJsonValue &value)
{
    return value.isDouble() && value.toDouble() == double(value.toInt()) && value.toInt() >= 0;
}

} // namespace

ReadingPlaceFile::ReadingPlaceFile(const QString &directory)
    : m_directory(directory)
    , m_path(QDir(directory).filePath(
          movie::LocalStore::fileNameFor(QStringLiteral("r_") + QLatin1String(bookconfig::bookId))))
{ }

QString ReadingPlaceFile::load() const
{
    const QFileInfo info(m_path);
    // exists() follows links and is false for a dangling one, so the link is tested for itself and
    // set aside below instead of passing for a missing file.
    if (!info.exists() && !info.isSymLink())
        return {};
    if (!info.isFile()) {
        // Never opened: a fifo would block the start for good.
        setAside(QStringLiteral("not a plain file"));
        return {};
    }
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        setAside(file.errorString());
        return {};
    }
    // One byte past the limit is enough to tell: 4096 bytes are accepted, 4097 mean too large, and
    // a huge file is never read whole.
    const QByteArray bytes = file.read(maxFileSize + 1);
    // Closed before setAside() may move it, since Windows refuses to rename a file held open like
    // this.
    file.close();
    QJsonParseError error;
    // Broken JSON, or JSON that is not an object, gives an empty object here, so both mode tests
    // below fail without a check of their own.
    const QJsonObject place = QJsonDocument::fromJson(bytes, &error).object();
    const QString mode = place.value(QLatin1String("mode")).toString();
    const QJsonValue page = place.value(QLatin1String("page"));
    const QJsonValue zoom = place.value(QLatin1String("zoom"));
    if (bytes.size() <= maxFileSize && mode == QLatin1String("double") && isCount(page))
        return QStringLiteral("double %1").arg(page.toInt());
    if (bytes.size() <= maxFileSize && mode == QLatin1String("single") && isCount(page)
        && isCount(zoom))
        return QStringLiteral("single %1 %2").arg(page.toInt()).arg(zoom.toInt());
    setAside(error.error != QJsonParseError::NoError ? error.errorString()
                                                     : QStringLiteral("no place in it"));
    return {};
}

bool ReadingPlaceFile::save(const QString &place) const
{
    const QStringList parts = place.split(QLatin1Char(' '));
    QJsonObject json;
    // Starts as a test of the shape, then toInt() overwrites it with its own result: "double 19"
    // stays true and "double x" turns false.
    bool ok = parts.size() == 2 && parts.at(0) == QLatin1String("double");
    if (ok) {
        json.insert(QLatin1String("mode"), parts.at(0));
        json.insert(QLatin1String("page"), parts.at(1).toInt(&ok));
    } else if (parts.size() == 3 && parts.at(0) == QLatin1String("single")) {
        bool zoomOk = false;
        json.insert(QLatin1String("mode"), parts.at(0));
        json.insert(QLatin1String("page"), parts.at(1).toInt(&ok));
        json.insert(QLatin1String("zoom"), parts.at(2).toInt(&zoomOk));
        ok = ok && zoomOk;
    }
    // Refused before the disk is touched, so the earlier file stays.
    if (!ok) {
        qCWarning(lcPlace) << "not a reading place:" << place;
        return false;
    }
    if (!QDir().mkpath(m_directory)) {
        qCWarning(lcPlace) << "cannot create the folder" << m_directory;
        return false;
    }
    const QByteArray bytes = QJsonDocument(json).toJson(QJsonDocument::Compact) + '\n';
    QString error;
    if (!movie::saveFileAtomically(m_path, bytes, &error)) {
        qCWarning(lcPlace) << "cannot write" << m_path << error;
        return false;
    }
    return true;
}

void ReadingPlaceFile::setAside(const QString &problem) const
{
    // An empty name means the move failed.
    if (const QString aside = movie::moveAside(m_path); !aside.isEmpty())
        qCWarning(lcPlace) << "reading place" << m_path << "is unreadable (" << problem
                           << "), kept as" << aside;
    else
        qCWarning(lcPlace) << "reading place" << m_path << "is unreadable (" << problem
                           << ") and stays where it is";
}

} // namespace shell
