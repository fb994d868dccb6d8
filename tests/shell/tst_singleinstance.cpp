// SPDX-License-Identifier: MIT
// One running copy per user and book: later starts wake the first, a dead copy blocks nothing.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <vector>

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
    void otherUsersAndOtherBooksRunTheirOwn_data();
    void otherUsersAndOtherBooksRunTheirOwn();

private:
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
    static bool serving(QProcess &p)
    {
        return p.waitForReadyRead(10000) && p.readLine() == QByteArray("serving\n");
    }
    static int ended(QProcess &p)
    {
        const bool done = p.state() == QProcess::NotRunning || p.waitForFinished(15000);
        return done && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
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
    for (int i = 0; i < 2; ++i) {
        auto later = start(runtime.path());
        QCOMPARE(ended(*later), 0);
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
    QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-3 * 3600),
                             QFileDevice::FileModificationTime));
    lock.close();
    auto later = start(runtime.path());
    QCOMPARE(ended(*later), 0);
    QVERIFY(first->waitForReadyRead(5000) || first->canReadLine());
    QCOMPARE(first->readLine(), QByteArray("raised\n"));
    stop(*first);
}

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
    auto next = start(runtime.path());
    QVERIFY(serving(*next));
    auto later = start(runtime.path());
    QCOMPARE(ended(*later), 0);
    stop(*next);
}

void TestSingleInstance::otherUsersAndOtherBooksRunTheirOwn_data()
{
    QTest::addColumn<bool>("otherUser");
    QTest::addColumn<QString>("bookId");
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
    QVERIFY(serving(*second));
    stop(*second);
    stop(*first);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
