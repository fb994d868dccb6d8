// SPDX-License-Identifier: MIT
// The movie player control: design settings, failing calls, sizes in twips, commands and input.
#include "bridge/shockwaveflash.h"
#include "movie/keycodes.h"
#include "platform/controlerror.h"

#include <QPaintEvent>
#include <QPainter>
#include <QtEndian>
#include <QtTest>
#include <functional>

using bridge::ShockwaveFlash;

namespace {

// The stage test movie's root: a label that sends a command.
class Root : public movie::Clip
{
public:
    explicit Root(movie::Player &player)
        : Clip({}, 3)
    {
        setFrameLabel(QStringLiteral("ping"), 3);
        setFrameAction(3, [&player] {
            player.fscommand(QStringLiteral("hsmok.Win"), QStringLiteral("showUtility"));
        });
    }
};

// A square of colour that a test moves about and paints anew.
class Box : public movie::Clip
{
public:
    Box()
        : Clip(QStringLiteral("box"))
    { }
    // State of its own, not the engine's: the clip says when it changes.
    void setColour(const QColor &colour)
    {
        m_colour = colour;
        lookChanged();
    }

protected:
    void paintContent(QPainter &painter, const movie::PaintContext &) const override
    {
        painter.fillRect(QRectF(0, 0, 40, 40), m_colour);
    }

private:
    QColor m_colour = Qt::darkCyan;
};

// A bar that sweeps across between the movie's frames while it is told to.
class Sweeper : public movie::Clip
{
public:
    Sweeper()
        : Clip(QStringLiteral("sweeper"))
    { }
    void setMoving(bool moving)
    {
        m_moving = moving;
        lookChanged();
    }
    bool paintsBetweenFrames() const override { return m_moving; }

protected:
    void paintContent(QPainter &painter, const movie::PaintContext &context) const override
    {
        painter.fillRect(QRectF(400 * context.phase, 0, 20, 20), Qt::darkYellow);
    }

private:
    bool m_moving = false;
};

// Counts the widget's paint events and gathers the regions they paint.
class PaintWatch : public QObject
{
public:
    int count = 0;
    QRegion painted;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++count;
            painted += static_cast<QPaintEvent *>(event)->region();
        }
        return false;
    }
    void reset()
    {
        count = 0;
        painted = {};
    }
};

bool raises(const std::function<void()> &call)
{
    try {
        call();
    } catch (const platform::ControlError &) {
        return true;
    }
    return false;
}

} // namespace

class TestShockwaveFlash : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void startsEmptyUnderItsDesignName();
    void everyCallFailsWithoutAMovie();
    void aMovieThatCannotLoadFails();
    void aBrokenMovieFileCannotBePlayed_data();
    void aBrokenMovieFileCannotBePlayed();
    void operationsReachTheMovie();
    void commandsArriveAsFSCommand();
    void sizesAreInTwips();
    void theWheelAndHeldKeysReachTheMovie();
    void repaintsOnlyWhatChanges();
    void aWindowOfAnotherShapeShowsTheWholeStage_data();
    void aWindowOfAnotherShapeShowsTheWholeStage();
    void framesComeBetweenTicksWhileSomethingMoves();
};

void TestShockwaveFlash::initTestCase()
{
    movie::Player::registerRuntime(QStringLiteral("stage-test"),
                                   [](movie::Player &player, std::shared_ptr<movie::MovieFile>) {
                                       return std::make_unique<Root>(player);
                                   });
}

void TestShockwaveFlash::startsEmptyUnderItsDesignName()
{
    ShockwaveFlash flash;
    QCOMPARE(flash.Movie(), QString());
    QCOMPARE(flash.objectName(), QStringLiteral("ShockwaveFlash1"));
}

void TestShockwaveFlash::everyCallFailsWithoutAMovie()
{
    ShockwaveFlash flash;
    QVERIFY(raises([&] { flash.SetVariable(QStringLiteral("soundOn"), QStringLiteral("1")); }));
    QVERIFY(raises([&] { flash.GetVariable(QStringLiteral("soundOn")); }));
    QVERIFY(raises([&] { flash.TCallLabel(QStringLiteral("/"), QStringLiteral("mute")); }));
    QVERIFY(raises([&] { flash.TGetProperty(QStringLiteral("/"), 4); }));
}

void TestShockwaveFlash::aMovieThatCannotLoadFails()
{
    ShockwaveFlash flash;
    QVERIFY(raises([&] { flash.setMovie(QStringLiteral("/no/such/movie")); }));
    QCOMPARE(flash.Movie(), QString());
}

void TestShockwaveFlash::aBrokenMovieFileCannotBePlayed_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QFile f(QStringLiteral(STAGE_MOVIE));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray movie = f.readAll();
    QVERIFY(movie.size() > 36);
    // The root node of the tree: its child count and first child.
    const qsizetype root = qFromBigEndian<quint32>(movie.constData() + 8);
    QByteArray farChildren = movie;
    qToBigEndian(quint32(0x7fffffff), farChildren.data() + root + 6);
    QByteArray noTree = movie;
    qToBigEndian(quint32(0xfffffff0), noTree.data() + 8);

    QByteArray short36 = movie.left(36);
    qToBigEndian(quint32(0x40000000), short36.data() + 8);
    QTest::newRow("36 bytes, tree far beyond") << short36;
    QTest::newRow("tree beyond the file") << noTree;
    QTest::newRow("root's children beyond the tree") << farChildren;
}

void TestShockwaveFlash::aBrokenMovieFileCannotBePlayed()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("B19980712007"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();

    ShockwaveFlash flash;
    flash.setClockRunning(false);
    QString message;
    try {
        flash.setMovie(path);
    } catch (const platform::ControlError &e) {
        message = e.message();
    }
    QVERIFY2(message.contains(QLatin1String("cannot be played")), qPrintable(message));
    QCOMPARE(flash.Movie(), QString());
    QVERIFY(raises([&] { flash.TGetProperty(QStringLiteral("/"), 4); }));
    // The control stays usable for a good movie.
    flash.setMovie(QStringLiteral(STAGE_MOVIE));
    QCOMPARE(flash.TGetProperty(QStringLiteral("/"), 4), QStringLiteral("1"));
}

void TestShockwaveFlash::operationsReachTheMovie()
{
    ShockwaveFlash flash;
    flash.setClockRunning(false);
    flash.setMovie(QStringLiteral(STAGE_MOVIE));
    QCOMPARE(flash.Movie(), QStringLiteral(STAGE_MOVIE));
    flash.SetVariable(QStringLiteral("animationFile"),
                      QStringLiteral("C:\\\\Books\\\\Review\\\\man.hsm"));
    QCOMPARE(flash.GetVariable(QStringLiteral("animationFile")),
             QStringLiteral("C:\\\\Books\\\\Review\\\\man.hsm"));
    QCOMPARE(flash.GetVariable(QStringLiteral("neverSet")), QString());
    QCOMPARE(flash.TGetProperty(QStringLiteral("/"), 4), QStringLiteral("1"));
    QVERIFY(raises([&] { flash.TCallLabel(QStringLiteral("/"), QStringLiteral("Ping")); }));
    QVERIFY(raises([&] { flash.TGetProperty(QStringLiteral("/nowhere"), 4); }));
    QVERIFY(raises([&] { flash.GetVariable(QStringLiteral("/nowhere.x")); }));
}

void TestShockwaveFlash::commandsArriveAsFSCommand()
{
    ShockwaveFlash flash;
    flash.setClockRunning(false);
    flash.setMovie(QStringLiteral(STAGE_MOVIE));
    QSignalSpy spy(&flash, &ShockwaveFlash::FSCommand);
    flash.TCallLabel(QStringLiteral("/"), QStringLiteral("ping"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0),
             (QVariantList {QStringLiteral("hsmok.Win"), QStringLiteral("showUtility")}));
}

void TestShockwaveFlash::sizesAreInTwips()
{
    ShockwaveFlash flash;
    flash.setWidth(11405);
    flash.setHeight(8500);
    QCOMPARE(flash.size(), QSize(760, 567));
    QCOMPARE(flash.Width(), 11405);
    QCOMPARE(flash.Height(), 8500);
    flash.resize(100, 50); // resized by other means: the pixels tell
    QCOMPARE(flash.Width(), 1500);
    QCOMPARE(flash.Height(), 750);
}

void TestShockwaveFlash::theWheelAndHeldKeysReachTheMovie()
{
    ShockwaveFlash flash;
    flash.setClockRunning(false);
    flash.setMovie(QStringLiteral(STAGE_MOVIE));
    QList<double> notches;
    flash.player().addWheelListener(flash.player().level(0),
                                    [&notches](double n) { notches << n; });
    auto turn = [&flash](int angle) {
        QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, angle),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&flash, &wheel);
    };
    turn(-120);
    turn(60);
    turn(0); // a sideways wheel is not the book's
    QCOMPARE(notches, (QList<double> {-1, 0.5}));

    // Shift is held for Shift+Space, a repeat does not let it go, and
    // neither does anything but its own release or the focus leaving.
    QTest::keyPress(&flash, Qt::Key_Shift);
    QVERIFY(flash.player().isKeyDown(movie::keycode::Shift));
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier, QString(), true);
    QCoreApplication::sendEvent(&flash, &repeat);
    QVERIFY(flash.player().isKeyDown(movie::keycode::Shift));
    QTest::keyRelease(&flash, Qt::Key_Shift);
    QVERIFY(!flash.player().isKeyDown(movie::keycode::Shift));
    QTest::keyPress(&flash, Qt::Key_Shift);
    QFocusEvent focusOut(QEvent::FocusOut);
    QCoreApplication::sendEvent(&flash, &focusOut);
    QVERIFY(!flash.player().isKeyDown(movie::keycode::Shift));
}

QTEST_MAIN(TestShockwaveFlash)
void TestShockwaveFlash::repaintsOnlyWhatChanges()
{
    ShockwaveFlash flash;
    flash.setClockRunning(false);
    flash.setMovie(QStringLiteral(STAGE_MOVIE));
    // 800 x 600 shown at half size: stage pixels are two to a widget pixel.
    flash.resize(400, 300);
    auto *box = flash.player().level(0)->attachNew<Box>(1);
    box->setPos(100, 100);
    PaintWatch watch;
    flash.installEventFilter(&watch);
    flash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&flash));
    QTRY_VERIFY(watch.count > 0);
    QTest::qWait(20);

    // Three seconds of ticks with nothing changing paint nothing, nor even
    // look at the stage.
    watch.reset();
    const int recordings = flash.player().recordings();
    for (int i = 0; i < 24; ++i) {
        flash.player().step();
        QCoreApplication::processEvents();
    }
    QCOMPARE(watch.count, 0);
    QCOMPARE(flash.player().recordings(), recordings);

    // A moving square repaints where it was and where it is, nothing else.
    box->setPos(300, 200);
    flash.player().step();
    QTRY_VERIFY(watch.count > 0);
    const QRect was(50, 50, 20, 20), is(150, 100, 20, 20);
    QVERIFY(watch.painted.contains(was));
    QVERIFY(watch.painted.contains(is));
    QVERIFY(watch.painted.boundingRect().width() < 160);
    QVERIFY(!watch.painted.intersects(QRect(0, 200, 400, 100)));
    const QImage shown = flash.grab().toImage();
    QCOMPARE(shown.pixelColor(160, 110), QColor(Qt::darkCyan));
    QCOMPARE(shown.pixelColor(60, 60), flash.player().backgroundColor());

    // A clip's own state, changed between ticks, shows at the next one.
    QTest::qWait(20);
    watch.reset();
    box->setColour(Qt::darkMagenta);
    flash.player().step();
    QTRY_VERIFY(watch.count > 0);
    QVERIFY(watch.painted.contains(is));
    QCOMPARE(flash.grab().toImage().pixelColor(160, 110), QColor(Qt::darkMagenta));
}

void TestShockwaveFlash::aWindowOfAnotherShapeShowsTheWholeStage_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("wider, whole margins") << QSize(500, 300);
    QTest::newRow("wider, margins of half a pixel") << QSize(411, 300);
    QTest::newRow("taller") << QSize(400, 333);
}

// The stage letterboxed in the window: what it shows, margins and all, is
// what one painting of the stage at the window's size gives.
void TestShockwaveFlash::aWindowOfAnotherShapeShowsTheWholeStage()
{
    QFETCH(QSize, size);
    ShockwaveFlash flash;
    flash.setClockRunning(false);
    flash.setMovie(QStringLiteral(STAGE_MOVIE));
    flash.resize(size);
    auto *box = flash.player().level(0)->attachNew<Box>(1);
    box->setPos(0, 0); // at the stage's corner, against a margin
    flash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&flash));
    const QImage expected = flash.player().renderImage(size).convertToFormat(QImage::Format_RGB32);
    QTRY_COMPARE(flash.grab().toImage().convertToFormat(QImage::Format_RGB32), expected);
}

void TestShockwaveFlash::framesComeBetweenTicksWhileSomethingMoves()
{
    ShockwaveFlash flash;
    flash.setMovie(QStringLiteral(STAGE_MOVIE));
    flash.resize(400, 300);
    auto *sweeper = flash.player().level(0)->attachNew<Sweeper>(1);
    int ticks = 0;
    flash.player().level(0)->onEnterFrame = [&ticks] {
        ++ticks;
    };
    PaintWatch watch;
    flash.installEventFilter(&watch);
    flash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&flash));
    QTRY_VERIFY(watch.count > 0);

    // Frames at the display's rate, not only at the movie's ticks.
    watch.reset();
    ticks = 0;
    sweeper->setMoving(true);
    QTRY_VERIFY_WITH_TIMEOUT(watch.count >= 12, 10000);
    QVERIFY2(watch.count > ticks + 4,
             qPrintable(QStringLiteral("%1 frames in %2 ticks").arg(watch.count).arg(ticks)));
    QVERIFY(watch.painted.intersects(QRect(0, 0, 200, 10)));

    // Once nothing moves, the last picture is painted and then nothing.
    sweeper->setMoving(false);
    QTest::qWait(100);
    watch.reset();
    QTest::qWait(400);
    QCOMPARE(watch.count, 0);
}

#include "tst_shockwaveflash.moc"
