// SPDX-License-Identifier: MIT
// The single-copy lock and socket in the runtime folder, and waking the running copy.
#include "singleinstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThread>

namespace shell {

namespace {

Q_LOGGING_CATEGORY(lcInstance, "tarquel.shell.instance")

const QByteArray wakeMessage = QByteArrayLiteral("raise\n");

} // namespace

SingleInstance::SingleInstance(const QString &bookId, QObject *parent)
    : QObject(parent)
    , m_name(QStringLiteral("tarquel-ebook-") + bookId)
{
    // The runtime folder is the user's alone, so no other user can take the
    // name or talk to the socket.
    m_folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (m_folder.isEmpty())
        m_folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QDir().mkpath(m_folder);
}

SingleInstance::~SingleInstance()
{
    release();
}

void SingleInstance::release()
{
    if (m_server)
        m_server->close();
    m_lock.reset();
}

bool SingleInstance::claim()
{
    // A running book holds its lock for hours; the system lets it go when the book ends,
    // however it ends.
    m_lock = std::make_unique<platform::FileLock>(lockPath());
    if (!m_lock->tryLock(0)) {
        if (m_lock->error() != platform::FileLock::Error::Busy) {
            // No lock can be made here at all: the book runs unguarded
            // rather than not at all.
            qCWarning(lcInstance) << "cannot lock" << lockPath() << int(m_lock->error());
            return true;
        }
        return false;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a copy that died; the lock says it is nobody's now.
    QLocalServer::removeServer(serverPath());
    if (!m_server->listen(serverPath()))
        qCWarning(lcInstance) << "cannot listen on" << serverPath() << m_server->errorString();
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            const auto answer = [this, socket] {
                if (!socket->canReadLine())
                    return;
                const QByteArray line = socket->readLine();
                if (line == wakeMessage) {
                    socket->write("ok\n");
                    socket->flush();
                    emit activationRequested();
                }
                socket->disconnectFromServer();
            };
            connect(socket, &QLocalSocket::readyRead, this, answer);
            answer(); // what came before the connection was taken
        }
    });
    return true;
}

bool SingleInstance::wakeRunning(int timeoutMs)
{
    // The running copy may still be starting: it takes the lock before it
    // listens.
    const QDeadlineTimer deadline(timeoutMs);
    while (true) {
        QLocalSocket socket;
        socket.connectToServer(serverPath());
        if (socket.waitForConnected(int(qMax<qint64>(deadline.remainingTime(), 100)))) {
            socket.write(wakeMessage);
            if (socket.waitForBytesWritten(2000)) {
                while (!socket.canReadLine() && socket.waitForReadyRead(2000)) { }
                if (socket.readLine() == QByteArrayLiteral("ok\n"))
                    return true;
            }
        }
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
}

} // namespace shell
