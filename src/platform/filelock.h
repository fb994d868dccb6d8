// SPDX-License-Identifier: MIT
// A lock on a file that the system holds for its owner and lets go when the owner ends.
#pragma once

#include <QString>
#include <memory>

class QLockFile;

namespace platform {

// An exclusive lock named by a file. Where the system can lock files itself (flock), the lock
// lives as long as the open file: a copy that dies holds nothing that has to be judged stale,
// and taking the lock writes nothing to the disk. The file is removed when the lock is let go.
// Elsewhere it is a QLockFile.
class FileLock
{
public:
    enum class Error { None, Busy, Permission, Other };

    explicit FileLock(QString path);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Takes the lock, waiting up to timeoutMs for another holder to let it go (0: no wait).
    bool tryLock(int timeoutMs);
    void unlock();
    bool isLocked() const;
    // Why the last tryLock failed.
    Error error() const { return m_error; }

private:
    QString m_path;
    Error m_error = Error::None;
    int m_fd = -1;
    std::unique_ptr<QLockFile> m_fallback;
};

} // namespace platform
