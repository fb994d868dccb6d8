// SPDX-License-Identifier: MIT
// The bookmark and note dialogs and managers, driven against the book movie.
#include "annotations/addbookmark.h"
#include "annotations/addnote.h"
#include "annotations/annotationcommands.h"
#include "annotations/bookmarkadmin.h"
#include "annotations/listadmin.h"
#include "annotations/noteadmin.h"
#include "annotations/notecontent.h"
#include "book/allbook.h"
#include "book/bookmovie.h"
#include "bridge/shockwaveflash.h"
#include "common/modal.h"
#include "movie/keycodes.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

using annotations::AnnotationCommands;

// Opens the bookmark and note dialogs and managers through AnnotationCommands, works their widgets
// as a reader would, and then compares what the movie holds. The commands and the movie share
// state by variable paths, so most tests fill the movie directly, run one command and read the
// paths back. A modal window holds up the command that opened it, so its answer is set up first
// and runs inside that command. Results needed afterwards are copied into locals of the test. The
// movie's clock is stopped: frames advance only where a test steps the player.
Q_DECLARE_METATYPE(QMessageBox::StandardButton)

class TestAnnotations : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls initTestCase() once, and init() and cleanup() around each test, or around each
    // data row where a test has a _data partner. So no row sees bookmarks or notes left by
    // another.
    void initTestCase();
    void init();
    void cleanup();

    void addingABookmarkForEachSide_data();
    void addingABookmarkForEachSide();
    void sidesWithoutAPageOpenNothing();
    void twentyBookmarksAreTheLimit();
    void theBookmarkManagerDeletesTheRowItShows();
    void deleteAllClosesTheManager_data();
    void deleteAllClosesTheManager();
    void rowsShowWhatTheyHold();
    void aDoubleClickTurnsTheBookToTheRowsPage_data();
    void aDoubleClickTurnsTheBookToTheRowsPage();
    void addingANote();
    void theViewerShowsAndEditsThatSameNote();
    void theManagerShowsNotesInItsOwnViewer();
    void aViewNoteWithoutANumberOpensNothing();
    void whatTheDialogsAddIsThereAtTheNextStart();
    void enterInAManagerDeletesNothing_data();
    void enterInAManagerDeletesNothing();
    void theSelectionNamesTheRowToDelete_data();
    void theSelectionNamesTheRowToDelete();
    void aSecondOnOnePageIsToldAndKeepsTheText_data();
    void aSecondOnOnePageIsToldAndKeepsTheText();
    void aFailedSaveIsToldOnceAndNothingLooksDone_data();
    void aFailedSaveIsToldOnceAndNothingLooksDone();

private:
    bridge::ShockwaveFlash &flash() { return *m_flash; }
    QString get(const QString &path) { return m_flash->GetVariable(path); }
    // The argument is a frame of the book, not a page number: frame 8 shows pages 12 and 13. The
    // key press and its twelve frames open the book first, and only then is a jump made, unless
    // the first spread was asked for. Each move gets its frames here because the clock is stopped.
    void openAt(int frame)
    {
        m_flash->player().keyPress(movie::keycode::Right);
        m_flash->player().step(12);
        auto *root = static_cast<book::BookMovie *>(m_flash->player().level(0));
        if (frame != book::AllBook::firstSpread) {
            root->allBook()->jumpTo(frame);
            m_flash->player().step(12);
        }
    }
    // Goes past the dialog: the page and title are put into the movie's input variables, and the
    // label then makes a bookmark of them, so both must be set before the call. The title is made
    // from the page, so page 12 is stored as "t12".
    void addBookmarkDirect(int page)
    {
        m_flash->SetVariable(QStringLiteral("inputPage"), QString::number(page));
        m_flash->SetVariable(QStringLiteral("inputContent"), QStringLiteral("t%1").arg(page));
        m_flash->TCallLabel(QStringLiteral("/"), QStringLiteral("addBookmark"));
    }
    // Uses the same two input variables as a bookmark does. Each helper therefore sets both, or a
    // value left from the previous addition would be stored again.
    void addNoteDirect(int page, const QString &text)
    {
        m_flash->SetVariable(QStringLiteral("inputPage"), QString::number(page));
        m_flash->SetVariable(QStringLiteral("inputContent"), text);
        m_flash->TCallLabel(QStringLiteral("/"), QStringLiteral("addNote"));
    }
    // Runs `command`; whatever modal window opens is handed to `answer`.
    QString runWithModal(const std::function<void()> &command,
                         const std::function<void(QWidget *)> &answer)
    {
        // Stays empty when no window opens, which is what the tests for refused commands compare
        // against. The name is taken before the answer runs, as the answer usually closes the
        // window.
        QString seen;
        // The answer has to be waiting before the command starts, because the command does not
        // return while its modal window is open. QPointer becomes null if the timer is already
        // gone by the time of the delete below, and deleting null does nothing.
        QPointer<QTimer> answerer = testing::whenModal([&](QWidget *w) {
            seen = w->objectName();
            answer(w);
        });
        command();
        delete answerer.data(); // no modal window came: nothing is left to answer
        return seen;
    }

    // Opens the bookmark manager (0) or the note manager (1) and hands it over.
    void withManager(int which, const std::function<void(annotations::ListAdmin *)> &use)
    {
        const QString opened = runWithModal(
            [&] { which == 0 ? m_commands->bookmarkAdmin() : m_commands->noteAdmin(); },
            [&](QWidget *w) {
                auto *admin = qobject_cast<annotations::ListAdmin *>(w);
                QVERIFY(admin);
                use(admin);
                // Closing here lets the command return when the callback has left the manager
                // open. Callers that want to know whether the manager closed by itself must read
                // isVisible() inside their callback, before this line.
                admin->close();
            });
        // Without this check a manager that never opened would go unnoticed, since the callback
        // and the comparisons in it would simply not have run.
        QCOMPARE(opened,
                 which == 0 ? QStringLiteral("bookmarkAdmin") : QStringLiteral("noteAdmin"));
    }
    // An item view takes its mouse events on the viewport, and visualItemRect() answers in
    // viewport coordinates, so the click is sent there and not to the list widget itself.
    void clickRow(annotations::ListAdmin *admin, int row)
    {
        QTest::mouseClick(admin->List1->viewport(), Qt::LeftButton, {},
                          admin->List1->visualItemRect(admin->List1->item(row)).center());
    }
    // Reads the pages from the movie, not from a manager's rows, so a deletion counts only once it
    // has reached the stored list. The two lists are laid out differently: entry 0 is
    // "/bookmarkList/page:0" for bookmarks and "/EBookNote/notes:0.page" for notes. A counter of 0
    // gives an empty list.
    QStringList pagesIn(int which)
    {
        QStringList pages;
        const QString counter = which == 0 ? QStringLiteral("/bookmarkList.counter")
                                           : QStringLiteral("/EBookNote.counter");
        for (int i = 0; i < get(counter).toInt(); ++i)
            pages << get(which == 0 ? QStringLiteral("/bookmarkList/page:%1").arg(i)
                                    : QStringLiteral("/EBookNote/notes:%1.page").arg(i));
        return pages;
    }

    // Holds the movie's stores for one test. cleanup() leaves it alone, so the folder outlasts the
    // player and is replaced by the next init().
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_owner;
    // Owned by m_owner as its child widget, so it is never deleted by hand; it goes when cleanup()
    // resets the owner.
    bridge::ShockwaveFlash *m_flash = nullptr;
    std::unique_ptr<AnnotationCommands> m_commands;
};

void TestAnnotations::initTestCase()
{
    // Points QStandardPaths at Qt's separate test locations, so that a run does not touch the data
    // of the person running it.
    QStandardPaths::setTestModeEnabled(true);
    book::registerBookRuntime();
}

void TestAnnotations::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_owner = std::make_unique<QWidget>();
    m_owner->resize(800, 600);
    m_flash = new bridge::ShockwaveFlash(m_owner.get());
    // From here on no frame plays by itself, so a test's outcome depends on the number of steps it
    // takes and not on the speed of the machine.
    m_flash->setClockRunning(false);
    // Must come before the movie is loaded, because loading already brings in the saved bookmarks
    // and notes. The folder is new and empty, so the counters start at 0.
    m_flash->player().setStoreDirectory(m_dir->filePath(QStringLiteral("stores")));
    m_flash->setMovie(QStringLiteral(BOOK_MOVIE));
    m_commands = std::make_unique<AnnotationCommands>(*m_flash, m_owner.get());
    m_owner->show();
}

void TestAnnotations::cleanup()
{
    // The commands were built on the player and the owner window, so they go first; resetting the
    // owner then takes the player with it.
    m_commands.reset();
    m_owner.reset();
}

void TestAnnotations::addingABookmarkForEachSide_data()
{
    // The side picks the command in the test: 0 left, 1 right, 2 the single command. The page is
    // the one the dialog should offer at frame 8.
    QTest::addColumn<int>("side");
    QTest::addColumn<QString>("page");
    QTest::newRow("left") << 0 << "12";
    QTest::newRow("right") << 1 << "13";
    // No single-page label is called before this row, and on an open spread of pages 12 and 13 the
    // command then offers the right-hand page.
    QTest::newRow("single") << 2 << "13";
}

void TestAnnotations::addingABookmarkForEachSide()
{
    QFETCH(int, side);
    QFETCH(QString, page);
    openAt(8); // pages 12 and 13
    // Only the command differs between the rows, so it is chosen as a member pointer and the
    // checks are shared. The page is fixed by the command and the spread, which is why the page
    // field below must be read-only.
    const auto command = side == 0 ? &AnnotationCommands::leftBookmark
        : side == 1                ? &AnnotationCommands::rightBookmark
                                   : &AnnotationCommands::addBookmark2;
    const QString opened = runWithModal(
        [&] { (m_commands.get()->*command)(); },
        [&](QWidget *w) {
            auto *dialog = qobject_cast<annotations::AddBookmark *>(w);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("新增書籤"));
            QCOMPARE(dialog->size(), QSize(333, 128));
            QCOMPARE(dialog->Text1->text(), page);
            QVERIFY(!dialog->Text1->isEnabled() && dialog->Text1->isReadOnly());
            QCOMPARE(dialog->Text2->maxLength(), 20);
            QCOMPARE(dialog->Label3->text(), QStringLiteral("(*  20 個字以內)"));
            // The text is 21 characters long against a limit of 20, so the second of the two equal
            // characters at its end is cut off. The comparison after the dialog shows that the
            // shortened text is what gets stored.
            dialog->Text2->insert(QStringLiteral("北斗七星的斗柄指向東方的時候就是春天了喔喔"));
            QCOMPARE(dialog->Text2->text().size(), 20);
            dialog->Command1->click();
        });
    QCOMPARE(opened, QStringLiteral("addBookmark"));
    QCOMPARE(get(QStringLiteral("/bookmarkList.counter")), QStringLiteral("1"));
    QCOMPARE(get(QStringLiteral("/bookmarkList/page:0")), page);
    QCOMPARE(get(QStringLiteral("/bookmarkList/markNote:0")),
             QStringLiteral("北斗七星的斗柄指向東方的時候就是春天了喔"));
}

void TestAnnotations::sidesWithoutAPageOpenNothing()
{
    openAt(book::AllBook::firstSpread); // display 1: the left page is the inside cover
    // An empty name means that no dialog opened. The closing answer is there so that a window that
    // does open fails the comparison instead of holding up the run.
    QCOMPARE(runWithModal([&] { m_commands->leftBookmark(); }, [](QWidget *w) { w->close(); }),
             QString());
    QCOMPARE(runWithModal([&] { m_commands->leftNote(); }, [](QWidget *w) { w->close(); }),
             QString());
    auto *root = static_cast<book::BookMovie *>(m_flash->player().level(0));
    // At this end of the book it is the right side that has no page. The left side still has one,
    // which the cancel check further down relies on.
    root->allBook()->jumpTo(book::AllBook::lastSpread);
    m_flash->player().step(12);
    // Confirms that the jump has landed. Otherwise the refusals below could be passing on some
    // other spread.
    QCOMPARE(get(QStringLiteral("/utility/jump_number.display")), QStringLiteral("49"));
    QCOMPARE(runWithModal([&] { m_commands->rightBookmark(); }, [](QWidget *w) { w->close(); }),
             QString());
    QCOMPARE(runWithModal([&] { m_commands->rightNote(); }, [](QWidget *w) { w->close(); }),
             QString());
    // Cancel adds nothing.
    QCOMPARE(runWithModal(
                 [&] { m_commands->leftBookmark(); },
                 [](QWidget *w) { static_cast<annotations::AddBookmark *>(w)->Command2->click(); }),
             QStringLiteral("addBookmark"));
    QCOMPARE(get(QStringLiteral("/bookmarkList.counter")), QStringLiteral("0"));
}

void TestAnnotations::twentyBookmarksAreTheLimit()
{
    openAt(8);
    // Pages 1 to 11 are taken as they are and 12 to 19 become 14 to 21, so the loop adds 19
    // bookmarks on 19 different pages. They must differ, because a page takes just one bookmark.
    for (int page = 1; page <= 19; ++page)
        addBookmarkDirect(page + (page >= 12 ? 2 : 0)); // keep 12 and 13 free
    // The twentieth bookmark, on page 12, is still accepted, and with an empty title. The limit is
    // therefore reached at 20 and refuses the next one.
    QCOMPARE(runWithModal(
                 [&] { m_commands->leftBookmark(); },
                 [](QWidget *w) { static_cast<annotations::AddBookmark *>(w)->Command1->click(); }),
             QStringLiteral("addBookmark"));
    QCOMPARE(get(QStringLiteral("/bookmarkList.counter")), QStringLiteral("20"));
    // Page 12 now has a bookmark and page 13 has none, yet all three commands give the same
    // message: a full list is reported whichever page was asked for. The box comes from the
    // command itself, before a dialog, so runWithModal() is not needed.
    for (auto command : {&AnnotationCommands::leftBookmark, &AnnotationCommands::rightBookmark,
                         &AnnotationCommands::addBookmark2}) {
        // Made anew for each command, so a box seen in an earlier pass cannot stand in for one
        // that did not come.
        testing::SeenBox seen;
        testing::answerBox(&seen, QMessageBox::Ok);
        (m_commands.get()->*command)();
        QVERIFY(seen.seen);
        QCOMPARE(seen.text, QStringLiteral("書籤已滿，請先刪除再加"));
        QCOMPARE(seen.icon, QMessageBox::NoIcon);
        QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(seen.title, QStringLiteral("星河札記"));
    }
}

void TestAnnotations::theBookmarkManagerDeletesTheRowItShows()
{
    // Added out of order on purpose. The list is kept by page as 5, 12, 30, so row 1 must be page
    // 12 although page 5 was the second one added.
    for (int page : {30, 5, 12})
        addBookmarkDirect(page);
    runWithModal(
        [&] { m_commands->bookmarkAdmin(); },
        [&](QWidget *w) {
            auto *admin = qobject_cast<annotations::BookmarkAdmin *>(w);
            QVERIFY(admin);
            QCOMPARE(admin->windowTitle(), QStringLiteral("書籤管理員"));
            QCOMPARE(admin->Label1->text(), QStringLiteral("現有書 籤"));
            QVERIFY(admin->Label1->font().bold());
            QCOMPARE(admin->List1->count(), 3);
            QCOMPARE(admin->List1->item(1)->text(), QStringLiteral("第 12 頁"));
            QVERIFY(!admin->Command2->isEnabled());
            QTest::mouseClick(admin->List1->viewport(), Qt::LeftButton, {},
                              admin->List1->visualItemRect(admin->List1->item(1)).center());
            QCOMPARE(admin->Text1->text(), QStringLiteral("第 12 頁"));
            QVERIFY(admin->Command2->isEnabled());
            admin->Command2->click();
            QCOMPARE(admin->List1->count(), 2);
            QCOMPARE(admin->Text1->text(), QString());
            QVERIFY(!admin->Command2->isEnabled());
            // Position 1 held page 12 before. Page 30 has moved up into its place, so the stored
            // list has no gap after a deletion.
            QCOMPARE(get(QStringLiteral("/bookmarkList/page:1")), QStringLiteral("30"));
            // Row 0 is clicked in both passes because the remaining row moves up to it. The click
            // has to be repeated, as a deletion clears the selection and disables the button.
            for (int i = 0; i < 2; ++i) {
                QTest::mouseClick(admin->List1->viewport(), Qt::LeftButton, {},
                                  admin->List1->visualItemRect(admin->List1->item(0)).center());
                admin->Command2->click();
            }
            QCOMPARE(admin->List1->count(), 0);
            QVERIFY(!admin->Command2->isEnabled());
            admin->close();
        });
    QCOMPARE(get(QStringLiteral("/bookmarkList.counter")), QStringLiteral("0"));
}

void TestAnnotations::deleteAllClosesTheManager_data()
{
    QTest::addColumn<int>("which");
    QTest::newRow("bookmarks") << 0;
    QTest::newRow("notes") << 1;
}

void TestAnnotations::deleteAllClosesTheManager()
{
    QFETCH(int, which);
    // Both lists get the same two pages, so that emptying one can be told apart from emptying
    // both.
    for (int page : {4, 9}) {
        addBookmarkDirect(page);
        addNoteDirect(page, QStringLiteral("n%1").arg(page));
    }
    // Starts as true so that the test fails if the callback never runs.
    bool stillOpen = true;
    testing::SeenBox seen;
    runWithModal([&] { which == 0 ? m_commands->bookmarkAdmin() : m_commands->noteAdmin(); },
                 [&](QWidget *w) {
                     auto *admin = static_cast<annotations::ListAdmin *>(w);
                     // A question here would be answered, and seen.
                     testing::answerBox(&seen, QMessageBox::Yes);
                     admin->Command3->click();
                     // Read between the button and the close() below, which would hide the manager
                     // in any case.
                     stillOpen = admin->isVisible();
                     admin->close();
                 });
    // No question: the list is gone and the manager closed at once.
    QVERIFY(!seen.seen);
    QVERIFY(!stillOpen);
    QCOMPARE(pagesIn(which), QStringList());
    // The index 1 - which names the other list, 1 for 0 and 0 for 1; its two entries must have
    // survived.
    QCOMPARE(pagesIn(1 - which), QStringList({u"4"_s, u"9"_s}));
}

void TestAnnotations::rowsShowWhatTheyHold()
{
    m_flash->SetVariable(QStringLiteral("inputPage"), QStringLiteral("12"));
    m_flash->SetVariable(QStringLiteral("inputContent"), QStringLiteral("獵戶座的腰帶"));
    m_flash->TCallLabel(QStringLiteral("/"), QStringLiteral("addBookmark"));
    m_flash->SetVariable(QStringLiteral("inputPage"), QStringLiteral("30"));
    // This bookmark has no title, in contrast to the first one. Its row must have no tooltip and
    // nothing drawn beside the page.
    m_flash->SetVariable(QStringLiteral("inputContent"), QString());
    m_flash->TCallLabel(QStringLiteral("/"), QStringLiteral("addBookmark"));
    addNoteDirect(7, QStringLiteral("冬季大三角\n天狼星、參宿四、南河三"));

    QImage titled, untitled;
    withManager(0, [&](annotations::ListAdmin *admin) {
        // The row's own text stays the page: it is what Text1 shows and 刪除 names.
        QCOMPARE(admin->List1->item(0)->text(), QStringLiteral("第 12 頁"));
        QCOMPARE(admin->List1->item(0)->toolTip(), QStringLiteral("獵戶座的腰帶"));
        QCOMPARE(admin->List1->item(1)->toolTip(), QString());
        clickRow(admin, 0);
        QCOMPARE(admin->Text1->text(), QStringLiteral("第 12 頁"));
        // The highlight of the clicked row would colour its background and could be counted as
        // ink, so the selection is removed before the picture is taken.
        admin->List1->clearSelection();
        const QImage list = admin->List1->viewport()->grab().toImage();
        // Cuts out the half of the row to the right of its centre. The page text stands at the
        // left, so anything dark found here is the title.
        const auto rightHalf = [&](int row) {
            const QRect r = admin->List1->visualItemRect(admin->List1->item(row));
            return list.copy(QRect(r.center().x(), r.top(), r.width() / 2, r.height()));
        };
        titled = rightHalf(0);
        untitled = rightHalf(1);
    });
    // The title is drawn beside the page; a row without one leaves that room empty.
    const auto inked = [](const QImage &image) {
        // Counts the pixels darker than grey 200 on a scale from 0 to 255, which takes in the
        // strokes of the text and leaves out a light background.
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += qGray(image.pixel(x, y)) < 200;
        return n;
    };
    QVERIFY2(inked(titled) > 20, qPrintable(QString::number(inked(titled))));
    QCOMPARE(inked(untitled), 0);

    withManager(1, [&](annotations::ListAdmin *admin) {
        QCOMPARE(admin->List1->item(0)->text(), QStringLiteral("第 7 頁"));
        // The one-line form drawn in the row has a space where the note has its line break, while
        // the tooltip keeps the break.
        QCOMPARE(admin->List1->item(0)->data(Qt::UserRole + 1).toString(),
                 QStringLiteral("冬季大三角 天狼星、參宿四、南河三"));
        QCOMPARE(admin->List1->item(0)->toolTip(),
                 QStringLiteral("冬季大三角\n天狼星、參宿四、南河三"));
    });
}

void TestAnnotations::aDoubleClickTurnsTheBookToTheRowsPage_data()
{
    // Only one of the last two columns counts in each row: the book frame when single is false,
    // the page when it is true. The other one is 0 and is not read.
    QTest::addColumn<int>("which");
    QTest::addColumn<bool>("single");
    QTest::addColumn<int>("bookFrame"); // double-page mode
    QTest::addColumn<int>("page"); // single-page mode
    // The second bookmark is on page 31. Frame 8 ends with page 13, and 18 pages further are 9
    // spreads, which gives frame 17.
    QTest::newRow("bookmark, far spread") << 0 << false << 17 << 0;
    // The second note is on page 13, which the open spread already shows, so the frame must stay
    // at 8 while the manager still closes.
    QTest::newRow("note, same spread") << 1 << false << 8 << 0;
    QTest::newRow("bookmark, single page") << 0 << true << 0 << 31;
    QTest::newRow("note, single page") << 1 << true << 0 << 13;
}

void TestAnnotations::aDoubleClickTurnsTheBookToTheRowsPage()
{
    QFETCH(int, which);
    QFETCH(bool, single);
    QFETCH(int, bookFrame);
    QFETCH(int, page);
    openAt(8); // pages 12 and 13
    addBookmarkDirect(4);
    addBookmarkDirect(31);
    addNoteDirect(5, QStringLiteral("five"));
    addNoteDirect(13, QStringLiteral("thirteen"));
    auto *root = static_cast<book::BookMovie *>(m_flash->player().level(0));
    if (single) {
        // The label takes the movie into single-page mode, and the four steps let it settle there
        // before the manager is opened.
        m_flash->TCallLabel(QStringLiteral("/"), QStringLiteral("singleLeft"));
        m_flash->player().step(4);
    }
    bool stillOpen = true;
    withManager(which, [&](annotations::ListAdmin *admin) {
        const QRect row = admin->List1->visualItemRect(admin->List1->item(1));
        // A reader's double click: a click, then the second press.
        QTest::mouseClick(admin->List1->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(admin->List1->viewport(), Qt::LeftButton, {}, row.center());
        // Has to be read inside the callback, because withManager() closes the manager once the
        // callback returns.
        stillOpen = admin->isVisible();
    });
    QVERIFY(!stillOpen);
    // The double click only starts the turn; with the clock stopped, the frames that carry it out
    // are played here.
    m_flash->player().step(12);
    if (single) {
        // Property 4 of the root is its frame number, and 2 is single-page mode. Going to the
        // row's page must not drop the reader back into the double-page view.
        QCOMPARE(m_flash->TGetProperty(QStringLiteral("/"), 4), QStringLiteral("2"));
        QCOMPARE(root->pageSelected(), page);
        QCOMPARE(get(QStringLiteral("/utility/jump_number.display")), QString::number(page));
    } else {
        QCOMPARE(root->allBook()->currentFrame(), bookFrame);
    }
    // Nothing was deleted on the way.
    QCOMPARE(pagesIn(0), QStringList({u"4"_s, u"31"_s}));
    QCOMPARE(pagesIn(1), QStringList({u"5"_s, u"13"_s}));
}

void TestAnnotations::addingANote()
{
    openAt(8);
    runWithModal([&] { m_commands->rightNote(); },
                 [&](QWidget *w) {
                     auto *dialog = qobject_cast<annotations::AddNote *>(w);
                     QVERIFY(dialog);
                     QCOMPARE(dialog->windowTitle(), QStringLiteral("新增註解"));
                     QCOMPARE(dialog->size(), QSize(466, 177));
                     QCOMPARE(dialog->Text1->text(), QStringLiteral("13"));
                     // 120 characters are offered and 100 are kept, so the limit holds for text
                     // that arrives in one piece and not just for typing.
                     dialog->Text2->insertPlainText(QString(120, QChar(0x661f)));
                     QCOMPARE(dialog->Text2->toPlainText().size(), 100);
                     dialog->Command2->click(); // clears the text only
                     QCOMPARE(dialog->Text2->toPlainText(), QString());
                     QCOMPARE(dialog->Text1->text(), QStringLiteral("13"));
                     // In the bookmark dialog Command2 cancels and closes. Here it leaves the
                     // dialog open with its page, so the note can be written afresh and added.
                     QVERIFY(dialog->isVisible());
                     dialog->Text2->insertPlainText(QStringLiteral("天鵝座在銀河裡展翅"));
                     dialog->Command1->click();
                 });
    QCOMPARE(get(QStringLiteral("/EBookNote.counter")), QStringLiteral("1"));
    QCOMPARE(get(QStringLiteral("/EBookNote/notes:0.page")), QStringLiteral("13"));
    QCOMPARE(get(QStringLiteral("/EBookNote/notes:0.content")),
             QStringLiteral("天鵝座在銀河裡展翅"));
}

void TestAnnotations::theViewerShowsAndEditsThatSameNote()
{
    for (int page : {2, 9, 20, 31, 40})
        addNoteDirect(page, QStringLiteral("note %1").arg(page));
    // The argument is a position counted from 0, not a page: the notes are on pages 2, 9, 20, 31
    // and 40, so position 3 is the one on page 31.
    runWithModal([&] { m_commands->viewNote(QStringLiteral("3")); },
                 [&](QWidget *w) {
                     auto *viewer = qobject_cast<annotations::NoteContent *>(w);
                     QVERIFY(viewer);
                     QCOMPARE(viewer->parentWidget(), m_owner.get());
                     QCOMPARE(viewer->page, short(3));
                     QCOMPARE(viewer->Text1->toPlainText(), QStringLiteral("note 31"));
                     // Emptying the text is an edit and not a deletion: the counter must stay at 5
                     // and the note must keep its page.
                     viewer->Text1->setPlainText(QString());
                     viewer->Command1->click();
                 });
    QCOMPARE(get(QStringLiteral("/EBookNote.counter")), QStringLiteral("5"));
    QCOMPARE(get(QStringLiteral("/EBookNote/notes:3.content")),
             QString()); // kept, with an empty text
    QCOMPARE(get(QStringLiteral("/EBookNote/notes:3.page")), QStringLiteral("31"));
}

void TestAnnotations::theManagerShowsNotesInItsOwnViewer()
{
    addNoteDirect(7, QStringLiteral("seven"));
    // Added after page 7 but listed before it, so row 1 is the note on page 7. This shows that the
    // viewer follows the row and not the order of adding.
    addNoteDirect(3, QStringLiteral("three"));
    runWithModal(
        [&] { m_commands->noteAdmin(); },
        [&](QWidget *w) {
            auto *admin = qobject_cast<annotations::NoteAdmin *>(w);
            QVERIFY(admin);
            QCOMPARE(admin->windowTitle(), QStringLiteral("註解管理員"));
            QCOMPARE(admin->pos(), QPoint(150, 229));
            QVERIFY(!admin->Command1->isEnabled() && !admin->Command2->isEnabled());
            QTest::mouseClick(admin->List1->viewport(), Qt::LeftButton, {},
                              admin->List1->visualItemRect(admin->List1->item(1)).center());
            QVERIFY(admin->Command1->isEnabled() && admin->Command2->isEnabled());
            QString shown;
            QWidget *owner = nullptr;
            // Set up before Command1 is clicked, because that click opens a second modal window on
            // top of the manager and does not return until the viewer is closed.
            testing::whenModal([&](QWidget *v) {
                auto *viewer = qobject_cast<annotations::NoteContent *>(v);
                shown = viewer->Text1->toPlainText();
                owner = viewer->parentWidget();
                viewer->Text1->setPlainText(QStringLiteral("seven, edited"));
                viewer->Command1->click();
            });
            admin->Command1->click();
            QCOMPARE(shown, QStringLiteral("seven"));
            // Opened from the manager, the viewer belongs to the manager, whereas viewNote() gives
            // it the main window as its parent.
            QCOMPARE(owner, admin);
            // Delete the last rows: both row buttons end disabled.
            admin->Command2->click();
            QTest::mouseClick(admin->List1->viewport(), Qt::LeftButton, {},
                              admin->List1->visualItemRect(admin->List1->item(0)).center());
            admin->Command2->click();
            QCOMPARE(admin->List1->count(), 0);
            QVERIFY(!admin->Command1->isEnabled() && !admin->Command2->isEnabled());
            admin->close();
        });
    QCOMPARE(get(QStringLiteral("/EBookNote.counter")), QStringLiteral("0"));
}

void TestAnnotations::aViewNoteWithoutANumberOpensNothing()
{
    addNoteDirect(7, QStringLiteral("seven"));
    // Must stand before the command. It keeps the expected warning out of the log, and QtTest
    // fails the test if the warning does not come.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("viewNote with no note position")));
    QCOMPARE(runWithModal([&] { m_commands->viewNote(QStringLiteral("first")); },
                          [](QWidget *w) { w->close(); }),
             QString());
}

void TestAnnotations::whatTheDialogsAddIsThereAtTheNextStart()
{
    openAt(8);
    runWithModal([&] { m_commands->leftBookmark(); },
                 [](QWidget *w) {
                     auto *dialog = static_cast<annotations::AddBookmark *>(w);
                     dialog->Text2->setText(QStringLiteral("獵戶座"));
                     dialog->Command1->click();
                 });
    runWithModal([&] { m_commands->leftNote(); },
                 [](QWidget *w) {
                     auto *dialog = static_cast<annotations::AddNote *>(w);
                     dialog->Text2->setPlainText(QStringLiteral("冬季的星空"));
                     dialog->Command1->click();
                 });
    // A second player on the same folder stands for the next start of the program. The first one
    // is still running, so this passes only if the dialogs' additions were written out at once and
    // not kept back until closing.
    movie::Player next;
    next.setStoreDirectory(m_dir->filePath(QStringLiteral("stores")));
    QVERIFY(next.loadMovie(QStringLiteral(BOOK_MOVIE)));
    QCOMPARE(next.getVariable(QStringLiteral("/bookmarkList/markNote:0")),
             QStringLiteral("獵戶座"));
    QCOMPARE(next.getVariable(QStringLiteral("/EBookNote/notes:0.content")),
             QStringLiteral("冬季的星空"));
    QCOMPARE(next.getVariable(QStringLiteral("/EBookNote/notes:0.page")), QStringLiteral("12"));
}

namespace {

// Answers every message box that comes up, OK, and keeps their texts, until
// it goes out of scope.
class BoxCounter
{
public:
    // A modal box runs its own event loop, in which timers still fire, so checking every 5 ms
    // finds a box while the code that opened it is waiting. The timer is a member, so the captured
    // pointer is not used after the counter is gone.
    BoxCounter()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                // The question before 全部刪除 is answered, not counted.
                if (QAbstractButton *yes = box->button(QMessageBox::Yes)) {
                    yes->click();
                    return;
                }
                // A message that comes up twice is recorded twice, which lets a test compare the
                // whole list to show that it was told once.
                texts << box->text();
                box->button(QMessageBox::Ok)->click();
            }
        });
        m_timer.start(5);
    }
    QStringList texts;

private:
    QTimer m_timer;
};

} // namespace

void TestAnnotations::enterInAManagerDeletesNothing_data()
{
    QTest::addColumn<int>("which");
    QTest::newRow("bookmarks") << 0;
    QTest::newRow("notes") << 1;
}

void TestAnnotations::enterInAManagerDeletesNothing()
{
    QFETCH(int, which);
    addBookmarkDirect(5);
    addNoteDirect(5, QStringLiteral("five"));
    withManager(which, [&](annotations::ListAdmin *admin) {
        clickRow(admin, 0);
        QVERIFY(admin->Command2->isEnabled());
        // A row is selected and Command2 is enabled, so a key that reached a button would really
        // delete something. Return and the keypad's Enter are different keys to Qt, and both are
        // tried from each of the three places.
        for (QWidget *focus :
             {static_cast<QWidget *>(admin->List1), static_cast<QWidget *>(admin->Command2),
              static_cast<QWidget *>(admin->Command3)}) {
            focus->setFocus();
            QTest::keyClick(focus, Qt::Key_Return);
            QTest::keyClick(focus, Qt::Key_Enter, Qt::KeypadModifier);
        }
        QVERIFY(admin->isVisible());
        QCOMPARE(admin->List1->count(), 1);
        // Qt makes a push button in a QDialog an auto-default one unless told otherwise, and
        // Return then presses it. A button added to a manager later has to switch this off as
        // well.
        for (QPushButton *button : admin->findChildren<QPushButton *>())
            QVERIFY2(!button->isDefault() && !button->autoDefault(), qPrintable(button->text()));
    });
    QCOMPARE(pagesIn(which), QStringList {QStringLiteral("5")});
}

void TestAnnotations::theSelectionNamesTheRowToDelete_data()
{
    enterInAManagerDeletesNothing_data();
}

void TestAnnotations::theSelectionNamesTheRowToDelete()
{
    QFETCH(int, which);
    for (int page : {5, 12, 30}) {
        addBookmarkDirect(page);
        addNoteDirect(page, QStringLiteral("n"));
    }
    withManager(which, [&](annotations::ListAdmin *admin) {
        clickRow(admin, 0);
        // Moves the selection from page 5 to page 12 without the mouse, so the text field and the
        // button must follow the selection itself and not just clicks.
        QTest::keyClick(admin->List1, Qt::Key_Down);
        QCOMPARE(admin->Text1->text(), QStringLiteral("第 12 頁"));
        QVERIFY(admin->Command2->isEnabled());
        admin->Command2->click();
        QCOMPARE(admin->Text1->text(), QString());
        QVERIFY(!admin->Command2->isEnabled());
        // Nothing selected: 刪除 has no row to act on, whatever the key focus.
        QTest::keyClick(admin->List1, Qt::Key_Down);
        // Whether the key selects a row after a deletion is left open. What must hold is that the
        // field is empty exactly when nothing is selected, so it never names a row that the button
        // would not act on.
        QCOMPARE(admin->Text1->text().isEmpty(), admin->List1->selectedItems().isEmpty());
    });
    QCOMPARE(pagesIn(which), (QStringList {QStringLiteral("5"), QStringLiteral("30")}));
}

void TestAnnotations::aSecondOnOnePageIsToldAndKeepsTheText_data()
{
    QTest::addColumn<bool>("note");
    QTest::addColumn<QString>("message");
    QTest::newRow("bookmark") << false << QStringLiteral("第 12 頁已經有書籤了，不能再加一個。");
    QTest::newRow("note") << true
                          << QStringLiteral("第 12 頁已經有註解了，不能再加一則。\n"
                                            "要修改原有的註解，請到「註解管理員」。");
}

void TestAnnotations::aSecondOnOnePageIsToldAndKeepsTheText()
{
    QFETCH(bool, note);
    QFETCH(QString, message);
    openAt(8);
    // Page 12 gets both a bookmark and a note, as the left-hand commands at this spread offer that
    // page in either dialog.
    addBookmarkDirect(12);
    addNoteDirect(12, QStringLiteral("first"));
    testing::SeenBox seen;
    bool stillOpen = false;
    QString kept;
    runWithModal([&] { note ? m_commands->leftNote() : m_commands->leftBookmark(); },
                 [&](QWidget *w) {
                     // Prepared before Command1 is clicked, because the refusal is shown in a
                     // modal box inside that click.
                     testing::answerBox(&seen, QMessageBox::Ok);
                     if (auto *noteDialog = qobject_cast<annotations::AddNote *>(w)) {
                         noteDialog->Text2->setPlainText(QStringLiteral("second"));
                         noteDialog->Command1->click();
                         kept = noteDialog->Text2->toPlainText();
                     } else if (auto *markDialog = qobject_cast<annotations::AddBookmark *>(w)) {
                         markDialog->Text2->setText(QStringLiteral("second"));
                         markDialog->Command1->click();
                         kept = markDialog->Text2->text();
                     }
                     stillOpen = w->isVisible();
                     w->close();
                 });
    QVERIFY(seen.seen);
    QCOMPARE(seen.text, message);
    QCOMPARE(seen.title, QStringLiteral("星河札記"));
    QVERIFY(stillOpen);
    QCOMPARE(kept, QStringLiteral("second"));
    // The first entries are still there unchanged: the refused text has neither replaced them nor
    // been joined to them.
    QCOMPARE(get(QStringLiteral("/bookmarkList/markNote:0")), QStringLiteral("t12"));
    QCOMPARE(get(QStringLiteral("/EBookNote/notes:0.content")), QStringLiteral("first"));
}

void TestAnnotations::aFailedSaveIsToldOnceAndNothingLooksDone_data()
{
    // The step number selects the case in the test's switch; the message is the full text expected
    // for it, ending in advice common to all five.
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("message");
    const QString advice
        = QStringLiteral("。\n請確認磁碟還有空間、存放資料的資料夾可以寫入，再試一次。");
    QTest::newRow("add a bookmark")
        << 0 << QStringLiteral("無法寫入書籤檔案，這個書籤沒有加入") + advice;
    QTest::newRow("add a note") << 1
                                << QStringLiteral("無法寫入註解檔案，這則註解沒有加入") + advice;
    QTest::newRow("delete a bookmark")
        << 2 << QStringLiteral("無法寫入書籤檔案，書籤沒有刪除") + advice;
    QTest::newRow("delete all notes")
        << 3 << QStringLiteral("無法寫入註解檔案，註解都沒有刪除") + advice;
    QTest::newRow("edit a note") << 4
                                 << QStringLiteral("無法寫入註解檔案，修改沒有存起來") + advice;
}

void TestAnnotations::aFailedSaveIsToldOnceAndNothingLooksDone()
{
    QFETCH(int, step);
    QFETCH(QString, message);
    openAt(8);
    addBookmarkDirect(5);
    addNoteDirect(5, QStringLiteral("five"));
    // Where the stores' folder should be there is a file: every write fails.
    const QString stores = m_dir->filePath(QStringLiteral("stores"));
    // The bookmark and the note are added first, while saving still works, so there is something
    // to delete and edit. Then the folder is removed and a file takes its name, which also keeps
    // the folder from being created again.
    QVERIFY(QDir(stores).removeRecursively());
    QFile blocker(stores);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    bool stillOpen = false;
    // Kept outside the lambda so that it goes on answering after the button's click has returned.
    // A second box, for instance while the dialog closes, would be added to the same list and fail
    // the comparison at the end.
    std::unique_ptr<BoxCounter> boxes;
    // Starts counting just before the click and notes at once whether the dialog is still open,
    // before the case closes it.
    const auto press = [&](QWidget *dialog, QPushButton *button) {
        boxes = std::make_unique<BoxCounter>();
        button->click();
        stillOpen = dialog->isVisible();
    };
    switch (step) {
    case 0:
        runWithModal([&] { m_commands->leftBookmark(); },
                     [&](QWidget *w) {
                         auto *dialog = static_cast<annotations::AddBookmark *>(w);
                         dialog->Text2->setText(QStringLiteral("獵戶座"));
                         press(dialog, dialog->Command1);
                         QCOMPARE(dialog->Text2->text(), QStringLiteral("獵戶座"));
                         dialog->close();
                     });
        break;
    case 1:
        runWithModal([&] { m_commands->leftNote(); },
                     [&](QWidget *w) {
                         auto *dialog = static_cast<annotations::AddNote *>(w);
                         dialog->Text2->setPlainText(QStringLiteral("冬季的星空"));
                         press(dialog, dialog->Command1);
                         QCOMPARE(dialog->Text2->toPlainText(), QStringLiteral("冬季的星空"));
                         dialog->close();
                     });
        break;
    case 2:
    case 3:
        // Step 2 deletes one bookmark with Command2, and step 3 deletes all notes with Command3.
        // Both must leave the row and the text field as they were, since nothing was removed.
        withManager(step == 2 ? 0 : 1, [&](annotations::ListAdmin *admin) {
            clickRow(admin, 0);
            press(admin, step == 2 ? admin->Command2 : admin->Command3);
            QCOMPARE(admin->List1->count(), 1);
            QCOMPARE(admin->Text1->text(), QStringLiteral("第 5 頁"));
        });
        break;
    case 4:
        runWithModal([&] { m_commands->viewNote(QStringLiteral("0")); },
                     [&](QWidget *w) {
                         auto *viewer = static_cast<annotations::NoteContent *>(w);
                         viewer->Text1->setPlainText(QStringLiteral("edited"));
                         press(viewer, viewer->Command1);
                         QCOMPARE(viewer->Text1->toPlainText(), QStringLiteral("edited"));
                         viewer->close();
                     });
        break;
    }
    // Null if the button was never pressed, as when no dialog opened; checked before the pointer
    // is used in the next line.
    QVERIFY(boxes);
    QCOMPARE(boxes->texts, QStringList {message});
    QVERIFY(stillOpen);
    // The movie's own lists must match what was saved before: a change that could not be written
    // is not kept in memory either, so both lists still hold their one entry with its old text.
    QCOMPARE(pagesIn(0), QStringList {QStringLiteral("5")});
    QCOMPARE(get(QStringLiteral("/bookmarkList/markNote:0")), QStringLiteral("t5"));
    QCOMPARE(pagesIn(1), QStringList {QStringLiteral("5")});
    QCOMPARE(get(QStringLiteral("/EBookNote/notes:0.content")), QStringLiteral("five"));
}

// Supplies main() with the application object that the widgets need. The test class is declared in
// a .cpp file, so the moc output for its slots has to be included below.
QTEST_MAIN(TestAnnotations)
#include "tst_annotations.moc"
