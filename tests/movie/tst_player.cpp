// SPDX-License-Identifier: MIT
// The movie player: loading, paths, labels, frames, levels, input, painting, images and stores.
#include "movie/imagecache.h"
#include "movie/imageclip.h"
#include "movie/keycodes.h"
#include "movie/localstore.h"
#include "movie/player.h"
#include "movie/stripes.h"

#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QtTest>
#include <atomic>
#include <map>
#include <mutex>

using namespace Qt::Literals::StringLiterals;

using namespace movie;

namespace {

// Counts how often it was placed, to tell a new instance from a kept one.
int placedCount = 0;

class Placed : public Clip
{
public:
    Placed()
        : Clip(QStringLiteral("placed"))
    { }

protected:
    void onLoad() override { ++placedCount; }
};

// A small record exposed under a name, as the book exposes its lists.
class Record : public Object
{
public:
    // An unknown name gives an undefined Value here and false from set(), which is how
    // setVariable() on "/record.other" comes to fail.
    Value get(const QString &name) const override
    {
        return name == QLatin1String("counter") ? Value(counter) : Value();
    }
    bool set(const QString &name, const Value &value) override
    {
        if (name != QLatin1String("counter"))
            return false;
        // Variables set through a path arrive as text, so the value is converted: "7" is stored as
        // 7.
        counter = value.toInt();
        return true;
    }
    int counter = 3;
};

// The root of the test movie: ten frames, a label, a button, a picture.
class StageRoot : public Clip
{
public:
    // Builds the whole stage the tests rely on: frame scripts, a child that lives on some frames,
    // a picture, and two overlapping buttons. Tests depend on these depths, positions and sizes,
    // so a change here shifts expected values further down.
    StageRoot(Player &player, std::shared_ptr<MovieFile> file)
        : Clip({}, 10)
        , m_player(player)
    {
        // The record is handed over by address. As a member of this root it lives exactly as long
        // as the object that exposes it.
        setObjectMember(QStringLiteral("record"), &record);
        // Stopping on frame 1 leaves each freshly loaded movie at rest, so later ticks move the
        // playhead only in tests that start it.
        setFrameAction(1, [this] {
            setVariable(QStringLiteral("started"), true);
            stop();
        });
        setFrameLabel(QStringLiteral("go"), 7);
        // The order matters: the playhead is sent to frame 3 before "after" is set. Frame 3 copies
        // "after" into "seenAfter", so it sees 1 only if its script waits until this action has
        // ended; run at once, it would find the variable unset.
        setFrameAction(7, [this] {
            gotoAndStop(3);
            setVariable(QStringLiteral("after"), 1);
            m_player.fscommand(QStringLiteral("went"), QStringLiteral("there"));
        });
        setFrameAction(3, [this] {
            setVariable(QStringLiteral("seenAfter"), variable(QStringLiteral("after")));
        });
        // A factory rather than an instance, as the child has to be made anew each time the
        // playhead enters frames 2 to 4 from outside.
        placeOnFrames(2, 4, 5, [] { return std::make_unique<Placed>(); });

        // With its position of 100, 100 the picture covers the stage from 100 to 500 across and
        // 100 to 400 down, which the rendering test samples.
        auto *picture = attachNew<ImageClip>(1, QStringLiteral("picture"), file,
                                             QStringLiteral("picture.png"), QSizeF(400, 300));
        picture->setPos(100, 100);

        auto *under = attachNew<Clip>(2, QStringLiteral("under"));
        under->setHitArea(QRectF(0, 0, 200, 200));
        under->onPress = [this] {
            log << QStringLiteral("under press");
        };
        under->onRelease = [this] {
            log << QStringLiteral("under release");
        };
        // At 100, 100 with a 50 x 50 area, this button covers 100 to 150 both ways and lies wholly
        // over the 200 x 200 one below. So 120, 120 hits both and depth decides, while 20, 20 hits
        // the lower one alone.
        auto *over = attachNew<Clip>(3, QStringLiteral("over"));
        over->setPos(100, 100);
        over->setHitArea(QRectF(0, 0, 50, 50));
        over->onPress = [this] {
            log << QStringLiteral("over press");
        };
        over->onRelease = [this] {
            log << QStringLiteral("over release");
        };
        over->onReleaseOutside = [this] {
            log << QStringLiteral("over outside");
        };
        over->onRollOver = [this] {
            log << QStringLiteral("over in");
        };
        over->onRollOut = [this] {
            log << QStringLiteral("over out");
        };
    }

    Record record;
    QStringList log;

private:
    Player &m_player;
};

// Asks for idle work whenever it is painted, as the book asks for the
// pictures next to the open spread.
class IdleAsker : public Clip
{
public:
    IdleAsker()
        : Clip(QStringLiteral("asker"))
    { }
    // Atomic and mutable because paintContent() is const and may run on several threads at once,
    // one for each stripe of the frame.
    mutable std::atomic_int asked {0};
    std::atomic<QThread *> ranOn {nullptr};

protected:
    void paintContent(QPainter &, const PaintContext &) const override
    {
        ++asked;
        // The idle callback has to store into the clip, which painting sees as const. It keeps the
        // bare pointer, so the clip must still exist when the work runs; the test leaves it
        // attached until then.
        auto *self = const_cast<IdleAsker *>(this);
        player()->whenIdle([self] { self->ranOn = QThread::currentThread(); });
    }
};

StageRoot *rootOf(Player &player)
{
    // The cast is unchecked. It holds because the runtime registered in initTestCase() makes a
    // StageRoot for the stage movie, which init() loads at level 0.
    return static_cast<StageRoot *>(player.level(0));
}

} // namespace

// Every test gets its own player from init(), already loaded with the stage movie and resting on
// frame 1; m_dir is the one thing that carries over between tests, so each store test uses a
// subfolder of its own.
class TestPlayer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void loadsAMovieAndRunsItsFirstFrame();
    void refusesFilesThatAreNoMovies();
    void readsAndWritesVariablesThroughPaths();
    void labelsRunWithoutMovingThePlayhead();
    void frameScriptsRunAfterTheActionThatMovedThePlayhead();
    void timelineChildrenFollowTheFrames();
    void playingTimelinesAdvanceAndLoop();
    void eachTickReachesTheDisplayListAsItStands();
    void theRunningClockWakesOnlyWhenSomethingIsDue();
    void aFrameDueBeforeAPaintingAheadRunsAtOnce();
    void levelsShareTheCommandEvent();
    void theTopmostButtonTakesThePointer();
    void hiddenAndDisabledButtonsTakeNothing();
    void keyListenersLiveAsLongAsTheirOwner();
    void swapDepthsExchangesSiblings();
    void showAllScalesUniformlyAndLetterboxes();
    void stripesPartTheWorkOnWholeDeviceRows_data();
    void stripesPartTheWorkOnWholeDeviceRows();
    void everyJobRunsOnceWhateverTheThreads();
    void aCrewCalledAheadLeavesThePoolAThread();
    void aJobForEveryThreadRunsOnEachThreadOnce();
    void idleWorkAskedForWhilePaintingRunsOnThePlayersThread();
    void picturesAreDecodedAtTheDrawnSize();
    void drawnSizesStayWithinPixels_data();
    void drawnSizesStayWithinPixels();
    void imageCacheKeepsToItsBudget();
    void localStoresPersistAtomically();
    void unreadableStoresAreKeptAside();
    void storeNamesCannotLeaveTheFolder();

private:
    std::unique_ptr<Player> m_player;
    QTemporaryDir m_dir;
};

void TestPlayer::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // Has to happen before the first init(), whose loadMovie() needs a runtime for the kind the
    // stage movie names.
    Player::registerRuntime(QStringLiteral("stage-test"),
                            [](Player &player, std::shared_ptr<MovieFile> file) {
                                return std::make_unique<StageRoot>(player, file);
                            });
}

// Qt Test calls this before every test function and again for every data row. The count is reset
// before the load so that nothing from an earlier player is left in it.
void TestPlayer::init()
{
    placedCount = 0;
    m_player = std::make_unique<Player>();
    m_player->setStoreDirectory(m_dir.path() + QStringLiteral("/stores"));
    QVERIFY(m_player->loadMovie(QStringLiteral(STAGE_MOVIE)));
}

void TestPlayer::loadsAMovieAndRunsItsFirstFrame()
{
    QVERIFY(m_player->hasMovie());
    QCOMPARE(m_player->getVariable(QStringLiteral("started")), QStringLiteral("true"));
    // Properties go by number: 4 gives the current frame and 5 the number of frames, both as text.
    QCOMPARE(m_player->property(QStringLiteral("/"), 4), QStringLiteral("1"));
    QCOMPARE(m_player->property(QStringLiteral("/"), 5), QStringLiteral("10"));
    QCOMPARE(m_player->backgroundColor(), QColor(0, 255, 0));
}

void TestPlayer::refusesFilesThatAreNoMovies()
{
    Player player;
    QString error;
    QVERIFY(!player.loadMovie(m_dir.path() + QStringLiteral("/missing.hsm"), 0, &error));
    QVERIFY(!error.isEmpty());

    QFile junk(m_dir.path() + QStringLiteral("/junk.hsm"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("CWS\x07 this is not a movie of ours");
    junk.close();
    QVERIFY(!player.loadMovie(junk.fileName(), 0, &error));
    QVERIFY(!player.hasMovie());
}

// Covers the accepted spellings of a path: a bare name and _root for the main timeline, a slash
// before a target, and either a dot or a colon between target and variable.
void TestPlayer::readsAndWritesVariablesThroughPaths()
{
    QVERIFY(m_player->setVariable(QStringLiteral("soundOn"), QStringLiteral("none")));
    QCOMPARE(m_player->getVariable(QStringLiteral("soundOn")), QStringLiteral("none"));
    QCOMPARE(m_player->getVariable(QStringLiteral("_root.soundOn")), QStringLiteral("none"));

    QCOMPARE(m_player->getVariable(QStringLiteral("/record.counter")), QStringLiteral("3"));
    QVERIFY(m_player->setVariable(QStringLiteral("/record.counter"), QStringLiteral("7")));
    QCOMPARE(rootOf(*m_player)->record.counter, 7);
    QVERIFY(!m_player->setVariable(QStringLiteral("/record.other"), QStringLiteral("1")));

    QVERIFY(m_player->setVariable(QStringLiteral("/over.note"), QStringLiteral("kept")));
    QCOMPARE(m_player->getVariable(QStringLiteral("/over:note")), QStringLiteral("kept"));
    QCOMPARE(m_player->getVariable(QStringLiteral("/over._x")), QStringLiteral("100"));

    // An unknown variable is undefined; an unknown target does not resolve.
    QCOMPARE(m_player->getVariable(QStringLiteral("nothing")), QString());
    // The two cases differ in the result itself: an unknown variable gives a result holding an
    // empty string, an unresolved target gives none, which tests as false.
    QVERIFY(!m_player->getVariable(QStringLiteral("/nowhere.thing")));
    QVERIFY(!m_player->setVariable(QStringLiteral("/nowhere.thing"), QStringLiteral("1")));
}

void TestPlayer::labelsRunWithoutMovingThePlayhead()
{
    QSignalSpy commands(m_player.get(), &Player::command);
    // Labels are matched by case: "Go" is not "go". Neither failed call may send a command, which
    // the count of 0 confirms.
    QVERIFY(!m_player->callLabel(QStringLiteral("/"), QStringLiteral("Go")));
    QVERIFY(!m_player->callLabel(QStringLiteral("/nowhere"), QStringLiteral("go")));
    QCOMPARE(commands.count(), 0);

    QVERIFY(m_player->callLabel(QStringLiteral("/"), QStringLiteral("go")));
    QCOMPARE(commands.count(), 1);
    QCOMPARE(commands.at(0), (QVariantList {QStringLiteral("went"), QStringLiteral("there")}));
    // The label itself moved the playhead to 3, the call did not go to 7.
    QCOMPARE(m_player->property(QStringLiteral("/"), 4), QStringLiteral("3"));
}

void TestPlayer::frameScriptsRunAfterTheActionThatMovedThePlayhead()
{
    QVERIFY(m_player->callLabel(QStringLiteral("/"), QStringLiteral("go")));
    // Frame 3's script ran after the label's last statement, before the call returned.
    QCOMPARE(m_player->getVariable(QStringLiteral("seenAfter")), QStringLiteral("1"));
}

void TestPlayer::timelineChildrenFollowTheFrames()
{
    Clip *root = m_player->level(0);
    QVERIFY(!root->child(QStringLiteral("placed")));
    root->gotoAndStop(2);
    // gotoAndStop() moves the playhead, but the new child's onLoad() is counted only once the
    // queued actions have been drained.
    m_player->drain();
    QVERIFY(root->child(QStringLiteral("placed")));
    QCOMPARE(placedCount, 1);
    root->gotoAndStop(4);
    m_player->drain();
    QCOMPARE(placedCount, 1); // the same instance stays across its frames
    // Leaving the frames removes the child within the call itself, so no drain() is needed before
    // looking. Going back to frame 3 then runs the factory a second time.
    root->gotoAndStop(5);
    QVERIFY(!root->child(QStringLiteral("placed")));
    root->gotoAndStop(3);
    m_player->drain();
    QCOMPARE(placedCount, 2); // made anew on entry
}

void TestPlayer::theRunningClockWakesOnlyWhenSomethingIsDue()
{
    Clock &clock = m_player->clock();
    int wakes = 0, fired = 0, frames = 0;
    // Counts every wake of the clock, whether or not anything ran in it, to be compared with the
    // work done.
    connect(&clock, &Clock::advanced, this, [&] { ++wakes; });
    m_player->level(0)->onEnterFrame = [&] {
        ++frames;
    };
    m_player->setInterval(m_player->level(0), 40, [&] { ++fired; });
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(fired >= 8, 10000);
    // Stopped before the locals go out of scope, as the interval and the frame handler hold
    // references to them.
    clock.stop();
    // Every wake runs an interval or a frame (a late one may run both); a
    // clock waking on a fixed short period would wake many times more.
    QVERIFY2(wakes <= fired + frames + 3,
             qPrintable(QStringLiteral("%1 wakes for %2 intervals and %3 frames")
                            .arg(wakes)
                            .arg(fired)
                            .arg(frames)));
    QVERIFY(frames >= 1);
}

void TestPlayer::aFrameDueBeforeAPaintingAheadRunsAtOnce()
{
    Clock &clock = m_player->clock();
    const double interval = clock.frameInterval();
    int frames = 0;
    m_player->level(0)->onEnterFrame = [&] {
        ++frames;
    };
    // A stopped clock runs nothing ahead.
    m_player->runDueWithin(10 * interval);
    QCOMPARE(frames, 0);

    QElapsedTimer real;
    clock.start();
    real.start();
    // Nothing falls due in the next few milliseconds.
    m_player->runDueWithin(1);
    QCOMPARE(frames, 0);
    // The next frame falls due before a painting this far ahead: it runs
    // now, and the painting starts from it.
    m_player->runDueWithin(1.5 * interval);
    QVERIFY(frames >= 1);
    QVERIFY(clock.now() >= interval);
    QVERIFY(m_player->framePhase(0.5 * interval) < 0.75);
    // When real time gets there, the frame does not run again.
    QTest::qWait(int(1.2 * interval));
    // Counts the whole intervals of real time gone by, and at least 1 for the frame run ahead.
    // With an interval of 40 ms, 50 ms gone by allow one frame; a second would mean the early one
    // was run again when its time came.
    const auto dueByNow = std::max<qint64>(1, qint64(double(real.elapsed()) / interval));
    QVERIFY2(frames <= dueByNow,
             qPrintable(QStringLiteral("%1 frames run, %2 due").arg(frames).arg(dueByNow)));
    clock.stop();
}

void TestPlayer::eachTickReachesTheDisplayListAsItStands()
{
    Clip *root = m_player->level(0);
    QStringList heard;
    auto add = [&](const QString &name, int depth) {
        Clip *c = root->attachNew<Clip>(depth, name);
        // The name is captured by value, because the parameter refers to a temporary that is gone
        // by the time a tick calls the handler.
        c->onEnterFrame = [&heard, name] {
            heard << name;
        };
        return c;
    };
    Clip *a = add(QStringLiteral("a"), 1);
    Clip *b = add(QStringLiteral("b"), 2);
    m_player->step();
    // Handlers are heard in order of depth, lowest first, and the joined names below record that
    // order.
    QCOMPARE(heard, QStringList({QStringLiteral("a"), QStringLiteral("b")}));

    // Added, reordered and removed between ticks.
    heard.clear();
    add(QStringLiteral("c"), 3);
    m_player->step();
    QCOMPARE(heard.join(QLatin1Char(',')), QStringLiteral("a,b,c"));
    // Depths exchanged: c takes depth 1, a depth 3.
    heard.clear();
    a->swapDepths(3);
    m_player->step();
    QCOMPARE(heard.join(QLatin1Char(',')), QStringLiteral("c,b,a"));
    heard.clear();
    root->removeChild(a);
    m_player->step();
    QCOMPARE(heard.join(QLatin1Char(',')), QStringLiteral("c,b"));

    // Removed during a tick by an earlier handler: not called; one added
    // then waits for the next tick.
    add(QStringLiteral("e"), 5);
    heard.clear();
    // This handler runs at depth 2, before e at depth 5 would have its turn, so removing e must
    // silence it within the same tick. The new f at depth 6 would come later in that tick too, yet
    // must wait for the next.
    b->onEnterFrame = [&] {
        heard << QStringLiteral("b");
        add(QStringLiteral("f"), 6);
        root->removeChildAt(5);
    };
    m_player->step();
    QCOMPARE(heard.join(QLatin1Char(',')), QStringLiteral("c,b"));
    heard.clear();
    // An empty handler takes b out of the ticks without removing the clip; given a new one, it is
    // heard again in its old place.
    b->onEnterFrame = {};
    m_player->step();
    QCOMPARE(heard.join(QLatin1Char(',')), QStringLiteral("c,f"));
    // A handler given without any change to the list is heard too.
    heard.clear();
    b->onEnterFrame = [&] {
        heard << QStringLiteral("b");
    };
    m_player->step();
    QCOMPARE(heard.join(QLatin1Char(',')), QStringLiteral("c,b,f"));
}

void TestPlayer::playingTimelinesAdvanceAndLoop()
{
    Clip *root = m_player->level(0);
    root->gotoAndPlay(9);
    QVERIFY(m_player->hasPlayingClips());
    m_player->step();
    QCOMPARE(root->currentFrame(), 10);
    // Stepping past the last frame, 10, wraps to 1, whose script calls stop(). That is why three
    // more steps leave the playhead where it is.
    m_player->step();
    QCOMPARE(root->currentFrame(), 1);
    // Frame 1 stops the timeline again.
    QVERIFY(!root->isPlaying());
    m_player->step(3);
    QCOMPARE(root->currentFrame(), 1);
}

void TestPlayer::levelsShareTheCommandEvent()
{
    QSignalSpy commands(m_player.get(), &Player::command);
    // The same movie is loaded a second time at level 20 with a root of its own. Signals come from
    // the one player, while frames and paths are separate: the label called on _level20 moves that
    // root to 3 and leaves level 0 on frame 1.
    QVERIFY(m_player->loadMovie(QStringLiteral(STAGE_MOVIE), 20));
    QVERIFY(m_player->level(20));
    QVERIFY(m_player->level(20) != m_player->level(0));
    QVERIFY(m_player->callLabel(QStringLiteral("_level20"), QStringLiteral("go")));
    QCOMPARE(commands.count(), 1);
    QCOMPARE(m_player->property(QStringLiteral("_level20"), 4), QStringLiteral("3"));
    QCOMPARE(m_player->property(QStringLiteral("/"), 4), QStringLiteral("1"));
    QCOMPARE(m_player->level(20)->child(QStringLiteral("over"))->targetPath(),
             QStringLiteral("_level20.over"));
    m_player->unloadMovie(20);
    QVERIFY(!m_player->level(20));
    QVERIFY(m_player->hasMovie());
}

void TestPlayer::theTopmostButtonTakesThePointer()
{
    auto *root = rootOf(*m_player);
    m_player->pointerMove(QPointF(120, 120));
    m_player->pointerPress(QPointF(120, 120));
    m_player->pointerRelease(QPointF(120, 120));
    m_player->pointerMove(QPointF(20, 20));
    m_player->pointerPress(QPointF(20, 20));
    m_player->pointerRelease(QPointF(20, 20));
    // Pressed on the top button, released elsewhere.
    m_player->pointerPress(QPointF(110, 110));
    m_player->pointerRelease(QPointF(20, 20));
    QCOMPARE(
        root->log,
        (QStringList {u"over in"_s, u"over press"_s, u"over release"_s, u"over out"_s,
                      u"under press"_s, u"under release"_s, u"over press"_s, u"over outside"_s}));
}

void TestPlayer::hiddenAndDisabledButtonsTakeNothing()
{
    auto *root = rootOf(*m_player);
    // Hidden, the upper button lets the pointer through to the one below it at the same point.
    root->child(QStringLiteral("over"))->hide();
    m_player->pointerPress(QPointF(120, 120));
    m_player->pointerRelease(QPointF(120, 120));
    QCOMPARE(root->log, (QStringList {u"under press"_s, u"under release"_s}));
    root->log.clear();
    root->child(QStringLiteral("under"))->setEnabled(false);
    m_player->pointerPress(QPointF(20, 20));
    QVERIFY(root->log.isEmpty());
}

void TestPlayer::keyListenersLiveAsLongAsTheirOwner()
{
    Clip *root = m_player->level(0);
    Clip *owner = root->attachNew<Clip>(9, QStringLiteral("listener"));
    QList<int> codes;
    m_player->addKeyListener(owner, [&](int code, const QString &) { codes << code; });
    // The key is translated to the movie's own code first: Qt::Key_Right becomes 39.
    m_player->keyPress(keyCodeFor(Qt::Key_Right));
    QCOMPARE(codes, QList<int> {39});
    root->removeChild(owner);
    m_player->keyPress(keyCodeFor(Qt::Key_Left));
    // The list still holds the first code alone, so the second key was not heard once the owner
    // had been removed; the count below shows the listener itself is gone as well.
    QCOMPARE(codes, QList<int> {39});
    QCOMPARE(m_player->keyListenerCount(), 0);
}

void TestPlayer::swapDepthsExchangesSiblings()
{
    Clip *root = m_player->level(0);
    Clip *under = root->child(QStringLiteral("under"));
    Clip *over = root->child(QStringLiteral("over"));
    // Given a sibling, the call exchanges 2 and 3. Given the free depth 30 further down, it simply
    // moves the clip there and leaves depth 3 empty.
    under->swapDepths(over);
    QCOMPARE(under->depth(), 3);
    QCOMPARE(over->depth(), 2);
    QCOMPARE(root->childAt(3), under);
    under->swapDepths(30);
    QCOMPARE(root->childAt(30), under);
    QVERIFY(!root->childAt(3));
}

void TestPlayer::stripesPartTheWorkOnWholeDeviceRows_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QRegion>("work");
    QTest::addColumn<int>("most");
    const QRegion page(QRect(100, 3, 700, 1074));
    QRegion ragged(QRect(0, 0, 1920, 41));
    ragged += QRect(300, 41, 20, 700);
    ragged += QRect(1000, 500, 600, 579);
    // The ratios differ in how many rows make up whole device rows: 4 rows at 1.25 give 5, 2 at
    // 1.5 give 3, and 3 at 4/3 give 4, while at 1.0 and 2.0 each row does.
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0, 4.0 / 3}) {
        const QByteArray at = " x" + QByteArray::number(ratio);
        QTest::newRow("a page" + at) << ratio << page << 6;
        QTest::newRow("a ragged region" + at) << ratio << ragged << 6;
        QTest::newRow("one run" + at) << ratio << page << 1;
        QTest::newRow("a few rows" + at) << ratio << QRegion(5, 200, 30, 7) << 6;
        QTest::newRow("rows above the frame" + at) << ratio << QRegion(0, -50, 400, 300) << 6;
    }
}

void TestPlayer::stripesPartTheWorkOnWholeDeviceRows()
{
    QFETCH(qreal, ratio);
    QFETCH(QRegion, work);
    QFETCH(int, most);
    const movie::StripeGrid grid(1080, ratio);
    const movie::StripeGrid::Work stripes = grid.workOf(work, 100'000, most);
    QVERIFY(stripes.threads >= 1 && stripes.threads <= most);
    // No more threads than stripes, since a thread without a stripe would have nothing to do.
    QVERIFY(stripes.threads <= int(stripes.stripes.size()));
    QRegion covered;
    for (const QRect &stripe : stripes.stripes) {
        // Stripes of the grid, on whole device rows, never sharing a row.
        QCOMPARE(stripe.top() % grid.step(), 0);
        const double top = stripe.top() * ratio;
        // bottom() of a QRect is the last row inside it, so 1 is added to get the edge. At ratio
        // 1.25 a stripe of rows 4 to 7 runs from device row 5 to 10. The tolerance below takes up
        // the rounding of 4.0 / 3.
        const double bottom = (stripe.bottom() + 1) * ratio;
        QVERIFY2(
            std::abs(top - std::round(top)) < 1e-6 && std::abs(bottom - std::round(bottom)) < 1e-6,
            qPrintable(QStringLiteral("rows %1 to %2").arg(stripe.top()).arg(stripe.bottom())));
        QVERIFY(!covered.intersects(stripe));
        covered += stripe;
    }
    // Stripes may cover more than was asked for but must leave none of it out, including the rows
    // above the frame in the last kind of row.
    QCOMPARE(work - covered, QRegion());
}

void TestPlayer::everyJobRunsOnceWhateverTheThreads()
{
    // More jobs than threads, as many, more threads than jobs, and one.
    for (const auto &[count, threads] : {std::pair {37, 5}, {12, 12}, {3, 8}, {9, 1}}) {
        std::vector<std::atomic<int>> ran(count);
        std::atomic<int> inFlight {0}, most {0};
        // The jobs use counters on this stack frame by reference, and these are read right after,
        // so run() has to return only when the last job has finished.
        movie::PoolCrew(threads).run(count, threads, [&](int i) {
            const int now = ++inFlight;
            // Raises "most" to the highest count seen without a lock. A failed exchange reloads
            // "seen", so if one job stores 4 while another holds 3, the latter sees 4 and stops
            // instead of lowering it.
            for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) { }
            // Keeps each job going long enough for others to overlap with it; otherwise too many
            // at once might never show in the count.
            QThread::usleep(200);
            ++ran[i];
            --inFlight;
        });
        for (int i = 0; i < count; ++i)
            QCOMPARE(ran[i].load(), 1);
        // Neither limit may be passed: 37 jobs on 5 threads allow 5 at once, 3 jobs on 8 threads
        // allow 3.
        QVERIFY2(most.load() <= std::min(count, threads),
                 qPrintable(QStringLiteral("%1 at once of %2 threads").arg(most).arg(threads)));
    }
}

// A crew is called before its work is known; meanwhile the caller may give
// the pool work of its own and wait for it, as the raster engine does with
// a large fill. On a pool of two threads or of all of them, that work finds
// a thread, the crew's work still runs each job once on the pool, and a
// crew given no work lets its threads go.
void TestPlayer::aCrewCalledAheadLeavesThePoolAThread()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    for (const int size : {2, threads}) {
        pool->setMaxThreadCount(size);
        {
            movie::PoolCrew crew(size);
            QSemaphore own;
            // Queued after the crew has been called but before it has work. If the crew held every
            // thread of the pool, this job would never start and the wait of 5 seconds would run
            // out.
            pool->start([&own] { own.release(); });
            QVERIFY2(own.tryAcquire(1, 5000), "the caller's own work found no thread");
            std::vector<std::atomic<int>> ran(9);
            std::atomic<int> offPool {0};
            crew.run(int(ran.size()), size, [&](int i) {
                ++ran[i];
                if (!pool->contains(QThread::currentThread()))
                    ++offPool;
            });
            for (const auto &times : ran)
                QCOMPARE(times.load(), 1);
            // The check that all jobs ran on pool threads is made only for a pool of more than one
            // thread; size can be 1 where the machine's pool has a single thread.
            if (size > 1)
                QCOMPARE(offPool.load(), 0);
        }
        {
            // Made and destroyed without a call to run(): its threads must be given up by the
            // destructor, as nothing else would end their wait.
            movie::PoolCrew unused(size);
        }
        QVERIFY2(pool->waitForDone(5000), "a crew given no work kept its threads");
    }
    // The pool is shared by the whole process, so its former size is put back for the tests that
    // follow.
    pool->setMaxThreadCount(threads);
}

// What each painting thread must have done for itself (its font caches)
// runs on every thread of the pool once, with the pool busy or not.
void TestPlayer::aJobForEveryThreadRunsOnEachThreadOnce()
{
    const int count = QThreadPool::globalInstance()->maxThreadCount();
    QVERIFY(count > 0);
    for (const bool busy : {false, true}) {
        // A busy pool: half its threads taken a while by other work.
        QSemaphore otherWork;
        // Half the threads sleep 30 ms, so the jobs cannot all start at once and must still spread
        // over every thread rather than pile up on the free ones.
        for (int i = 0; busy && i < count / 2; ++i)
            QThreadPool::globalInstance()->start([&otherWork] {
                QThread::msleep(30);
                otherWork.release();
            });
        std::mutex lock;
        std::map<QThread *, int> runs;
        QSemaphore done;
        const int started = movie::runOnEveryThread(
            [&] {
                {
                    // Jobs on different threads write to the same map, so each entry is counted
                    // under the lock; the semaphore is released only after the lock is gone.
                    const std::lock_guard guard(lock);
                    ++runs[QThread::currentThread()];
                }
                done.release();
            },
            std::chrono::milliseconds(2000));
        QCOMPARE(started, count);
        QVERIFY(done.tryAcquire(count, 10000));
        // The jobs refer to the lock, map and semaphores of this round, so the pool has to be idle
        // before the round ends and they are destroyed.
        QThreadPool::globalInstance()->waitForDone();
        otherWork.acquire(busy ? count / 2 : 0);
        // As many entries as threads, each counted once, means that every thread took exactly one
        // job.
        QCOMPARE(int(runs.size()), count);
        for (const auto &[thread, times] : runs)
            QCOMPARE(times, 1);
    }
}

void TestPlayer::showAllScalesUniformlyAndLetterboxes()
{
    // The stage is 800 x 600. In 1000 x 600 the height limits the scale to 1, and the spare 200
    // pixels are split into 100 on each side. In 400 x 600 the width limits it to 0.5, the stage
    // becomes 400 x 300, and 150 are left above and below.
    const QTransform wide = m_player->showAllTransform(QSizeF(1000, 600));
    QCOMPARE(wide.map(QPointF(0, 0)), QPointF(100, 0));
    QCOMPARE(wide.map(QPointF(800, 600)), QPointF(900, 600));
    const QTransform tall = m_player->showAllTransform(QSizeF(400, 600));
    QCOMPARE(tall.map(QPointF(0, 0)), QPointF(0, 150));
    QCOMPARE(tall.map(QPointF(800, 600)), QPointF(400, 450));

    const QImage image = m_player->renderImage(QSize(1000, 600));
    QCOMPARE(image.pixelColor(50, 300), QColor(0, 255, 0)); // letterbox
    QCOMPARE(image.pixelColor(250, 300), QColor(255, 0, 0)); // picture, left half (stage 150, 300)
    QCOMPARE(image.pixelColor(550, 300), QColor(0, 0, 255)); // picture, right half (stage 450, 300)
    QCOMPARE(image.pixelColor(950, 300), QColor(0, 255, 0));
}

void TestPlayer::idleWorkAskedForWhilePaintingRunsOnThePlayersThread()
{
    // Asking for idle work from a painting thread would make Qt warn about starting a timer on the
    // wrong thread; this turns such a warning into a failure.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Timers cannot be started")));
    auto *asker = m_player->level(0)->attachNew<IdleAsker>(20);
    QImage frame(QSize(400, 300), QImage::Format_ARGB32_Premultiplied);
    m_player->paintInto(frame, QSizeF(frame.size()));
    // Once for each stripe the frame was painted in.
    QVERIFY(asker->asked.load() >= 1);
    // No event loop runs inside a test, so events are processed by hand until the idle work has
    // run. The limit of 1000 rounds ends the wait if it never does.
    for (int i = 0; i < 1000 && !asker->ranOn; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(asker->ranOn.load(), QThread::currentThread());
}

void TestPlayer::picturesAreDecodedAtTheDrawnSize()
{
    auto file = m_player->movieFile(0);
    // Emptied first, so that whatever the cache holds afterwards was decoded for this one
    // rendering.
    file->imageCache().clear();
    m_player->renderImage(QSize(800, 600), 2);
    // 400 x 300 stage units at scale 1 and two device pixels per unit.
    QVERIFY(file->imageCache().contains(file->assetPath(QStringLiteral("picture.png")),
                                        QSize(800, 600)));
    QVERIFY(!file->imageCache().contains(file->assetPath(QStringLiteral("picture.png")),
                                         QSize(400, 300)));
}

void TestPlayer::drawnSizesStayWithinPixels_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QSize>("pixels");
    QTest::newRow("plain") << 1.0 << QSizeF(377, 535) << QSize(377, 535);
    // 377 x 1.5 is 565.5 and 535 x 1.5 is 802.5; both round up, to 566 and 803.
    QTest::newRow("fractions round up") << 1.5 << QSizeF(377, 535) << QSize(566, 803);
    QTest::newRow("huge scale") << 1e300 << QSizeF(377, 535) << QSize(0, 0);
    // Each side is judged for itself: the one that does not fit an int becomes 0, the other keeps
    // its 535.
    QTest::newRow("huge size") << 1.0 << QSizeF(1e300, 535) << QSize(0, 535);
    QTest::newRow("just past int") << 1.0 << QSizeF(2147483648.0, 1) << QSize(0, 1);
}

void TestPlayer::drawnSizesStayWithinPixels()
{
    QFETCH(double, scale);
    QFETCH(QSizeF, size);
    QFETCH(QSize, pixels);
    QImage image(QSize(4, 4), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // The size is worked out from the painter's transform, so the 4 x 4 image beneath it does not
    // limit the result.
    painter.scale(scale, scale);
    QCOMPARE(ImageClip::deviceSize(painter, QRectF(QPointF(0, 0), size)), pixels);
}

void TestPlayer::imageCacheKeepsToItsBudget()
{
    auto file = m_player->movieFile(0);
    const QString path = file->assetPath(QStringLiteral("picture.png"));
    // The picture is 40 x 30: a 16 x 16 copy takes 1 KiB, 32 x 32 4 KiB, the
    // full picture (asked for larger than it is) 4800 bytes.
    ImageCache cache(5000);
    for (int size : {16, 32, 48})
        QVERIFY(!cache.image(path, QSize(size, size)).isNull());
    QVERIFY(cache.bytesUsed() <= cache.budget());
    QCOMPARE(cache.count(), 1);
    // The entry is found under the size that was asked for, 48 x 48, although the image it holds
    // is 40 x 30.
    QVERIFY(cache.contains(path, QSize(48, 48))); // the newest stays
    QVERIFY(!cache.contains(path, QSize(16, 16))); // the oldest went first
    QCOMPARE(cache.image(path, QSize(48, 48)).size(), QSize(40, 30)); // never enlarged
}

void TestPlayer::localStoresPersistAtomically()
{
    const QString dir = m_dir.path() + QStringLiteral("/persist");
    {
        // In a block of its own, so that this store is gone before another is opened under the
        // same name: what the second one finds can have come only from the file.
        LocalStore store(dir, QStringLiteral("b_B19980712007"));
        QVERIFY(store.data().isEmpty());
        store.setValue(QStringLiteral("bookmark"), QJsonObject {{QStringLiteral("counter"), 2}});
        QVERIFY(store.flush());
    }
    LocalStore again(dir, QStringLiteral("b_B19980712007"));
    QCOMPARE(
        again.value(QStringLiteral("bookmark")).toObject().value(QStringLiteral("counter")).toInt(),
        2);
    // Only the store itself is left in the folder: no temporary files.
    QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList {QStringLiteral("b_B19980712007.json")});
}

void TestPlayer::unreadableStoresAreKeptAside()
{
    const QString dir = m_dir.path() + QStringLiteral("/broken");
    QDir().mkpath(dir);
    QFile broken(dir + QStringLiteral("/n_B19980712007.json"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // JSON cut off in the middle, as an interrupted write would leave it.
    broken.write("{\"note\": {\"counter\": 1, ");
    broken.close();

    LocalStore store(dir, QStringLiteral("n_B19980712007"));
    QVERIFY(store.data().isEmpty());
    const QStringList aside
        = QDir(dir).entryList({QStringLiteral("n_B19980712007.json.unreadable-*")}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QFile kept(dir + QLatin1Char('/') + aside.first());
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("{\"note\": {\"counter\": 1, "));
    // The flush writes a new store under the original name. Two files are then expected, the one
    // set aside with its bytes unchanged and the fresh one, so saving does not overwrite what
    // could not be read.
    QVERIFY(store.flush());
    QCOMPARE(QDir(dir).entryList(QDir::Files).size(), 2);
}

void TestPlayer::storeNamesCannotLeaveTheFolder()
{
    // Each dot and slash becomes an underscore: the six characters of "../../" give six of them,
    // and no separator is left that could lead out of the folder. Letters, digits and underscores
    // pass unchanged, as the second name shows.
    QCOMPARE(LocalStore::fileNameFor(QStringLiteral("../../etc/passwd")),
             QStringLiteral("______etc_passwd.json"));
    QCOMPARE(LocalStore::fileNameFor(QStringLiteral("b_B19980712007")),
             QStringLiteral("b_B19980712007.json"));
}

// Runs with a QCoreApplication and no GUI application, which is enough here because all painting
// goes into a QImage.
QTEST_GUILESS_MAIN(TestPlayer)
#include "tst_player.moc"
