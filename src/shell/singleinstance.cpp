// SPDX-License-Identifier: MIT
// The single-copy lock and socket in the runtime folder, and waking the running copy.
#include "singleinstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThread>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>
#else
#include <QLocalServer>
#include <QLocalSocket>
#endif

namespace shell {

namespace {

Q_LOGGING_CATEGORY(lcInstance, "tarquel.shell.instance")

const QByteArray wakeMessage = QByteArrayLiteral("raise\n");
const QByteArray wakeAnswer = QByteArrayLiteral("ok\n");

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
    m_server.reset();
    m_lock.reset();
}

#ifdef Q_OS_UNIX

// A Unix-domain socket of our own rather than QLocalServer: it is all the book needs, and it
// keeps Qt Network, and the libraries it pulls in, out of every start.

namespace {

// "raise\n" is all a later start says; anything longer is not one of ours.
constexpr qsizetype maxLine = 64;
// A later start says its line at once. One that connects and says nothing is closed after this
// long, and no more than this many are kept open at a time: the oldest makes way.
constexpr int idleMs = 5000;
constexpr std::size_t maxPeers = 8;

#ifdef MSG_NOSIGNAL
constexpr int sendFlags = MSG_NOSIGNAL;
#else
constexpr int sendFlags = 0; // SO_NOSIGPIPE is set on the socket instead
#endif

bool fillAddress(sockaddr_un &address, const QByteArray &path)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    return true;
}

#ifdef SOCK_CLOEXEC
constexpr int socketFlags = SOCK_CLOEXEC | SOCK_NONBLOCK;
#else
constexpr int socketFlags = 0;
#endif

// A socket not handed to programs we start, that never waits, and whose writes to a closed
// connection fail instead of ending the program with SIGPIPE.
int prepared(int fd)
{
    if (fd < 0)
        return fd;
    if constexpr (socketFlags == 0) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
#ifdef SO_NOSIGPIPE
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
    return fd;
}

int openSocket()
{
    return prepared(::socket(AF_UNIX, SOCK_STREAM | socketFlags, 0));
}

int acceptSocket(int listening)
{
    int fd = -1;
    do {
#ifdef SOCK_CLOEXEC
        fd = ::accept4(listening, nullptr, nullptr, socketFlags);
#else
        fd = ::accept(listening, nullptr, nullptr);
#endif
    } while (fd < 0 && (errno == EINTR || errno == ECONNABORTED));
    return prepared(fd);
}

// The socket file's mode keeps other users out. Each connection is asked who made it as well,
// in case the file was opened up since or a connection to it was passed on.
bool fromThisUser(int fd)
{
#if defined(Q_OS_LINUX)
    ucred peer {};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
#elif defined(Q_OS_DARWIN) || defined(Q_OS_FREEBSD) || defined(Q_OS_NETBSD) || defined(Q_OS_OPENBSD)
    uid_t uid = 0;
    gid_t gid = 0;
    return ::getpeereid(fd, &uid, &gid) == 0 && uid == ::geteuid();
#else
    Q_UNUSED(fd)
    return true; // no way to ask here: the file's mode is the guard
#endif
}

// Waits until fd is ready for `events`, or has failed, or the time is up.
bool waitFor(int fd, short events, const QDeadlineTimer &until)
{
    pollfd watched {fd, events, 0};
    while (true) {
        const int ready = ::poll(&watched, 1, int(until.remainingTime()));
        if (ready >= 0)
            return ready > 0;
        if (errno != EINTR)
            return false;
    }
}

class FdCloser
{
public:
    explicit FdCloser(int fd)
        : m_fd(fd)
    { }
    ~FdCloser()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FdCloser(const FdCloser &) = delete;
    FdCloser &operator=(const FdCloser &) = delete;

private:
    int m_fd;
};

// One try: connect, say the line, and read the answer.
bool askToRaise(const sockaddr_un &address, const QDeadlineTimer &deadline)
{
    const int fd = openSocket();
    if (fd < 0)
        return false;
    const FdCloser closer(fd);
    // A copy still starting has no socket yet, and one that died left a socket nobody listens
    // on: both are tried again. A full queue (EAGAIN) is too.
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS && errno != EINTR)
            return false;
        if (!waitFor(fd, POLLOUT, QDeadlineTimer(qMax<qint64>(deadline.remainingTime(), 100))))
            return false;
        int failure = 0;
        socklen_t size = sizeof failure;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &size) != 0 || failure != 0)
            return false;
    }
    const QDeadlineTimer sending(2000);
    qsizetype sent = 0;
    while (sent < wakeMessage.size()) {
        const ssize_t n = ::send(fd, wakeMessage.constData() + sent,
                                 std::size_t(wakeMessage.size() - sent), sendFlags);
        if (n > 0)
            sent += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)
                 || !waitFor(fd, POLLOUT, sending))
            return false;
    }
    const QDeadlineTimer answering(2000);
    QByteArray answer;
    while (!answer.endsWith('\n') && answer.size() < maxLine) {
        char chunk[maxLine];
        const ssize_t n = ::recv(fd, chunk, std::size_t(maxLine - answer.size()), 0);
        if (n > 0)
            answer.append(chunk, n);
        else if (n < 0 && errno == EINTR)
            continue;
        else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)
                 || !waitFor(fd, POLLIN, answering))
            return false;
    }
    return answer == wakeAnswer;
}

// A later start's connection, until it said its line, went away or kept silent too long.
class Peer : public QObject
{
public:
    explicit Peer(int socket, QObject *parent)
        : QObject(parent)
        , fd(socket)
        , notifier(new QSocketNotifier(qintptr(socket), QSocketNotifier::Read, this))
        , idle(new QTimer(this))
    {
        idle->setSingleShot(true);
        idle->start(idleMs);
    }
    ~Peer() override { shut(); }
    Peer(const Peer &) = delete;
    Peer &operator=(const Peer &) = delete;

    // Stops watching first: the number may be reused by the next connection at once.
    void shut()
    {
        notifier->setEnabled(false);
        idle->stop();
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    int fd;
    QByteArray said;
    QSocketNotifier *notifier;
    QTimer *idle;
};

} // namespace

struct SingleInstance::Server
{
    explicit Server(SingleInstance *instance)
        : owner(instance)
    { }
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    bool listen(const QString &folder, const QString &where);
    int bindPrivately(const QByteArray &inside);
    void acceptAll();
    bool read(Peer *peer);
    void drop(Peer *peer);

    SingleInstance *owner;
    int fd = -1;
    // The socket file we made, known by its file number: a file put there by someone else
    // since is not ours to remove.
    QByteArray path;
    dev_t device = 0;
    ino_t inode = 0;
    QSocketNotifier *notifier = nullptr;
    std::vector<Peer *> peers; // oldest first
};

// The claim may be given up from a slot called by one of our own notifiers: what they own
// goes later, through the event loop or with the owner.
SingleInstance::Server::~Server()
{
    if (notifier) {
        notifier->setEnabled(false);
        notifier->deleteLater();
    }
    if (fd >= 0) {
        struct stat now = {};
        if (::lstat(path.constData(), &now) == 0 && now.st_dev == device && now.st_ino == inode)
            ::unlink(path.constData());
        ::close(fd);
    }
    while (!peers.empty())
        drop(peers.front());
}

bool SingleInstance::Server::listen(const QString &folder, const QString &where)
{
    path = QFile::encodeName(where);
    sockaddr_un address {};
    if (!fillAddress(address, path)) {
        qCWarning(lcInstance) << "cannot listen on" << where << "the path is too long";
        return false;
    }
    // The socket is made, and given mode 0600, inside a new folder only we can enter, and only
    // then moved to its name: at no time can another user reach it, whatever the folder it
    // lives in allows and whatever the umask. The move also replaces, in one step, a socket
    // left by a copy that died; the lock says it is nobody's now.
    QByteArray nest = QFile::encodeName(folder) + "/.sock-XXXXXX";
    if (!::mkdtemp(nest.data())) {
        qCWarning(lcInstance) << "cannot listen on" << where << qt_error_string(errno);
        return false;
    }
    const QByteArray inside = nest + "/s";
    fd = bindPrivately(inside);
    if (fd >= 0 && ::rename(inside.constData(), path.constData()) != 0) {
        qCWarning(lcInstance) << "cannot listen on" << where << qt_error_string(errno);
        ::close(fd);
        fd = -1;
    }
    if (fd < 0)
        ::unlink(inside.constData());
    ::rmdir(nest.constData());
    if (fd < 0)
        return false;
    notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [this] { acceptAll(); });
    return true;
}

// The listening socket at `inside`, mode 0600, or -1.
int SingleInstance::Server::bindPrivately(const QByteArray &inside)
{
    sockaddr_un address {};
    const int made = fillAddress(address, inside) ? openSocket() : -1;
    struct stat bound = {};
    if (made < 0 || ::bind(made, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::chmod(inside.constData(), S_IRUSR | S_IWUSR) != 0
        || ::lstat(inside.constData(), &bound) != 0 || ::listen(made, SOMAXCONN) != 0) {
        qCWarning(lcInstance) << "cannot listen on" << QFile::decodeName(path)
                              << qt_error_string(errno);
        if (made >= 0)
            ::close(made);
        return -1;
    }
    device = bound.st_dev;
    inode = bound.st_ino;
    return made;
}

void SingleInstance::Server::acceptAll()
{
    while (true) {
        const int taken = acceptSocket(fd);
        if (taken < 0)
            return;
        if (!fromThisUser(taken)) {
            ::close(taken);
            continue;
        }
        if (peers.size() >= maxPeers)
            drop(peers.front());
        auto *peer = new Peer(taken, owner);
        peers.push_back(peer);
        QObject::connect(peer->notifier, &QSocketNotifier::activated, peer,
                         [this, peer] { read(peer); });
        QObject::connect(peer->idle, &QTimer::timeout, peer, [this, peer] { drop(peer); });
        // What came before the connection was taken. A wake may have ended the claim, and
        // this server with it; the notifier calls again for any still waiting.
        if (read(peer))
            return;
    }
}

// True when it woke the owner: this server may be gone then.
bool SingleInstance::Server::read(Peer *peer)
{
    while (!peer->said.contains('\n') && peer->said.size() < maxLine) {
        char chunk[maxLine];
        const ssize_t n = ::recv(peer->fd, chunk, std::size_t(maxLine - peer->said.size()), 0);
        if (n > 0) {
            peer->said.append(chunk, n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return false; // the rest is still on its way
        } else {
            drop(peer); // gone, or broken
            return false;
        }
    }
    const bool wake = peer->said.left(peer->said.indexOf('\n') + 1) == wakeMessage;
    if (wake)
        ::send(peer->fd, wakeAnswer.constData(), std::size_t(wakeAnswer.size()), sendFlags);
    drop(peer);
    // Last: whoever hears this may end the claim, and this server with it.
    if (wake)
        emit owner->activationRequested();
    return wake;
}

void SingleInstance::Server::drop(Peer *peer)
{
    std::erase(peers, peer);
    peer->shut();
    // Not at once: this may be called from the peer's own notifier or timer.
    peer->deleteLater();
}

bool SingleInstance::wakeRunning(int timeoutMs)
{
    sockaddr_un address {};
    if (!fillAddress(address, QFile::encodeName(serverPath()))) {
        // The running copy could not listen there either.
        qCWarning(lcInstance) << "cannot reach" << serverPath() << "the path is too long";
        return false;
    }
    // The running copy may still be starting: it takes the lock before it
    // listens.
    const QDeadlineTimer deadline(timeoutMs);
    while (true) {
        if (askToRaise(address, deadline))
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
}

#else

struct SingleInstance::Server
{
    explicit Server(SingleInstance *instance)
        : owner(instance)
        , local(new QLocalServer(instance))
    { }
    ~Server() { local->close(); }
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    bool listen(const QString &folder, const QString &where);

    SingleInstance *owner;
    QLocalServer *local;
};

bool SingleInstance::Server::listen(const QString &folder, const QString &where)
{
    Q_UNUSED(folder)
    local->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a copy that died; the lock says it is nobody's now.
    QLocalServer::removeServer(where);
    if (!local->listen(where)) {
        qCWarning(lcInstance) << "cannot listen on" << where << local->errorString();
        return false;
    }
    QObject::connect(local, &QLocalServer::newConnection, owner, [this] {
        while (QLocalSocket *socket = local->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            const auto answer = [this, socket] {
                if (!socket->canReadLine())
                    return;
                const QByteArray line = socket->readLine();
                if (line == wakeMessage) {
                    socket->write(wakeAnswer);
                    socket->flush();
                    emit owner->activationRequested();
                }
                socket->disconnectFromServer();
            };
            QObject::connect(socket, &QLocalSocket::readyRead, owner, answer);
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
                if (socket.readLine() == wakeAnswer)
                    return true;
            }
        }
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
}

#endif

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
    m_server = std::make_unique<Server>(this);
    // A copy that cannot listen still runs; later starts just cannot reach it.
    if (!m_server->listen(m_folder, serverPath()))
        m_server.reset();
    return true;
}

} // namespace shell
