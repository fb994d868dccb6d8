// SPDX-License-Identifier: MIT
// A writer process is killed at random moments while it changes bookmarks and
// notes; every time, the stores on disk must read back as lists the writer
// had fully written: the last one it finished, or the one it was writing.
// What the movie showed once a change had returned is what was on disk, and
// a kill leaves no temporary file but the one being written.
#include "booktest.h"

#include "book/store.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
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

// The lists as the movie shows them: bookmarks as page=title, notes as page=text.
QString shownBy(BookHarness &book)
{
    QStringList bookmarks;
    const QStringList pages = book.bookmarkPages();
    const QStringList titles = book.bookmarkTitles();
    for (int i = 0; i < pages.size(); ++i)
        bookmarks << pages.at(i) + QLatin1Char('=') + titles.value(i);
    return bookmarks.join(QLatin1Char('|')) + QLatin1Char('\t')
        + book.notes().join(QLatin1Char('|'));
}

// The same, read from a state of the two files.
QString listedIn(const QString &state)
{
    const QStringList parts = state.split(QLatin1Char('\t'));
    const QJsonObject bookmark = QJsonDocument::fromJson(parts.value(0).toUtf8())
                                     .object()
                                     .value(QLatin1String("bookmark"))
                                     .toObject();
    const QJsonObject note = QJsonDocument::fromJson(parts.value(1).toUtf8())
                                 .object()
                                 .value(QLatin1String("note"))
                                 .toObject();
    QStringList bookmarks, notes;
    const QJsonArray pages = bookmark.value(QLatin1String("page")).toArray();
    const QJsonArray titles = bookmark.value(QLatin1String("markNote")).toArray();
    for (int i = 0; i < bookmark.value(QLatin1String("counter")).toInt(); ++i)
        bookmarks << QString::number(pages.at(i).toInt()) + QLatin1Char('=')
                + titles.at(i).toString();
    const QJsonArray stored = note.value(QLatin1String("notes")).toArray();
    for (int i = 0; i < note.value(QLatin1String("counter")).toInt(); ++i) {
        const QJsonObject n = stored.at(i).toObject();
        notes << n.value(QLatin1String("page")).toString() + QLatin1Char('=')
                + n.value(QLatin1String("content")).toString();
    }
    return bookmarks.join(QLatin1Char('|')) + QLatin1Char('\t') + notes.join(QLatin1Char('|'));
}

// Files in the store folder other than the two stores.
QStringList othersIn(const QString &storeDirectory)
{
    QStringList names
        = QDir(storeDirectory).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.removeOne(QStringLiteral("b_B19980712007.json"));
    names.removeOne(QStringLiteral("n_B19980712007.json"));
    return names;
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
        // What the movie shows and what is on disk once the step has returned.
        const QByteArray line = "done " + QByteArray::number(i) + ' '
            + stateOf(storeDirectory).toUtf8() + '\x1f' + shownBy(book).toUtf8() + '\n';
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
    int leftovers = 0;
    for (int round = 0; round < rounds; ++round) {
        // What a writer killed long ago left: the next start must clear it away.
        const QString planted = QLatin1String(round % 2 ? "n" : "b")
            + QStringLiteral("_B19980712007.json.Lft%1").arg(round % 1000, 3, 10, QLatin1Char('0'));
        QDir().mkpath(stores);
        {
            QFile leftover(QDir(stores).filePath(planted));
            QVERIFY(leftover.open(QIODevice::WriteOnly));
            leftover.write("{\"bookmark\": ");
            QVERIFY(leftover.flush());
            QVERIFY(leftover.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-120),
                                         QFileDevice::FileModificationTime));
        }

        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Each start tidies away the planted leftover; one line each would only be noise.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                           QStringLiteral("ebook.movie.info=false"));
        writer.setProcessEnvironment(environment);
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
        // A line is only whole once its newline came: the kill may cut the last one short.
        QList<QByteArray> whole = out.split('\n');
        whole.removeLast();
        for (const QByteArray &line : std::as_const(whole)) {
            const QList<QByteArray> words = line.split(' ');
            const qsizetype shown = line.indexOf('\x1f');
            if (words.size() >= 3 && words.at(0) == "done" && shown > 0) {
                lastStep = words.at(1).toInt();
                const qsizetype from = words.at(0).size() + words.at(1).size() + 2;
                last = QString::fromUtf8(line.mid(from, shown - from));
                // A change the movie showed as done had reached the disk.
                QCOMPARE(listedIn(last), QString::fromUtf8(line.mid(shown + 1)));
            }
        }
        QVERIFY2(lastStep >= 0, "the writer reported no step");

        // Only the copy being written when the kill came may be left. Aged past a
        // minute, it must be gone once the next writer has opened the stores.
        const QStringList others = othersIn(stores);
        QVERIFY2(!others.contains(planted), "an old leftover survived the writer's start");
        QVERIFY2(others.size() <= 1, qPrintable(others.join(QLatin1Char(' '))));
        for (const QString &name : others) {
            QVERIFY2(
                QRegularExpression(QStringLiteral("^[bn]_B19980712007\\.json\\.[A-Za-z0-9]{6}$"))
                    .match(name)
                    .hasMatch(),
                qPrintable(name));
            QFile leftover(QDir(stores).filePath(name));
            QVERIFY(leftover.open(QIODevice::ReadWrite));
            QVERIFY(leftover.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-120),
                                         QFileDevice::FileModificationTime));
            ++leftovers;
        }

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
    qInfo("%d of %d kills fell between a write and its report, %d left a temporary file",
          endedOnTheNextList, rounds, leftovers);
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
