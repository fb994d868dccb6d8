// SPDX-License-Identifier: MIT
// What a local store finds at its place on disk that it cannot read, and what killed writers left
// beside it.
#include "movie/jsonwriter.h"
#include "movie/localstore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

using movie::LocalStore;

using namespace Qt::Literals::StringLiterals;

namespace {

// Runs a LocalStore against real files in a temporary folder and checks the bytes, inodes and
// names left on disk. Tests of existing content put it in place before constructing the store,
// then look at what was read, moved aside or removed. Changes go in through setValue and reach the
// disk with flush, so the file is examined only after a flush. Each disk test has its own folder,
// so nothing carries over between tests.
const QString storeName = QStringLiteral("n_B19980712007");
// The store is opened by its bare name, while the tests look for that name with ".json" added, so
// the two constants must change together.
const QString fileName = QStringLiteral("n_B19980712007.json");

// A failed check in here ends only this helper: the failure is recorded, but the calling test runs
// on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

void makeOld(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Two minutes back is well past the one-minute limit for leftovers. ReadWrite leaves the
    // content in place, and the time can only be set on an open file.
    QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-120),
                             QFileDevice::FileModificationTime));
}

} // namespace

class TestLocalStore : public QObject
{
    Q_OBJECT

private slots:
    // Test mode points the standard paths away from the user's real data, should anything under
    // test ask for them.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The store's own writer must give exactly Qt's compact text, so files
    // written before and after read alike and compare byte for byte.
    void writerMatchesQtsCompactText_data()
    {
        QTest::addColumn<QJsonObject>("object");
        // The 'z' keeps the halves apart: side by side, 0xD800 and 0xDC00 would form one valid
        // pair. Here neither half has a partner.
        QString lone;
        lone.append(QChar(0xD800));
        lone.append(QLatin1Char('z'));
        lone.append(QChar(0xDC00));
        QString controls;
        // The bound takes in U+0000 to U+0020: the 32 control characters, which JSON must escape,
        // and the space, which it need not.
        for (char16_t c = 0; c < 0x21; ++c)
            controls.append(QChar(c));
        // Values where number formatting tends to differ: 1e17 is given both as a double and as an
        // integer, the smallest qint64 cannot be negated within its type, infinity has no JSON
        // form, and 0.1 + 0.2 needs 17 digits to read back the same.
        const QJsonArray numbers {0,
                                  1,
                                  -1,
                                  2.5,
                                  -0.0,
                                  1e17,
                                  qint64(100000000000000000LL),
                                  1e-7,
                                  3.0e300,
                                  qint64(std::numeric_limits<qint64>::min()),
                                  std::numeric_limits<double>::infinity(),
                                  0.1 + 0.2};
        QTest::newRow("empty") << QJsonObject {};
        QTest::newRow("empty containers")
            << QJsonObject {{u"a"_s, QJsonArray {}},
                            {u"o"_s, QJsonObject {}},
                            {u"n"_s, QJsonArray {QJsonArray {}, QJsonObject {}}}};
        QTest::newRow("numbers") << QJsonObject {{u"n"_s, numbers}};
        QTest::newRow("literals") << QJsonObject {
            {u"t"_s, true}, {u"f"_s, false}, {u"z"_s, QJsonValue()}};
        QTest::newRow("text") << QJsonObject {
            {u"controls"_s, controls},
            {u"quotes \" and \\ in a key"_s, u"/\u007f\u00e9星河\U0001F320"_s},
            {u"halves"_s, lone},
            {QString(), QString()}};
        QJsonArray notes;
        // i * 0.5 alternates between whole and fractional numbers: 1 gives 0.5, 2 gives 1.
        for (int i = 0; i < 50; ++i)
            notes.append(
                QJsonObject {{u"page"_s, QString::number(i % 7)},
                             {u"content"_s, u"第%1則 \"筆記\"\n"_s.arg(i)},
                             {u"sub"_s, QJsonObject {{u"deep"_s, QJsonArray {i, i * 0.5}}}}});
        QTest::newRow("a store") << QJsonObject {{u"notes"_s, notes}, {u"counter"_s, 50}};
    }
    void writerMatchesQtsCompactText()
    {
        QFETCH(QJsonObject, object);
        // Qt's output is produced on the spot as the reference. Comparing bytes also catches a
        // different escape or number spelling that would parse to the same value.
        QCOMPARE(movie::toCompactJson(object),
                 QJsonDocument(object).toJson(QJsonDocument::Compact));
    }

    // A member's text given with its value is what the file holds for it, as it
    // is; once the value is set again without one, or the store is cleared, the
    // value is written out.
    void writtenTextLastsUntilTheValueChanges()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A file that cannot be opened gives an empty array, so it shows up as a mismatch in the
        // comparison that follows.
        const auto onDisk = [&] {
            QFile file(dir.filePath(fileName));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const auto qtText = [](const QJsonObject &object) {
            return QJsonDocument(object).toJson(QJsonDocument::Compact);
        };
        const QJsonObject list {{u"counter"_s, 1}, {u"notes"_s, QJsonArray {u"星"_s}}};
        const QJsonObject empty {{u"counter"_s, 0}, {u"notes"_s, QJsonArray {}}};
        LocalStore store(dir.path(), storeName);
        store.setValue(u"a"_s, 1);
        // The text disagrees with the value on purpose, a string against an object, so the file
        // shows which of the two was written.
        store.setValue(u"note"_s, list, QByteArrayLiteral("\"as given\""));
        store.setValue(u"z"_s, QJsonArray {true});
        QVERIFY(store.flush());
        QCOMPARE(onDisk(),
                 qtText({{u"a"_s, 1}, {u"note"_s, u"as given"_s}, {u"z"_s, QJsonArray {true}}}));
        // No text comes with this value; were the earlier one still remembered, the file would go
        // on saying "as given".
        store.setValue(u"note"_s, empty);
        QVERIFY(store.flush());
        QCOMPARE(onDisk(), qtText({{u"a"_s, 1}, {u"note"_s, empty}, {u"z"_s, QJsonArray {true}}}));
        // This text is never flushed. After the clear the same value is set without it, so only a
        // forgotten text lets the object itself reach the file, and "a" and "z" must be gone too.
        store.setValue(u"note"_s, list, QByteArrayLiteral("\"as given\""));
        store.clear();
        store.setValue(u"note"_s, list);
        QVERIFY(store.flush());
        QCOMPARE(onDisk(), qtText({{u"note"_s, list}}));
    }

    // The same bytes over an untouched file are not written again (a new
    // reader's empty lists are stored at every start); anything else is.
    void sameBytesOverAnUntouchedFileAreNotWrittenAgain()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(fileName);
        // The inode number tells whether the file was replaced, even by identical bytes. A failed
        // stat gives 0, which is why the first result is checked against 0: two failures would
        // otherwise compare equal.
        const auto inode = [&] {
            struct stat st
            {
            };
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t(0);
        };
        const auto read = [&] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QJsonObject empty {{u"counter"_s, 0}, {u"notes"_s, QJsonArray {}}};
        {
            // This store is destroyed at the end of the block, so the next one can know the
            // content only from the disk.
            LocalStore store(dir.path(), storeName);
            store.setValue(u"note"_s, empty);
            QVERIFY(store.flush());
        }
        const ino_t first = inode();
        QVERIFY(first != 0);
        {
            // A new run stores the same empty list: the file stays as it is.
            LocalStore store(dir.path(), storeName);
            store.setValue(u"note"_s, empty);
            QVERIFY(store.flush());
            QCOMPARE(inode(), first);
            QVERIFY(store.flush());
            QCOMPARE(inode(), first);
            // A changed value is written.
            store.setValue(u"note"_s, QJsonObject {{u"counter"_s, 1}});
            QVERIFY(store.flush());
            QVERIFY(inode() != first);
            QVERIFY(read().contains("\"counter\":1"));
            // Someone else changes the file: the store's own bytes go back.
            const QByteArray own = read();
            // Swapping 1 for 7 keeps the length, so the file's size does not give the change away.
            QByteArray other = own;
            other.replace("1", "7");
            writeFile(path, other);
            QFile changed(path);
            QVERIFY(changed.open(QIODevice::ReadWrite));
            // Five seconds ahead makes the modification time differ from that of the store's own
            // write, however quickly the test runs.
            QVERIFY(changed.setFileTime(QDateTime::currentDateTimeUtc().addSecs(5),
                                        QFileDevice::FileModificationTime));
            changed.close();
            // Nothing was set since the last flush, so the store has to notice the foreign change
            // by looking at the file.
            QVERIFY(store.flush());
            QCOMPARE(read(), own);
            // So does a file removed behind the store's back.
            QVERIFY(QFile::remove(path));
            QVERIFY(store.flush());
            QCOMPARE(read(), own);
        }
    }

    // Stores were once written indented: such a file reads as it was, and the
    // next change writes the whole store, all of its members kept.
    void anIndentedStoreReadsAndIsWrittenWhole()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QJsonObject notes {
            {u"counter"_s, 2},
            {u"notes"_s,
             QJsonArray {QJsonObject {{u"content"_s, u"織女"_s}, {u"page"_s, u"3"_s}},
                         QJsonObject {{u"content"_s, u"牛郎\n"_s}, {u"page"_s, u"12"_s}}}}};
        const QJsonObject before {{u"note"_s, notes}, {u"other"_s, u"kept"_s}};
        writeFile(dir.filePath(fileName), QJsonDocument(before).toJson(QJsonDocument::Indented));
        LocalStore store(dir.path(), storeName);
        QCOMPARE(store.data(), before);
        // Only "note" is set; "other" can reach the new file only from what was read out of the
        // indented one.
        store.setValue(u"note"_s, QJsonObject {{u"counter"_s, 0}, {u"notes"_s, QJsonArray {}}});
        QVERIFY(store.flush());
        QFile file(dir.filePath(fileName));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), R"({"note":{"counter":0,"notes":[]},"other":"kept"})");
    }

    void unreadableFileKeptAside_data()
    {
        // The kind picks the branch that prepares the file; a kind not named there falls through
        // to the one without read permission.
        QTest::addColumn<QString>("kind");
        QTest::newRow("not JSON") << QStringLiteral("garbage");
        QTest::newRow("empty file") << QStringLiteral("empty");
        QTest::newRow("a folder") << QStringLiteral("folder");
        QTest::newRow("a fifo") << QStringLiteral("fifo");
        QTest::newRow("no read permission") << QStringLiteral("unreadable");
    }

    // Whatever sits at the store's place and cannot be read goes aside unchanged; the store
    // starts empty and its first write does not land on it.
    void unreadableFileKeptAside()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(fileName);
        const QByteArray notes = "{\"note\": {\"counter\": 6}}";
        if (kind == QLatin1String("garbage")) {
            // Valid JSON up to the point where it breaks off, after a comma.
            writeFile(path, "{\"note\": {\"counter\": 6, ");
        } else if (kind == QLatin1String("empty")) {
            writeFile(path, {});
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
            // A file within the folder, to show later that the contents moved along with it.
            writeFile(path + QStringLiteral("/inside"), notes);
        } else if (kind == QLatin1String("fifo")) {
            // A plain open of a fifo for reading blocks until a writer appears, so a store that
            // tried it would hang the test.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        } else {
            if (::geteuid() == 0)
                QSKIP("root reads a file without read permission");
            writeFile(path, notes);
            QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        }
        const QFileInfo info(path);
        // Taken before the store exists, because afterwards the path no longer leads to the same
        // thing. For a fifo both isDir and isFile are false.
        const auto before
            = std::tuple(info.isDir(), info.isFile(), info.size(), info.permissions());

        // Has to come before the store is made. It also makes the test fail if no such warning is
        // given.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unreadable")));
        LocalStore store(dir.path(), storeName);
        QVERIFY(store.data().isEmpty());
        // Without QDir::System the listing would leave out the fifo.
        const QStringList aside
            = QDir(dir.path())
                  .entryList({fileName + QStringLiteral(".unreadable-*")},
                             QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        QCOMPARE(aside.size(), 1);
        const QFileInfo kept(dir.filePath(aside.first()));
        QVERIFY(std::tuple(kept.isDir(), kept.isFile(), kept.size(), kept.permissions()) == before);

        store.setValue(QStringLiteral("note"), QStringLiteral("new"));
        QVERIFY(store.flush());
        // For the folder and the fifo this shows that the write made a regular file in their
        // place.
        QVERIFY(QFileInfo(path).isFile());
        // A second store has to take the value from the disk, not from the first one's memory.
        LocalStore reread(dir.path(), storeName);
        QCOMPARE(reread.value(QStringLiteral("note")).toString(), QStringLiteral("new"));
        if (kind == QLatin1String("folder")) {
            QFile inside(kept.filePath() + QStringLiteral("/inside"));
            QVERIFY(inside.open(QIODevice::ReadOnly));
            QCOMPARE(inside.readAll(), notes);
        }
    }

    // Only temporary copies of this store's own file, and only those older than a minute: a
    // younger one may be another book's write still going on.
    void leftoversRemovedAtStart()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Each entry that stays breaks one condition for removal: too young, five characters after
        // the dot where six are needed, a file kept aside as unreadable, another store's name, or
        // an unrelated file.
        const struct
        {
            QString name;
            bool old;
            bool removed;
        } files[] = {
            {fileName + QStringLiteral(".AbCdEf"), true, true},
            {fileName + QStringLiteral(".Qx7pLm"), true, true},
            {fileName + QStringLiteral(".GhIjKl"), false, false},
            {fileName + QStringLiteral(".AbCdE"), true, false},
            {fileName + QStringLiteral(".unreadable-20260101T000000000"), true, false},
            {QStringLiteral("b_B19980712007.json.AbCdEf"), true, false},
            {QStringLiteral("keep.txt"), true, false},
        };
        // The store's real file lies among the leftovers and must survive with its content
        // readable.
        writeFile(dir.filePath(fileName), "{\"note\": \"kept\"}");
        for (const auto &file : files) {
            writeFile(dir.filePath(file.name), "{");
            if (file.old)
                makeOld(dir.filePath(file.name));
        }

        LocalStore store(dir.path(), storeName);
        QCOMPARE(store.value(QStringLiteral("note")).toString(), QStringLiteral("kept"));
        // Existing and expected to be removed must differ: a file marked removed passes only when
        // it is gone, the others only when they are still there.
        for (const auto &file : files)
            QVERIFY2(QFile::exists(dir.filePath(file.name)) != file.removed, qPrintable(file.name));
    }
};

// No window system is needed, as only a core application is created.
QTEST_GUILESS_MAIN(TestLocalStore)

#include "tst_localstore.moc"
