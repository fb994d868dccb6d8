// SPDX-License-Identifier: MIT
// Painting only what changed leaves the book's picture exactly as a whole repaint would.
#include "booktest.h"

#include "book/pagebox.h"
#include "movie/damage.h"
#include "movie/imageclip.h"
#include "movie/keycodes.h"
#include "movie/stripes.h"
#include "movie/textclip.h"

#include <QPainterPath>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <functional>

namespace {

// The frame kept on screen, brought up to date by damage alone, next to a
// whole repaint of the same moment. The frame covers the whole viewport, or
// the stage's pixels only, as the window's does.
struct Screen
{
    // Held by reference, so the player must outlive the Screen.
    movie::Player &player;
    // Kept from one update to the next and not cleared in between, so a change that goes
    // unreported leaves its old pixels here for the comparison to find.
    QImage frame;
    // In logical units, while the frame is in device pixels: 640 by 480 at a ratio of 1.25 makes a
    // frame of 800 by 600.
    QSizeF viewport;
    Screen(movie::Player &p, const QSize &size, qreal ratio, bool stageOnly = false)
        : player(p)
        , viewport(size)
    {
        // With stageOnly the player says which device pixels the stage covers; otherwise the frame
        // takes in the margins too.
        const QRect pixels = stageOnly
            ? p.stagePixels(viewport, ratio)
            : QRect(0, 0, qRound(size.width() * ratio), qRound(size.height() * ratio));
        frame = QImage(pixels.size(), QImage::Format_RGB32);
        // The offset records where the frame's corner lies within the viewport, in device pixels.
        // update() subtracts it and whole() copies it, so the three pictures line up.
        frame.setOffset(pixels.topLeft());
        frame.setDevicePixelRatio(ratio);
        frame.fill(Qt::magenta); // any pixel never painted shows
        // Starts as a separate copy of the magenta frame, so a pixel that is painted but not
        // reported stays magenta here and gives the gap away.
        shown = frame.copy();
    }
    // What the window shows: what each update says changed, copied over
    // from the frame, rounded out to whole device pixels.
    QImage shown;
    // Lets the player paint its changes into the frame, then copies just the reported rectangles
    // to the shown picture. The region returned is in logical units and is empty when nothing was
    // painted.
    QRegion update()
    {
        QRegion changed = player.paintChanges(frame, viewport);
        const qreal ratio = frame.devicePixelRatio();
        for (const QRect &r : changed) {
            // The order matters: scale to device pixels, round outward, shift into the frame, then
            // cut to its bounds so the copy below stays inside both images. At 1.25 a rectangle
            // from x 3 to 8 becomes 3.75 to 10 and is widened to 3 to 10.
            const QRect device = QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio)
                                     .toAlignedRect()
                                     .translated(-frame.offset())
                                     .intersected(frame.rect());
            // QRect's bottom is inclusive, hence the <=. A rectangle cut down to nothing has its
            // bottom above its top, so no row is copied. A pixel of Format_RGB32 takes 4 bytes.
            for (int y = device.top(); y <= device.bottom(); ++y)
                std::memcpy(shown.scanLine(y) + device.left() * 4,
                            frame.constScanLine(y) + device.left() * 4, device.width() * 4);
        }
        return changed;
    }
    // A frame like this one, painted whole.
    QImage whole()
    {
        // Size, offset and ratio are taken from the frame before painting, so any difference comes
        // from what was painted and not from geometry. The image is not filled first, so the
        // comparison relies on paintInto writing each of its pixels.
        QImage image(frame.size(), QImage::Format_RGB32);
        image.setOffset(frame.offset());
        image.setDevicePixelRatio(frame.devicePixelRatio());
        player.paintInto(image, viewport);
        return image;
    }
};

// Where two pictures first differ, for the failure message.
QString firstDifference(const QImage &a, const QImage &b)
{
    // Goes row by row from the top and reads b at a's coordinates, so both images must have the
    // same size. Pictures that agree give a null string, which the callers test with isEmpty().
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("(%1, %2): %3 against %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16)
                    .arg(b.pixel(x, y), 8, 16);
        }
    }
    return {};
}

} // namespace

// Compares two ways of painting the same moment. Most tests keep a Screen, change the book, let
// update() repaint what the player reports, and hold the frame against a whole repaint pixel by
// pixel. Others count the player's recordings to see that a still book costs nothing, feed
// recorded drawings straight to damageBetween, or set painting in stripes against painting in one
// go. The book is built anew for each data row, with its cover open.
class TestStageDamage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void damageMatchesAWholeRepaint_data();
    void damageMatchesAWholeRepaint();
    void aWindowResizedMidTurnIsPaintedWhole();
    void aStillSpreadPaintsNothing();
    void aStillBookIsNotWalked_data();
    void aStillBookIsNotWalked();
    void everyChangeIsPainted_data();
    void everyChangeIsPainted();
    void aTurnsFirstFrameDiffersFromTheStillSpread();
    void coveredAndRepeatedPicturesAreNoDamage_data();
    void coveredAndRepeatedPicturesAreNoDamage();
    void idleWorkWaitsWhileALeafMoves();
    void textInStripesIsTheTextOfOnePainting();
    void stripesPaintTheStageAsOnePaintingDoes_data();
    void stripesPaintTheStageAsOnePaintingDoes();

public:
    // Milliseconds of movie time between two looks at a leaf that was let go. pullAndDrop uses it
    // four times in each cycle, which follows the leaf for 240 ms.
    static constexpr double fallBackStep = 60;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<testing::BookHarness> m_book;
};

void TestStageDamage::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_book = std::make_unique<testing::BookHarness>(m_dir->path());
    QVERIFY(m_book->loaded);
    m_book->player.keyPress(movie::keycode::Right); // open the cover
    m_book->settle();
}

// Runs after each row, passed or failed. The harness goes before the directory it was given to
// work in.
void TestStageDamage::cleanup()
{
    m_book.reset();
    m_dir.reset();
}

using Action = std::function<void(testing::BookHarness &)>;
// Makes the type known to Qt's meta-type system, through which the data columns store the actions
// and QFETCH reads them back.
Q_DECLARE_METATYPE(Action)

void TestStageDamage::damageMatchesAWholeRepaint_data()
{
    // A row runs setUp once, then compares the picture "moments" times and calls move after each
    // comparison. The last two columns choose the window's size and whether the frame covers just
    // the stage.
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<Action>("setUp");
    QTest::addColumn<Action>("move");
    QTest::addColumn<int>("moments");
    QTest::addColumn<QSize>("viewport");
    QTest::addColumn<bool>("stageOnly");

    // Shared starting point: frame 5 is an inner spread with leaves to turn on either side.
    const Action spread5 = [](testing::BookHarness &b) {
        b.turnTo(5);
    };
    // A quarter of a frame on: the leaf moves between the movie's frames.
    const Action quarter = [](testing::BookHarness &b) {
        b.player.advanceTime(b.player.clock().frameInterval() / 4);
    };
    // The release follows at once, so no held key goes on acting in later moments.
    const Action next = [](testing::BookHarness &b) {
        b.player.keyPress(movie::keycode::Right);
        b.player.keyRelease(movie::keycode::Right);
    };
    const Action zoomed = [](testing::BookHarness &b) {
        b.turnTo(5);
        b.call(QStringLiteral("singleRight"));
        for (int i = 0; i < 3; ++i)
            b.call(QStringLiteral("singleZoomIn"));
    };
    const Action down = [](testing::BookHarness &b) {
        b.player.keyPress(movie::keycode::Down);
        b.player.keyRelease(movie::keycode::Down);
    };
    const Action pull = [](testing::BookHarness &b) {
        // A drag from the right page's bottom corner toward the spine.
        static int step = 0;
        // The pointer goes from x 770 down to 490 in eight calls and then starts over. The counter
        // outlives a row, but a row makes eight calls, so each ratio begins at 770 again; another
        // number of moments would break that.
        const QPointF corner(770 - 40 * (step++ % 8), 570);
        b.player.pointerMove(corner);
    };

    // Mid-turn, art below the leaf changes: what is kept of it must go.
    const Action turnAndRenumber = [](testing::BookHarness &b) {
        static int step = 0;
        b.player.advanceTime(b.player.clock().frameInterval() / 4);
        // Every fifth call writes the counter itself into the page box, 5, 10, 15 and so on. It
        // keeps growing from row to row, so each write brings a number not used before.
        if (++step % 5 == 0)
            b.set(QStringLiteral("/utility/jump_number.display"), QString::number(step));
    };
    const Action turnAndMark = [](testing::BookHarness &b) {
        static int step = 0;
        b.player.advanceTime(b.player.clock().frameInterval() / 4);
        // Page 9 belongs to frame 6, the spread being turned to. A row's 30 calls are no multiple
        // of 7, so the bookmark comes at calls 7, 14, 21 and 28 in the first row and at 5, 12, 19
        // and 26 in the second, which meets the leaf at other places.
        if (++step % 7 == 0)
            b.addBookmark(QStringLiteral("9"), QStringLiteral("mark"));
    };
    // One turn lands and the next starts at once, the other way.
    const Action thereAndBack = [](testing::BookHarness &b) {
        b.player.advanceTime(b.player.clock().frameInterval() / 3);
        // Frame 6 together with no painting between frames means the leaf has landed. Left then
        // returns to frame 5, where the condition no longer holds, so a row makes one turn each
        // way.
        if (b.root()->allBook()->currentFrame() == 6 && !b.player.paintsBetweenFrames()) {
            b.player.keyPress(movie::keycode::Left);
            b.player.keyRelease(movie::keycode::Left);
        }
    };
    // A leaf pulled toward the spine, let go short of the middle, then
    // pulled again.
    const Action pullAndDrop = [](testing::BookHarness &b) {
        static int step = 0;
        // A cycle takes ten calls: 0 to 4 pull the corner, 5 lets go, 6 to 9 let time pass. A row
        // of 20 moments is two whole cycles, so the static counter starts each row at 0.
        const int at = step++ % 10;
        if (at < 5) {
            // The corner moves from (770, 570) by way of (720, 560) to (570, 530). The button goes
            // down at the first point only, and the other calls drag.
            const QPointF corner(770 - 50 * at, 570 - 10 * at);
            if (at == 0)
                b.player.pointerPress(corner);
            b.player.pointerMove(corner);
        } else if (at == 5) {
            b.player.pointerRelease(QPointF(570, 520));
        } else {
            b.player.advanceTime(TestStageDamage::fallBackStep);
        }
    };

    // 4:3 is the stage's own shape and leaves no margins. In 644 by 457 such a stage is 457 × 4 /
    // 3, about 609.3 wide, which leaves some 17.3 logical pixels on either side.
    const QSize fourThree(640, 480);
    const QSize wide(644, 457);
    // Ratios of 1.5 and 1.25 put many logical edges inside a device pixel, where a changed area
    // rounded the wrong way would leave a stale line.
    for (qreal ratio : {1.0, 2.0, 1.5, 1.25}) {
        const QByteArray at = QByteArray::number(ratio);
        // 36 quarter steps cover nine movie frames, so the leaf is compared at three points
        // between each pair of frames as well as on them.
        QTest::newRow("a turn at a quarter frame at a time, x" + at)
            << ratio << Action([=](testing::BookHarness &b) {
                   spread5(b);
                   next(b);
               })
            << quarter << 36 << fourThree << false;
        QTest::newRow("a turn back, x" + at)
            << ratio << spread5 << Action([](testing::BookHarness &b) {
                   b.player.keyPress(movie::keycode::Left);
                   b.player.step(1);
                   b.player.advanceTime(30);
               })
            << 4 << fourThree << false;
        QTest::newRow("opening the cover, x" + at) << ratio << Action([](testing::BookHarness &b) {
            b.turnTo(1);
        }) << Action([=](testing::BookHarness &b) {
            // Frame 1 is the closed cover. The key is pressed for as long as the book is still
            // there, and from then on only time moves.
            if (b.root()->allBook()->currentFrame() == 1)
                next(b);
            quarter(b);
        }) << 40 << fourThree << false;
        QTest::newRow("a zoomed page scrolled down, x" + at)
            << ratio << zoomed << down << 8 << fourThree << false;
        QTest::newRow("a leaf pulled by hand, x" + at)
            << ratio << Action([=](testing::BookHarness &b) {
                   spread5(b);
                   // The pointer reaches the corner before the button goes down, so the press
                   // finds the corner already hovered over.
                   b.player.pointerMove(QPointF(770, 570));
                   b.player.pointerPress(QPointF(770, 570));
               })
            << pull << 8 << fourThree << false;
        QTest::newRow("a turn while the page box changes, x" + at)
            << ratio << Action([=](testing::BookHarness &b) {
                   spread5(b);
                   next(b);
               })
            << turnAndRenumber << 30 << fourThree << false;
        QTest::newRow("a turn while a bookmark is added, x" + at)
            << ratio << Action([=](testing::BookHarness &b) {
                   spread5(b);
                   next(b);
               })
            << turnAndMark << 30 << fourThree << false;
        QTest::newRow("a turn and straight back, x" + at)
            << ratio << Action([=](testing::BookHarness &b) {
                   spread5(b);
                   next(b);
               })
            << thereAndBack << 40 << fourThree << false;
        // The set-up only brings the pointer to the corner; the press comes from the first call of
        // pullAndDrop.
        QTest::newRow("a leaf let go short and pulled again, x" + at)
            << ratio << Action([](testing::BookHarness &b) {
                   b.turnTo(5);
                   b.player.pointerMove(QPointF(770, 570));
               })
            << pullAndDrop << 20 << fourThree << false;
    }
    // A window wider and lower than the stage: margins that end within a
    // device pixel, at 1.75 one whose logical position is not exact.
    for (qreal ratio : {1.0, 1.25, 1.75, 2.0}) {
        const QByteArray at = QByteArray::number(ratio);
        const Action turn = [=](testing::BookHarness &b) {
            spread5(b);
            next(b);
        };
        QTest::newRow("a turn beside margins, x" + at)
            << ratio << turn << quarter << 36 << wide << true;
        QTest::newRow("a turn and straight back beside margins, x" + at)
            << ratio << turn << thereAndBack << 40 << wide << true;
        // The same turn with the margins inside the frame, so they too have to be painted and
        // reported.
        QTest::newRow("a turn beside margins in a frame of the whole viewport, x" + at)
            << ratio << turn << quarter << 36 << wide << false;
    }
}

// Each moment is checked twice. The frame against the whole repaint finds pixels that should have
// been painted and were not; the shown picture against it finds pixels that were painted but left
// out of the reported region, which a window would fail to put on screen.
void TestStageDamage::damageMatchesAWholeRepaint()
{
    QFETCH(qreal, ratio);
    QFETCH(Action, setUp);
    QFETCH(Action, move);
    QFETCH(int, moments);
    QFETCH(QSize, viewport);
    QFETCH(bool, stageOnly);

    Screen screen(m_book->player, viewport, ratio, stageOnly);
    // Fills the frame with the book as it was before setUp, so the updates in the loop start from
    // a complete older picture.
    screen.update();
    setUp(*m_book);
    int changed = 0;
    for (int i = 0; i < moments; ++i) {
        // Counts the updates that painted something. Without this a row in which nothing moved
        // would pass with two equal still pictures.
        if (!screen.update().isEmpty())
            ++changed;
        const QImage whole = screen.whole();
        const QString difference = firstDifference(screen.frame, whole);
        QVERIFY2(difference.isEmpty(),
                 qPrintable(QStringLiteral("moment %1 at %2").arg(i).arg(difference)));
        const QString notShown = firstDifference(screen.shown, whole);
        QVERIFY2(notShown.isEmpty(),
                 qPrintable(QStringLiteral("moment %1, not handed over: %2").arg(i).arg(notShown)));
        // Moving comes last, so moment 0 checks the result of setUp itself and the final move is
        // not compared.
        move(*m_book);
    }
    // The moments were not all alike: something was painted by damage.
    QVERIFY(changed > 1);
}

// A new frame, with margins the old one did not have, while a leaf moves.
void TestStageDamage::aWindowResizedMidTurnIsPaintedWhole()
{
    // The first screen has the stage's own shape. Four quarter steps of the turn leave the player
    // with a record of what it painted for that size.
    m_book->turnTo(5);
    Screen before(m_book->player, QSize(640, 480), 1, true);
    before.update();
    m_book->player.keyPress(movie::keycode::Right);
    m_book->player.keyRelease(movie::keycode::Right);
    for (int i = 0; i < 4; ++i) {
        m_book->player.advanceTime(m_book->player.clock().frameInterval() / 4);
        before.update();
    }
    // Makes sure the leaf is still on its way; with a landed leaf the rest would not test a resize
    // in mid-turn.
    QVERIFY(m_book->player.paintsBetweenFrames());
    // At a height of 480 the stage is 640 wide, so a width of 700 leaves 30 on each side. The
    // frame is a new magenta one, so anything carried over from the old size shows up as a
    // difference.
    Screen after(m_book->player, QSize(700, 480), 1, true);
    // The first round checks the painting of the new frame; the next two check that changes are
    // worked out correctly from it.
    for (int i = 0; i < 3; ++i) {
        after.update();
        const QString difference = firstDifference(after.frame, after.whole());
        QVERIFY2(difference.isEmpty(),
                 qPrintable(QStringLiteral("moment %1 at %2").arg(i).arg(difference)));
        m_book->player.advanceTime(m_book->player.clock().frameInterval() / 4);
    }
}

void TestStageDamage::aStillSpreadPaintsNothing()
{
    Screen screen(m_book->player, QSize(800, 600), 1);
    m_book->turnTo(5);
    // The first update of a new frame has to cover all of it, whatever the player painted before.
    QCOMPARE(screen.update().boundingRect(), QRect(0, 0, 800, 600));
    for (int i = 0; i < 24; ++i) {
        // The movie goes on ticking for 24 frames, so this also shows that a tick alone does not
        // count as a change.
        m_book->player.step();
        QVERIFY2(screen.update().isEmpty(), qPrintable(QString::number(i)));
    }
    // A change far from the pages paints only around itself.
    m_book->set(QStringLiteral("/utility/jump_number.display"), QStringLiteral("33"));
    const QRegion changed = screen.update();
    QVERIFY(!changed.isEmpty());
    // Less than half of the 800 wide viewport: a change to the number must not drag the whole
    // spread into the repaint.
    QVERIFY(changed.boundingRect().width() < 400);
}

// The ways a book can lie still: open, closed at either end, and enlarged in the single view.
void TestStageDamage::aStillBookIsNotWalked_data()
{
    QTest::addColumn<Action>("setUp");
    QTest::newRow("an open spread") << Action([](testing::BookHarness &b) { b.turnTo(5); });
    QTest::newRow("the front cover") << Action([](testing::BookHarness &b) { b.turnTo(1); });
    QTest::newRow("the back cover")
        << Action([](testing::BookHarness &b) { b.turnTo(b.root()->allBook()->totalFrames()); });
    QTest::newRow("a zoomed page") << Action([](testing::BookHarness &b) {
        b.turnTo(5);
        b.call(QStringLiteral("singleRight"));
        // Lets the change of view come to rest before the zoom, and the zoom is settled in turn
        // below.
        b.settle();
        for (int i = 0; i < 3; ++i)
            b.call(QStringLiteral("singleZoomIn"));
        b.settle();
    });
}

// Asks for more than an empty region. The recordings count must stand still too, so the player has
// to know that nothing changed without recording the stage and comparing the result.
void TestStageDamage::aStillBookIsNotWalked()
{
    QFETCH(Action, setUp);
    Screen screen(m_book->player, QSize(800, 600), 1);
    setUp(*m_book);
    screen.update();
    screen.update(); // the turn's last moment is looked at once more
    // Taken after the two updates above, so their own recordings are not held against the still
    // frames.
    const int recordings = m_book->player.recordings();
    for (int i = 0; i < 24; ++i) {
        m_book->player.step();
        QVERIFY(!m_book->player.hasChangesToPaint());
        QVERIFY(screen.update().isEmpty());
    }
    QCOMPARE(m_book->player.recordings(), recordings);
    // A new size of frame is painted whole, still or not.
    Screen other(m_book->player, QSize(640, 480), 1);
    QCOMPARE(other.update().boundingRect(), QRect(0, 0, 640, 480));
    // A frame of another size costs exactly one recording, even though the book itself did not
    // change.
    QCOMPARE(m_book->player.recordings(), recordings + 1);
}

// Each row names one way the picture can change, through a clip's own methods, through its
// properties or through the player. setUp brings the book into the state the change needs.
void TestStageDamage::everyChangeIsPainted_data()
{
    QTest::addColumn<Action>("setUp");
    QTest::addColumn<Action>("change");
    // Ticks after the change is painted, each with its own change to show.
    QTest::addColumn<int>("ticks");

    // The open spread at frame 5 shows pages 6 and 7.
    auto clip = [](testing::BookHarness &b, const QString &path) {
        // Paths start at the clip that holds the spreads, so "page7" is the right page itself and
        // "rightPageNumber/page" is a clip within a clip.
        return b.root()->allBook()->find(path);
    };
    const Action none = [](testing::BookHarness &) {
    };
    // Wraps a change to one clip as an action. The captures are copies because the action runs
    // after this function has returned. A failed QVERIFY2 leaves only the inner function, so f is
    // not called with a null clip and the test is marked as failed.
    const auto change = [clip](const QString &path, std::function<void(movie::Clip *)> f) {
        return Action([clip, path, f](testing::BookHarness &b) {
            movie::Clip *c = clip(b, path);
            QVERIFY2(c, qPrintable(path));
            f(c);
        });
    };
    QTest::newRow("move") << none << change(QStringLiteral("page7"), [](movie::Clip *c) {
        c->setPos(c->x() + 30, c->y() - 12);
    }) << 0;
    QTest::newRow("scale") << none << change(QStringLiteral("page7"), [](movie::Clip *c) {
        c->setScale(80, 90);
    }) << 0;
    QTest::newRow("alpha") << none << change(QStringLiteral("page6"), [](movie::Clip *c) {
        c->setAlpha(40);
    }) << 0;
    QTest::newRow("hide") << none
                          << change(QStringLiteral("page6"), [](movie::Clip *c) { c->hide(); })
                          << 0;
    // Hiding the page belongs to setUp here, so the change consists of the page coming back.
    QTest::newRow("show") << change(QStringLiteral("page6"), [](movie::Clip *c) { c->hide(); })
                          << change(QStringLiteral("page6"), [](movie::Clip *c) { c->show(); })
                          << 0;
    // Goes through set() with a property name rather than hide(), since a property written that
    // way must be noticed as well.
    QTest::newRow("hidden by property")
        << none
        << change(QStringLiteral("page7"),
                  [](movie::Clip *c) { c->set(QStringLiteral("_visible"), movie::Value(false)); })
        << 0;
    QTest::newRow("moved by property")
        << none
        << change(QStringLiteral("page7"),
                  [](movie::Clip *c) { c->set(QStringLiteral("_y"), movie::Value(c->y() + 40)); })
        << 0;
    QTest::newRow("gotoAndStop") << none << Action([](testing::BookHarness &b) {
        b.root()->allBook()->gotoAndStop(9);
    }) << 0;
    // The left page takes over the picture of the right one, so the clip keeps its place and size
    // and only its content differs.
    QTest::newRow("picture") << none << Action([clip](testing::BookHarness &b) {
        auto *left = dynamic_cast<movie::ImageClip *>(clip(b, QStringLiteral("page6")));
        auto *right = dynamic_cast<movie::ImageClip *>(clip(b, QStringLiteral("page7")));
        QVERIFY(left && right);
        left->setAsset(right->asset());
    }) << 0;
    QTest::newRow("text") << none << Action([clip](testing::BookHarness &b) {
        auto *label
            = dynamic_cast<movie::TextClip *>(clip(b, QStringLiteral("rightPageNumber/page")));
        QVERIFY(label);
        label->setText(QStringLiteral("88/88"));
    }) << 0;
    QTest::newRow("bound variable") << none << Action([](testing::BookHarness &b) {
        b.root()->pageBox()->setDisplay(movie::Value(QStringLiteral("42")));
    }) << 0;
    QTest::newRow("hover") << none << Action([](testing::BookHarness &b) {
        // The right page's turning corner lifts under the pointer.
        b.player.pointerMove(QPointF(760, 560));
    }) << 0;
    // The clip is handed over by unique_ptr, so the spread owns it from then on.
    QTest::newRow("attach") << none << Action([](testing::BookHarness &b) {
        auto text
            = std::make_unique<movie::TextClip>(QStringLiteral("extra"), QRectF(100, 100, 200, 40),
                                                movie::TextClip::numberFont(30), Qt::red);
        text->setText(QStringLiteral("12345"));
        b.root()->allBook()->attach(std::move(text), 9000);
    }) << 0;
    QTest::newRow("remove") << none << Action([clip](testing::BookHarness &b) {
        movie::Clip *page = clip(b, QStringLiteral("page7"));
        QVERIFY(page);
        b.root()->allBook()->removeChild(page);
    }) << 0;
    QTest::newRow("swapDepths") << none << Action([clip](testing::BookHarness &b) {
        // The page goes under the board it lay on.
        movie::Clip *page = clip(b, QStringLiteral("page6"));
        movie::Clip *board = clip(b, QStringLiteral("shape"));
        QVERIFY(page && board);
        page->swapDepths(board);
    }) << 0;
    QTest::newRow("a scroller held on a zoomed page, at a tick") << Action(
        [](testing::BookHarness &b) {
            b.call(QStringLiteral("singleRight"));
            b.settle();
            for (int i = 0; i < 3; ++i)
                b.call(QStringLiteral("singleZoomIn"));
            b.settle();
        }) << Action([](testing::BookHarness &b) {
        // The down button held: the view scrolls at each tick by the
        // book's own state; the second tick has only that to show.
        b.root()->setVariable(QStringLiteral("scrolling"), -1);
        b.root()->setVariable(QStringLiteral("value"), 10);
        // This step makes the first scroll. The test paints it and steps once more, so the second
        // scroll is the only thing left for the final look to find.
        b.player.step();
    }) << 1;
}

// First shows that the stage is at rest, then applies one change and expects the next update to
// paint it in full. Without the first half, a repaint left over from setUp could hide a change
// that went unnoticed.
void TestStageDamage::everyChangeIsPainted()
{
    QFETCH(Action, setUp);
    QFETCH(Action, change);
    QFETCH(int, ticks);

    Screen screen(m_book->player, QSize(800, 600), 1);
    m_book->turnTo(5);
    setUp(*m_book);
    screen.update();
    // The stage at rest first: only the change can make the next look paint.
    m_book->player.step();
    screen.update();
    const QImage before = screen.frame.copy();
    // The starting picture must already be right, or a later difference could not be blamed on the
    // change.
    QCOMPARE(before, screen.whole());
    const int recordings = m_book->player.recordings();
    m_book->player.step();
    // A step without a change paints nothing and records nothing, which proves that the player is
    // at rest.
    QVERIFY(screen.update().isEmpty());
    QCOMPARE(m_book->player.recordings(), recordings);

    change(*m_book);
    // With ticks at 1 the first change is painted here and the next step makes another; with 0 the
    // change itself is still waiting to be painted.
    for (int i = 0; i < ticks; ++i) {
        screen.update();
        m_book->player.step();
    }
    // The whole repaint comes before the update, so it must not use up the pending change; if it
    // did, the update would report nothing and the check below would fail.
    const QImage after = screen.whole();
    // A change that looks the same before and after would prove nothing about painting it.
    QVERIFY2(after != before, "the change shows nothing new");
    QVERIFY(!screen.update().isEmpty());
    const QString difference = firstDifference(screen.frame, after);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestStageDamage::aTurnsFirstFrameDiffersFromTheStillSpread()
{
    Screen screen(m_book->player, QSize(800, 600), 1);
    m_book->turnTo(5);
    screen.update();
    // A separate copy, because the next update paints into the frame itself.
    const QImage still = screen.frame.copy();
    // The key lands just after a tick, with no time gone yet.
    m_book->player.keyPress(movie::keycode::Right);
    const QRegion changed = screen.update();
    QVERIFY(!changed.isEmpty());
    // A region that is not empty could still hold the old pixels, so the pictures are compared as
    // well: the turn must be visible from its first frame.
    QVERIFY(screen.frame != still);
}

using Painting = std::function<void(QPainter &)>;
Q_DECLARE_METATYPE(Painting)

void TestStageDamage::coveredAndRepeatedPicturesAreNoDamage_data()
{
    // A row gives two drawings and says whether the damage between them must come out empty.
    QTest::addColumn<Painting>("before");
    QTest::addColumn<Painting>("after");
    QTest::addColumn<bool>("nothing");

    // Static because the drawings run after this function has returned, and the halves use the
    // picture without capturing it. The yellow patch gives it detail, so a copy put down one pixel
    // off can be told apart.
    static const QImage solid = [] {
        QImage image(120, 90, QImage::Format_RGB32);
        image.fill(QColor(40, 90, 160));
        QPainter(&image).fillRect(20, 20, 40, 30, Qt::yellow);
        return image;
    }();
    static const QImage seeThrough = [] {
        QImage image(120, 90, QImage::Format_ARGB32_Premultiplied);
        // An alpha of 128 out of 255 lets about half of what lies below show through.
        image.fill(QColor(40, 90, 160, 128));
        return image;
    }();
    const QPoint at(30, 20);
    // A rectangle of 50 by 40 at (40, 30). It lies wholly inside the 120 by 90 picture at (30,
    // 20), so an opaque picture drawn on top hides its colour altogether.
    auto under = [at](QColor colour) {
        return Painting([at, colour](QPainter &p) {
            p.fillRect(QRect(at + QPoint(10, 10), QSize(50, 40)), colour);
        });
    };
    // Draws the picture at the common point, with an optional style set first. Save and restore
    // keep the opacity, clip or blending from reaching what is drawn afterwards.
    auto over = [at](const QImage &image, const Painting &style = {}) {
        return Painting([at, image, style](QPainter &p) {
            p.save();
            if (style)
                style(p);
            p.drawImage(at, image);
            p.restore();
        });
    };
    auto then = [](Painting a, Painting b) {
        return Painting([a, b](QPainter &p) {
            a(p);
            b(p);
        });
    };
    // The picture put down again in two halves, each under its own clip.
    const Painting halves = [at](QPainter &p) {
        // The halves run from x 30 to 90 and from 90 to 150, so they meet without a gap or an
        // overlap. Each draws the full picture at the same place and lets the clip cut it.
        for (const QRect &half :
             {QRect(at, QSize(60, 90)), QRect(at + QPoint(60, 0), QSize(60, 90))}) {
            p.save();
            p.setClipRect(half);
            p.drawImage(at, solid);
            p.restore();
        }
    };

    // Red turns to green below a picture that covers it, so the drawings differ while no pixel
    // does.
    QTest::newRow("under an opaque picture")
        << then(under(Qt::red), over(solid)) << then(under(Qt::green), over(solid)) << true;
    // Scaled by 1.5 the picture covers x 45 to 225 and y 30 to 165, whole pixels on every side, so
    // it still hides all that lies beneath.
    QTest::newRow("under a scaled opaque picture") << Painting([=](QPainter &p) {
        p.scale(1.5, 1.5);
        then(under(Qt::red), over(solid))(p);
    }) << Painting([=](QPainter &p) {
        p.scale(1.5, 1.5);
        then(under(Qt::green), over(solid))(p);
    }) << true;
    // Here and in the next three rows the picture does not fully hide what is below, through its
    // own alpha, the opacity, the clip or the blending, so the change of colour must count as
    // damage.
    QTest::newRow("under a picture that lets it through")
        << then(under(Qt::red), over(seeThrough)) << then(under(Qt::green), over(seeThrough))
        << false;
    QTest::newRow("under a picture drawn half see-through")
        << then(under(Qt::red), over(solid, [](QPainter &p) { p.setOpacity(0.5); }))
        << then(under(Qt::green), over(solid, [](QPainter &p) { p.setOpacity(0.5); })) << false;
    // The oval leaves the picture's corners open. The rectangle's corner at (40, 30) is 50 left of
    // and 35 above the centre, and (50/60)² + (35/45)² is about 1.3, more than 1, so the colour
    // shows there.
    QTest::newRow("under a picture clipped to a round shape") << then(
        under(Qt::red), over(solid, [](QPainter &p) {
            QPainterPath oval;
            oval.addEllipse(QRectF(30, 20, 120, 90));
            p.setClipPath(oval);
        })) << then(under(Qt::green), over(solid, [](QPainter &p) {
                        QPainterPath oval;
                        oval.addEllipse(QRectF(30, 20, 120, 90));
                        p.setClipPath(oval);
                    })) << false;
    // Multiplying mixes the picture with the colour below it, so even an opaque picture hides
    // nothing.
    QTest::newRow("under a picture blended as a product") << then(
        under(Qt::red), over(solid, [](QPainter &p) {
            p.setCompositionMode(QPainter::CompositionMode_Multiply);
        })) << then(under(Qt::green), over(solid, [](QPainter &p) {
                        p.setCompositionMode(QPainter::CompositionMode_Multiply);
                    })) << false;
    // Drawn unscaled, the two halves give the same pixels as one picture, so cutting a picture up
    // must not count as a change.
    QTest::newRow("a picture put down in pieces") << over(solid) << halves << true;
    // Scaled, a picture is sampled by other means under other clips.
    QTest::newRow("a scaled picture put down in pieces") << Painting([=](QPainter &p) {
        p.scale(1.5, 1.5);
        over(solid)(p);
    }) << Painting([=](QPainter &p) {
        p.scale(1.5, 1.5);
        halves(p);
    }) << false;
    // Pieces that match the picture must not hide the shading drawn over them afterwards.
    QTest::newRow("a picture in pieces, shaded after")
        << over(solid)
        << then(halves, [](QPainter &p) { p.fillRect(40, 40, 30, 30, QColor(0, 0, 0, 90)); })
        << false;
    // The left half is drawn one pixel to the right under an unchanged clip, so the pieces cover
    // the same area but no longer add up to the same picture.
    QTest::newRow("a picture in pieces, one moved") << over(solid) << Painting([at](QPainter &p) {
        p.save();
        p.setClipRect(QRect(at, QSize(60, 90)));
        p.drawImage(at + QPoint(1, 0), solid);
        p.restore();
        p.setClipRect(QRect(at + QPoint(60, 0), QSize(60, 90)));
        p.drawImage(at, solid);
    }) << false;
}

void TestStageDamage::coveredAndRepeatedPicturesAreNoDamage()
{
    QFETCH(Painting, before);
    QFETCH(Painting, after);
    QFETCH(bool, nothing);

    // Records the calls of one drawing on a recorder made after the given image. The inner block
    // ends the painter before the calls are taken.
    auto record = [](const QImage &like, const Painting &paint) {
        movie::DrawingRecorder recorder(like);
        {
            QPainter painter(&recorder);
            paint(painter);
        }
        return recorder.takeCalls();
    };
    // Draws the same calls for real, on white, to learn which pixels truly differ.
    auto draw = [](const Painting &paint) {
        QImage image(240, 180, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        paint(painter);
        return image;
    };
    const QImage a = draw(before), b = draw(after);
    const QRegion damage = movie::damageBetween(record(a, before), record(b, after));
    // Whatever else, every pixel that differs lies in the damage.
    for (int y = 0; y < a.height(); ++y) {
        // This check goes one way only: damage may take in more than the differing pixels, but
        // leaving one out would keep a stale pixel on screen.
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                QVERIFY2(damage.contains(QPoint(x, y)),
                         qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
        }
    }
    // Keeps the damage from being needlessly wide where nothing changed, and from coming out empty
    // where a repaint is due.
    QCOMPARE(damage.isEmpty(), nothing);
}

void TestStageDamage::idleWorkWaitsWhileALeafMoves()
{
    m_book->turnTo(5);
    // Clears away jobs already waiting, so that only the one added below is in question.
    m_book->player.runIdleJobs();
    m_book->player.keyPress(movie::keycode::Right);
    m_book->player.keyRelease(movie::keycode::Right);
    // Two frames on, the leaf is well off the page but has not landed.
    m_book->player.step(2);
    bool ran = false;
    m_book->player.whenIdle([&ran] { ran = true; });
    // Events go on while the leaf is on its way; the work does not.
    QTest::qWait(100);
    QVERIFY(!ran);
    // Landed, the leaf lies still: the work gets its turn.
    while (m_book->player.paintsBetweenFrames())
        m_book->player.step();
    // The clip is still playing though the leaf no longer moves, so idle work must wait for the
    // movement to end and not for the clip to stop.
    QVERIFY(m_book->root()->allBook()->child(QStringLiteral("turn_page_left"))->isPlaying());
    // Keeps the event loop running until the job has run or the macro's time limit is up, since an
    // idle job does not run at once.
    QTRY_VERIFY(ran);
}

// A frame is painted in stripes, and a text field wholly outside a stripe is
// not laid out there; put together, the stripes show every field as one
// painting of the whole stage does, glyph for glyph.
void TestStageDamage::textInStripesIsTheTextOfOnePainting()
{
    const QSize size(800, 600);
    // Asks the grid for its stripe height, so the fields below are placed by the real edges and
    // keep crossing or just missing them if that height changes.
    const int step = movie::StripeGrid(size.height(), 1).step();
    // Turns frame positions back into stage units, so the boxes can be laid out by frame rows
    // while the clips are attached to the stage.
    const QTransform onStage = m_book->player.showAllTransform(QSizeF(size)).inverted();
    struct Field
    {
        QRectF box; // in the frame
        QString text;
        // A colour left as {} is invalid and stands for a field without a frame.
        QColor border;
    };
    const Field fields[] = {
        // across a stripe's edge, framed
        {QRectF(40, step - 18, 300, 40), QStringLiteral("星河札記 across"), Qt::darkBlue},
        // wholly inside one stripe
        {QRectF(420, step + 40, 300, 40), QStringLiteral("inside one stripe"), {}},
        // more text than its box holds, just above an edge
        {QRectF(60, 2 * step - 44, 120, 40), QStringLiteral("overflowing its little box"), {}},
        // framed, its frame's top a quarter of a row below an edge: the pen's
        // smoothing reaches over it
        {QRectF(420, 2 * step + 0.25, 300, 40), QStringLiteral("ÂÊÎ Ölçü"), Qt::black},
    };
    // Counts up with each field, so each one gets a depth and a name of its own.
    int depth = 9000;
    for (const Field &f : fields) {
        auto text = std::make_unique<movie::TextClip>(QStringLiteral("field%1").arg(depth),
                                                      onStage.mapRect(f.box),
                                                      movie::TextClip::bookFont(30), Qt::black);
        text->setText(f.text);
        if (f.border.isValid())
            text->setBorder(f.border, Qt::white);
        m_book->root()->attach(std::move(text), depth++);
    }
    // Converted to the format of the striped image, so that equal colours compare as equal pixel
    // values.
    const QImage whole = m_book->player.renderImage(size).convertToFormat(QImage::Format_RGB32);
    QImage striped(size, QImage::Format_RGB32);
    // A stripe that leaves rows unpainted shows up as magenta.
    striped.fill(Qt::magenta);
    m_book->player.paintInto(striped, QSizeF(size));
    for (const Field &f : fields) {
        // Looks 30 pixels beyond each box to catch frames and glyphs that reach outside it; the
        // cut to the image keeps pixel() within range.
        const QRect around = f.box.toAlignedRect().adjusted(-30, -30, 30, 30) & striped.rect();
        int inked = 0;
        for (int y = around.top(); y <= around.bottom(); ++y) {
            for (int x = around.left(); x <= around.right(); ++x) {
                QVERIFY2(whole.pixel(x, y) == striped.pixel(x, y),
                         qPrintable(QStringLiteral("%1 at (%2, %3)").arg(f.text).arg(x).arg(y)));
                // Each dark pixel counts as one. More than 50 are asked for, because two areas
                // that are both blank would also match.
                inked += qGray(whole.pixel(x, y)) < 80;
            }
        }
        QVERIFY2(inked > 50, qPrintable(f.text)); // the text is there at all
    }
}

// Each stripe leaves out the art wholly outside it (buttons, tabs, pictures,
// cached art): the stage painted in stripes is the stage painted in one go,
// pixel for pixel, at sizes and ratios that put stripe edges through them.
void TestStageDamage::stripesPaintTheStageAsOnePaintingDoes_data()
{
    // Odd sizes such as 1061 rows, and ratios that turn 1280 by 800 into 1920 by 1200, move the
    // stripe edges to other places in the art.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("1664 x 1061") << QSize(1664, 1061) << 1.0;
    QTest::newRow("1000 x 700") << QSize(1000, 700) << 1.0;
    QTest::newRow("1280 x 800, x1.5") << QSize(1280, 800) << 1.5;
    QTest::newRow("900 x 613, x2") << QSize(900, 613) << 2.0;
}

void TestStageDamage::stripesPaintTheStageAsOnePaintingDoes()
{
    QFETCH(QSize, size);
    QFETCH(qreal, ratio);
    m_book->turnTo(5);
    // Pages 6 and 7 are the ones on show at frame 5, while 8 and 9 come after them, so there are
    // tabs and note buttons for the stripes to cut through.
    for (const char *page : {"6", "7", "8", "9"}) {
        m_book->addBookmark(QString::fromLatin1(page), QStringLiteral("星河"));
        m_book->addNote(QString::fromLatin1(page), QStringLiteral("筆記"));
    }
    m_book->set(QStringLiteral("/utility/jump_number.display"), QStringLiteral("123"));
    // Both paintings must show the same moment, so anything set moving by the changes has to come
    // to rest first.
    m_book->settle();
    const QImage whole
        = m_book->player.renderImage(size, ratio).convertToFormat(QImage::Format_RGB32);
    QImage striped(size * ratio, QImage::Format_RGB32);
    // With the ratio set on the image, paintInto can be given the logical size, the same as
    // renderImage received.
    striped.setDevicePixelRatio(ratio);
    striped.fill(Qt::magenta);
    m_book->player.paintInto(striped, QSizeF(size));
    QVERIFY2(whole == striped, qPrintable(firstDifference(whole, striped)));
}

QTEST_MAIN(TestStageDamage)
#include "tst_stagedamage.moc"
