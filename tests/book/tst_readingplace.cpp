// SPDX-License-Identifier: MIT
// The reading place: resumed once after the cover opens, and followed as the reader reads.
#include "booktest.h"

#include "book/readingplace.h"
#include "movie/keycodes.h"

#include <QtTest>

using book::AllBook;
using book::TurnAnimation;
using testing::BookHarness;

// Checks that a place set as resumePlace before the cover opens is turned to on the first opening
// alone, and that readingPlace follows the position as the reader moves. Before each test function
// and each data row, init builds a new harness over a new temporary directory, so no state carries
// over. The tests then set variables, send keys and advance the player, and compare frames,
// variables and recorded commands. stepThroughTurns advances tick by tick and reports which turns
// were playing, from which the resume test works out their order.
class TestReadingPlace : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void theCoverOpensThenTheBookTurnsToThePlace_data();
    void theCoverOpensThenTheBookTurnsToThePlace();
    void onlyTheFirstOpeningResumes();
    void readingPlaceFollowsTheReader();

private:
    AllBook *book() { return m_book->root()->allBook(); }
    // Steps until every turn has ended; returns each tick's playing turns.
    QList<QStringList> stepThroughTurns()
    {
        QList<QStringList> ticks;
        // A fixed 40 ticks with no early exit, so the result has 40 entries, empty where nothing
        // played. A sequence of turns that needs longer would be cut short and the frame checks
        // after it would see a book still moving.
        for (int i = 0; i < 40; ++i) {
            m_book->player.step(1);
            QStringList playing;
            // Relies on OpenBack having the highest value of the kinds; a kind numbered after it
            // would play unnoticed.
            for (int k = 0; k <= int(TurnAnimation::Kind::OpenBack); ++k) {
                const TurnAnimation *a = book()->animation(TurnAnimation::Kind(k));
                // A kind may have no animation, hence the null test. Frame 1 counts as resting, so
                // a turn is listed from frame 2 on.
                if (a && a->currentFrame() >= 2)
                    playing << a->name();
            }
            ticks << playing;
        }
        return ticks;
    }

    // Declared before m_book so that on destruction the harness goes first and the directory
    // holding its stores is removed after it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<BookHarness> m_book;
};

void TestReadingPlace::init()
{
    QStandardPaths::setTestModeEnabled(true);
    m_dir = std::make_unique<QTemporaryDir>();
    m_book = std::make_unique<BookHarness>(m_dir->filePath(QStringLiteral("stores")));
    // A failure here makes Qt Test skip the test function, so the tests can take a loaded book for
    // granted.
    QVERIFY(m_book->loaded);
}

void TestReadingPlace::theCoverOpensThenTheBookTurnsToThePlace_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("rootFrame");
    QTest::addColumn<int>("bookFrame");
    QTest::addColumn<QString>("pageBox");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QStringList>("turns"); // in the order they played

    const QString open = QStringLiteral("turn_top_right");
    // For spreads the book frame is (page + 3) / 2: page 19 gives 11, page 5 gives 4, page 49
    // gives 26.
    QTest::newRow("far spread") << "double 19"
                                << "1" << 11 << "19" << 0
                                << QStringList {open, QStringLiteral("turn_4page_right")};
    QTest::newRow("near spread") << "double 5"
                                 << "1" << 4 << "5" << 0
                                 << QStringList {open, QStringLiteral("turn_2page_right")};
    QTest::newRow("last spread") << "double 49"
                                 << "1" << 26 << "49" << 0
                                 << QStringList {open, QStringLiteral("turn_4page_right")};
    QTest::newRow("contents spread") << "double 1"
                                     << "1" << 2 << "1" << 0 << QStringList {open};
    // A single page shows on root frame 2 while the book stays at frame 2; the page box and the
    // zoom step carry the place.
    QTest::newRow("zoomed single page") << "single 12 2"
                                        << "2" << 2 << "12" << 2 << QStringList {open};
    QTest::newRow("inside back cover alone") << "single 49 0"
                                             << "2" << 2 << "49" << 0 << QStringList {open};
    // Nothing usable: the cover opens onto the contents as it always does.
    for (const char *bad : {"", "double 0", "double 50", "single 50 0", "single 12 4", "double -3",
                            "double 19 ", "double 1e1", "spread 7", "{\"page\":7}"})
        QTest::newRow(qPrintable(QStringLiteral("ignored: '%1'").arg(QLatin1String(bad))))
            << QString::fromLatin1(bad) << "1" << 2 << "1" << 0 << QStringList {open};
}

void TestReadingPlace::theCoverOpensThenTheBookTurnsToThePlace()
{
    QFETCH(QString, place);
    QFETCH(QString, rootFrame);
    QFETCH(int, bookFrame);
    QFETCH(QString, pageBox);
    QFETCH(int, zoom);
    QFETCH(QStringList, turns);

    m_book->set(QStringLiteral("resumePlace"), place);
    m_book->player.step(3);
    QCOMPARE(book()->currentFrame(), 1); // the book still starts on its closed cover
    // Emptied before the key press so that index 1 below means the second command sent by the
    // opening.
    m_book->commands.clear();
    m_book->player.keyPress(movie::keycode::Right);
    // The cover's own opening, as without a place.
    QCOMPARE(m_book->commands.value(1), QStringLiteral("hsmok.Win showUtility"));

    // Folds the ticks into one name per turn: open, open, nothing, right becomes open, right. The
    // same turn played twice running would count once.
    QStringList played;
    for (const QStringList &tick : stepThroughTurns()) {
        QVERIFY2(tick.size() <= 1, qPrintable(tick.join(u',')));
        if (!tick.isEmpty() && (played.isEmpty() || played.last() != tick.first()))
            played << tick.first();
    }
    QCOMPARE(played, turns);
    QCOMPARE(m_book->frame(), rootFrame);
    QCOMPARE(book()->currentFrame(), bookFrame);
    QCOMPARE(m_book->get(QStringLiteral("/utility/jump_number.display")), pageBox);
    QCOMPARE(m_book->root()->zoomStep(), zoom);
    // The click-catcher is down and the toolbar was shown at the end.
    QVERIFY(!m_book->root()->child(QStringLiteral("stopMove"))->isVisible());
    // lastIndexOf gives -1 for a missing command, so this fails if the toolbar was never shown.
    QVERIFY(m_book->commands.lastIndexOf(QStringLiteral("hsmok.Win showUtility"))
            > m_book->commands.lastIndexOf(QStringLiteral("hsmok.Win hideUtility")));
}

void TestReadingPlace::onlyTheFirstOpeningResumes()
{
    m_book->set(QStringLiteral("resumePlace"), QStringLiteral("double 19"));
    m_book->player.keyPress(movie::keycode::Right);
    stepThroughTurns();
    QCOMPARE(book()->currentFrame(), 11);

    // The test leaves resumePlace as it was, so the second opening must stop at the first spread
    // even though the place is still set.
    m_book->turnTo(AllBook::firstSpread);
    m_book->player.keyPress(movie::keycode::Left);
    m_book->settle();
    QCOMPARE(book()->currentFrame(), 1);
    m_book->player.keyPress(movie::keycode::Right);
    stepThroughTurns();
    QCOMPARE(book()->currentFrame(), AllBook::firstSpread);
}

void TestReadingPlace::readingPlaceFollowsTheReader()
{
    const auto place = [this] {
        return m_book->get(QStringLiteral("readingPlace"));
    };
    m_book->player.step(2);
    QCOMPARE(place(), QString()); // never opened: nothing to remember
    m_book->player.keyPress(movie::keycode::Right);
    m_book->settle();
    QCOMPARE(place(), QStringLiteral("double 1"));
    m_book->turnTo(7);
    // Book frame 7 is the spread named 11, and its left page is 10, as the next step shows.
    QCOMPARE(place(), QStringLiteral("double 11"));
    m_book->call(QStringLiteral("singleLeft"));
    m_book->settle();
    QCOMPARE(place(), QStringLiteral("single 10 0"));
    m_book->call(QStringLiteral("singleZoomIn"));
    m_book->call(QStringLiteral("singleZoomIn"));
    m_book->settle();
    QCOMPARE(place(), QStringLiteral("single 10 2"));
    m_book->call(QStringLiteral("doublePage"));
    m_book->settle();
    QCOMPARE(place(), QStringLiteral("double 11"));
    // Closed onto the front cover, the book keeps where it was read.
    m_book->turnTo(AllBook::firstSpread);
    m_book->player.keyPress(movie::keycode::Left);
    m_book->settle();
    QCOMPARE(book()->currentFrame(), 1);
    QCOMPARE(place(), QStringLiteral("double 1"));
}

QTEST_GUILESS_MAIN(TestReadingPlace)
#include "tst_readingplace.moc"
