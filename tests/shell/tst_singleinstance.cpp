// SPDX-License-Identifier: MIT
// One running copy per user and book: later starts wake the first, a dead copy blocks nothing.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifndef MSG_NOSIGNAL
// Where the flag exists, sending to a connection the other side has closed returns an error
// instead of raising SIGPIPE, which would end the test program. Elsewhere 0 leaves the call as it
// is.
#define MSG_NOSIGNAL 0
#endif

namespace {

// The socket's file name in the runtime folder; the lock beside it has the same name with ".lock"
// added.
const QString book = QStringLiteral("tarquel-ebook-B19980712007");

// A client of our own on the running copy's socket, to say what no later start would.
int connectTo(const QString &path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // One byte must stay free for the closing NUL, which the zeroed address supplies. With the 108
    // bytes Linux has here, a path of 107 still fits and one of 108 is refused.
    if (name.size() >= qsizetype(sizeof address.sun_path))
        return -1;
    memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    // The caller owns the descriptor and closes it; -1 means the path was too long or nobody took
    // the connection.
    return fd;
}

// All the running copy says before it closes the connection; "open" when it keeps it open
// past `ms`.
QByteArray answerOf(int fd, int ms)
{
    QByteArray said;
    pollfd watched {fd, POLLIN, 0};
    // The wait starts anew with each piece, so `ms` limits a silence and not the whole answer. An
    // answer on a connection that then stays open comes out as "ok\nopen".
    while (poll(&watched, 1, ms) > 0) {
        char chunk[64];
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return said;
        said.append(chunk, n);
    }
    return said + "open";
}

} // namespace

// Copies of the book as separate processes, each with the runtime folder of
// the user it runs as.
class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void aSecondStartWakesTheFirstAndEnds();
    void aBookOpenForHoursKeepsItsClaim();
    void startsAtOnceLeaveOneCopy();
    void aCopyThatDiedDoesNotBlockTheNext();
    void aCopyThatEndsTakesOnlyItsOwnSocket_data();
    void aCopyThatEndsTakesOnlyItsOwnSocket();
    void silentAndStrangeClientsWakeNothing();
    void theSocketIsTheUsersAlone();
    void anotherUserIsNotHeard();
    void aFolderTooDeepForASocketStillRuns();
    void otherUsersAndOtherBooksRunTheirOwn_data();
    void otherUsersAndOtherBooksRunTheirOwn();

private:
    // The runtime folder stands in for the user: copies given the same one belong together.
    // Returns without waiting, so follow it with serving() or ended() to learn what became of the
    // copy.
    std::unique_ptr<QProcess> start(const QString &runtime,
                                    const QString &bookId = QStringLiteral("B19980712007"))
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(INSTANCE_PROBE), {bookId});
        return p;
    }
    // Also takes the line out of the output, so the next read begins with what the copy said after
    // it.
    static bool serving(QProcess &p)
    {
        return p.waitForReadyRead(10000) && p.readLine() == QByteArray("serving\n");
    }
    // The state is looked at first, because waitForFinished() returns false for a process that is
    // already over. Gives -1 for a crash or a timeout, which no expected exit code matches.
    static int ended(QProcess &p)
    {
        const bool done = p.state() == QProcess::NotRunning || p.waitForFinished(15000);
        return done && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    // A kill gives the copy no chance to tidy up, so its lock and socket remain until the
    // temporary folder goes. Use "quit" where its own clean-up matters.
    static void stop(QProcess &p)
    {
        p.kill();
        p.waitForFinished();
    }
};

void TestSingleInstance::aSecondStartWakesTheFirstAndEnds()
{
    QTemporaryDir runtime;
    auto first = start(runtime.path());
    QVERIFY(serving(*first));
    // Twice, as the first copy has to go on listening after it was woken once.
    for (int i = 0; i < 2; ++i) {
        auto later = start(runtime.path());
        QCOMPARE(ended(*later), 0);
        // waitForReadyRead() reports only new data; a line that has already come in is found by
        // canReadLine().
        QVERIFY(first->waitForReadyRead(5000) || first->canReadLine());
        QCOMPARE(first->readLine(), QByteArray("raised\n"));
    }
    QCOMPARE(first->state(), QProcess::Running);
    stop(*first);
}

void TestSingleInstance::aBookOpenForHoursKeepsItsClaim()
{
    QTemporaryDir runtime;
    auto first = start(runtime.path());
    QVERIFY(serving(*first));
    QFile lock(runtime.filePath(QStringLiteral("tarquel-ebook-B19980712007.lock")));
    QVERIFY(lock.open(QIODevice::ReadWrite));
    // Sets the lock's time three hours back while its holder lives. If age alone made a lock
    // stale, the later start would take it over and serve instead of ending with 0.
    QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-3 * 3600),
                             QFileDevice::FileModificationTime));
    lock.close();
    auto later = start(runtime.path());
    QCOMPARE(ended(*later), 0);
    QVERIFY(first->waitForReadyRead(5000) || first->canReadLine());
    QCOMPARE(first->readLine(), QByteArray("raised\n"));
    stop(*first);
}

// Any of the four may win, so the test first waits for three to end and then looks for the one
// still running. That one must have been woken once by each of the others.
void TestSingleInstance::startsAtOnceLeaveOneCopy()
{
    QTemporaryDir runtime;
    std::vector<std::unique_ptr<QProcess>> copies;
    for (int i = 0; i < 4; ++i)
        copies.push_back(start(runtime.path()));
    const auto finished = [&copies] {
        return std::count_if(copies.begin(), copies.end(),
                             [](const auto &p) { return p->state() == QProcess::NotRunning; });
    };
    // The retrying compare runs the event loop, through which the processes' states are brought up
    // to date.
    QTRY_COMPARE_WITH_TIMEOUT(finished(), 3, 15000);
    QProcess *runner = nullptr;
    int handedOver = 0;
    for (auto &p : copies) {
        if (p->state() == QProcess::NotRunning) {
            QCOMPARE(ended(*p), 0);
            ++handedOver;
        } else {
            runner = p.get();
        }
    }
    QVERIFY(runner);
    QCOMPARE(handedOver, 3);
    QByteArray said = runner->readAll();
    // The three lines may arrive together or apart, so output is gathered until they are all in or
    // five seconds bring nothing.
    while (said.count("raised") < 3 && runner->waitForReadyRead(5000))
        said += runner->readAll();
    QCOMPARE(said, QByteArray("serving\nraised\nraised\nraised\n"));
    stop(*runner);
}

void TestSingleInstance::aCopyThatDiedDoesNotBlockTheNext()
{
    QTemporaryDir runtime;
    auto first = start(runtime.path());
    QVERIFY(serving(*first));
    stop(*first); // killed: its lock and socket stay behind
    QVERIFY(QFile::exists(runtime.filePath(QStringLiteral("tarquel-ebook-B19980712007.lock"))));
    QVERIFY(QFileInfo::exists(runtime.filePath(book)));
    auto next = start(runtime.path());
    // Serving is not enough: the later start below must also reach this copy, so the dead one's
    // socket has to have been replaced by a live one.
    QVERIFY(serving(*next));
    auto later = start(runtime.path());
    QCOMPARE(ended(*later), 0);
    stop(*next);
}

void TestSingleInstance::aCopyThatEndsTakesOnlyItsOwnSocket_data()
{
    QTest::addColumn<bool>("replaced");
    QTest::newRow("its own") << false;
    QTest::newRow("put there by someone else since") << true;
}

void TestSingleInstance::aCopyThatEndsTakesOnlyItsOwnSocket()
{
    QFETCH(bool, replaced);
    QTemporaryDir runtime;
    auto first = start(runtime.path());
    QVERIFY(serving(*first));
    const QString socketPath = runtime.filePath(book);
    if (replaced) {
        QFile other(runtime.filePath(QStringLiteral("other")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        // rename() swaps a plain file in over the socket in one step. The path stays the same, but
        // what lies there is no longer what the copy made.
        QCOMPARE(rename(QFile::encodeName(other.fileName()).constData(),
                        QFile::encodeName(socketPath).constData()),
                 0);
    }
    // Ends the copy in the ordinary way, so that its own clean-up runs.
    first->write("quit\n");
    QCOMPARE(ended(*first), 0);
    // With its own socket in place nothing may be left; with the other file there, that file must
    // survive. The lock goes in both cases.
    QCOMPARE(QFileInfo::exists(socketPath), replaced);
    QVERIFY(!QFileInfo::exists(runtime.filePath(book + QStringLiteral(".lock"))));
}

void TestSingleInstance::silentAndStrangeClientsWakeNothing()
{
    QTemporaryDir runtime;
    auto first = start(runtime.path());
    QVERIFY(serving(*first));
    const QString socketPath = runtime.filePath(book);
    // More silent connections than the running copy keeps open at once.
    std::vector<int> silent;
    // These stay connected and say nothing while the rest of the test runs, so the others have to
    // get through beside them.
    for (int i = 0; i < 12; ++i) {
        silent.push_back(connectTo(socketPath));
        QVERIFY(silent.back() >= 0);
    }
    // Near misses: a carriage return, a letter too many, an empty line before the right one, and
    // 100 bytes with no line end. Only "raise\n" as the first line counts.
    const QByteArray strange[]
        = {"hello\n", "raise\r\n", "raised\n", "\nraise\n", QByteArray(100, 'r')};
    for (const QByteArray &line : strange) {
        const int fd = connectTo(socketPath);
        QVERIFY(fd >= 0);
        QCOMPARE(send(fd, line.constData(), std::size_t(line.size()), MSG_NOSIGNAL), line.size());
        // Empty means closed without a word; a connection left standing for three seconds would
        // give "open".
        QCOMPARE(answerOf(fd, 3000), QByteArray());
        close(fd);
    }
    // A line cut short by the end of the connection is no line either.
    const int cut = connectTo(socketPath);
    QCOMPARE(send(cut, "raise", 5, MSG_NOSIGNAL), 5);
    // Ends only the sending side, so an answer could still come back and be noticed.
    shutdown(cut, SHUT_WR);
    QCOMPARE(answerOf(cut, 3000), QByteArray());
    close(cut);
    // The line in pieces is heard.
    const int slow = connectTo(socketPath);
    QCOMPARE(send(slow, "ra", 2, MSG_NOSIGNAL), 2);
    // The pause lets "ra" arrive alone, so the copy has to keep it until the rest of the line
    // comes.
    QTest::qWait(100);
    QCOMPARE(send(slow, "ise\n", 4, MSG_NOSIGNAL), 4);
    QCOMPARE(answerOf(slow, 3000), QByteArray("ok\n"));
    close(slow);
    QVERIFY(first->waitForReadyRead(5000) || first->canReadLine());
    QCOMPARE(first->readLine(), QByteArray("raised\n"));
    // A later start gets through at once, the silent ones still connected.
    auto later = start(runtime.path());
    QCOMPARE(ended(*later), 0);
    QVERIFY(first->waitForReadyRead(5000) || first->canReadLine());
    QCOMPARE(first->readLine(), QByteArray("raised\n"));
    // Every silent one is closed in the end, without a word.
    for (int fd : silent) {
        QCOMPARE(answerOf(fd, 10000), QByteArray());
        close(fd);
    }
    // Both rightful wakes have been read by now, so one more "raised" could only come from a
    // client that should not have been heard.
    QVERIFY(!first->waitForReadyRead(200));
    QCOMPARE(first->readAll(), QByteArray());
    stop(*first);
}

// Uses lstat(), so a link at that path would not pass for the socket it points to. The listing
// needs QDir::System to show sockets, and comes sorted by name, which puts the lock second.
void TestSingleInstance::theSocketIsTheUsersAlone()
{
    QTemporaryDir runtime;
    auto first = start(runtime.path());
    QVERIFY(serving(*first));
    struct stat made = {};
    QCOMPARE(lstat(QFile::encodeName(runtime.filePath(book)).constData(), &made), 0);
    QVERIFY(S_ISSOCK(made.st_mode));
    // The mask takes in the set-id and sticky bits too, so the mode must be exactly 0600.
    QCOMPARE(made.st_mode & 07777, mode_t(S_IRUSR | S_IWUSR));
    // Nothing made on the way to it is left behind.
    QCOMPARE(QDir(runtime.path())
                 .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({book, book + QStringLiteral(".lock")}));
    stop(*first);
}

void TestSingleInstance::anotherUserIsNotHeard()
{
    if (geteuid() != 0)
        QSKIP("needs root, to speak as another user");
    QTemporaryDir runtime;
    auto first = start(runtime.path());
    QVERIFY(serving(*first));
    // Opened up, as a folder others can reach would leave it, so the only guard left is the
    // running copy asking who is on the line.
    const QByteArray socketPath = QFile::encodeName(runtime.filePath(book));
    QCOMPARE(chmod(QFile::encodeName(runtime.path()).constData(), 0755), 0);
    QCOMPARE(chmod(socketPath.constData(), 0666), 0);
    const pid_t child = fork();
    QVERIFY(child >= 0);
    // The group is changed first, for once setuid() has given up root, setgid() would be refused.
    // The exit code tells the parent how far the child got: 3 it could not change user, 2 not
    // connect, 1 it was answered, 0 the connection closed without an answer.
    if (child == 0) {
        // Only calls that are safe in a child of a process with threads.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(3);
        const int fd = connectTo(runtime.filePath(book));
        if (fd < 0)
            _exit(2);
        (void)!send(fd, "raise\n", 6, MSG_NOSIGNAL);
        char answer[8];
        _exit(recv(fd, answer, sizeof answer, 0) > 0 ? 1 : 0);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QVERIFY(!first->waitForReadyRead(500));
    stop(*first);
}

void TestSingleInstance::aFolderTooDeepForASocketStillRuns()
{
    QTemporaryDir base;
    // 120 characters are allowed as one folder name, but already exceed the 108 bytes a socket
    // address holds on Linux.
    const QString runtime = base.filePath(QString(120, QLatin1Char('d')));
    QVERIFY(QDir().mkpath(runtime));
    QVERIFY(QFile::setPermissions(
        runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    auto first = start(runtime);
    QVERIFY(serving(*first));
    // Still the one copy: a later start finds it cannot be woken, and ends.
    auto later = start(runtime);
    // Code 1 sets this apart from the 0 of a start that woke the first copy: the claim was seen to
    // be taken, but there was no socket to speak to.
    QCOMPARE(ended(*later), 1);
    QCOMPARE(first->state(), QProcess::Running);
    stop(*first);
}

void TestSingleInstance::otherUsersAndOtherBooksRunTheirOwn_data()
{
    QTest::addColumn<bool>("otherUser");
    QTest::addColumn<QString>("bookId");
    // Another user is played by a second runtime folder; the processes themselves run under the
    // same account.
    QTest::newRow("another user, same book") << true << "B19980712007";
    QTest::newRow("same user, another book") << false << "B20010101001";
}

void TestSingleInstance::otherUsersAndOtherBooksRunTheirOwn()
{
    QFETCH(bool, otherUser);
    QFETCH(QString, bookId);
    QTemporaryDir mine, theirs;
    auto first = start(mine.path());
    QVERIFY(serving(*first));
    auto second = start(otherUser ? theirs.path() : mine.path(), bookId);
    // The second copy must serve by itself while the first still runs, neither handing over nor
    // being held back by its lock.
    QVERIFY(serving(*second));
    stop(*second);
    stop(*first);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
