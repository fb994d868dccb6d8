// SPDX-License-Identifier: MIT
// The book movie's root: start-up commands, labels, the bookmark and note lists and their stores.
#include "booktest.h"

#include "book/allbook.h"
#include "book/singleview.h"
#include "book/vscroll.h"
#include "movie/imagecache.h"
#include "movie/textclip.h"

#include <QDesktopServices>
#include <QJsonDocument>
#include <QtTest>

using testing::BookHarness;

// Records the addresses the book asks the desktop to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // The addresses in the order they were opened. init() empties the list before each test
    // function, and the tests of addresses empty it again before each value, so its size tells
    // whether that one value was opened.
    QList<QUrl> opened;
public slots:
    // QDesktopServices finds this method by its name through the meta-object system, so it has to
    // stay a slot named "open" that takes one QUrl.
    void open(const QUrl &url) { opened << url; }
};

// Each test drives the book as its shell would: it sets root variables, calls labels, and then
// compares variables, clips, store files and the commands sent back. Qt Test runs init() and
// cleanup() around every test function and every data row, so each of them starts with a closed
// book and empty stores. A function whose name ends in _data fills the table for the test of the
// same name.
class TestBookMovie : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // Start-up and the root timeline.
    void firstStartSendsItsCommandsAndCreatesEmptyStores();
    void theClosedBookIsDecodedAheadAtItsDrawnSize();
    void stageClipsAndPathsExist();
    void rootVariablesSetByTheShellAreKept();
    void rootFrameTellsTheMode();
    void muteTwiceStaysSilentAndSendsEachTime();
    void unknownLabelsFail();

    // The bookmark store.
    void bookmarksAreSortedByPage();
    void aBookmarkedPageKeepsItsTitle();
    void bookmarkPagesMustLieInsideTheBook_data();
    void bookmarkPagesMustLieInsideTheBook();
    void theStoreHoldsAtMostTwentyBookmarks();
    void deletesAtBadPositionsChangeNothing_data();
    void deletesAtBadPositionsChangeNothing();
    void deleteAllStartsAfresh();

    // The note store.
    void notesAreSortedByTheirPagesNumber();
    void noteInputIsChecked_data();
    void noteInputIsChecked();
    void addingDoesNotOverwriteButEditingDoes();
    void noteDeletesAtBadPositionsChangeNothing();
    void deleteAllNotes();

    // Persistence.
    void everyChangeIsOnDiskAtOnce();
    void aNewMovieReadsTheStoresBack();
    void anUnreadableStoreIsKeptAsideAndTheBookStartsEmpty();

    // Modes and reading.
    void singlePagesAtTheEdgesOfTheBook();
    void doublePageReturnsToTheSpreadOfThePageShown_data();
    void doublePageReturnsToTheSpreadOfThePageShown();
    void enteringSinglePageModeSendsTheZoomCommands();
    void zoomStepsSendTheirCommands();
    void zoomingOutClampsTheSlider();
    void scrollKeysMoveByTheStepOfTheZoom();
    void regionLineTogglesAndTellsTheToolbar();
    void indexPageInSinglePageMode();
    void loadingSoundSendsTheChapter();

    // Presenter and addresses.
    void presenterPlaysOnLevelTwenty();
    void aMissingPresenterLeavesTheLevelEmpty();
    void addressesOpenOnlyForTheirSchemes();

private:
    // The path of one store of this book, where the prefix chooses the store: "b_" gives
    // stores/b_B19980712007.json for the bookmarks and "n_" gives the notes. The place marker is
    // %1 alone, since the B after it is no digit.
    QString storeFile(const QString &prefix) const
    {
        return m_dir.filePath(QStringLiteral("stores/%1B19980712007.json").arg(prefix));
    }
    // Reads the file itself rather than the movie's variables, so a test sees what was really
    // written. A file that is missing or doesn't parse gives an empty object, which is why callers
    // that expect a counter of 0 pass -1 as the default of toInt(): otherwise a missing store
    // would look like an empty one.
    QJsonObject readStore(const QString &prefix) const
    {
        QFile f(storeFile(prefix));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }

    // Owns the directory on disk and deletes it when replaced. It is declared before m_book, so
    // that the book is destroyed first and its directory still exists at that moment.
    std::unique_ptr<QTemporaryDir> m_tmp;
    QDir m_dir;
    // The book under test. Some tests reset it early to end the first movie before they open
    // another on the same stores.
    std::unique_ptr<BookHarness> m_book;
    UrlRecorder m_urls;
};

void TestBookMovie::initTestCase()
{
    // Sends the standard paths to Qt's test locations, so that a run leaves the user's own
    // settings and data alone. It has to come before the first movie is created.
    QStandardPaths::setTestModeEnabled(true);
    // The file and javascript schemes are caught as well, although the book should open neither:
    // if it did, the address would land in the recorder and fail the test instead of reaching the
    // desktop.
    for (const char *scheme : {"http", "https", "mailto", "file", "javascript"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_urls, "open");
}

void TestBookMovie::cleanupTestCase()
{
    // The handlers point at m_urls, a member of this object, so they are removed before it is
    // destroyed.
    for (const char *scheme : {"http", "https", "mailto", "file", "javascript"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void TestBookMovie::init()
{
    // Assigning the new directory deletes the one of the previous test. cleanup() has already
    // destroyed the book that used it.
    m_tmp = std::make_unique<QTemporaryDir>();
    m_dir = QDir(m_tmp->path());
    m_urls.opened.clear();
    m_book = std::make_unique<BookHarness>(m_dir.filePath(QStringLiteral("stores")));
    // A failure here makes Qt Test skip the test function, so the tests can use root() without
    // checking that the movie was loaded.
    QVERIFY(m_book->loaded);
}

void TestBookMovie::cleanup()
{
    // Ends the movie while its store directory still exists, since init() replaces that directory
    // before it creates the next book.
    m_book.reset();
}

void TestBookMovie::firstStartSendsItsCommandsAndCreatesEmptyStores()
{
    // The whole list is compared, so the order counts and an extra command fails the test too. The
    // harness has recorded since the movie was loaded, because nothing has cleared the list yet.
    QCOMPARE(m_book->commands,
             (QStringList {"hsmok.getReg args", "hsmok.check", "hsmok.Toolbar noZoom"}));
    QCOMPARE(m_book->get(QStringLiteral("/bookmarkList.counter")), QStringLiteral("0"));
    QCOMPARE(m_book->get(QStringLiteral("/EBookNote.counter")), QStringLiteral("0"));
    // The file has to exist with a counter of 0 before anything was added. The default of -1 tells
    // a missing file or key from a stored 0.
    QCOMPARE(readStore(QStringLiteral("b_"))
                 .value(QStringLiteral("bookmark"))
                 .toObject()
                 .value(QStringLiteral("counter"))
                 .toInt(-1),
             0);
    QCOMPARE(readStore(QStringLiteral("n_"))
                 .value(QStringLiteral("note"))
                 .toObject()
                 .value(QStringLiteral("counter"))
                 .toInt(-1),
             0);
}

void TestBookMovie::theClosedBookIsDecodedAheadAtItsDrawnSize()
{
    // With the window's size known at the start, the first paint takes the background and
    // the front cover from the decodes begun at the start, instead of decoding them again.
    const QSize viewport(1000, 700);
    // A player of its own is needed because the one in m_book was loaded without this window size.
    // It gets another store directory so that the two movies don't write to the same files.
    movie::Player player;
    player.setSoundOutput(std::make_unique<testing::SilentSound>());
    player.setStoreDirectory(m_dir.filePath(QStringLiteral("other-stores")));
    // The hint has to be given before loadMovie(), as the decodes start with the movie and need to
    // know the size at which the pictures will be drawn. The frame below is painted at this same
    // size; with another one the decoded pictures would not fit.
    player.setViewportHint(viewport, 1);
    QVERIFY(player.loadMovie(QStringLiteral(BOOK_MOVIE)));
    const auto *root = static_cast<book::BookMovie *>(player.level(0));
    QVERIFY(root);
    QImage frame(viewport, QImage::Format_RGB32);
    QPainter painter(&frame);
    player.paint(painter, viewport);
    painter.end();
    // Counts the pictures that the paint took from the early decodes: one for the background and
    // one for the front cover. A lower number means that a picture was decoded again.
    QCOMPARE(root->movieFile()->imageCache().decodedAhead(), 2);
}

void TestBookMovie::stageClipsAndPathsExist()
{
    book::BookMovie *root = m_book->root();
    // The names and depths are both checked, since the depth decides what is drawn above what. At
    // the start all_book is the only one of these clips that is visible.
    const QList<QPair<QString, int>> clips {{"printSingle", 0}, {"all_book", 1}, {"utility", 2},
                                            {"stopMove", 3},    {"recMask", 17}, {"pen", 30},
                                            {"eraser", 31}};
    for (const auto &[name, depth] : clips) {
        movie::Clip *clip = root->child(name);
        QVERIFY2(clip, qPrintable(name));
        QCOMPARE(clip->depth(), depth);
        QCOMPARE(clip->isVisible(), name == QLatin1String("all_book"));
    }
    QCOMPARE(root->allBook()->x(), 2.0);
    QCOMPARE(root->allBook()->y(), 42.0);
    QCOMPARE(root->allBook()->currentFrame(), 1);
    QCOMPARE(m_book->get(QStringLiteral("/utility/jump_number.display")), QStringLiteral("0"));
    // This is the number of the last page, not a count: pages run from 0, the inside of the front
    // cover, to 49, the inside of the back cover.
    QCOMPARE(m_book->get(QStringLiteral("/utility/jump_number.totalPage")), QStringLiteral("49"));
    QCOMPARE(m_book->get(QStringLiteral("bookNo")), QStringLiteral("B19980712007"));
}

void TestBookMovie::rootVariablesSetByTheShellAreKept()
{
    const QStringList names {"soundOn",  "animationFile", "kindOfMouse", "showHelp",
                             "firstRun", "news",          "news2"};
    // Each variable gets a value made from its own name, so a mix-up between two of them would
    // show. The two calls below go into single page mode and back, which moves the root between
    // its frames and must not reset what the shell has set.
    for (const QString &name : names)
        m_book->set(name, name + QStringLiteral(" value"));
    m_book->call(QStringLiteral("singleRight"));
    m_book->call(QStringLiteral("doublePage"));
    for (const QString &name : names)
        QCOMPARE(m_book->get(name), name + QStringLiteral(" value"));
}

// Frame 1 stands for the book shown as spreads and frame 2 for single page mode. Opening the book
// or turning to either cover leaves the root on frame 1; the page turned to is told by the frame
// of all_book instead.
void TestBookMovie::rootFrameTellsTheMode()
{
    QCOMPARE(m_book->frame(), QStringLiteral("1")); // closed on the front cover
    m_book->call(QStringLiteral("indexPage"));
    QCOMPARE(m_book->frame(), QStringLiteral("1"));
    m_book->call(QStringLiteral("singleRight"));
    QCOMPARE(m_book->frame(), QStringLiteral("2"));
    m_book->call(QStringLiteral("doublePage"));
    QCOMPARE(m_book->frame(), QStringLiteral("1"));
    m_book->turnTo(book::AllBook::frameCount); // closed on the back cover
    QCOMPARE(m_book->frame(), QStringLiteral("1"));
}

// The variable soundOn and the label soundOn share a name but are separate: setting the variable
// to "none" is kept as it stands, while calling the labels writes "0" or "1" and changes the
// volume.
void TestBookMovie::muteTwiceStaysSilentAndSendsEachTime()
{
    m_book->set(QStringLiteral("soundOn"), QStringLiteral("none"));
    QCOMPARE(m_book->get(QStringLiteral("soundOn")), QStringLiteral("none"));
    m_book->commands.clear();
    m_book->call(QStringLiteral("mute"));
    // The second call is no toggle. The volume stays at 0 and the command is sent again, so the
    // toolbar is told each time.
    m_book->call(QStringLiteral("mute"));
    QCOMPARE(m_book->player.globalVolume(), 0);
    QCOMPARE(m_book->get(QStringLiteral("soundOn")), QStringLiteral("0"));
    m_book->call(QStringLiteral("soundOn"));
    QCOMPARE(m_book->player.globalVolume(), 80);
    QCOMPARE(m_book->get(QStringLiteral("soundOn")), QStringLiteral("1"));
    QCOMPARE(m_book->commands,
             (QStringList {"hsmok.Toolbar mute", "hsmok.Toolbar mute", "hsmok.Toolbar soundOn"}));
}

void TestBookMovie::unknownLabelsFail()
{
    // Labels are matched by case: "mute" exists, "Mute" does not. The label is also passed as the
    // message, so a failure names the one that was accepted.
    for (const char *label : {"Mute", "PaintLine", ""})
        QVERIFY2(!m_book->call(QString::fromLatin1(label)), label);
    QVERIFY(m_book->call(QStringLiteral("notes")));
    QVERIFY(m_book->call(QStringLiteral("bookmark")));
    QVERIFY(m_book->call(QStringLiteral("zoomOut")));
    m_book->call(QStringLiteral("zoomIn"));
    // The mask starts hidden, so seeing it here shows that zoomIn had an effect and was not merely
    // a known label.
    QVERIFY(m_book->root()->child(QStringLiteral("recMask"))->isVisible());
}

// Adds the pages out of order, so that each one has to be put at its place: 30, then 5 before it,
// then 12 between them. The titles must move together with their pages. Compared as text, "12" and
// "30" would come before "5".
void TestBookMovie::bookmarksAreSortedByPage()
{
    m_book->addBookmark(QStringLiteral("30"), QStringLiteral("thirty"));
    m_book->addBookmark(QStringLiteral("5"), QStringLiteral("five"));
    m_book->addBookmark(QStringLiteral("12"), QStringLiteral("twelve"));
    QCOMPARE(m_book->bookmarkPages(), (QStringList {"5", "12", "30"}));
    QCOMPARE(m_book->bookmarkTitles(), (QStringList {"five", "twelve", "thirty"}));
    // The index is a position in the sorted list, counted from 0, and not a page or the order of
    // adding. Position 1 is page 12 here, although page 5 was the second one added.
    m_book->set(QStringLiteral("index"), QStringLiteral("1"));
    m_book->call(QStringLiteral("deleteBookmark"));
    QCOMPARE(m_book->bookmarkPages(), (QStringList {"5", "30"}));
    QCOMPARE(m_book->bookmarkTitles(), (QStringList {"five", "thirty"}));
}

// Adding a page that is already marked changes nothing, so the first title stays and the list
// doesn't grow.
void TestBookMovie::aBookmarkedPageKeepsItsTitle()
{
    m_book->addBookmark(QStringLiteral("7"), QStringLiteral("first"));
    m_book->addBookmark(QStringLiteral("7"), QStringLiteral("second"));
    m_book->addBookmark(QStringLiteral("7.6"),
                        QStringLiteral("third")); // the same page by its integer value
    QCOMPARE(m_book->bookmarkPages(), QStringList {"7"});
    QCOMPARE(m_book->bookmarkTitles(), QStringList {"first"});
}

// Pages 1 to 48 can be marked; the insides of the covers, 0 and 49, cannot. A fraction is cut and
// not rounded, so "12.7" is stored as 12. An empty second column means that nothing may be stored.
void TestBookMovie::bookmarkPagesMustLieInsideTheBook_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("stored");
    QTest::newRow("inside front cover") << "0"
                                        << "";
    QTest::newRow("inside back cover") << "49"
                                       << "";
    QTest::newRow("first page") << "1"
                                << "1";
    QTest::newRow("last page") << "48"
                               << "48";
    QTest::newRow("fraction") << "12.7"
                              << "12";
    QTest::newRow("negative") << "-3"
                              << "";
    QTest::newRow("not a number") << "abc"
                                  << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestBookMovie::bookmarkPagesMustLieInsideTheBook()
{
    QFETCH(QString, page);
    QFETCH(QString, stored);
    m_book->addBookmark(page, QStringLiteral("t"));
    QCOMPARE(m_book->bookmarkPages(), stored.isEmpty() ? QStringList() : QStringList {stored});
}

void TestBookMovie::theStoreHoldsAtMostTwentyBookmarks()
{
    // Fills the store with the even pages 2 to 40. Page 1 is left free to be refused for lack of
    // room, and page 2 is taken so that it can be tried as a duplicate while the store is full.
    for (int page = 1; page <= 20; ++page)
        m_book->addBookmark(QString::number(page * 2), QStringLiteral("t%1").arg(page));
    QCOMPARE(m_book->get(QStringLiteral("/bookmarkList.counter")), QStringLiteral("20"));
    m_book->addBookmark(QStringLiteral("1"), QStringLiteral("one too many"));
    m_book->addBookmark(QStringLiteral("2"), QStringLiteral("duplicate"));
    QCOMPARE(m_book->get(QStringLiteral("/bookmarkList.counter")), QStringLiteral("20"));
    // The new page would sort to the front. Its absence shows that it was refused, and not taken
    // in at the cost of the last bookmark.
    QVERIFY(!m_book->bookmarkPages().contains(QStringLiteral("1")));
    QCOMPARE(readStore(QStringLiteral("b_"))
                 .value(QStringLiteral("bookmark"))
                 .toObject()
                 .value(QStringLiteral("counter"))
                 .toInt(),
             20);
}

// With two bookmarks the valid positions are 0 and 1, so "2", the counter itself, is the first one
// past the end. Text that is no number must not be read as 0, or it would delete the first
// bookmark.
void TestBookMovie::deletesAtBadPositionsChangeNothing_data()
{
    QTest::addColumn<QString>("index");
    QTest::newRow("minus one") << "-1";
    QTest::newRow("counter") << "2";
    QTest::newRow("far past") << "99";
    QTest::newRow("not a number") << "x";
    QTest::newRow("empty") << "";
}

void TestBookMovie::deletesAtBadPositionsChangeNothing()
{
    QFETCH(QString, index);
    m_book->addBookmark(QStringLiteral("3"), QStringLiteral("a"));
    m_book->addBookmark(QStringLiteral("4"), QStringLiteral("b"));
    // Run before the variable exists at all, which must delete nothing, just like the bad values
    // of the table.
    m_book->call(QStringLiteral("deleteBookmark")); // index never set
    m_book->set(QStringLiteral("index"), index);
    m_book->call(QStringLiteral("deleteBookmark"));
    QCOMPARE(m_book->bookmarkPages(), (QStringList {"3", "4"}));
}

void TestBookMovie::deleteAllStartsAfresh()
{
    m_book->addBookmark(QStringLiteral("3"), QStringLiteral("a"));
    m_book->addBookmark(QStringLiteral("9"), QStringLiteral("b"));
    m_book->call(QStringLiteral("deleteAllBookmark"));
    QCOMPARE(m_book->get(QStringLiteral("/bookmarkList.counter")), QStringLiteral("0"));
    m_book->addBookmark(QStringLiteral("20"), QStringLiteral("new"));
    QCOMPARE(m_book->bookmarkPages(), QStringList {"20"});
    QCOMPARE(m_book->bookmarkTitles(), QStringList {"new"});
    // Position 1 held page 9 before the deletion. Only position 0 is filled again, so an old value
    // here would mean that the variables were left behind when the counter went back to 0.
    QCOMPARE(m_book->get(QStringLiteral("/bookmarkList/page:1")), QString());
}

// Sorted as text, "10" would come before "2" and "9". The harness gives each note as page=text.
void TestBookMovie::notesAreSortedByTheirPagesNumber()
{
    m_book->addNote(QStringLiteral("9"), QStringLiteral("nine"));
    m_book->addNote(QStringLiteral("10"), QStringLiteral("ten"));
    m_book->addNote(QStringLiteral("2"), QStringLiteral("two"));
    QCOMPARE(m_book->notes(), (QStringList {"2=two", "9=nine", "10=ten"}));
}

// The limits are those of the bookmarks, pages 1 to 48, but a note keeps its page as it was typed:
// "07" is accepted as page 7 and stays "07". Adding also refuses a note without text.
void TestBookMovie::noteInputIsChecked_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("notes");
    QTest::newRow("last page") << "48"
                               << "ok" << QStringList {"48=ok"};
    QTest::newRow("inside back cover") << "49"
                                       << "no" << QStringList {};
    QTest::newRow("zero") << "0"
                          << "no" << QStringList {};
    QTest::newRow("empty text") << "5"
                                << "" << QStringList {};
    QTest::newRow("page kept as given") << "07"
                                        << "seven" << QStringList {"07=seven"};
    QTest::newRow("not a number") << "x"
                                  << "no" << QStringList {};
    QTest::newRow("negative") << "-4"
                              << "no" << QStringList {};
}

void TestBookMovie::noteInputIsChecked()
{
    QFETCH(QString, page);
    QFETCH(QString, text);
    QFETCH(QStringList, notes);
    m_book->addNote(page, text);
    QCOMPARE(m_book->notes(), notes);
}

// A second note for page 12 is refused and the old text stays; the text can be replaced through
// editNote, which finds the note by its position in index and not by its page.
void TestBookMovie::addingDoesNotOverwriteButEditingDoes()
{
    m_book->addNote(QStringLiteral("12"), QStringLiteral("old"));
    m_book->addNote(QStringLiteral("12"), QStringLiteral("new"));
    QCOMPARE(m_book->notes(), QStringList {"12=old"});
    m_book->set(QStringLiteral("index"), QStringLiteral("0"));
    m_book->set(QStringLiteral("inputContent"), QStringLiteral("edited"));
    m_book->call(QStringLiteral("editNote"));
    QCOMPARE(m_book->notes(), QStringList {"12=edited"});
    // Editing accepts an empty text where adding refuses it. The note stays in the list with its
    // page and is not removed.
    m_book->set(QStringLiteral("inputContent"), QString());
    m_book->call(QStringLiteral("editNote"));
    QCOMPARE(m_book->notes(), QStringList {"12="});
    // With one note, position 1 is past the end, so the edit must neither change the note nor add
    // another.
    m_book->set(QStringLiteral("index"), QStringLiteral("1"));
    m_book->set(QStringLiteral("inputContent"), QStringLiteral("nowhere"));
    m_book->call(QStringLiteral("editNote"));
    QCOMPARE(m_book->notes(), QStringList {"12="});
}

void TestBookMovie::noteDeletesAtBadPositionsChangeNothing()
{
    m_book->addNote(QStringLiteral("3"), QStringLiteral("a"));
    m_book->addNote(QStringLiteral("1"), QStringLiteral("b"));
    // Two notes are stored, so "2" is one past the end. After these attempts a valid position is
    // used, which shows that the bad ones did not merely stop deletion from working.
    for (const char *index : {"-1", "2", "x"}) {
        m_book->set(QStringLiteral("index"), QString::fromLatin1(index));
        m_book->call(QStringLiteral("deleteNote"));
    }
    QCOMPARE(m_book->notes(), (QStringList {"1=b", "3=a"}));
    // The notes were added as 3 and then 1 but are sorted, so position 1 is page 3.
    m_book->set(QStringLiteral("index"), QStringLiteral("1"));
    m_book->call(QStringLiteral("deleteNote"));
    QCOMPARE(m_book->notes(), QStringList {"1=b"});
}

void TestBookMovie::deleteAllNotes()
{
    m_book->addNote(QStringLiteral("3"), QStringLiteral("a"));
    m_book->call(QStringLiteral("deleteAllNote"));
    QCOMPARE(m_book->notes(), QStringList {});
    // The store is written back with a counter of 0 and is not removed; the default of -1 would
    // show if the file or its key were gone.
    QCOMPARE(readStore(QStringLiteral("n_"))
                 .value(QStringLiteral("note"))
                 .toObject()
                 .value(QStringLiteral("counter"))
                 .toInt(-1),
             0);
}

// The files are read while the movie is still alive, so a store that was saved only when the movie
// ends would fail. The Chinese texts also have to come through the JSON file unchanged.
void TestBookMovie::everyChangeIsOnDiskAtOnce()
{
    m_book->addBookmark(QStringLiteral("8"), QStringLiteral("星圖"));
    QJsonObject stored
        = readStore(QStringLiteral("b_")).value(QStringLiteral("bookmark")).toObject();
    // The page is stored as a JSON number, although it was given as text: an array holding "8"
    // would not be equal.
    QCOMPARE(stored.value(QStringLiteral("page")).toArray(), QJsonArray {8});
    QCOMPARE(stored.value(QStringLiteral("markNote")).toArray(),
             QJsonArray {QStringLiteral("星圖")});
    m_book->addNote(QStringLiteral("8"), QStringLiteral("獵戶座"));
    stored = readStore(QStringLiteral("n_")).value(QStringLiteral("note")).toObject();
    QCOMPARE(stored.value(QStringLiteral("counter")).toInt(), 1);
    QCOMPARE(stored.value(QStringLiteral("notes"))
                 .toArray()
                 .at(0)
                 .toObject()
                 .value(QStringLiteral("content"))
                 .toString(),
             QStringLiteral("獵戶座"));
}

void TestBookMovie::aNewMovieReadsTheStoresBack()
{
    m_book->addBookmark(QStringLiteral("30"), QStringLiteral("b30"));
    m_book->addBookmark(QStringLiteral("6"), QStringLiteral("b6"));
    m_book->addNote(QStringLiteral("11"), QStringLiteral("n11"));
    // The first movie has to be gone before the second opens the same directory, so that what the
    // second one shows can only come from the files.
    m_book.reset();
    BookHarness again(m_dir.filePath(QStringLiteral("stores")));
    QCOMPARE(again.bookmarkPages(), (QStringList {"6", "30"}));
    QCOMPARE(again.bookmarkTitles(), (QStringList {"b6", "b30"}));
    QCOMPARE(again.notes(), QStringList {"11=n11"});
}

void TestBookMovie::anUnreadableStoreIsKeptAsideAndTheBookStartsEmpty()
{
    m_book->addBookmark(QStringLiteral("30"), QStringLiteral("b30"));
    // Ended before the file is damaged, so that this movie cannot write its good store over the
    // damaged one.
    m_book.reset();
    QFile store(storeFile(QStringLiteral("b_")));
    QVERIFY(store.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // JSON that breaks off in the middle, as after an interrupted write.
    store.write("{ \"bookmark\": ");
    store.close();
    // This has to stand before the movie is created, as the warning is given while it loads. Qt
    // Test also fails the test if the expected warning never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unreadable")));
    BookHarness again(m_dir.filePath(QStringLiteral("stores")));
    QCOMPARE(again.get(QStringLiteral("/bookmarkList.counter")), QStringLiteral("0"));
    const QStringList aside = QDir(m_dir.filePath(QStringLiteral("stores")))
                                  .entryList({QStringLiteral("b_B19980712007.json.unreadable-*")});
    // The damaged file is renamed with a suffix that varies, hence the wildcard. Exactly one such
    // file must exist, so the user's data is neither lost nor copied twice.
    QCOMPARE(aside.size(), 1);
}

// Pages 0 and 49 are the insides of the covers. They can be shown as single pages although they
// take no bookmark or note, and page 0 shows no page number.
void TestBookMovie::singlePagesAtTheEdgesOfTheBook()
{
    // Opens the closed book at its first spread, pages 0 and 1, so that singleLeft has page 0 to
    // show.
    m_book->call(QStringLiteral("indexPage"));
    m_book->call(QStringLiteral("singleLeft"));
    QCOMPARE(m_book->root()->pageSelected(), 0);
    QCOMPARE(m_book->get(QStringLiteral("/utility/jump_number.display")), QStringLiteral("0"));
    QVERIFY(!m_book->root()->single()->pageNumber()->isVisible());
    m_book->call(QStringLiteral("doublePage"));
    m_book->turnTo(book::AllBook::lastSpread);
    // On a spread the box shows the number of the right page, here 49 and not 48.
    QCOMPARE(m_book->get(QStringLiteral("/utility/jump_number.display")), QStringLiteral("49"));
    m_book->call(QStringLiteral("singleRight"));
    QCOMPARE(m_book->root()->pageSelected(), 49);
    QCOMPARE(m_book->root()->single()->lastPage(), QStringLiteral("page49"));
}

// Spread frames start at 2 and hold two pages each, so a page is on frame page / 2 + 2 with the
// fraction dropped: 12 and 13 both give 8, 0 gives 2 and 49 gives 26. The box gets the right page
// of that spread, so page 12 comes back as "13".
void TestBookMovie::doublePageReturnsToTheSpreadOfThePageShown_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("frame");
    QTest::addColumn<QString>("box");
    QTest::newRow("left page 12") << 12 << 8 << "13";
    QTest::newRow("right page 13") << 13 << 8 << "13";
    QTest::newRow("inside front cover") << 0 << 2 << "1";
    QTest::newRow("inside back cover") << 49 << 26 << "49";
}

void TestBookMovie::doublePageReturnsToTheSpreadOfThePageShown()
{
    QFETCH(int, page);
    QFETCH(int, frame);
    QFETCH(QString, box);
    m_book->call(QStringLiteral("indexPage"));
    // Called directly because the labels singleLeft and singleRight can only choose a page of the
    // open spread, while the table needs any page.
    m_book->root()->enterSingleMode(page);
    QCOMPARE(m_book->frame(), QStringLiteral("2"));
    QVERIFY(!m_book->root()->allBook()->isVisible());
    m_book->commands.clear();
    m_book->call(QStringLiteral("doublePage"));
    QCOMPARE(m_book->frame(), QStringLiteral("1"));
    QCOMPARE(m_book->root()->allBook()->currentFrame(), frame);
    QVERIFY(m_book->root()->allBook()->isVisible());
    QCOMPARE(m_book->get(QStringLiteral("/utility/jump_number.display")), box);
    // The single view is gone after the change of mode, so a pointer to it must not be kept across
    // doublePage.
    QVERIFY(!m_book->root()->single());
    QVERIFY(m_book->commands.contains(QStringLiteral("hsmok.Toolbar noZoom")));
    QVERIFY(!m_book->commands.contains(QStringLiteral("hsmok.getReg args"))); // not a first start
    const QString left = m_book->root()->leftPage(), right = m_book->root()->rightPage();
    // For frame 8 these are page12 and page13. The root's names must follow the spread that was
    // returned to, even though the book stood on another one before single page mode.
    QCOMPARE(left, QStringLiteral("page%1").arg(book::AllBook::leftPageOf(frame)));
    QCOMPARE(right, QStringLiteral("page%1").arg(book::AllBook::rightPageOf(frame)));
}

void TestBookMovie::enteringSinglePageModeSendsTheZoomCommands()
{
    m_book->call(QStringLiteral("indexPage"));
    m_book->turnTo(8); // pages 12 and 13
    m_book->commands.clear();
    m_book->call(QStringLiteral("singleLeft"));
    // The order is part of what is checked: the region lines go off, the zoom buttons appear,
    // zooming out is barred at step 0 and zooming in is allowed.
    QCOMPARE(m_book->commands,
             (QStringList {"hsmok.Toolbar withoutLine", "hsmok.Toolbar withZoom",
                           "hsmok.Toolbar noZoomOut", "hsmok.Toolbar zoomIn"}));
    QCOMPARE(m_book->get(QStringLiteral("/utility/jump_number.display")), QStringLiteral("12"));
    QCOMPARE(m_book->root()->single()->pageNumber()->text(), QStringLiteral("12/48"));
    book::SingleView *view = m_book->root()->single();
    QCOMPARE(view->xscale(), 98.0);
    QCOMPARE(view->y(), 44.0);
    // The page is centred on x = 400 at its drawn width, so its unscaled width is multiplied by
    // the scale of 98 percent before it is halved.
    QCOMPARE(view->x() + view->bounds().width() * 0.98 / 2, 400.0);
    m_book->commands.clear();
    m_book->call(QStringLiteral("singleZoomOut")); // at step 0: nothing
    QVERIFY(m_book->commands.isEmpty());
}

void TestBookMovie::zoomStepsSendTheirCommands()
{
    m_book->call(QStringLiteral("singleRight"));
    m_book->commands.clear();
    // One call more than there are steps. The first two send a pair that allows both directions,
    // the third reaches step 3 and sends noZoomIn with zoomOut, and the fourth sends nothing,
    // which makes six commands.
    for (int i = 0; i < 4; ++i)
        m_book->call(QStringLiteral("singleZoomIn"));
    QCOMPARE(
        m_book->commands,
        (QStringList {"hsmok.Toolbar zoomOut", "hsmok.Toolbar zoomIn", "hsmok.Toolbar zoomOut",
                      "hsmok.Toolbar zoomIn", "hsmok.Toolbar noZoomIn", "hsmok.Toolbar zoomOut"}));
    QCOMPARE(m_book->root()->zoomStep(), 3);
    QCOMPARE(m_book->root()->single()->xscale(), 158.0);
    QCOMPARE(m_book->get(QStringLiteral("maxStep")), QStringLiteral("60"));
    m_book->commands.clear();
    // The same on the way back: the step to 0 sends noZoomOut with zoomIn, and the fourth call
    // does nothing. At step 0 the page is back at its starting height of 44 and the slider is
    // hidden.
    for (int i = 0; i < 4; ++i)
        m_book->call(QStringLiteral("singleZoomOut"));
    QCOMPARE(
        m_book->commands,
        (QStringList {"hsmok.Toolbar zoomIn", "hsmok.Toolbar zoomOut", "hsmok.Toolbar zoomIn",
                      "hsmok.Toolbar zoomOut", "hsmok.Toolbar noZoomOut", "hsmok.Toolbar zoomIn"}));
    QCOMPARE(m_book->root()->single()->y(), 44.0);
    QVERIFY(!m_book->root()->slider()->isVisible());
}

// The slider's value is the y of the page, and its lowest value depends on the zoom. Step 2 still
// allows -150, but step 1 ends at -50, so zooming out has to pull the value up and move the page
// with it, or the page would stay scrolled beyond its end.
void TestBookMovie::zoomingOutClampsTheSlider()
{
    m_book->call(QStringLiteral("singleRight"));
    m_book->call(QStringLiteral("singleZoomIn"));
    m_book->call(QStringLiteral("singleZoomIn"));
    book::VScroll *slider = m_book->root()->slider();
    slider->setValue(-150);
    QCOMPARE(m_book->root()->single()->y(), -150.0);
    m_book->call(QStringLiteral("singleZoomOut"));
    QCOMPARE(slider->value(), -50.0);
    QCOMPARE(m_book->root()->single()->y(), -50.0);
}

void TestBookMovie::scrollKeysMoveByTheStepOfTheZoom()
{
    // Twice into the mode: still one listener, one step per key.
    m_book->call(QStringLiteral("singleRight"));
    m_book->call(QStringLiteral("doublePage"));
    m_book->call(QStringLiteral("singleRight"));
    m_book->call(QStringLiteral("singleZoomIn"));
    book::VScroll *slider = m_book->root()->slider();
    QCOMPARE(slider->value(), 44.0);
    // At step 1 key 40 (down) moves by 30, from 44 to 14, and key 34 (page down) by 50, from 14 to
    // -36. A second listener left over from the first visit to the mode would double these
    // distances.
    m_book->player.keyPress(40);
    QCOMPARE(slider->value(), 14.0);
    m_book->player.keyPress(34);
    QCOMPARE(slider->value(), -36.0);
    m_book->player.keyPress(34);
    QCOMPARE(slider->value(), -50.0); // clamped to the minimum of step 1
    m_book->player.keyPress(33);
    // Page up adds 50 to the clamped -50. Had the value run on to -86 unclamped, this would be
    // -36.
    QCOMPARE(slider->value(), 0.0);
}

// A kindOfMouse of 1 shows the region lines and 2 hides them. The label switches between the two,
// and variable, lines and toolbar command have to change together.
void TestBookMovie::regionLineTogglesAndTellsTheToolbar()
{
    m_book->set(QStringLiteral("kindOfMouse"), QStringLiteral("1"));
    m_book->call(QStringLiteral("indexPage"));
    QVERIFY(m_book->root()->allBook()->regionLinesVisible());
    m_book->commands.clear();
    m_book->call(QStringLiteral("regionLine"));
    QCOMPARE(m_book->get(QStringLiteral("kindOfMouse")), QStringLiteral("2"));
    QVERIFY(!m_book->root()->allBook()->regionLinesVisible());
    m_book->call(QStringLiteral("regionLine"));
    QCOMPARE(m_book->get(QStringLiteral("kindOfMouse")), QStringLiteral("1"));
    QVERIFY(m_book->root()->allBook()->regionLinesVisible());
    QCOMPARE(m_book->commands,
             (QStringList {"hsmok.Toolbar withoutLine", "hsmok.Toolbar withLine"}));
}

// In single page mode indexPage stays in that mode and shows page 1, instead of returning to the
// spread. The comparison of the commands shows that the sound is unloaded and that no zoom or mode
// command goes to the toolbar.
void TestBookMovie::indexPageInSinglePageMode()
{
    m_book->call(QStringLiteral("singleRight"));
    m_book->commands.clear();
    m_book->call(QStringLiteral("indexPage"));
    QCOMPARE(m_book->root()->single()->shownPage(), 1);
    QCOMPARE(m_book->get(QStringLiteral("/utility/jump_number.display")), QStringLiteral("1"));
    QCOMPARE(m_book->commands, QStringList {"unloadSound2 0"});
}

void TestBookMovie::loadingSoundSendsTheChapter()
{
    m_book->commands.clear();
    m_book->call(QStringLiteral("LoadingSound"));
    QCOMPARE(m_book->commands, QStringList {"loadSound 0"});
}

void TestBookMovie::presenterPlaysOnLevelTwenty()
{
    m_book->set(QStringLiteral("animationFile"), QStringLiteral(PRESENTER_MOVIE));
    m_book->commands.clear();
    m_book->call(QStringLiteral("playAnimation"));
    // playAnimation loads the presenter into level 20 and tells the shell, but leaves it stopped
    // on frame 1. The frames move only once the label startPlay is called, which has the same name
    // as the command.
    QCOMPARE(m_book->commands, QStringList {"startPlay"});
    movie::Clip *presenter = m_book->player.level(20);
    QVERIFY(presenter);
    QCOMPARE(presenter->currentFrame(), 1);
    QVERIFY(!presenter->isPlaying());
    m_book->call(QStringLiteral("startPlay"));
    QCOMPARE(presenter->currentFrame(), 6);
    m_book->player.step(3); // 7, 8, then 9, which goes back to 6
    QCOMPARE(presenter->currentFrame(), 6);
    m_book->call(QStringLiteral("stopAnimation"));
    QCOMPARE(presenter->currentFrame(), 10);
    // Ten steps from frame 10 would lead far past 14, so this shows that the closing part stops
    // there by itself and doesn't loop as the talking part does.
    m_book->player.step(10);
    QCOMPARE(presenter->currentFrame(), 14);
    // Unloads the level, so the presenter pointer must not be used from here on.
    m_book->call(QStringLiteral("stopMan"));
    QVERIFY(!m_book->player.level(20));
    QVERIFY(m_book->call(QStringLiteral("startPlay"))); // acts on nothing
}

void TestBookMovie::aMissingPresenterLeavesTheLevelEmpty()
{
    m_book->set(QStringLiteral("animationFile"), m_dir.filePath(QStringLiteral("Review/man.hsm")));
    m_book->commands.clear();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot load movie")));
    m_book->call(QStringLiteral("playAnimation"));
    QVERIFY(!m_book->player.level(20));
    // The command is sent even though nothing was loaded, and the labels of the presenter still
    // count as known when the level is empty.
    QCOMPARE(m_book->commands, QStringList {"startPlay"});
    QVERIFY(m_book->call(QStringLiteral("stopAnimation")));
}

void TestBookMovie::addressesOpenOnlyForTheirSchemes()
{
    m_book->call(QStringLiteral("discuss"));
    QCOMPARE(m_urls.opened.size(), 1);
    QCOMPARE(m_urls.opened.at(0).path(), QStringLiteral("/discussion/allboard.asp"));
    QCOMPARE(QUrlQuery(m_urls.opened.at(0)).queryItemValue(QStringLiteral("book")),
             QStringLiteral("B19980712007"));
    QVERIFY(m_urls.opened.at(0).scheme().startsWith(QStringLiteral("http")));

    // Pairs of the value set and the address expected, where an empty one means that nothing may
    // be opened. The value becomes a mailto address only if it is one plain address: a query, a
    // line break or a comma could add headers, attachments or further recipients.
    const QList<QPair<QString, QString>> services {
        {"reader@tarquel.example", "mailto:reader@tarquel.example"},
        {"x@y.example?attach=/etc/passwd", ""},
        {"a@b.example\nBcc: c@d.example", ""},
        {"a@b.example,c@d.example", ""}};
    for (const auto &[value, expected] : services) {
        m_urls.opened.clear();
        m_book->set(QStringLiteral("service"), value);
        m_book->call(QStringLiteral("service"));
        // With nothing opened the list has no element 0, so that case is turned into an empty
        // string before the comparison.
        QCOMPARE(m_urls.opened.isEmpty() ? QString() : m_urls.opened.at(0).toString(), expected);
    }

    // Only the http and https addresses of this table may be opened; each of the others must leave
    // the recorder empty.
    const QList<QPair<QString, bool>> sites {{"https://www.tarquel.example/books", true},
                                             {"http://www.tarquel.example", true},
                                             {"javascript:alert(1)", false},
                                             {"file:///etc/passwd", false},
                                             {"ftp://example.org", false},
                                             {"", false}};
    for (const auto &[value, opens] : sites) {
        m_urls.opened.clear();
        m_book->set(QStringLiteral("tarquelWebsite"), value);
        m_book->call(QStringLiteral("tarquelWebsite"));
        QCOMPARE(m_urls.opened.size(), opens ? 1 : 0);
    }
}

// Builds the application object and runs the tests. The moc file is included below because the
// classes with Q_OBJECT are defined in this .cpp and not in a header.
QTEST_MAIN(TestBookMovie)
#include "tst_bookmovie.moc"
