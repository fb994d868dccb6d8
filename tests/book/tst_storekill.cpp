// A writer process is killed at random moments while it changes bookmarks and
// notes; every time, the stores on disk must read back as lists the writer
// had fully written: the last one it finished, or the one it was writing.
#include "booktest.h"

#include "book/store.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>
#include <cstdio>

using testing::BookHarness;

namespace {

// The writer's operations, derived from the step number alone, so the test
// can tell what each step was.
struct Step
{
    enum Kind { AddBookmark, DeleteBookmark, AddNote, DeleteNote } kind;
    int page;
};

Step stepFor(int i, int bookmarks, int notes)
{
    const int page = 1 + (i * 7) % 48;
    switch (i % 4) {
    case 0:
        return {bookmarks >= 12 ? Step::DeleteBookmark : Step::AddBookmark, page};
    case 1:
        return {Step::AddNote, page};
    case 2:
        return {bookmarks > 0 && i % 8 == 2 ? Step::DeleteBookmark : Step::AddBookmark, page};
    default:
        return {notes > 6 ? Step::DeleteNote : Step::AddNote, page};
    }
}

// The two store files as they are on disk, compacted, joined by a tab.
QString stateOf(const QString &storeDirectory)
{
    QStringList parts;
    for (const char *name : {"b_B19980712007.json", "n_B19980712007.json"}) {
        QFile f(QDir(storeDirectory).filePath(QString::fromLatin1(name)));
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("missing ") + QString::fromLatin1(name);
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
        if (!doc.isObject())
            return QStringLiteral("broken ") + QString::fromLatin1(name);
        parts << QString::fromUtf8(QJsonDocument(doc.object()).toJson(QJsonDocument::Compact));
    }
    return parts.join(QLatin1Char('\t'));
}

void writeState(const QString &storeDirectory, const QString &state)
{
    QDir().mkpath(storeDirectory);
    const QStringList parts = state.split(QLatin1Char('\t'));
    const char *names[] = {"b_B19980712007.json", "n_B19980712007.json"};
    for (int i = 0; i < 2; ++i) {
        QFile f(QDir(storeDirectory).filePath(QString::fromLatin1(names[i])));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(parts.value(i).toUtf8());
    }
}

// Step i of the writer, on whatever lists the book holds.
void applyStep(BookHarness &book, int i)
{
    const int bookmarks = book.get(QStringLiteral("/bookmarkList.counter")).toInt();
    const int notes = book.get(QStringLiteral("/EBookNote.counter")).toInt();
    const Step step = stepFor(i, bookmarks, notes);
    switch (step.kind) {
    case Step::AddBookmark:
        book.addBookmark(QString::number(step.page), QStringLiteral("書籤 %1").arg(i));
        break;
    case Step::DeleteBookmark:
        book.set(QStringLiteral("index"), QString::number(i % bookmarks));
        book.call(QStringLiteral("deleteBookmark"));
        break;
    case Step::AddNote:
        book.addNote(
            QString::number(step.page),
            QStringLiteral("第 %1 則註解，寫得長一些好讓寫入花點時間。").arg(i).repeated(4));
        break;
    case Step::DeleteNote:
        book.set(QStringLiteral("index"), QString::number(i % notes));
        book.call(QStringLiteral("deleteNote"));
        break;
    }
}

int runWriter(const QString &storeDirectory)
{
    BookHarness book(storeDirectory);
    if (!book.loaded)
        return 2;
    for (int i = 0;; ++i) {
        applyStep(book, i);
        // What is on disk once the step has returned.
        const QByteArray line
            = "done " + QByteArray::number(i) + ' ' + stateOf(storeDirectory).toUtf8() + '\n';
        fwrite(line.constData(), 1, size_t(line.size()), stdout);
        fflush(stdout);
    }
}

} // namespace

class TestStoreKill : public QObject
{
    Q_OBJECT
private slots:
    void killedWritersNeverLeaveATornStore();
};

void TestStoreKill::killedWritersNeverLeaveATornStore()
{
    QTemporaryDir dir;
    const QString stores = dir.filePath(QStringLiteral("stores"));
    const int rounds = 150;
    int endedOnTheNextList = 0;
    for (int round = 0; round < rounds; ++round) {
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--writer"), stores});
        QVERIFY(writer.waitForStarted());
        // Let it write for a random while, then kill it mid-flight.
        QByteArray out;
        const int lines = 1 + int(QRandomGenerator::global()->bounded(25));
        while (out.count('\n') < lines && writer.state() == QProcess::Running) {
            writer.waitForReadyRead(5000);
            out += writer.readAllStandardOutput();
        }
        writer.kill();
        writer.waitForFinished();
        out += writer.readAllStandardOutput();

        int lastStep = -1;
        QString last;
        for (const QByteArray &line : out.split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.size() >= 3 && words.at(0) == "done") {
                lastStep = words.at(1).toInt();
                last = QString::fromUtf8(line.mid(words.at(0).size() + words.at(1).size() + 2));
            }
        }
        QVERIFY2(lastStep >= 0, "the writer reported no step");
        const QString onDisk = stateOf(stores);
        if (onDisk == last)
            continue;
        // Not the last list it finished: then the whole next one, which the
        // writer had written but not yet reported.
        const QString scratch = dir.filePath(QStringLiteral("scratch%1").arg(round));
        writeState(scratch, last);
        {
            BookHarness model(scratch);
            QVERIFY(model.loaded);
            applyStep(model, lastStep + 1);
        }
        QCOMPARE(onDisk, stateOf(scratch));
        ++endedOnTheNextList;
    }
    qInfo("%d of %d kills fell between a write and its report", endedOnTheNextList, rounds);
}

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--writer") == 0)
        return runWriter(QString::fromLocal8Bit(argv[2]));
    QStandardPaths::setTestModeEnabled(true);
    TestStoreKill test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_storekill.moc"
