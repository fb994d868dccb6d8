// SPDX-License-Identifier: MIT
// The bookmark and note store when its files cannot be written, what each
// label tells the shell, and stores from elsewhere that hold too much.
#include "booktest.h"

#include "book/store.h"
#include "book/tabcolumn.h"
#include "movie/jsonwriter.h"
#include "movie/keycodes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using testing::BookHarness;

namespace {

// A folder without write permission stops only a user who is not root, and
// only where folder permissions bind at all.
bool folderPermissionsHold()
{
#ifdef Q_OS_UNIX
    return ::geteuid() != 0;
#else
    return false;
#endif
}

} // namespace

// Qt Test runs each private slot as a test, with the slot of the same name plus _data supplying
// its rows. init() and cleanup() run around each row, so a row starts with a fresh folder and a
// fresh book and may wreck both.
class TestStore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aFailedWriteChangesNothing_data();
    void aFailedWriteChangesNothing();
    void theResultSaysWhatTheLabelDid_data();
    void theResultSaysWhatTheLabelDid();
    void listsPastTheLimitAreSetAside_data();
    void listsPastTheLimitAreSetAside();
    void noteOrderFollowsTheReference_data();
    void noteOrderFollowsTheReference();

private:
    // The ways a write can be made to fail. The rows carry the value as an int column, and the
    // test casts it back to Fault.
    enum Fault { FileIsAFolder, FolderIsAFile, FolderReadOnly };

    // A folder inside the temporary one rather than the temporary one itself, so a row can delete
    // it, put a file in its place or take its permissions away. Needs m_tmp to be set.
    QString stores() const { return m_tmp->filePath(QStringLiteral("stores")); }
    // The prefix picks the store: "b_" holds the bookmarks and "n_" the notes. With "b_" the path
    // ends in /b_B19980712007.json.
    QString storeFile(const char *prefix) const
    {
        return stores() + QStringLiteral("/%1B19980712007.json").arg(QLatin1String(prefix));
    }
    // Holds what the last store label reported, so it has to be read before another label runs.
    QString result() { return m_book->get(QStringLiteral("storeResult")); }
    // Pages of the tabs shown beside the open spread, left column first.
    QList<int> shownTabs()
    {
        QList<int> pages;
        // The order of the two names puts the left column first in the result. Slots are counted
        // from 1, and hidden ones are skipped, so a tab that has gone shortens the list.
        for (const char *name : {"lbookmark1", "rbookmark1"}) {
            book::TabColumn *column = m_book->root()->allBook()->tabColumn(QLatin1String(name));
            for (int i = 1; i <= column->slotCount(); ++i) {
                if (column->slot(i)->isVisible())
                    pages << column->slot(i)->page();
            }
        }
        return pages;
    }
    // Breaks both store files in one way; mends them with what they held.
    void breakStores(Fault fault);
    void mendStores(Fault fault);

    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<BookHarness> m_book;
    // What breakStores() read from the files, for mendStores() to write back: bookmarks at 0,
    // notes at 1. Both functions list the prefixes in that order and must keep doing so.
    QByteArray m_saved[2];
};

void TestStore::initTestCase()
{
    // Points the standard locations at Qt's test folders, so a run does not touch the user's own
    // settings and data.
    QStandardPaths::setTestModeEnabled(true);
}

// The temporary folder comes first because stores() builds its path from it. If the check on the
// harness fails here, Qt Test does not run the test function for that row.
void TestStore::init()
{
    m_tmp = std::make_unique<QTemporaryDir>();
    m_book = std::make_unique<BookHarness>(stores());
    QVERIFY(m_book->loaded);
}

// The book goes first, while its folder is still there. Write permission is then given back,
// because a row that stopped before mendStores() would leave a folder whose files the temporary
// folder could not delete. Resetting a book that the test has already closed does nothing.
void TestStore::cleanup()
{
    m_book.reset();
    QFile::setPermissions(stores(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_tmp.reset();
}

// Saves the bytes of both stores before it damages anything, since two of the three faults delete
// the files. Both files must exist by then, so the test adds a bookmark and a note first.
void TestStore::breakStores(Fault fault)
{
    const char *prefixes[] = {"b_", "n_"};
    for (int i = 0; i < 2; ++i) {
        QFile f(storeFile(prefixes[i]));
        QVERIFY(f.open(QIODevice::ReadOnly));
        m_saved[i] = f.readAll();
    }
    switch (fault) {
    case FileIsAFolder:
        // The name has to be free before mkdir can take it. A folder under the store's own name
        // cannot be opened for writing as a file.
        for (const char *prefix : prefixes) {
            QVERIFY(QFile::remove(storeFile(prefix)));
            QVERIFY(QDir().mkdir(storeFile(prefix)));
        }
        break;
    // Takes the whole folder away and creates an empty file at its path, so no path below it can
    // be opened. The braces end the life of f inside this case; without them the jump to the next
    // label would cross its initialization.
    case FolderIsAFile: {
        QVERIFY(QDir(stores()).removeRecursively());
        QFile f(stores());
        QVERIFY(f.open(QIODevice::WriteOnly));
        break;
    }
    case FolderReadOnly:
        // Read and execute stay, so the stores can still be opened for reading. On Unix the
        // folder's write permission governs creating, renaming and removing entries, not writing
        // into a file that exists, so a store that wrote in place would not fail here.
        QVERIFY(QFile::setPermissions(stores(), QFile::ReadOwner | QFile::ExeOwner));
        break;
    }
}

// Takes the same fault that was given to breakStores(), because each case undoes exactly what that
// one did.
void TestStore::mendStores(Fault fault)
{
    const char *prefixes[] = {"b_", "n_"};
    switch (fault) {
    case FileIsAFolder:
        for (const char *prefix : prefixes)
            QVERIFY(QDir().rmdir(storeFile(prefix)));
        break;
    case FolderIsAFile:
        QVERIFY(QFile::remove(stores()));
        QVERIFY(QDir().mkdir(stores()));
        break;
    case FolderReadOnly:
        QVERIFY(QFile::setPermissions(stores(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        return; // the files were never touched
    }
    // The folder is usable again but the files are gone, so opening for writing creates them. Each
    // QFile closes at the end of its pass, which puts the bytes on disk before the book writes
    // next.
    for (int i = 0; i < 2; ++i) {
        QFile f(storeFile(prefixes[i]));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(m_saved[i]);
    }
}

void TestStore::aFailedWriteChangesNothing_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("index");
    const std::pair<Fault, const char *> faults[] = {{FileIsAFolder, "file is a folder"},
                                                     {FolderIsAFile, "folder is a file"},
                                                     {FolderReadOnly, "folder read-only"}};
    // Each label with the index it is given. With notes and bookmarks on pages 5 and 13, index 1
    // names the entry for page 13 and index 0 the one for page 5, so the deletes and the edit have
    // a real target and only the write can stop them.
    const char *labels[][2]
        = {{"addBookmark", ""}, {"deleteBookmark", "1"}, {"deleteAllBookmark", ""}, {"addNote", ""},
           {"editNote", "0"},   {"deleteNote", "1"},     {"deleteAllNote", ""}};
    // Seven labels for each of the first two faults and two for the read-only folder make sixteen
    // rows, named like "file is a folder, addNote".
    for (const auto &[fault, faultName] : faults) {
        for (const auto &label : labels) {
            // Permissions take one row per store: the rest is the same path.
            if (fault == FolderReadOnly && QByteArray(label[0]) != "addBookmark"
                && QByteArray(label[0]) != "editNote")
                continue;
            QTest::addRow("%s, %s", faultName, label[0])
                << int(fault) << QString::fromLatin1(label[0]) << QString::fromLatin1(label[1]);
        }
    }
}

// Fills both stores, breaks them, runs one label and checks that neither memory nor screen moved.
// Then it mends the stores, makes one more change of each kind and reads the result with a second
// book.
void TestStore::aFailedWriteChangesNothing()
{
    QFETCH(int, fault);
    QFETCH(QString, label);
    QFETCH(QString, index);
    if (fault == FolderReadOnly && !folderPermissionsHold())
        QSKIP("folder permissions do not stop this user (root) from writing");
    m_book->player.keyPress(movie::keycode::Right);
    m_book->settle();
    m_book->turnTo(8); // pages 12 and 13
    m_book->addBookmark(QStringLiteral("5"), QStringLiteral("五"));
    m_book->addBookmark(QStringLiteral("13"), QStringLiteral("十三"));
    m_book->addNote(QStringLiteral("5"), QStringLiteral("north"));
    m_book->addNote(QStringLiteral("13"), QStringLiteral("south"));
    // The state that must survive the failed label. The tabs are checked here too, so that the
    // same check after the failure compares with a known start.
    const QStringList pages = m_book->bookmarkPages(), titles = m_book->bookmarkTitles(),
                      notes = m_book->notes();
    QCOMPARE(shownTabs(), (QList<int> {5, 13}));

    breakStores(Fault(fault));
    // All three inputs are set for every label, so one path serves all rows. Page 12 has neither a
    // bookmark nor a note, so an add would go through but for the failing write; page 5 would be
    // turned down as already present.
    m_book->set(QStringLiteral("inputPage"), QStringLiteral("12"));
    m_book->set(QStringLiteral("inputContent"), QStringLiteral("lost"));
    m_book->set(QStringLiteral("index"), index);
    QVERIFY(m_book->call(label));
    // A result of its own for a failed write, apart from the "refused", "exists" and "full" that
    // an unsuitable request gets.
    QCOMPARE(result(), QStringLiteral("unsaved"));
    // What the shell and the reader see is what is on disk.
    QCOMPARE(m_book->bookmarkPages(), pages);
    QCOMPARE(m_book->bookmarkTitles(), titles);
    QCOMPARE(m_book->notes(), notes);
    QCOMPARE(shownTabs(), (QList<int> {5, 13}));

    // Once the store can be written again, the next change carries only
    // itself, not the one that failed.
    mendStores(Fault(fault));
    // Had the failed change stayed in memory, this write would carry it to disk. After a failed
    // add for page 12, the next book would then list page 12 beside 5, 13 and 30.
    m_book->addBookmark(QStringLiteral("30"), QStringLiteral("卅"));
    m_book->addNote(QStringLiteral("30"), QStringLiteral("east"));
    // This is the result of the note alone, as it was added last. That the bookmark was saved as
    // well shows when the next book reads it.
    QCOMPARE(result(), QStringLiteral("saved"));
    // Closes the first book before a second one opens the same folder, so what next reports comes
    // from the files.
    m_book.reset();
    BookHarness next(stores());
    QCOMPARE(next.bookmarkPages(), pages + QStringList {QStringLiteral("30")});
    QCOMPARE(next.bookmarkTitles(), titles + QStringList {QStringLiteral("卅")});
    QCOMPARE(next.notes(), notes + QStringList {QStringLiteral("30=east")});
}

void TestStore::theResultSaysWhatTheLabelDid_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("expected");
    // The book holds a bookmark and a note on page 5 before each row.
    QTest::newRow("new bookmark") << "addBookmark"
                                  << "6"
                                  << "t"
                                  << ""
                                  << "saved";
    QTest::newRow("bookmarked page") << "addBookmark"
                                     << "5"
                                     << "t"
                                     << ""
                                     << "exists";
    // The numbered pages end at 48, so 49 is the first page past them.
    QTest::newRow("bookmark off the book") << "addBookmark"
                                           << "49"
                                           << "t"
                                           << ""
                                           << "refused";
    // Page 40 is in the book and has no bookmark, so only the length of the list can turn it down.
    // The test adds the other entries for this row.
    QTest::newRow("bookmark list full") << "addBookmark"
                                        << "40"
                                        << "t"
                                        << ""
                                        << "full";
    QTest::newRow("bookmark deleted") << "deleteBookmark"
                                      << ""
                                      << ""
                                      << "0"
                                      << "saved";
    // Only position 0 exists, so 7 lies past the end of the list.
    QTest::newRow("no such bookmark") << "deleteBookmark"
                                      << ""
                                      << ""
                                      << "7"
                                      << "refused";
    QTest::newRow("new note") << "addNote"
                              << "6"
                              << "t"
                              << ""
                              << "saved";
    // The text differs from that of the note already there, which shows that the page alone
    // decides.
    QTest::newRow("page with a note") << "addNote"
                                      << "5"
                                      << "other"
                                      << ""
                                      << "exists";
    QTest::newRow("empty note") << "addNote"
                                << "6"
                                << ""
                                << ""
                                << "refused";
    QTest::newRow("note edited") << "editNote"
                                 << ""
                                 << "new"
                                 << "0"
                                 << "saved";
    // One note is stored, so position 1 is the first one past the end.
    QTest::newRow("no such note to edit") << "editNote"
                                          << ""
                                          << "new"
                                          << "1"
                                          << "refused";
    QTest::newRow("all notes deleted") << "deleteAllNote"
                                       << ""
                                       << ""
                                       << ""
                                       << "saved";
}

void TestStore::theResultSaysWhatTheLabelDid()
{
    QFETCH(QString, label);
    QFETCH(QString, page);
    QFETCH(QString, text);
    QFETCH(QString, index);
    QFETCH(QString, expected);
    m_book->addBookmark(QStringLiteral("5"), QStringLiteral("five"));
    m_book->addNote(QStringLiteral("5"), QStringLiteral("five"));
    // Tied to the row's name, so the two must change together. Pages 10 to 28 are nineteen
    // bookmarks, and with the one on page 5 they make the limit of 20.
    if (QByteArray(QTest::currentDataTag()) == "bookmark list full") {
        for (int p = 10; p < 29; ++p)
            m_book->addBookmark(QString::number(p), QString());
    }
    m_book->set(QStringLiteral("inputPage"), page);
    m_book->set(QStringLiteral("inputContent"), text);
    m_book->set(QStringLiteral("index"), index);
    QVERIFY(m_book->call(label));
    QCOMPARE(result(), expected);
}

// The limits the store has to keep: 20 bookmarks, and 48 notes.
void TestStore::listsPastTheLimitAreSetAside_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("limit");
    QTest::newRow("bookmarks") << "b_" << 20;
    QTest::newRow("notes, one per numbered page") << "n_" << 48;
}

// Writes an overlong store by hand, opens it, and checks that the entries up to the limit stay
// while the rest go to a file beside it. A second start must then find nothing more to move.
void TestStore::listsPastTheLimitAreSetAside()
{
    QFETCH(QString, prefix);
    QFETCH(int, limit);
    const bool notes = prefix == QLatin1String("n_");
    // A store from elsewhere: five past the limit, highest page first, the
    // first page written the other way (text for a bookmark, a number for
    // a note).
    m_book.reset();
    // Gives 25 bookmarks for pages 60 down to 36, or 53 notes for pages 60 down to 8.
    const int count = limit + 5;
    QJsonArray pages, titles, list;
    for (int i = 0; i < count; ++i) {
        const int page = 60 - i;
        const QString text = QStringLiteral("t%1").arg(page);
        if (notes)
            list.append(
                QJsonObject {{QStringLiteral("page"),
                              i == 0 ? QJsonValue(page) : QJsonValue(QString::number(page))},
                             {QStringLiteral("content"), text}});
        // Bookmark pages are otherwise numbers and note pages text. Only entry 0 is swapped, so
        // one store holds both forms.
        pages.append(i == 0 ? QJsonValue(QString::number(page)) : QJsonValue(page));
        titles.append(text);
    }
    // The two stores differ in shape. Bookmarks are two parallel arrays, pages and titles, matched
    // by position; notes are one array of objects. In both, the counter gives the full, overlong
    // count.
    const QJsonObject stored = notes
        ? QJsonObject {{QStringLiteral("note"),
                        QJsonObject {{QStringLiteral("counter"), count},
                                     {QStringLiteral("notes"), list}}}}
        : QJsonObject {{QStringLiteral("bookmark"),
                        QJsonObject {{QStringLiteral("counter"), count},
                                     {QStringLiteral("page"), pages},
                                     {QStringLiteral("markNote"), titles}}}};
    const QString file = stores() + QStringLiteral("/%1B19980712007.json").arg(prefix);
    {
        // The block closes the file, so its bytes are on disk before the next book reads it.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(stored).toJson());
    }
    const QString counter
        = notes ? QStringLiteral("/EBookNote.counter") : QStringLiteral("/bookmarkList.counter");
    const auto pageAt = [&](int i) {
        return m_book->get(notes ? QStringLiteral("/EBookNote/notes:%1.page").arg(i)
                                 : QStringLiteral("/bookmarkList/page:%1").arg(i));
    };

    m_book = std::make_unique<BookHarness>(stores());
    QCOMPARE(m_book->get(counter), QString::number(limit));
    // Page 60 still comes first, so loading keeps the order of the file and accepts the page in
    // its swapped form.
    QCOMPARE(pageAt(0), QStringLiteral("60"));
    // The last entry kept is page 41 for bookmarks (60 - 20 + 1) and page 13 for notes (60 - 48 +
    // 1).
    QCOMPARE(pageAt(limit - 1), QString::number(60 - limit + 1));
    const QStringList aside = QDir(stores()).entryList({prefix + QStringLiteral("*.over-limit-*")});
    QCOMPARE(aside.size(), 1);
    QFile f(QDir(stores()).filePath(aside.first()));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file set aside holds the counter and the arrays at its top level, without the "note" or
    // "bookmark" object that wraps them in the store.
    const QJsonObject rest = QJsonDocument::fromJson(f.readAll()).object();
    QCOMPARE(rest.value(QStringLiteral("counter")).toInt(), 5);
    // The first entry set aside follows directly on the last one kept: "t40" for bookmarks, "t12"
    // for notes.
    const QJsonValue first = notes ? rest.value(QStringLiteral("notes")).toArray().at(0)
                                   : rest.value(QStringLiteral("markNote")).toArray().at(0);
    QCOMPARE(notes ? first.toObject().value(QStringLiteral("content")).toString()
                   : first.toString(),
             QStringLiteral("t%1").arg(60 - limit));

    // The store now keeps the limit, so the next start sets nothing aside.
    m_book.reset();
    m_book = std::make_unique<BookHarness>(stores());
    QCOMPARE(m_book->get(counter), QString::number(limit));
    // Still one file, the one from the first start.
    QCOMPARE(QDir(stores()).entryList({prefix + QStringLiteral("*.over-limit-*")}).size(), 1);
}

namespace {

// The note list as it has always behaved, kept here as the reference: an
// added page is refused when a note has the same page text, every add and
// delete sorts by the page's integer value with ties in list order, and a
// delete names a position of the sorted list.
struct ReferenceNotes
{
    // Page text first, then content. The page stays text because "9" and "09" count as different
    // pages even where they sort as equals.
    std::vector<std::pair<QString, QString>> notes;

    void sort()
    {
        // The sort must be stable, as std::sort may swap entries of equal value. Using
        // movie::Value for the number gives odd page texts the value that class gives them, not
        // one worked out here.
        std::stable_sort(notes.begin(), notes.end(), [](const auto &a, const auto &b) {
            return movie::Value(a.first).toInt() < movie::Value(b.first).toInt();
        });
    }
    QStringList pages() const
    {
        QStringList out;
        for (const auto &[page, content] : notes)
            out << page + QLatin1Char('=') + content;
        return out;
    }
};

// Reads the list through its accessors into the same "page=content" form as
// ReferenceNotes::pages(), so the two compare directly.
QStringList listed(const book::NoteList &list)
{
    QStringList out;
    for (int i = 0; i < list.counter(); ++i)
        out << list.at(i).page + QLatin1Char('=') + list.at(i).content();
    return out;
}

// The same form again, from the JSON the list writes. A counter that disagrees with the array adds
// an extra line, which makes the comparison fail and names the cause.
QStringList stored(const QJsonObject &json)
{
    QStringList out;
    for (const QJsonValue v : json.value(QStringLiteral("notes")).toArray())
        out << v[QStringLiteral("page")].toString() + QLatin1Char('=')
                + v[QStringLiteral("content")].toString();
    if (json.value(QStringLiteral("counter")).toInt() != out.size())
        out << QStringLiteral("counter differs");
    return out;
}

} // namespace

void TestStore::noteOrderFollowsTheReference_data()
{
    // `stored` is read from disk unsorted first; each step is "+page" (add),
    // "-position" (delete), "*position" (edit) or "sort".
    QTest::addColumn<QStringList>("storedPages");
    QTest::addColumn<QStringList>("steps");
    // Decodes UTF-8 because one of the steps holds a digit outside ASCII.
    const auto l = [](std::initializer_list<const char *> items) {
        QStringList out;
        for (const char *i : items)
            out << QString::fromUtf8(i);
        return out;
    };
    // Ends as 1, 2, 9, 10, 30; sorting by text would give 1, 10, 2, 30, 9.
    QTest::newRow("by value, not by text") << QStringList() << l({"+9", "+10", "+2", "+30", "+1"});
    // "09" is taken beside "9" because its text differs, while the second "+9" is refused. At "-2"
    // the list starts 1, 9, 09, so "09" goes and the last "+9" is refused again.
    QTest::newRow("same value, other text: ties stay in order")
        << QStringList() << l({"+9", "+10", "+09", "+9.5", "+9.0", "+9", "+1", "+009", "-2", "+9"});
    // Only the first character is the step's sign, so "+-3" adds the page text "-3" and "+" alone
    // adds an empty one. The row states no order of its own; that comes from the reference.
    QTest::newRow("texts that read as 0 or odd numbers")
        << QStringList()
        << l({"+12",         "+abc",  "+",          "+ 7",        "+7 ",          "+1e1",
              "+-3",         "+0x10", "+Infinity",  "+NaN",       "+99999999999", "+-0",
              "+３",         "+0",    "+000000000", "+999999999", "+1000000000",  "+0999999999",
              "+2147483648", "-0",    "-5"});
    // After two adds the list is 3, 5, so -1, 2 and 9 all miss it. Page 4 then makes three
    // entries, and three deletes at 0 empty the list.
    QTest::newRow("positions out of the list change nothing")
        << QStringList() << l({"+5", "+3", "--1", "-2", "-9", "+4", "-0", "-0", "-0"});
    // The first "*0" edits page 30, which stands first in the file. After the sort, position 0
    // belongs to another entry.
    QTest::newRow("an unsorted store sorts at the first change")
        << l({"30", "5", "09", "12", "9", "x"}) << l({"*0", "sort", "*0", "+20", "-1", "+9"});
    // "+8" is refused but still sorts the list to 1, 3, 8, 8. "-2" then removes one of the two,
    // "+2" gives 1, 2, 3, 8, and three deletes leave the 8 that refuses the last add.
    QTest::newRow("an unsorted store with a duplicate page")
        << l({"8", "3", "8", "1"}) << l({"+8", "-2", "+2", "-0", "-0", "-0", "+8"});
    // "-0" sorts to 4, 14, 40 and removes 4, not the 40 that stood first. "+1" then gives 1, 14,
    // 40, and "-1" removes 14.
    QTest::newRow("delete sorts before it removes")
        << l({"40", "4", "14"}) << l({"-0", "+1", "-1"});
}

// Runs each step on a ReferenceNotes and a book::NoteList side by side and compares the two after
// every one, so a failure shows at the step that caused it.
void TestStore::noteOrderFollowsTheReference()
{
    QFETCH(QStringList, storedPages);
    QFETCH(QStringList, steps);
    ReferenceNotes reference;
    QJsonArray json;
    for (const QString &page : storedPages) {
        const QString content = QStringLiteral("s") + page;
        reference.notes.emplace_back(page, content);
        json.append(
            QJsonObject {{QStringLiteral("page"), page}, {QStringLiteral("content"), content}});
    }
    book::NoteList list;
    list.fromJson(QJsonObject {{QStringLiteral("counter"), int(json.size())},
                               {QStringLiteral("notes"), json}});
    // Loading must not sort: the list still has the order of the file.
    QCOMPARE(listed(list), reference.pages());
    int n = 0;
    for (const QString &step : steps) {
        const QString arg = step.mid(step.startsWith(QLatin1String("sort")) ? 4 : 1);
        // Texts the file must escape: quotes, controls, a lone half of a pair.
        ++n;
        // The step number makes each content different, so an entry in the wrong place shows even
        // where page texts are equal. Adding it to 0xd800 gives a high surrogate with no partner
        // for any number below 0x400.
        const QString content
            = QStringLiteral("c%1 \"星\"\n\t\\").arg(n) + QChar(char16_t(0xd800 + n));
        if (step.startsWith(QLatin1Char('+'))) {
            const auto same = std::find_if(reference.notes.begin(), reference.notes.end(),
                                           [&](const auto &e) { return e.first == arg; });
            // Taken before the sort: -1 when the page is new, otherwise where the first note with
            // that text stands now. In the row with the duplicate page, "+8" expects 0 although
            // the sort then moves that note to 2.
            const int expected
                = same == reference.notes.end() ? -1 : int(same - reference.notes.begin());
            if (same == reference.notes.end())
                reference.notes.emplace_back(arg, content);
            // Sorts after a refused add as well, since an unsorted store takes its order at the
            // first change even when nothing was added.
            reference.sort();
            QCOMPARE(list.addNote(arg, content), expected);
            list.sorting();
        } else if (step.startsWith(QLatin1Char('-'))) {
            const int position = book::listPosition(arg, list.counter());
            if (position >= 0) {
                // Both sides sort before they remove, because the position refers to the sorted
                // list.
                reference.sort();
                reference.notes.erase(reference.notes.begin() + position);
                list.sorting();
                QVERIFY(list.removeAt(position));
            } else {
                // A position outside the list must be turned down, and neither side is sorted, so
                // an unsorted list would stay as it was.
                QVERIFY(!list.removeAt(arg.toInt()));
            }
        } else if (step.startsWith(QLatin1Char('*'))) {
            // An edit works on the list in its present order and does not sort it. The position is
            // used unchecked by listPosition(), so a row may only name an entry that exists.
            reference.notes.at(size_t(arg.toInt())).second = content;
            QVERIFY(list.edit(arg.toInt(), content));
        } else {
            reference.sort();
            list.sorting();
        }
        // What the shell reads, what is written to disk, and where each page
        // is found all agree with the reference after every step.
        QCOMPARE(listed(list), reference.pages());
        QCOMPARE(stored(list.toJson()), reference.pages());
        // The file's text from the kept entries is the text of the list written out, beside
        // other members a store may hold.
        const QJsonObject file {{QStringLiteral("a"), QJsonArray {1, QStringLiteral("b")}},
                                {QStringLiteral("note"), list.toJson()},
                                {QStringLiteral("z"), QJsonObject {{QStringLiteral("y"), true}}}};
        // The ready-made text of the list stands in for the "note" member and has to match Qt's
        // own compact output byte for byte, including how it escapes quotes, control characters
        // and the unpaired surrogate.
        QCOMPARE(movie::toCompactJson(file, {{QStringLiteral("note"), list.storedText()}}),
                 QJsonDocument(file).toJson(QJsonDocument::Compact));
        for (int i = 0; i < int(reference.notes.size()); ++i) {
            // With a repeated page text, search() has to give the earliest entry. For 1, 3, 8, 8
            // both eights expect position 2.
            const auto first
                = std::find_if(reference.notes.begin(), reference.notes.end(), [&](const auto &e) {
                      return e.first == reference.notes[size_t(i)].first;
                  });
            QCOMPARE(list.search(reference.notes[size_t(i)].first),
                     int(first - reference.notes.begin()));
        }
    }
}

// Supplies main(). The class is declared in a source file, so the moc output is included after it.
QTEST_MAIN(TestStore)
#include "tst_store.moc"
