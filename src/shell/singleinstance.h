// SPDX-License-Identifier: MIT
// One running copy of a book per user: a later start hands over to the first.
#pragma once

#include "platform/filelock.h"

#include <QObject>
#include <QString>
#include <memory>

namespace shell {

// One running copy of a book per user. Two copies on the same stores would
// each write their own whole list of bookmarks and notes over the other's,
// so a second start hands over to the first: it asks the running copy to
// come to the front, and ends.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // The lock and the socket live in the user's runtime folder, named after
    // the book identifier.
    explicit SingleInstance(const QString &bookId, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this copy is the one to run: it holds the lock (a copy that
    // died holds none) and listens for later starts.
    bool claim();
    // From a later start: asks the running copy to come to the front. False
    // when it could not be reached within `timeoutMs`.
    bool wakeRunning(int timeoutMs = 10000);
    // Gives the claim up at once, as the end of this copy would: the next
    // start finds no lock to take over.
    void release();

    QString lockPath() const
    {
        return m_folder + QLatin1Char('/') + m_name + QStringLiteral(".lock");
    }
    QString serverPath() const { return m_folder + QLatin1Char('/') + m_name; }

signals:
    // A later start asked for the running window.
    void activationRequested();

private:
    // The listening socket and the connections it took, while this copy holds the claim.
    struct Server;

    QString m_folder;
    QString m_name;
    std::unique_ptr<platform::FileLock> m_lock;
    std::unique_ptr<Server> m_server;
};

} // namespace shell
