// SPDX-License-Identifier: MIT
// Writes a file atomically with every write checked and synced; moves an unreadable one aside.
#include "savefile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace movie {

namespace {

// The new name in the folder is itself written to disk only when the folder
// is synced: without it, a crash soon after the save can bring the old file
// back. False, with the reason, when the folder cannot be synced; a file
// system that does not sync folders at all needs nothing more.
bool syncFolderOf(const QString &path, QString *error)
{
#ifdef Q_OS_UNIX
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return true; // a folder it can write in but not read: nothing to sync through
    int result;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    const int failure = result == 0 ? 0 : errno;
    ::close(fd);
    if (failure != 0 && failure != EINVAL && failure != EROFS) {
        if (error)
            *error = QString::fromLocal8Bit(strerror(failure));
        return false;
    }
#else
    Q_UNUSED(path);
    Q_UNUSED(error);
#endif
    return true;
}

} // namespace

bool saveFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    const auto fail = [&] {
        if (error)
            *error = file.errorString();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail();
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0) {
            const bool failed = fail();
            file.cancelWriting(); // the old file stays; the partial copy goes with `file`
            return failed;
        }
        written += n;
    }
    // commit() syncs the new file before it takes the old one's place; the
    // folder is synced after, so that the new name holds too.
    if (!file.commit())
        return fail();
    return syncFolderOf(path, error);
}

QString moveAside(const QString &path)
{
    const QString base = path + QStringLiteral(".unreadable-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddThhmmsszzz"));
    QString aside = base;
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = base + QLatin1Char('-') + QString::number(n);
    return QFile::rename(path, aside) ? aside : QString();
}

} // namespace movie
