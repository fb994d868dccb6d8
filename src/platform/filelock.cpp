// SPDX-License-Identifier: MIT
// The file lock: flock on an open file, or a QLockFile where there is none.
#include "filelock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLockFile>
#include <QThread>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

FileLock::FileLock(QString path)
    : m_path(std::move(path))
{ }

FileLock::~FileLock()
{
    unlock();
}

bool FileLock::isLocked() const
{
    return m_fd >= 0 || (m_fallback && m_fallback->isLocked());
}

#ifdef Q_OS_UNIX

bool FileLock::tryLock(int timeoutMs)
{
    if (isLocked())
        return true;
    m_error = Error::None;
    const QByteArray path = QFile::encodeName(m_path);
    // Not through a link: the folder is the reader's own, and the lock file is only ever made
    // here.
    const auto openFile = [&] {
        const int opened
            = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (opened < 0)
            m_error = errno == EACCES || errno == EPERM || errno == EROFS ? Error::Permission
                                                                          : Error::Other;
        return opened;
    };
    int fd = openFile();
    if (fd < 0)
        return false;
    const QDeadlineTimer deadline(qMax(0, timeoutMs));
    int pause = 1;
    while (true) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // The holder before may have removed the file as it let go: a lock on the removed
            // file guards nothing, and the one at the path is tried instead.
            struct stat held, named;
            if (::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0
                && held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
                m_fd = fd;
                return true;
            }
            ::close(fd);
            fd = openFile();
            if (fd < 0)
                return false;
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            m_error = Error::Other;
            break;
        }
        if (deadline.hasExpired()) {
            m_error = Error::Busy;
            break;
        }
        // Short waits first: a holder writing a few hundred bytes is done within
        // milliseconds.
        QThread::msleep(ulong(qMin<qint64>(pause, qMax<qint64>(1, deadline.remainingTime()))));
        pause = qMin(pause * 2, 50);
    }
    ::close(fd);
    return false;
}

void FileLock::unlock()
{
    // The file goes while it is still locked, so that no lock file is left while nobody holds
    // the lock; whoever was waiting on it sees it gone and locks the next one.
    if (m_fd >= 0) {
        ::unlink(QFile::encodeName(m_path).constData());
        ::close(m_fd);
        m_fd = -1;
    }
}

#else

bool FileLock::tryLock(int timeoutMs)
{
    if (isLocked())
        return true;
    m_fallback = std::make_unique<QLockFile>(m_path);
    // A holder that is alive keeps its lock for as long as it runs.
    m_fallback->setStaleLockTime(0);
    if (m_fallback->tryLock(timeoutMs)) {
        m_error = Error::None;
        return true;
    }
    switch (m_fallback->error()) {
    case QLockFile::LockFailedError:
        m_error = Error::Busy;
        break;
    case QLockFile::PermissionError:
        m_error = Error::Permission;
        break;
    default:
        m_error = Error::Other;
    }
    m_fallback.reset();
    return false;
}

void FileLock::unlock()
{
    m_fallback.reset();
}

#endif

} // namespace platform
