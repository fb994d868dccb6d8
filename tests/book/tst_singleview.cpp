// SPDX-License-Identifier: MIT
// The single-page view: paging, zoom, held scroll buttons, tabs, note button and contents links.
#include "booktest.h"

#include "book/pagebox.h"
#include "book/singleview.h"
#include "book/tabcolumn.h"
#include "book/vscroll.h"
#include "movie/imageclip.h"
#include "movie/keycodes.h"
#include "movie/textclip.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

using testing::BookHarness;

// Drives the single-page view the way a reader does, with keys, pointer presses and named calls
// sent through a BookHarness, and reads the result back from the view, the root clip and the page
// box. A book is built anew before each test, with its cover opened, so a test starts at the
// contents spread and goes on from there with turnTo. The helpers find a clip's centre on the
// stage and press there, so the player's own pointer handling takes part. Many checks compare the
// page shown with the number in the page box, since the two must stay in step.
class TestSingleView : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void arrowsPageThroughTheBookAndStopAtItsEnds();
    void pagingFromASteppedBoxStaysInTheBook_data();
    void pagingFromASteppedBoxStaysInTheBook();
    void aNumberThatIsNoPageKeepsThePageShown_data();
    void aNumberThatIsNoPageKeepsThePageShown();
    void pagingWhileZoomedStartsAtTheTopOfThePage();
    void heldScrollButtonsMoveOncePerFrame();
    void theSpreadButtonReturnsToDoublePageMode();
    void theContentsSpreadGetsItsTabsAndNoteButtonsBack_data();
    void theContentsSpreadGetsItsTabsAndNoteButtonsBack();
    void tabsAndTheNoteButtonFollowThePageShown();
    void contentsLinksWorkInTheSingleView();
    void theEnlargedPageIsDecodedAtItsDrawnSize();

private:
    book::SingleView *view() { return m_book->root()->single(); }
    // The stage point is worked out once, before the press, so the release lands on the same spot
    // even if the press moves the clip.
    void click(movie::Clip *clip)
    {
        const QPointF at = clip->stageTransform().map(clip->bounds().center());
        m_book->player.pointerPress(at);
        m_book->player.pointerRelease(at);
    }
    book::PageBox *box() { return m_book->root()->pageBox(); }
    // Unlike click(), this lets ms milliseconds of movie time pass between press and release, so a
    // button that repeats while held gets to repeat.
    void holdStep(const char *name, double ms)
    {
        movie::Clip *button = box()->child(QString::fromLatin1(name));
        const QPointF at = button->stageTransform().map(button->bounds().center());
        m_book->player.pointerPress(at);
        m_book->player.advanceTime(ms);
        m_book->player.pointerRelease(at);
    }
    // Digits are sent with their key code, '7' as 48 + 7 = 55; other characters, such as the
    // minus, carry code 0 and only their text. An empty text sends no key after the click.
    void typeInPageBox(const QString &text)
    {
        // The click comes first because keys go to whatever has the focus.
        click(box()->field());
        for (QChar c : text)
            m_book->player.keyPress(c.isDigit() ? 48 + c.digitValue() : 0, QString(c));
    }

    // Declared before m_book, so when the test object is destroyed the harness goes first and its
    // directory after it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<BookHarness> m_book;
};

// Qt Test runs this before each test function and each data row, so bookmarks and notes added by
// one do not show up in the next.
void TestSingleView::init()
{
    // Test mode points the standard paths at separate test folders, away from the user's own data.
    QStandardPaths::setTestModeEnabled(true);
    m_dir = std::make_unique<QTemporaryDir>();
    m_book = std::make_unique<BookHarness>(m_dir->filePath(QStringLiteral("stores")));
    // A failure here makes Qt Test skip the test function, which could do nothing useful with a
    // book that did not load.
    QVERIFY(m_book->loaded);
    m_book->player.keyPress(movie::keycode::Right);
    m_book->settle();
}

void TestSingleView::arrowsPageThroughTheBookAndStopAtItsEnds()
{
    // The last spread holds pages 48 and 49, so singleLeft shows 48 and one Right reaches the end
    // of the book.
    m_book->turnTo(book::AllBook::lastSpread);
    m_book->call(QStringLiteral("singleLeft"));
    QCOMPARE(view()->shownPage(), 48);
    QCOMPARE(view()->pageNumber()->text(), QStringLiteral("48/48"));
    m_book->player.keyPress(movie::keycode::Right);
    QCOMPARE(view()->shownPage(), 49);
    QVERIFY(!view()->pageNumber()->isVisible());
    QCOMPARE(m_book->get(QStringLiteral("/utility/jump_number.display")), QStringLiteral("49"));
    // At 49 a further Right has to leave the page alone; the two Lefts after it then count 48 and
    // 47, which shows that no extra step was stored up.
    m_book->player.keyPress(movie::keycode::Right);
    QCOMPARE(view()->shownPage(), 49);
    m_book->player.keyPress(movie::keycode::Left);
    m_book->player.keyPress(movie::keycode::Left);
    QCOMPARE(view()->shownPage(), 47);
    QCOMPARE(view()->lastPage(), QStringLiteral("page47"));
    // Only the page shown is held by the view.
    QCOMPARE(view()->child(QStringLiteral("current_page"))->children().size(), size_t(1));
    // Jumps to the contents in one call, so the front end is reached with a single Left rather
    // than by paging down from 47.
    m_book->call(QStringLiteral("indexPage"));
    m_book->player.keyPress(movie::keycode::Left);
    QCOMPARE(view()->shownPage(), 0);
    m_book->player.keyPress(movie::keycode::Left);
    QCOMPARE(view()->shownPage(), 0);
    QCOMPARE(m_book->root()->allBook()->currentFrame(),
             book::AllBook::lastSpread); // the spread did not move
}

// Each row starts a few pages from an end, 5 before 0 or 45 before 49, and names the step button
// and arrow key that lead toward that end.
void TestSingleView::pagingFromASteppedBoxStaysInTheBook_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("stepButton");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("shown");
    QTest::newRow("stepped to 0, previous") << 5 << "stepDown" << int(movie::keycode::Left) << 0;
    QTest::newRow("stepped to 49, next") << 45 << "stepUp" << int(movie::keycode::Right) << 49;
}

void TestSingleView::pagingFromASteppedBoxStaysInTheBook()
{
    QFETCH(int, page);
    QFETCH(QString, stepButton);
    QFETCH(int, key);
    QFETCH(int, shown);
    // Pages 5 and 45 are odd and lie on the right of their spreads, which is why singleRight shows
    // them.
    m_book->turnTo(book::AllBook::frameOfPage(page));
    m_book->call(QStringLiteral("singleRight"));
    QCOMPARE(view()->shownPage(), page);
    holdStep(qPrintable(stepButton), 1000); // far past either end
    QCOMPARE(box()->number(), shown);
    // The box already reads 0 or 49, so paging on from it would ask for -1 or 50. View, root and
    // box must all settle on the end page instead.
    m_book->player.keyPress(key);
    QCOMPARE(view()->shownPage(), shown);
    QCOMPARE(m_book->root()->pageSelected(), shown);
    QCOMPARE(m_book->get(QStringLiteral("/utility/jump_number.display")), QString::number(shown));
    QCOMPARE(view()->child(QStringLiteral("current_page"))->children().size(), size_t(1));
}

void TestSingleView::aNumberThatIsNoPageKeepsThePageShown_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byGoButton");
    QTest::addColumn<int>("shown");
    // Both characters matter: read without its minus, the entry would be 5, a real page, and the
    // view would leave page 12.
    QTest::newRow("minus five, Enter") << "-5" << false << 12;
    QTest::newRow("minus five, go") << "-5" << true << 12;
    QTest::newRow("nothing, go") << "" << true << 12;
    // Past the end is still a page number: Enter shows the last page. A click
    // on go first leaves the box, which puts back the number shown before.
    QTest::newRow("sixty, Enter") << "60" << false << 49;
    QTest::newRow("sixty, go") << "60" << true << 12;
}

void TestSingleView::aNumberThatIsNoPageKeepsThePageShown()
{
    QFETCH(QString, typed);
    QFETCH(bool, byGoButton);
    QFETCH(int, shown);
    m_book->turnTo(8);
    m_book->call(QStringLiteral("singleLeft")); // page 12
    typeInPageBox(typed);
    if (byGoButton)
        click(box()->child(QStringLiteral("go")));
    else
        m_book->player.keyPress(movie::keycode::Enter);
    QCOMPARE(view()->shownPage(), shown);
    QCOMPARE(m_book->get(QStringLiteral("/utility/jump_number.display")), QString::number(shown));
    // Enter and the go button must both take the focus out of the box; the typing below then
    // starts with a fresh click.
    QCOMPARE(m_book->player.focus(), nullptr);
    // A page of the book still goes.
    typeInPageBox(QStringLiteral("30"));
    m_book->player.keyPress(movie::keycode::Enter);
    QCOMPARE(view()->shownPage(), 30);
}

void TestSingleView::pagingWhileZoomedStartsAtTheTopOfThePage()
{
    m_book->call(QStringLiteral("singleRight"));
    m_book->call(QStringLiteral("singleZoomIn"));
    m_book->call(QStringLiteral("singleZoomIn"));
    book::VScroll *slider = m_book->root()->slider();
    // Moves the page away from its top position, 44, so that the reset after paging can be seen.
    slider->setValue(-120);
    click(view()->child(QStringLiteral("turnRight_2")));
    QCOMPARE(slider->value(), 44.0);
    QCOMPARE(view()->y(), 44.0);
    // Paging resets the scroll position but keeps the enlargement.
    QCOMPARE(m_book->root()->zoomStep(), 2);
}

void TestSingleView::heldScrollButtonsMoveOncePerFrame()
{
    m_book->call(QStringLiteral("singleRight"));
    m_book->call(QStringLiteral("singleZoomIn")); // step 1: 30 a frame, down to -50
    book::VScroll *slider = m_book->root()->slider();
    movie::Clip *up = m_book->root()->child(QStringLiteral("s_upScroll"));
    QVERIFY(up->isVisible());
    const QPointF at = up->stageTransform().map(up->bounds().center());
    // The press alone is not checked for movement; the value changes at the steps: 44 - 30 = 14,
    // then 14 - 30 = -16.
    m_book->player.pointerPress(at);
    m_book->player.step();
    QCOMPARE(slider->value(), 14.0);
    m_book->player.step();
    QCOMPARE(slider->value(), -16.0);
    // Five more frames at 30 each would reach -166, so the value must stop at the limit of -50.
    m_book->player.step(5);
    QCOMPARE(slider->value(), -50.0);
    // Letting go away from the button must still end the hold. Otherwise the upward scroll would
    // go on and work against the next press, which has to give -50 + 30 = -20.
    m_book->player.pointerRelease(QPointF(10, 300)); // released outside
    movie::Clip *down = m_book->root()->child(QStringLiteral("s_downScroll"));
    const QPointF downAt = down->stageTransform().map(down->bounds().center());
    m_book->player.pointerPress(downAt);
    m_book->player.step();
    QCOMPARE(slider->value(), -20.0);
    m_book->player.pointerRelease(downAt);
    // Frames that pass after the release must not scroll any further.
    m_book->player.step(3);
    QCOMPARE(slider->value(), -20.0);
}

void TestSingleView::theSpreadButtonReturnsToDoublePageMode()
{
    m_book->turnTo(8);
    m_book->call(QStringLiteral("singleLeft"));
    m_book->player.keyPress(movie::keycode::Right);
    m_book->player.keyPress(movie::keycode::Right); // page 14
    // Cleared so that the command checked below can only come from the button.
    m_book->commands.clear();
    click(view()->child(QStringLiteral("doublePage_2")));
    QCOMPARE(m_book->frame(), QStringLiteral("1"));
    // Page 14 shares frame 9 with page 15, and back in the spread the page box shows the
    // right-hand page, 15.
    QCOMPARE(m_book->root()->allBook()->currentFrame(), 9);
    QCOMPARE(m_book->get(QStringLiteral("/utility/jump_number.display")), QStringLiteral("15"));
    QVERIFY(m_book->commands.contains(QStringLiteral("hsmok.Toolbar noZoom")));
}

void TestSingleView::theContentsSpreadGetsItsTabsAndNoteButtonsBack_data()
{
    QTest::addColumn<QString>("label");
    QTest::newRow("from page 0") << "singleLeft";
    QTest::newRow("from page 1") << "singleRight";
}

void TestSingleView::theContentsSpreadGetsItsTabsAndNoteButtonsBack()
{
    // The row's text is the name of the call that enters the single view. Either page belongs to
    // frame 2, so both rows must come back to the same spread.
    QFETCH(QString, label);
    m_book->addBookmark(QStringLiteral("30"), QStringLiteral("ahead"));
    m_book->addNote(QStringLiteral("1"), QStringLiteral("contents"));
    m_book->call(label);
    m_book->call(QStringLiteral("doublePage"));
    book::AllBook *spreads = m_book->root()->allBook();
    QCOMPARE(spreads->currentFrame(), 2);
    // Page 30 lies ahead of the contents, so its tab belongs on the right; the note is on page 1,
    // so only the right note button may show.
    QVERIFY(spreads->tabColumn(QStringLiteral("rbookmark1"))->slot(1)->isShownOnStage());
    QCOMPARE(spreads->tabColumn(QStringLiteral("rbookmark1"))->slot(1)->page(), 30);
    QVERIFY(spreads->child(QStringLiteral("rnoteButton"))->isShownOnStage());
    QVERIFY(!spreads->child(QStringLiteral("lnoteButton"))->isVisible());
}

void TestSingleView::tabsAndTheNoteButtonFollowThePageShown()
{
    // Added with 12 before 3, so the slot checks below prove that tabs are ordered by page and not
    // by when they were added.
    m_book->addBookmark(QStringLiteral("12"), QStringLiteral("mine"));
    m_book->addBookmark(QStringLiteral("3"), QStringLiteral("behind"));
    m_book->addNote(QStringLiteral("12"), QStringLiteral("a note"));
    m_book->turnTo(8);
    m_book->call(QStringLiteral("singleLeft")); // page 12
    auto *left = static_cast<book::TabColumn *>(view()->child(QStringLiteral("lbookmark1")));
    auto *right = static_cast<book::TabColumn *>(view()->child(QStringLiteral("rbookmark1")));
    QCOMPARE(left->slot(1)->page(), 3);
    QVERIFY(!left->slot(2)->isVisible());
    QCOMPARE(right->slot(1)->page(), 12); // the page shown sits on the right
    movie::Clip *note = view()->child(QStringLiteral("noteButton"));
    QVERIFY(note->isVisible());
    // Emptied first, so the comparison proves that the click sent this one command and nothing
    // else.
    m_book->commands.clear();
    click(note);
    QCOMPARE(m_book->commands, QStringList {u"viewNote 0"_s});
    m_book->player.keyPress(movie::keycode::Right);
    QVERIFY(!note->isVisible());
    // With page 13 shown, 12 has fallen behind, so its tab moves to the left column, below that of
    // page 3.
    QCOMPARE(left->slot(2)->page(), 12);
    // A tab click in this mode shows its page.
    click(left->slot(1));
    QCOMPARE(view()->shownPage(), 3);
    QCOMPARE(m_book->get(QStringLiteral("/utility/jump_number.display")), QStringLiteral("3"));
}

void TestSingleView::contentsLinksWorkInTheSingleView()
{
    m_book->addBookmark(QStringLiteral("20"), QStringLiteral("behind"));
    m_book->addBookmark(QStringLiteral("44"), QStringLiteral("here"));
    m_book->addNote(QStringLiteral("44"), QStringLiteral("a note"));
    m_book->call(QStringLiteral("singleRight")); // page 1, the contents
    QCOMPARE(view()->shownPage(), 1);
    movie::Clip *link = view()
                            ->child(QStringLiteral("current_page"))
                            ->child(QStringLiteral("page1"))
                            ->child(QStringLiteral("link22"));
    // Stops the test here if the link is missing, because click() would use the null pointer.
    QVERIFY(link);
    click(link);
    QCOMPARE(view()->shownPage(), 44);
    QCOMPARE(m_book->root()->pageSelected(), 44);
    QVERIFY(!m_book->root()->child(QStringLiteral("stopMove"))->isVisible());
    // The tabs and the note button are those of the page now shown.
    auto *left = static_cast<book::TabColumn *>(view()->child(QStringLiteral("lbookmark1")));
    auto *right = static_cast<book::TabColumn *>(view()->child(QStringLiteral("rbookmark1")));
    QVERIFY(left->slot(1)->isVisible());
    // Page 20 is behind 44 and goes to the left; 44, being the page shown, goes to the right,
    // which leaves the second slot there empty.
    QCOMPARE(left->slot(1)->page(), 20);
    QCOMPARE(right->slot(1)->page(), 44);
    QVERIFY(!right->slot(2)->isVisible());
    QVERIFY(view()->child(QStringLiteral("noteButton"))->isVisible());
}

void TestSingleView::theEnlargedPageIsDecodedAtItsDrawnSize()
{
    m_book->call(QStringLiteral("singleRight"));
    for (int i = 0; i < 3; ++i)
        m_book->call(QStringLiteral("singleZoomIn"));
    // The picture is decoded for the size it is drawn at, so a painting has to happen before
    // lastDeviceSize() can be read.
    m_book->player.renderImage(QSize(1920, 1080));
    auto *page = static_cast<movie::ImageClip *>(
        view()->child(QStringLiteral("current_page"))->child(QStringLiteral("page1")));
    // 377 units at 158 % on a stage scaled 1.8 times.
    QCOMPARE(page->lastDeviceSize().width(), int(std::ceil(377 * 1.58 * 1.8)));
}

QTEST_MAIN(TestSingleView)
#include "tst_singleview.moc"
