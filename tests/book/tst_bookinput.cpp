// SPDX-License-Identifier: MIT
// The reader's keys, wheel, slider and pulled corners, during turns and between them.
#include "booktest.h"

#include "book/geometry.h"
#include "book/pagebox.h"
#include "book/singleview.h"
#include "book/vscroll.h"
#include "movie/keycodes.h"
#include "movie/textclip.h"

#include <QRegularExpression>
#include <QtTest>

using book::AllBook;
using testing::BookHarness;
namespace keycode = movie::keycode;

// The reader's wheel, page keys, slider and corner drag, driven through the
// player as the window drives it.
class TestBookInput : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void pageKeysTurnLikeTheArrows_data();
    void pageKeysTurnLikeTheArrows();
    void keysDuringATurnGiveExactlyOneMore_data();
    void keysDuringATurnGiveExactlyOneMore();
    void aWaitingKeyIsDroppedWhenTheBookCloses();
    void aWaitingKeyIsDroppedWhenTheModeChanges();
    void typingInThePageBoxIsNotTurning();
    void wheelBurstsTurnOnce_data();
    void wheelBurstsTurnOnce();
    void singleViewPageKeysAndWheel();
    void draggingTheThumbMovesTheView();
    void pressingTheTrackPagesTowardsThePointer();
    void theSliderLeavesTheNextPageButtonFree_data();
    void theSliderLeavesTheNextPageButtonFree();
    void aPulledCornerTurnsOrFallsBack_data();
    void aPulledCornerTurnsOrFallsBack();
    void thePulledLeafFollowsThePointer();
    void aKeyMidPullLetsTheLeafGo();

private:
    AllBook *book() { return m_book->root()->allBook(); }
    void openAt(int frame)
    {
        m_book->player.keyPress(keycode::Right);
        m_book->settle();
        m_book->turnTo(frame);
    }
    // Presses a key as the window does: Shift is held around it when asked.
    void press(int code, bool shift = false)
    {
        if (shift)
            m_book->player.keyPress(keycode::Shift);
        m_book->player.keyPress(code, code == keycode::Space ? QStringLiteral(" ") : QString());
        if (shift)
            m_book->player.keyRelease(keycode::Shift);
    }
    // Lets every turn and a waiting one run to their ends.
    void settleAll() { m_book->player.step(40); }
    // The single view at a zoom step, on page 7.
    book::VScroll *zoomedTo(int step)
    {
        openAt(5);
        m_book->call(QStringLiteral("singleRight"));
        for (int i = 0; i < step; ++i)
            m_book->call(QStringLiteral("singleZoomIn"));
        return m_book->root()->slider();
    }
    static QPointF onStage(const movie::Clip *clip, const QPointF &local)
    {
        return clip->stageTransform().map(local);
    }
    // A point of the book (its own coordinates) on the stage.
    QPointF inBook(const QPointF &local) { return book()->stageTransform().map(local); }
    QRectF pageRect(bool left) const
    {
        return {left ? book::geometry::leftPagePos : book::geometry::rightPagePos,
                QSizeF(377, 535)};
    }
    // Presses near a page's outer bottom corner and moves by `by` (book
    // coordinates) in a few steps, still holding.
    void pullCorner(bool forward, const QPointF &by)
    {
        const QRectF page = pageRect(!forward);
        const QPointF start = forward ? page.bottomRight() + QPointF(-12, -20)
                                      : page.bottomLeft() + QPointF(12, -20);
        m_book->player.pointerMove(inBook(start));
        m_book->player.pointerPress(inBook(start));
        for (int i = 1; i <= 4; ++i)
            m_book->player.pointerMove(inBook(start + by * i / 4.0));
    }
    QStringList playingTurns()
    {
        QStringList playing;
        for (int k = 0; k <= int(AllBook::TurnKind::OpenBack); ++k) {
            if (auto *a = book()->animation(AllBook::TurnKind(k)); a && a->currentFrame() >= 2)
                playing << a->name();
        }
        return playing;
    }
    static int pageAt(const QImage &image, const QPointF &at)
    {
        // The fixture's pages are plain colours whose red is five times the page.
        const QColor c = image.pixelColor(at.toPoint());
        return c.red() % 5 == 0 && c == QColor(c.red(), 200, 120) ? c.red() / 5 : -1;
    }
    int turnsStarted() const
    {
        return int(m_book->commands.count(QStringLiteral("hsmok.Win hideUtility")));
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<BookHarness> m_book;
};

void TestBookInput::init()
{
    QStandardPaths::setTestModeEnabled(true);
    m_dir = std::make_unique<QTemporaryDir>();
    m_book = std::make_unique<BookHarness>(m_dir->filePath(QStringLiteral("stores")));
    QVERIFY(m_book->loaded);
}

void TestBookInput::pageKeysTurnLikeTheArrows_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("turn");
    QTest::newRow("page down") << 5 << keycode::PageDown << false << 6 << "turn_page_left";
    QTest::newRow("space") << 5 << keycode::Space << false << 6 << "turn_page_left";
    QTest::newRow("page up") << 5 << keycode::PageUp << false << 4 << "turn_page_right";
    QTest::newRow("shift space") << 5 << keycode::Space << true << 4 << "turn_page_right";
    QTest::newRow("home, by distance") << 5 << keycode::Home << false << 2 << "turn_3page_left";
    QTest::newRow("end, by distance") << 5 << keycode::End << false << 26 << "turn_4page_right";
    QTest::newRow("home on the contents spread") << 2 << keycode::Home << false << 2 << "";
    QTest::newRow("page up on the first spread closes")
        << 2 << keycode::PageUp << false << 1 << "turn_top_left";
    QTest::newRow("space on the last spread closes")
        << 26 << keycode::Space << false << 27 << "turn_bottom_right";
    QTest::newRow("space on the front cover opens")
        << 1 << keycode::Space << false << 2 << "turn_top_right";
    QTest::newRow("end on the front cover does nothing") << 1 << keycode::End << false << 1 << "";
}

void TestBookInput::pageKeysTurnLikeTheArrows()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(bool, shift);
    QFETCH(int, to);
    QFETCH(QString, turn);
    if (from > 1)
        openAt(from);
    QCOMPARE(book()->currentFrame(), from);
    press(key, shift);
    QCOMPARE(book()->currentFrame(), to);
    QStringList playing;
    for (int k = 0; k <= int(AllBook::TurnKind::OpenBack); ++k) {
        if (auto *a = book()->animation(AllBook::TurnKind(k)); a && a->currentFrame() >= 2)
            playing << a->name();
    }
    QCOMPARE(playing, turn.isEmpty() ? QStringList() : QStringList {turn});
}

void TestBookInput::keysDuringATurnGiveExactlyOneMore_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("to");
    QTest::newRow("right thrice") << QList<int> {keycode::Right, keycode::Right, keycode::Right}
                                  << 7;
    QTest::newRow("page down and space") << QList<int> {keycode::PageDown, keycode::Space} << 7;
    QTest::newRow("the latest wins") << QList<int> {keycode::Right, keycode::Left} << 5;
    QTest::newRow("end") << QList<int> {keycode::End} << 26;
    QTest::newRow("home") << QList<int> {keycode::Home} << 2;
}

void TestBookInput::keysDuringATurnGiveExactlyOneMore()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, to);
    openAt(5);
    m_book->commands.clear();
    press(keycode::Right);
    QCOMPARE(book()->currentFrame(), 6);
    m_book->player.step(2);
    for (int key : keys)
        press(key);
    // The waiting key takes no effect before the turn is over.
    QCOMPARE(book()->currentFrame(), 6);
    QVERIFY(book()->hasWaitingStep());
    settleAll();
    QCOMPARE(book()->currentFrame(), to);
    QCOMPARE(turnsStarted(), 2);
    QVERIFY(!book()->isTurning());
    QVERIFY(!book()->hasWaitingStep());
    // And no turn ever plays after its own end without a key.
    settleAll();
    QCOMPARE(turnsStarted(), 2);
    // With no turn playing, a key acts at once, as before.
    press(keycode::Right);
    QCOMPARE(book()->currentFrame(), std::min(to + 1, 27));
}

void TestBookInput::aWaitingKeyIsDroppedWhenTheBookCloses()
{
    openAt(2);
    press(keycode::Left);
    QCOMPARE(book()->currentFrame(), 1);
    m_book->player.step(2);
    press(keycode::Right);
    QVERIFY(!book()->hasWaitingStep());
    settleAll();
    QCOMPARE(book()->currentFrame(), 1);
    QVERIFY(!book()->isTurning());

    // A step waiting when a turn leads onto the back cover goes too.
    m_book->player.keyPress(keycode::Right);
    settleAll();
    m_book->turnTo(25);
    press(keycode::Right);
    m_book->player.step(2);
    press(keycode::Right); // waits: the turn ends on the last spread
    QVERIFY(book()->hasWaitingStep());
    settleAll();
    QCOMPARE(book()->currentFrame(), 27); // the waiting Right closed the book
    press(keycode::Space);
    settleAll();
    QCOMPARE(book()->currentFrame(), 27);
}

void TestBookInput::aWaitingKeyIsDroppedWhenTheModeChanges()
{
    openAt(5);
    press(keycode::Right);
    m_book->player.step(2);
    press(keycode::Right);
    QVERIFY(book()->hasWaitingStep());
    QVERIFY(m_book->call(QStringLiteral("singleRight")));
    QVERIFY(!book()->hasWaitingStep());
    settleAll();
    QCOMPARE(m_book->frame(), QStringLiteral("2"));
    QCOMPARE(m_book->root()->pageSelected(), 9); // the spread of pages 8 and 9
}

void TestBookInput::typingInThePageBoxIsNotTurning()
{
    openAt(5);
    book::PageBox *box = m_book->root()->pageBox();
    const QPointF field = box->field()->stageTransform().map(box->field()->bounds().center());
    m_book->player.pointerPress(field);
    m_book->player.pointerRelease(field);
    for (int key : {keycode::Home, keycode::End, keycode::PageDown, keycode::Space})
        press(key);
    QCOMPARE(book()->currentFrame(), 5);
    QVERIFY(!book()->isTurning());
    // The arrows still turn, as they always have.
    press(keycode::Right);
    QCOMPARE(book()->currentFrame(), 6);
}

void TestBookInput::wheelBurstsTurnOnce_data()
{
    // Each event: the movie time since the last one, then its notches.
    QTest::addColumn<QList<QPointF>>("events");
    QTest::addColumn<int>("to");
    QList<QPointF> burst;
    for (int i = 0; i < 20; ++i)
        burst << QPointF(30, -1);
    QTest::newRow("twenty notches in a burst") << burst << 6;
    QList<QPointF> trickle;
    for (int i = 0; i < 60; ++i)
        trickle << QPointF(8, -0.05);
    QTest::newRow("a touchpad's trickle") << trickle << 6;
    QTest::newRow("a faint touch") << QList<QPointF> {{10, -0.2}, {10, -0.2}} << 5;
    QTest::newRow("two bursts apart")
        << QList<QPointF> {{0, -1}, {40, -1}, {300, -1}, {40, -1}} << 7;
    QTest::newRow("up") << QList<QPointF> {{0, 1}, {20, 1}, {20, 1}} << 4;
    // A burst that goes on through the whole turn is still one turn.
    QList<QPointF> long_;
    for (int i = 0; i < 50; ++i)
        long_ << QPointF(100, -1);
    QTest::newRow("a long spin") << long_ << 6;
}

void TestBookInput::wheelBurstsTurnOnce()
{
    QFETCH(QList<QPointF>, events);
    QFETCH(int, to);
    openAt(5);
    m_book->commands.clear();
    for (const QPointF &e : events) {
        m_book->player.advanceTime(e.x());
        m_book->player.wheel(e.y());
    }
    settleAll();
    QCOMPARE(book()->currentFrame(), to);
    QCOMPARE(turnsStarted(), std::abs(to - 5));
}

void TestBookInput::singleViewPageKeysAndWheel()
{
    openAt(5);
    QVERIFY(m_book->call(QStringLiteral("singleRight")));
    book::SingleView *view = m_book->root()->single();
    QCOMPARE(view->shownPage(), 7);

    // Unzoomed, the page keys and the wheel page.
    press(keycode::PageDown);
    QCOMPARE(view->shownPage(), 8);
    press(keycode::Space, true);
    QCOMPARE(view->shownPage(), 7);
    m_book->player.wheel(-1);
    m_book->player.advanceTime(20);
    m_book->player.wheel(-1);
    QCOMPARE(view->shownPage(), 8);
    press(keycode::End);
    QCOMPARE(view->shownPage(), 48);
    QCOMPARE(m_book->get(QStringLiteral("/utility/jump_number.display")), QStringLiteral("48"));
    press(keycode::Home);
    QCOMPARE(view->shownPage(), 1);

    // Zoomed, they scroll: the wheel a notch as far as an arrow key (step 1: 30).
    QVERIFY(m_book->call(QStringLiteral("singleZoomIn")));
    book::VScroll *slider = m_book->root()->slider();
    QCOMPARE(slider->value(), 44.0);
    m_book->player.wheel(-1);
    QCOMPARE(slider->value(), 14.0);
    m_book->player.wheel(-0.5);
    QCOMPARE(slider->value(), -1.0);
    m_book->player.wheel(3);
    QCOMPARE(slider->value(), 44.0); // clamped at the top
    press(keycode::Space);
    QCOMPARE(slider->value(), -6.0); // as Page Down: 30 + 20
    QCOMPARE(view->shownPage(), 1);
    QCOMPARE(view->y(), slider->value());
}

void TestBookInput::draggingTheThumbMovesTheView()
{
    book::VScroll *slider = zoomedTo(2); // range -180 to 44
    book::SingleView *view = m_book->root()->single();
    const QRectF thumb = slider->thumbRect();
    const double travel = slider->bounds().height() - thumb.height();
    const QPointF grab = onStage(slider, thumb.center());
    m_book->player.pointerMove(grab);
    m_book->player.pointerPress(grab);
    QCOMPARE(slider->value(), 44.0); // taking the thumb moves nothing
    // Half way down the track is half way down the page.
    m_book->player.pointerMove(onStage(slider, thumb.center() + QPointF(0, travel / 2)));
    QCOMPARE(slider->value(), 44 - 224 / 2.0);
    QCOMPARE(view->y(), slider->value());
    // Past the end of the track the view stops at the page's bottom, and
    // the thumb follows the pointer anywhere while held.
    m_book->player.pointerMove(onStage(slider, thumb.center() + QPointF(200, travel + 300)));
    QCOMPARE(slider->value(), -180.0);
    m_book->player.pointerRelease(onStage(slider, thumb.center() + QPointF(200, travel + 300)));
    // Let go, the pointer moves the view no more.
    m_book->player.pointerMove(grab);
    QCOMPARE(slider->value(), -180.0);
    QCOMPARE(view->y(), -180.0);
    QCOMPARE(view->shownPage(), 7);
}

void TestBookInput::pressingTheTrackPagesTowardsThePointer()
{
    book::VScroll *slider = zoomedTo(1); // range -50 to 44, a page 50
    const QPointF low = onStage(slider, QPointF(7, slider->bounds().height() - 5));
    m_book->player.pointerMove(low);
    m_book->player.pointerPress(low);
    QCOMPARE(slider->value(), -6.0);
    // Held, it pages on until the thumb is under the pointer.
    m_book->player.advanceTime(1000);
    QCOMPARE(slider->value(), -50.0);
    m_book->player.pointerRelease(low);
    const QPointF high = onStage(slider, QPointF(7, 5));
    m_book->player.pointerMove(high);
    m_book->player.pointerPress(high);
    m_book->player.pointerRelease(high);
    QCOMPARE(slider->value(), 0.0);
    m_book->player.advanceTime(1000); // released: no more paging
    QCOMPARE(slider->value(), 0.0);
    QCOMPARE(m_book->root()->single()->y(), 0.0);
}

void TestBookInput::theSliderLeavesTheNextPageButtonFree_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<double>("value");
    for (int step = 1; step <= 3; ++step) {
        QTest::addRow("step %d, top", step) << step << 44.0;
        QTest::addRow("step %d, bottom", step) << step << -300.0;
    }
}

void TestBookInput::theSliderLeavesTheNextPageButtonFree()
{
    QFETCH(int, step);
    QFETCH(double, value);
    book::VScroll *slider = zoomedTo(step);
    slider->setValue(value);
    book::SingleView *view = m_book->root()->single();
    movie::Clip *next = view->child(QStringLiteral("turnRight_2"));
    const QRectF button = next->stageTransform().mapRect(next->bounds());
    for (const char *name : {"s_vScroll", "s_upScroll", "s_downScroll"}) {
        const movie::Clip *c = m_book->root()->child(QString::fromLatin1(name));
        const QRectF area = c->stageTransform().mapRect(c->bounds());
        QVERIFY2(!area.intersects(button), name);
        QVERIFY2(area.right() <= 800, name);
    }
    // And a click on the button pages.
    const QPointF at = button.center();
    m_book->player.pointerMove(at);
    m_book->player.pointerPress(at);
    m_book->player.pointerRelease(at);
    QCOMPARE(view->shownPage(), 8);
}

void TestBookInput::aPulledCornerTurnsOrFallsBack_data()
{
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QPointF>("by");
    QTest::addColumn<bool>("markerMode");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("turn");
    QTest::newRow("forward, let go past the middle")
        << true << QPointF(-480, -60) << false << 6 << "turn_page_left";
    QTest::newRow("forward, let go short of it") << true << QPointF(-300, -60) << false << 5 << "";
    QTest::newRow("back, let go past the middle")
        << false << QPointF(480, -30) << false << 4 << "turn_page_right";
    QTest::newRow("back, let go short of it") << false << QPointF(250, 0) << false << 5 << "";
    QTest::newRow("a tremble is a click")
        << true << QPointF(-2, 1) << false << 6 << "turn_page_left";
    QTest::newRow("marker-line mode: no pull") << true << QPointF(-480, -60) << true << 5 << "";
}

void TestBookInput::aPulledCornerTurnsOrFallsBack()
{
    QFETCH(bool, forward);
    QFETCH(QPointF, by);
    QFETCH(bool, markerMode);
    QFETCH(int, to);
    QFETCH(QString, turn);
    openAt(5);
    if (markerMode)
        m_book->root()->setVariable(QStringLiteral("paintPage"), true);
    m_book->commands.clear();
    pullCorner(forward, by);
    // Held, nothing has turned and nothing is sent.
    QCOMPARE(book()->currentFrame(), 5);
    QCOMPARE(m_book->commands, QStringList());
    m_book->player.pointerRelease(m_book->player.pointerPos());
    QCOMPARE(book()->currentFrame(), to);
    QCOMPARE(playingTurns(), turn.isEmpty() ? QStringList() : QStringList {turn});
    m_book->settle();
    if (turn.isEmpty()) {
        // In marker-line mode the drag is the pen's stroke: its line is all that is sent.
        const QStringList sent = markerMode
            ? m_book->commands.filter(QRegularExpression(QStringLiteral("^(?!savePoint )")))
            : m_book->commands;
        QCOMPARE(sent, QStringList());
        QCOMPARE(m_book->get(QStringLiteral("/utility/jump_number.display")), QStringLiteral("7"));
    } else {
        // The click's own turn: the toolbar hides and comes back, the box follows.
        QCOMPARE(m_book->commands.first(), QStringLiteral("hsmok.Win hideUtility"));
        QVERIFY(m_book->commands.contains(QStringLiteral("hsmok.Win showUtility")));
        QCOMPARE(m_book->get(QStringLiteral("/utility/jump_number.display")),
                 QString::number(AllBook::pageBoxValueOf(to)));
    }
    for (auto kind : {AllBook::TurnKind::Forward1, AllBook::TurnKind::Back1})
        QVERIFY(!book()->animation(kind)->pulledCorner());
    QVERIFY(!book()->isPulling());
    // The book lay over the page bar only while the leaf was in the hand.
    QVERIFY(book()->depth() < m_book->root()->pageBar()->depth());
}

void TestBookInput::thePulledLeafFollowsThePointer()
{
    openAt(5); // pages 6 and 7; the next spread holds 8 and 9
    const QRectF right = pageRect(false);
    const QImage flat = m_book->player.renderImage(QSize(800, 600));
    const QPointF nearCorner = right.bottomRight() + QPointF(-20, -20);
    QCOMPARE(pageAt(flat, inBook(nearCorner)), 7);

    pullCorner(true, QPointF(-260, -40));
    QVERIFY(book()->depth() > m_book->root()->pageBar()->depth());
    const auto corner = book()->animation(AllBook::TurnKind::Forward1)->pulledCorner();
    QVERIFY(corner);
    QCOMPARE(*corner, right.bottomRight() + QPointF(-260, -40));
    const QImage held = m_book->player.renderImage(QSize(800, 600));
    // Where the corner lay, the page under the leaf shows; the top of the
    // page still lies flat; the leaf's back, the next left page, is where
    // the corner has been pulled to.
    QCOMPARE(pageAt(held, inBook(nearCorner)), 9);
    QCOMPARE(pageAt(held, inBook(right.topLeft() + QPointF(30, 30))), 7);
    const QPointF rest = right.bottomRight();
    const QPointF n = (rest - *corner) / std::hypot(rest.x() - corner->x(), rest.y() - corner->y());
    const QPointF mid = (rest + *corner) / 2;
    const QPointF onLeaf = nearCorner - 2 * QPointF::dotProduct(nearCorner - mid, n) * n;
    QCOMPARE(pageAt(held, inBook(onLeaf)), 8);
    QCOMPARE(pageAt(held, pageRect(true).center()), 6);

    // Let go short of the middle, the leaf falls back and lies flat again.
    m_book->player.pointerRelease(m_book->player.pointerPos());
    QVERIFY(book()->animation(AllBook::TurnKind::Forward1)->isFallingBack());
    m_book->player.advanceTime(book::TurnAnimation::fallBackTime + 1);
    QVERIFY(!book()->animation(AllBook::TurnKind::Forward1)->isFallingBack());
    QCOMPARE(m_book->player.renderImage(QSize(800, 600)), flat);
}

void TestBookInput::aKeyMidPullLetsTheLeafGo()
{
    openAt(5);
    pullCorner(true, QPointF(-480, 0));
    QVERIFY(book()->isPulling());
    press(keycode::Left);
    QCOMPARE(book()->currentFrame(), 4);
    QVERIFY(!book()->isPulling());
    QVERIFY(!book()->animation(AllBook::TurnKind::Forward1)->pulledCorner());
    m_book->settle();
    QVERIFY(book()->depth() < m_book->root()->pageBar()->depth());
    // Letting go afterwards turns nothing more, even back on the corner
    // once the key's turn is over.
    const QPointF corner = inBook(pageRect(false).bottomRight() + QPointF(-12, -20));
    m_book->player.pointerMove(corner);
    m_book->player.pointerRelease(corner);
    QCOMPARE(book()->currentFrame(), 4);
    QCOMPARE(playingTurns(), QStringList());
}

QTEST_MAIN(TestBookInput)
#include "tst_bookinput.moc"
