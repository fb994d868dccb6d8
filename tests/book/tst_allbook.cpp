// SPDX-License-Identifier: MIT
// The double-page book: covers, turns by distance, the page box, tabs, note buttons, painting.
#include "booktest.h"

#include "book/notebutton.h"
#include "book/pagebox.h"
#include "book/tabcolumn.h"
#include "movie/keycodes.h"
#include "movie/textclip.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

using book::AllBook;
using book::TurnAnimation;
using testing::BookHarness;

namespace {

// Sounds go nowhere; what was played, and how loud, is kept.
class SoundLog : public movie::SoundOutput
{
public:
    // The list is borrowed, not owned: the player takes ownership of this object, while the
    // pointer must stay good for as long as the player may play something.
    explicit SoundLog(QStringList *log)
        : m_log(log)
    { }
    // Keeps the bare file name, so an entry such as "turn.wav at 80" doesn't depend on where the
    // book's files lie.
    void play(const QString &path, int volume) override
    {
        *m_log << QStringLiteral("%1 at %2").arg(QFileInfo(path).fileName()).arg(volume);
    }
    void setVolume(int) override { }

private:
    QStringList *m_log;
};

} // namespace

// Drives the double-page book through keys, clicks and stepped frames, then checks its frame,
// animations, commands and rendered pixels. For the open spreads, frame f shows pages 2f - 4 and
// 2f - 3, so frame 8 holds pages 12 and 13, and a page is found on frame page / 2 + 2 in whole
// numbers. Frame 1 is the closed front cover, 26 the last spread and 27 the closed back cover. The
// page box shows the right page's number after a turn.
class TestAllBook : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test knows this name and runs it before every test, and before every row of a data-driven
    // one, so no test sees the pages, bookmarks or notes of another.
    void init();

    // Qt Test pairs a slot ending in _data with the test of the same name: it fills the table, and
    // the test then runs once per row.
    void rightArrowOpensTheFrontCover_data();
    void rightArrowOpensTheFrontCover();
    void nextTurnsOneSpread();
    void leftArrowOnTheFirstSpreadClosesTheBook();
    void closingOntoTheBackCoverAndReopening();
    void noCoverLiesOverTheLastSpread_data();
    void noCoverLiesOverTheLastSpread();
    void theCloseOntoTheBackCoverCannotBeUndoneMidway();
    void enterOnAClosedCoverDoesNothing_data();
    void enterOnAClosedCoverDoesNothing();
    void turnsAreChosenByDistance_data();
    void turnsAreChosenByDistance();
    void aTurnRunsItsFrameTwoAndLastFrameSteps();
    void keysFallOnTheCatcherDuringATurn();
    void contentsLinkTurnsToItsPiece();
    void pageLabelsFollowTheFrame();

    void typingAPageAndEnterJumps_data();
    void typingAPageAndEnterJumps();
    void lettersInThePageBoxAreUndone();
    void enterAndGoLeaveThePageBox();
    void stepButtonsRepeatWhileHeldAndStopAtTheEnds();
    void tabsSitLeftAndRightOfTheSpread();
    void elevenBookmarksNeedTheLongColumns();
    void tipHeightsFollowTheTitle_data();
    void tipHeightsFollowTheTitle();
    void aLeftTabTurnsBack();
    void noteButtonsShowForPagesWithNotes();
    void renderedSpreadShowsTabsAndNoteButtons();
    void midTurnTheLeafCoversPartOfTheRightPage();

private:
    // Needs a book still closed on its front cover, as init() leaves it; from there the right
    // arrow leads to frame 2, with page 1 on the right.
    void openBook()
    {
        m_book->player.keyPress(movie::keycode::Right);
        // The twelve steps of settle() outlast the 11 frames of the opening animation, so the
        // catcher is down again and the next key or click reaches the book.
        m_book->settle();
    }
    // Clicks the middle of the field to give it the focus, then types. The tests count on the
    // typed text replacing the number shown: with 9 in the box, typing "xy" leaves "xy". Nothing
    // is confirmed here, so the caller presses Enter, clicks the go button or leaves the field.
    void typeInPageBox(const QString &text)
    {
        book::PageBox *box = m_book->root()->pageBox();
        const QPointF field = box->field()->stageTransform().map(box->field()->bounds().center());
        m_book->player.pointerPress(field);
        m_book->player.pointerRelease(field);
        // A digit is sent with its key code, 48 to 57 for 0 to 9; other characters go with code 0
        // and count by their text alone.
        for (QChar c : text)
            m_book->player.keyPress(c.isDigit() ? 48 + c.digitValue() : 0, QString(c));
    }
    // Looked up afresh on each call because init() replaces the whole harness between tests.
    AllBook *book() { return m_book->root()->allBook(); }
    // Which page a point of a rendered stage shows: the fixture's pages are
    // plain colours whose red is five times the page; -1 for anything else.
    static int pageAt(const QImage &image, const QPointF &at)
    {
        const QColor c = image.pixelColor(at.toPoint());
        // Green and blue must match too, so a blended pixel or a cover is not mistaken for a page.
        // Page 13 is (65, 200, 120) and gives 13; page 49 has red 245, still within a colour byte.
        return c.red() % 5 == 0 && c == QColor(c.red(), 200, 120) ? c.red() / 5 : -1;
    }
    QPointF pageCentre(bool left)
    {
        // Top left corners of the two 377 by 535 pages in the book's own coordinates. Half a page
        // further on, the centres are (202.7, 275) and (594.1, 275) before mapping to the stage;
        // callers use the mapped point as a pixel of an 800 by 600 image.
        const QPointF corner = left ? QPointF(14.2, 7.5) : QPointF(405.6, 7.5);
        return book()->stageTransform().map(corner + QPointF(377 / 2.0, 535 / 2.0));
    }
    // Returns with the closing turn still running, although the book's frame is already 27.
    // Callers either step into the middle of the turn or settle it themselves.
    void closeOntoTheBackCover()
    {
        openBook();
        m_book->turnTo(AllBook::lastSpread);
        m_book->player.keyPress(movie::keycode::Right);
    }

    // Declared before the book, so that on destruction the book goes first and the folder holding
    // its stores is removed after it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<BookHarness> m_book;
    // Filled by the SoundLog inside the player, which writes through a pointer to this member.
    QStringList m_sounds;
};

void TestAllBook::init()
{
    // Sends the standard writable locations to test folders, so a run leaves the user's own
    // settings and data alone.
    QStandardPaths::setTestModeEnabled(true);
    m_dir = std::make_unique<QTemporaryDir>();
    m_book = std::make_unique<BookHarness>(m_dir->filePath(QStringLiteral("stores")));
    // When a check fails in init(), Qt Test skips the test itself, so the tests may take a loaded
    // movie for granted.
    QVERIFY(m_book->loaded);
    m_sounds.clear();
    // Takes the place of the harness's SilentSound only once the movie is loaded, so the log
    // starts with what the test itself causes.
    m_book->player.setSoundOutput(std::make_unique<SoundLog>(&m_sounds));
    // Drops the commands sent during loading; several tests compare the whole list, where one left
    // over would fail them.
    m_book->commands.clear();
}

void TestAllBook::rightArrowOpensTheFrontCover_data()
{
    // The value serves twice: as the label called on the movie, and as the argument expected in
    // the "hsmok.Toolbar" command.
    QTest::addColumn<QString>("sound");
    QTest::addColumn<int>("volume");
    QTest::newRow("sound on") << "soundOn" << 80;
    QTest::newRow("muted") << "mute" << 0;
}

void TestAllBook::rightArrowOpensTheFrontCover()
{
    QFETCH(QString, sound);
    QFETCH(int, volume);
    m_book->call(sound);
    // Calling the sound label may send commands of its own; only those of the opening are compared
    // below.
    m_book->commands.clear();
    m_book->player.keyPress(movie::keycode::Right);
    // The book's frame and the page box change as the turn starts, not when it lands. What waits
    // for the landing is checked after settle().
    QCOMPARE(book()->currentFrame(), 2);
    QCOMPARE(m_book->get(QStringLiteral("/utility/jump_number.display")), QStringLiteral("1"));
    // The sound buttons are told the sound as it is.
    QCOMPARE(m_book->commands,
             (QStringList {u"hsmok.Toolbar "_s + sound, u"hsmok.Win showUtility"_s,
                           u"hsmok.Toolbar withoutLine"_s, u"hsmok.Win hideUtility"_s}));
    // While the leaf moves, "shape" is hidden and "stopMove", the catcher that takes keys and
    // clicks, is up; both are reversed once the turn has run.
    QVERIFY(!book()->child(QStringLiteral("shape"))->isVisible());
    QVERIFY(m_book->root()->child(QStringLiteral("stopMove"))->isVisible());
    m_book->commands.clear();
    m_book->settle();
    QCOMPARE(m_book->commands, QStringList {u"hsmok.Win showUtility"_s});
    QVERIFY(book()->child(QStringLiteral("shape"))->isVisible());
    QVERIFY(!book()->child(QStringLiteral("top_page"))->isVisible());
    QVERIFY(m_book->root()->pageBar()->isVisible());
    // Muting doesn't skip the sound: it is still played, at volume 0, so the muted row expects
    // "turn.wav at 0" rather than an empty log.
    QVERIFY(!m_book->root()->child(QStringLiteral("stopMove"))->isVisible());
    // The turn sound played at the global volume.
    QCOMPARE(m_sounds, QStringList {QStringLiteral("turn.wav at %1").arg(volume)});
}

void TestAllBook::nextTurnsOneSpread()
{
    openBook();
    m_book->turnTo(8);
    QCOMPARE(m_book->get(QStringLiteral("/utility/jump_number.display")), QStringLiteral("13"));
    m_book->player.keyPress(movie::keycode::Right);
    // An animation rests on frame 1 and jumps to frame 2 when started, so being on 2 before any
    // step shows that this is the turn just chosen.
    QCOMPARE(book()->animation(AllBook::TurnKind::Forward1)->currentFrame(), 2);
    QCOMPARE(book()->currentFrame(), 9);
    QCOMPARE(m_book->get(QStringLiteral("/utility/jump_number.display")), QStringLiteral("15"));
    m_book->settle();
    // Frame 9 gives 2 * 9 - 4 = 14 on the left and 15 on the right.
    QCOMPARE(m_book->root()->leftPage(), QStringLiteral("page14"));
    QCOMPARE(m_book->root()->rightPage(), QStringLiteral("page15"));
    // Previous, by the button along the left page's edge.
    const QPointF left
        = book()->child(QStringLiteral("dTurnLeft2_2"))->stageTransform().map(QPointF(30, 300));
    m_book->player.pointerPress(left);
    m_book->player.pointerRelease(left);
    QCOMPARE(book()->animation(AllBook::TurnKind::Back1)->currentFrame(), 2);
    QCOMPARE(book()->currentFrame(), 8);
}

void TestAllBook::leftArrowOnTheFirstSpreadClosesTheBook()
{
    openBook();
    // Leaves out the commands of the opening, so the lists below hold only what closing sends.
    m_book->commands.clear();
    m_book->player.keyPress(movie::keycode::Left);
    QCOMPARE(book()->currentFrame(), 1);
    QCOMPARE(
        m_book->commands,
        (QStringList {u"hsmok.Win showUtility"_s, u"unloadSound"_s, u"hsmok.Win hideUtility"_s}));
    m_book->settle();
    QCOMPARE(m_book->commands.count(QStringLiteral("hsmok.Win showUtility")),
             1); // the toolbar stays hidden
    QVERIFY(book()->child(QStringLiteral("top_page"))->isVisible());
    QVERIFY(!m_book->root()->pageBar()->isVisible());
    QCOMPARE(m_book->frame(), QStringLiteral("1"));
}

// Goes past the last spread and back. Closing sends no second showUtility, so the toolbar stays
// away; reopening hides it for the turn and brings it back at the end.
void TestAllBook::closingOntoTheBackCoverAndReopening()
{
    openBook();
    m_book->turnTo(AllBook::lastSpread);
    m_book->commands.clear();
    m_book->player.keyPress(movie::keycode::Right);
    QCOMPARE(book()->currentFrame(), 27);
    QCOMPARE(
        m_book->commands,
        (QStringList {u"hsmok.Win showUtility"_s, u"unloadSound"_s, u"hsmok.Win hideUtility"_s}));
    m_book->settle();
    QVERIFY(book()->child(QStringLiteral("bottom_page"))->isVisible());
    QVERIFY(!m_book->root()->pageBar()->isVisible());
    m_book->commands.clear();
    m_book->player.keyPress(movie::keycode::Left);
    // Checked before any step: the cover has to be gone as soon as the reopening starts, not when
    // it ends.
    QVERIFY(!book()->child(QStringLiteral("bottom_page"))->isVisible());
    m_book->settle();
    QCOMPARE(book()->currentFrame(), AllBook::lastSpread);
    QVERIFY(m_book->root()->pageBar()->isVisible());
    QCOMPARE(m_book->commands,
             (QStringList {u"hsmok.Win hideUtility"_s, u"hsmok.Win showUtility"_s}));
}

// The last spread can be reached by two routes that don't turn to it from a neighbouring spread,
// and each must leave its pages bare.
void TestAllBook::noCoverLiesOverTheLastSpread_data()
{
    QTest::addColumn<bool>("fromSingleView");
    QTest::newRow("reopened from the back cover") << false;
    QTest::newRow("back from page 49 in the single view") << true;
}

void TestAllBook::noCoverLiesOverTheLastSpread()
{
    QFETCH(bool, fromSingleView);
    if (fromSingleView) {
        openBook();
        m_book->turnTo(AllBook::lastSpread);
        // The labels switch to the single view of the right page and back to the double page; no
        // settle is needed before the frame is read.
        m_book->call(QStringLiteral("singleRight"));
        m_book->call(QStringLiteral("doublePage"));
    } else {
        closeOntoTheBackCover();
        m_book->settle();
        m_book->player.keyPress(movie::keycode::Left);
        m_book->settle();
    }
    QCOMPARE(book()->currentFrame(), AllBook::lastSpread);
    QImage image = m_book->player.renderImage(QSize(800, 600));
    // Reads rendered pixels, which show what really lies on top; a cover over the page would give
    // -1 here.
    QCOMPARE(pageAt(image, pageCentre(true)), 48);
    QCOMPARE(pageAt(image, pageCentre(false)), 49);
    // Nor over the spreads before it.
    m_book->player.keyPress(movie::keycode::Left);
    // One spread back is frame 25, with pages 46 and 47.
    m_book->settle();
    image = m_book->player.renderImage(QSize(800, 600));
    QCOMPARE(pageAt(image, pageCentre(true)), 46);
    QCOMPARE(pageAt(image, pageCentre(false)), 47);
}

// Tries to reopen the book three steps into its closing, by key, by clicks and by key again. Had
// any of them got through, OpenBack would be playing or the book would have left frame 27.
void TestAllBook::theCloseOntoTheBackCoverCannotBeUndoneMidway()
{
    closeOntoTheBackCover();
    m_book->player.step(3);
    QVERIFY(m_book->root()->child(QStringLiteral("stopMove"))->isVisible());
    // The reader's key and clicks on the cover: the first click lands on the
    // catcher and takes it down, the next one reaches the cover.
    const QPointF cover = book()->stageTransform().map(QPointF(200, 275));
    m_book->player.keyPress(movie::keycode::Left);
    for (int i = 0; i < 2; ++i) {
        m_book->player.pointerPress(cover);
        m_book->player.pointerRelease(cover);
    }
    m_book->player.keyPress(movie::keycode::Left);
    QVERIFY(!book()->animation(AllBook::TurnKind::OpenBack)->isPlaying());
    m_book->settle();
    QCOMPARE(book()->currentFrame(), 27);
    QImage image = m_book->player.renderImage(QSize(800, 600));
    QCOMPARE(pageAt(image, pageCentre(true)), -1); // the back cover
    // Once closed, it reopens onto bare pages.
    m_book->player.keyPress(movie::keycode::Left);
    m_book->settle();
    image = m_book->player.renderImage(QSize(800, 600));
    // Looks at the left side, where the back cover lay a moment ago, first on the last spread and
    // then on the one before.
    QCOMPARE(pageAt(image, pageCentre(true)), 48);
    m_book->player.keyPress(movie::keycode::Left);
    m_book->settle();
    image = m_book->player.renderImage(QSize(800, 600));
    QCOMPARE(pageAt(image, pageCentre(true)), 46);
}

void TestAllBook::enterOnAClosedCoverDoesNothing_data()
{
    QTest::addColumn<int>("frame");
    QTest::newRow("front cover") << 1;
    QTest::newRow("back cover") << 27;
}

void TestAllBook::enterOnAClosedCoverDoesNothing()
{
    QFETCH(int, frame);
    // The front cover needs no preparation, since init() leaves the book closed on frame 1.
    if (frame == 27) {
        closeOntoTheBackCover();
        m_book->settle();
    }
    const QImage before = m_book->player.renderImage(QSize(800, 600));
    m_book->commands.clear();
    m_book->player.keyPress(movie::keycode::Enter);
    QCOMPARE(book()->currentFrame(), frame);
    QVERIFY(!book()->isTurning());
    QCOMPARE(m_book->commands, QStringList());
    m_book->settle();
    // The image is compared after settling as well, so a change that shows up only some frames
    // after the key is caught too.
    QCOMPARE(m_book->player.renderImage(QSize(800, 600)), before);
}

// One, two and three spreads each have an animation of their own, and four or more share the last:
// from 2 to 26 is 24 spreads and still a four-page turn. The names are no guide to direction,
// because "left" means forward for a single spread but back for the longer turns.
void TestAllBook::turnsAreChosenByDistance_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("animation");
    QTest::newRow("back one") << 8 << 7 << "turn_page_right";
    QTest::newRow("back two") << 8 << 6 << "turn_2page_left";
    QTest::newRow("back three") << 8 << 5 << "turn_3page_left";
    QTest::newRow("back four") << 8 << 4 << "turn_4page_left";
    QTest::newRow("back six") << 8 << 2 << "turn_4page_left";
    QTest::newRow("forward one") << 8 << 9 << "turn_page_left";
    QTest::newRow("forward two") << 8 << 10 << "turn_2page_right";
    QTest::newRow("forward three") << 8 << 11 << "turn_3page_right";
    QTest::newRow("forward four") << 8 << 12 << "turn_4page_right";
    QTest::newRow("forward many") << 2 << 26 << "turn_4page_right";
    QTest::newRow("none") << 8 << 8 << "";
}

void TestAllBook::turnsAreChosenByDistance()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, animation);
    openBook();
    m_book->turnTo(from);
    // Not settled on purpose: the chosen animation is recognised by standing on frame 2, which it
    // leaves with the next step.
    book()->jumpTo(to);
    QStringList playing;
    // Goes through the kinds by number and so relies on OpenBack being the last of the
    // enumeration; a kind added after it would not be looked at. Collecting a list makes the test
    // fail if two animations start at once.
    for (int k = 0; k <= int(AllBook::TurnKind::OpenBack); ++k) {
        if (TurnAnimation *a = book()->animation(AllBook::TurnKind(k)); a && a->currentFrame() == 2)
            playing << a->name();
    }
    QCOMPARE(playing, animation.isEmpty() ? QStringList() : QStringList {animation});
    QCOMPARE(book()->currentFrame(), to);
}

void TestAllBook::aTurnRunsItsFrameTwoAndLastFrameSteps()
{
    openBook();
    TurnAnimation *turn = book()->animation(AllBook::TurnKind::Forward2);
    QCOMPARE(turn->totalFrames(), 9);
    QCOMPARE(book()->animation(AllBook::TurnKind::Back2)->totalFrames(), 8);
    QCOMPARE(book()->animation(AllBook::TurnKind::OpenFront)->totalFrames(), 11);
    m_book->commands.clear();
    // From frame 2 to 4 is two spreads, hence the Forward2 animation. Its frames are then counted:
    // it starts on 2, one step makes 3, six more make 9, its last, and one further step returns it
    // to 1.
    book()->jumpTo(4);
    m_book->player.drain();
    // Frame 2: the leaf passes over the page bar, the catcher is up.
    QVERIFY(book()->depth() > m_book->root()->pageBar()->depth());
    QVERIFY(m_book->root()->child(QStringLiteral("stopMove"))->isVisible());
    QVERIFY(turn->child(QStringLiteral("leftPage")));
    // The two sides of the leaf come one frame apart: the left page on frame 2, the right one on
    // frame 3.
    QVERIFY(!turn->child(QStringLiteral("rightPage")));
    m_book->player.step();
    QVERIFY(turn->child(QStringLiteral("rightPage")));
    m_book->player.step(6);
    QCOMPARE(turn->currentFrame(), 9);
    // Depth, catcher and toolbar are all put back on the last frame itself, one step before the
    // animation rests on frame 1 and drops its pages.
    QVERIFY(book()->depth() < m_book->root()->pageBar()->depth());
    QVERIFY(!m_book->root()->child(QStringLiteral("stopMove"))->isVisible());
    QCOMPARE(m_book->commands,
             (QStringList {u"hsmok.Win hideUtility"_s, u"hsmok.Win showUtility"_s}));
    m_book->player.step();
    QCOMPARE(turn->currentFrame(), 1);
    QVERIFY(!turn->isPlaying());
    QVERIFY(!turn->child(QStringLiteral("leftPage")));
}

// The second and third keys are swallowed, not saved up: the book stops on frame 3, and the key
// after settling leads to 4. Queued keys would have carried it further.
void TestAllBook::keysFallOnTheCatcherDuringATurn()
{
    openBook();
    m_book->player.keyPress(movie::keycode::Right);
    m_book->player.keyPress(movie::keycode::Right);
    m_book->player.keyPress(movie::keycode::Right);
    QCOMPARE(book()->currentFrame(), 3);
    m_book->settle();
    m_book->player.keyPress(movie::keycode::Right);
    QCOMPARE(book()->currentFrame(), 4);
}

void TestAllBook::contentsLinkTurnsToItsPiece()
{
    openBook();
    movie::Clip *page1 = book()->child(QStringLiteral("page1"));
    QVERIFY(page1);
    movie::Clip *link = page1->child(QStringLiteral("link10")); // the piece on page 19
    QVERIFY(link);
    const QPointF at = link->stageTransform().map(link->bounds().center());
    m_book->player.pointerPress(at);
    m_book->player.pointerRelease(at);
    // Page 19 is on frame 19 / 2 + 2 = 11, nine spreads on from frame 2, so the four-page turn is
    // used.
    QCOMPARE(book()->animation(AllBook::TurnKind::Forward4)->currentFrame(), 2);
    m_book->settle();
    QCOMPARE(book()->currentFrame(), 11);
    QCOMPARE(m_book->get(QStringLiteral("/utility/jump_number.display")), QStringLiteral("19"));
    // From here on page1 and link must not be used, since the clip they came from has left the
    // book.
    QCOMPARE(book()->child(QStringLiteral("page1")), nullptr); // gone with its spread
}

void TestAllBook::pageLabelsFollowTheFrame()
{
    openBook();
    m_book->player.step();
    // Finds the label by name at each use, so no pointer is kept across a turn.
    auto label = [this](const char *name) {
        return book()->child(QString::fromLatin1(name));
    };
    auto text = [&](const char *name) {
        return label(name)->child(QStringLiteral("page"))->get(QStringLiteral("text")).toText();
    };
    // The first spread has no left page to number. At the other end the right label disappears, as
    // the count runs to 48 and page 49 lies beyond it.
    QVERIFY(!label("leftPageNumber")->isVisible());
    QCOMPARE(text("rightPageNumber"), QStringLiteral("1/48"));
    m_book->turnTo(8);
    QCOMPARE(text("leftPageNumber"), QStringLiteral("12/48"));
    QCOMPARE(text("rightPageNumber"), QStringLiteral("13/48"));
    m_book->turnTo(AllBook::lastSpread);
    QVERIFY(label("leftPageNumber")->isVisible());
    QVERIFY(!label("rightPageNumber")->isVisible());
}

void TestAllBook::typingAPageAndEnterJumps_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("animation");
    QTest::addColumn<int>("frame");
    QTest::addColumn<QString>("box");
    // Page 30 is a left page: 30 / 2 + 2 gives frame 17, where the box settles on the right page,
    // 31, and not on the number typed.
    QTest::newRow("thirty") << "30"
                            << "turn_4page_right" << 17 << "31";
    // Too high a number is brought down to the last page, so 60 ends where 49 does, on frame 26.
    QTest::newRow("sixty") << "60"
                           << "turn_4page_right" << 26 << "49";
    // Starting from page 1, a rejected number and one raised to 1 would look alike. The -5 typed
    // on frame 9 in enterAndGoLeaveThePageBox() tells them apart: the book stays there.
    QTest::newRow("minus five") << "-5"
                                << "" << 2 << "1";
    // The stray sign spoils the whole entry; read as 4, it would have turned to frame 4.
    QTest::newRow("sign after") << "4-"
                                << "" << 2 << "1";
    QTest::newRow("forty-nine") << "49"
                                << "turn_4page_right" << 26 << "49";
    QTest::newRow("three") << "3"
                           << "turn_page_left" << 3 << "3";
    QTest::newRow("nothing typed") << ""
                                   << "" << 2 << "1";
    QTest::newRow("letters") << "ab"
                             << "" << 2 << "1";
}

void TestAllBook::typingAPageAndEnterJumps()
{
    QFETCH(QString, typed);
    QFETCH(QString, animation);
    QFETCH(int, frame);
    QFETCH(QString, box);
    openBook();
    typeInPageBox(typed);
    m_book->player.keyPress(movie::keycode::Enter);
    QString playing;
    // Must run before settle(), because a finished animation is back on frame 1 and could no
    // longer be told from the others.
    for (int k = 0; k <= int(AllBook::TurnKind::OpenBack); ++k) {
        if (TurnAnimation *a = book()->animation(AllBook::TurnKind(k)); a && a->currentFrame() == 2)
            playing = a->name();
    }
    QCOMPARE(playing, animation);
    m_book->settle();
    QCOMPARE(book()->currentFrame(), frame);
    QCOMPARE(m_book->get(QStringLiteral("/utility/jump_number.display")), box);
}

void TestAllBook::lettersInThePageBoxAreUndone()
{
    openBook();
    m_book->turnTo(6);
    typeInPageBox(QStringLiteral("xy"));
    // Letters are not filtered while typing; the entry is judged only when the field is left or
    // confirmed.
    QCOMPARE(m_book->get(QStringLiteral("/utility/jump_number.display")), QStringLiteral("xy"));
    m_book->player.pointerPress(QPointF(300, 300)); // anywhere else
    m_book->player.pointerRelease(QPointF(300, 300));
    // Back to the right page of frame 6, 2 * 6 - 3 = 9.
    QCOMPARE(m_book->get(QStringLiteral("/utility/jump_number.display")), QStringLiteral("9"));
    QCOMPARE(book()->currentFrame(), 6);
    // A proper number is dropped as well when the field is left without Enter or the go button: 77
    // is neither jumped to nor brought down to 49. The check follows the press, so the box is
    // restored before the button is released.
    typeInPageBox(QStringLiteral("77"));
    m_book->player.pointerPress(QPointF(300, 300));
    QCOMPARE(m_book->get(QStringLiteral("/utility/jump_number.display")), QStringLiteral("9"));
}

void TestAllBook::enterAndGoLeaveThePageBox()
{
    openBook();
    typeInPageBox(QStringLiteral("5"));
    m_book->player.keyPress(movie::keycode::Enter);
    m_book->settle();
    // Focus left in the field would send the next arrow key to the box instead of turning a page.
    QCOMPARE(m_book->player.focus(), nullptr);
    // The next number starts afresh rather than after the last one.
    typeInPageBox(QStringLiteral("12"));
    m_book->player.keyPress(movie::keycode::Enter);
    m_book->settle();
    // Page 12 is on frame 8. Added to an earlier entry, the digits would have made a larger number
    // and ended on another spread.
    QCOMPARE(book()->currentFrame(), 8);
    QCOMPARE(m_book->get(QStringLiteral("/utility/jump_number.display")), QStringLiteral("13"));
    // An arrow key after the jump turns one page, and types nothing.
    m_book->player.keyPress(movie::keycode::Right);
    m_book->settle();
    QCOMPARE(book()->currentFrame(), 9);
    QCOMPARE(m_book->get(QStringLiteral("/utility/jump_number.display")), QStringLiteral("15"));
    // The go button checks the number as Enter does.
    typeInPageBox(QStringLiteral("-5"));
    movie::Clip *go = m_book->root()->pageBox()->child(QStringLiteral("go"));
    const QPointF at = go->stageTransform().map(go->bounds().center());
    m_book->player.pointerPress(at);
    m_book->player.pointerRelease(at);
    m_book->settle();
    // The rejected number leaves the book on frame 9 and the box on that spread's right page, 15.
    QCOMPARE(book()->currentFrame(), 9);
    QCOMPARE(m_book->get(QStringLiteral("/utility/jump_number.display")), QStringLiteral("15"));
    QCOMPARE(m_book->player.focus(), nullptr);
}

void TestAllBook::stepButtonsRepeatWhileHeldAndStopAtTheEnds()
{
    openBook();
    book::PageBox *box = m_book->root()->pageBox();
    // Presses the named button for the given time of the player's own clock, so no real waiting is
    // involved. The extra 500 ms after the release would show up as more steps if the repeat were
    // still running.
    auto hold = [&](const char *name, double ms) {
        movie::Clip *button = box->child(QString::fromLatin1(name));
        const QPointF at = button->stageTransform().map(button->bounds().center());
        m_book->player.pointerPress(at);
        m_book->player.advanceTime(ms);
        m_book->player.pointerRelease(at);
        m_book->player.advanceTime(500); // released: no more steps
    };
    // The press itself doesn't count: two steps take the box from 1 to 3.
    hold("stepUp", 125); // steps at 50 and 100 ms
    QCOMPARE(box->display(), QStringLiteral("3"));
    box->setDisplay(48);
    // At a step every 50 ms, 400 ms would be enough for eight, but the box stops at 49 after the
    // first.
    hold("stepUp", 400);
    QCOMPARE(box->display(), QStringLiteral("49"));
    box->setDisplay(1);
    hold("stepDown", 400);
    // The lower stop is 0, one below the first page.
    QCOMPARE(box->display(), QStringLiteral("0"));
    QCOMPARE(book()->currentFrame(), 2); // stepping turns no page
}

// On frame 8 the bookmarks up to page 12 go to the left column and those from 13 to the right.
// Each column is filled from slot 1 in page order, so 5 stands above 12 although it was added
// last.
void TestAllBook::tabsSitLeftAndRightOfTheSpread()
{
    m_book->addBookmark(QStringLiteral("12"), QStringLiteral("a"));
    m_book->addBookmark(QStringLiteral("13"), QStringLiteral("b"));
    m_book->addBookmark(QStringLiteral("5"), QStringLiteral("c"));
    openBook();
    m_book->turnTo(8);
    book::TabColumn *left = book()->tabColumn(QStringLiteral("lbookmark1"));
    book::TabColumn *right = book()->tabColumn(QStringLiteral("rbookmark1"));
    QVERIFY(left->slot(1)->isVisible() && left->slot(2)->isVisible()
            && !left->slot(3)->isVisible());
    QCOMPARE(left->slot(1)->page(), 5);
    QCOMPARE(left->slot(2)->page(), 12);
    QVERIFY(right->slot(1)->isVisible() && !right->slot(2)->isVisible());
    QCOMPARE(right->slot(1)->page(), 13);
    QCOMPARE(
        left->slot(1)->child(QStringLiteral("pageNumber"))->get(QStringLiteral("text")).toText(),
        QStringLiteral("5"));
    QVERIFY(left->slot(1)->y() < left->slot(2)->y());
    QCOMPARE(left->slot(2)->y() - left->slot(1)->y(), 53.5);
}

// Up to ten bookmarks the short column "rbookmark1" is used; the eleventh moves them all to
// "rbookmark2" rather than adding a slot. The pages, 4 to 40 and then 47, all lie ahead of the
// first spread, so they fall on the right.
void TestAllBook::elevenBookmarksNeedTheLongColumns()
{
    for (int page = 1; page <= 10; ++page)
        m_book->addBookmark(QString::number(page * 4), QString());
    openBook();
    QVERIFY(book()->tabColumn(QStringLiteral("rbookmark1"))->slot(10)->isVisible());
    QVERIFY(!book()->tabColumn(QStringLiteral("rbookmark2"))->slot(1)->isVisible());
    // Added with the book already open: the columns must follow at once, without a page turn.
    m_book->addBookmark(QStringLiteral("47"), QString());
    QVERIFY(!book()->tabColumn(QStringLiteral("rbookmark1"))->slot(1)->isVisible());
    QVERIFY(book()->tabColumn(QStringLiteral("rbookmark2"))->slot(11)->isVisible());
    QCOMPARE(book()->tabColumn(QStringLiteral("rbookmark2"))->slot(11)->page(), 47);
}

void TestAllBook::tipHeightsFollowTheTitle_data()
{
    // The heights fit lines of five characters, 20 high each: 5 take one line, 6 take two (40), 12
    // take three (60) and 20 take four (80).
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("height"); // 0: no tip
    QTest::newRow("five") << "獵戶座腰帶" << 20;
    QTest::newRow("six") << "夏季大三角形" << 40;
    QTest::newRow("twelve") << "銀河在夏天最明亮的地方們" << 60;
    QTest::newRow("twenty") << QString(20, QChar(0x661f)) << 80;
    QTest::newRow("empty") << "" << 0;
}

void TestAllBook::tipHeightsFollowTheTitle()
{
    QFETCH(QString, title);
    QFETCH(int, height);
    m_book->addBookmark(QStringLiteral("20"), title);
    openBook();
    book::TabSlot *tab = book()->tabColumn(QStringLiteral("rbookmark1"))->slot(1);
    QVERIFY(tab->isVisible());
    // The tip appears under a resting pointer, with no click, and goes once the pointer is
    // elsewhere. An empty title shows no tip even while the pointer is on the tab.
    m_book->player.pointerMove(tab->stageTransform().map(tab->bounds().center()));
    QCOMPARE(tab->tip()->isVisible(), height > 0);
    if (height > 0) {
        QCOMPARE(tab->tipBack()->bounds().height(), qreal(height));
        QCOMPARE(tab->tipText()->text(), title);
    }
    m_book->player.pointerMove(QPointF(300, 300));
    QVERIFY(!tab->tip()->isVisible());
}

void TestAllBook::aLeftTabTurnsBack()
{
    m_book->addBookmark(QStringLiteral("8"), QStringLiteral("eight"));
    openBook();
    m_book->turnTo(8);
    book::TabSlot *tab = book()->tabColumn(QStringLiteral("lbookmark1"))->slot(1);
    QCOMPARE(tab->page(), 8);
    const QPointF at = tab->stageTransform().map(tab->bounds().center());
    m_book->player.pointerPress(at);
    m_book->player.pointerRelease(at);
    // Page 8 is on frame 8 / 2 + 2 = 6, two spreads back. The box then shows that spread's right
    // page, 9, not the bookmark's 8.
    QCOMPARE(book()->animation(AllBook::TurnKind::Back2)->currentFrame(), 2);
    m_book->settle();
    QCOMPARE(book()->currentFrame(), 6);
    QCOMPARE(m_book->get(QStringLiteral("/utility/jump_number.display")), QStringLiteral("9"));
}

void TestAllBook::noteButtonsShowForPagesWithNotes()
{
    // Added with the later page first, so the index checked below can only come from the order of
    // the pages, not that of adding.
    m_book->addNote(QStringLiteral("30"), QStringLiteral("first"));
    m_book->addNote(QStringLiteral("12"), QStringLiteral("second"));
    openBook();
    m_book->turnTo(8);
    movie::Clip *leftNote = book()->child(QStringLiteral("lnoteButton"));
    movie::Clip *rightNote = book()->child(QStringLiteral("rnoteButton"));
    QVERIFY(leftNote->isVisible());
    QVERIFY(!rightNote->isVisible());
    m_book->commands.clear();
    const QPointF at = leftNote->stageTransform().map(leftNote->bounds().center());
    m_book->player.pointerPress(at);
    m_book->player.pointerRelease(at);
    QCOMPARE(m_book->commands, QStringList {u"viewNote 0"_s}); // page 12 sorts before page 30
    QCOMPARE(m_book->root()->pageIndex(), 0);
}

void TestAllBook::renderedSpreadShowsTabsAndNoteButtons()
{
    m_book->addBookmark(QStringLiteral("40"), QStringLiteral("ahead"));
    m_book->addNote(QStringLiteral("13"), QStringLiteral("note"));
    openBook();
    m_book->turnTo(8);
    const QImage image = m_book->player.renderImage(QSize(800, 600));
    book::TabSlot *tab = book()->tabColumn(QStringLiteral("rbookmark1"))->slot(1);
    // Points inside the tab and the note button are given in each clip's own coordinates and
    // mapped to the stage, so the samples follow the clips if they are moved.
    const QPoint tabAt = tab->stageTransform().map(QPointF(-19, -6)).toPoint();
    QCOMPARE(image.pixelColor(tabAt), QColor(0xe9, 0xc4, 0x6a));
    movie::Clip *note = book()->child(QStringLiteral("rnoteButton"));
    const QPoint noteAt = note->stageTransform().map(QPointF(5, 9)).toPoint();
    QCOMPARE(image.pixelColor(noteAt), QColor(0xff, 0xe0, 0x8a));
    // The right page of the spread (page 13) is drawn from its own picture.
    const QPoint pageAt = book()
                              ->child(QStringLiteral("page13"))
                              ->stageTransform()
                              .map(QPointF(190, 260))
                              .toPoint();
    // In this function pageAt is the sampled point and hides the helper of that name, so the red
    // value is compared directly: 13 * 5 = 65.
    QCOMPARE(image.pixelColor(pageAt).red(), 13 * 5);
}

void TestAllBook::midTurnTheLeafCoversPartOfTheRightPage()
{
    openBook();
    m_book->turnTo(8); // pages 12 and 13
    m_book->player.keyPress(movie::keycode::Right);
    // The turn starts on frame 2, so three steps bring it to frame 5, with old and new pages in
    // view together.
    m_book->player.step(3); // halfway through the eight frames
    const QImage image = m_book->player.renderImage(QSize(800, 600));
    // The fixture's pages are plain colours: red is five times the page.
    QSet<int> right, left;
    const QRectF rightPage = book()->stageTransform().mapRect(QRectF(405.6, 7.5, 377, 535));
    const QRectF leftPage = book()->stageTransform().mapRect(QRectF(14.2, 7.5, 377, 535));
    // Samples every fourth pixel along the middle of the page. Only red is read, so a shaded or
    // mixed pixel can add a number that is no page in view; the checks therefore ask whether a
    // page is present, not for an exact set.
    for (int x = int(rightPage.left()) + 30; x < int(rightPage.right()) - 2; x += 4)
        right << image.pixelColor(x, int(rightPage.center().y())).red() / 5;
    for (int x = int(leftPage.left()) + 30; x < int(leftPage.right()) - 30; x += 4)
        left << image.pixelColor(x, int(leftPage.center().y())).red() / 5;
    // The old right page still lies flat near the spine, the new one shows
    // where the leaf has lifted, and the leaf's back (the new left page) has
    // not yet covered all of the old left page.
    QVERIFY2(right.contains(13) && right.contains(15), qPrintable(QString::number(right.size())));
    // Page 12 belongs to the spread being left and must still show somewhere on the left.
    QVERIFY(left.contains(12));
    m_book->settle();
    const QImage landed = m_book->player.renderImage(QSize(800, 600));
    // Once landed, each side shows one page again: red 70 for page 14 on the left and 75 for page
    // 15 on the right.
    QCOMPARE(landed.pixelColor(int(leftPage.center().x()), int(leftPage.center().y())).red(),
             14 * 5);
    QCOMPARE(landed.pixelColor(int(rightPage.center().x()), int(rightPage.center().y())).red(),
             15 * 5);
}

// Supplies main() with the application object and runs the slots in the order they are declared.
// The moc file has to be included below because a class with Q_OBJECT is defined in this source
// file and not in a header.
QTEST_MAIN(TestAllBook)
#include "tst_allbook.moc"
