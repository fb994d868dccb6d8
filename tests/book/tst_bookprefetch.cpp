// SPDX-License-Identifier: MIT
// The pages the reader is likely to see next are decoded after the first paint.
#include "book/allbook.h"
#include "book/pagebox.h"
#include "book/singleview.h"
#include "book/tabcolumn.h"
#include "booktest.h"
#include "movie/imagecache.h"
#include "movie/imageclip.h"
#include "movie/keycodes.h"
#include "movie/textclip.h"

#include <QtTest>

using testing::BookHarness;

namespace {

// Turning plays the page sound; nothing here needs to hear it.
class Silence : public movie::SoundOutput
{
public:
    void play(const QString &, int) override { }
    void setVolume(int) override { }
};

// A full-screen window on the book: painted whole, as the player widget
// first paints it, and left idle between events.
struct Stage
{
    BookHarness &book;
    QImage image;
    Stage(BookHarness &harness, const QSize &screen)
        : book(harness)
        , image(screen, QImage::Format_ARGB32_Premultiplied)
    { }
    void paint() { book.player.paintInto(image, QSizeF(image.size())); }
    // Whether both pages of a spread are held at the size the stage draws them.
    bool holdsSpread(int frame) const
    {
        const auto file = book.player.movieFile(0);
        const book::BookManifest &manifest = book.root()->manifest();
        const double scale = std::min(image.width() / 800.0, image.height() / 600.0);
        const QSize page = movie::ImageClip::pixelSize(manifest.pageSize * scale);
        for (int number : {book::AllBook::leftPageOf(frame), book::AllBook::rightPageOf(frame)}) {
            const QString path = file->picturePath(manifest.pages.at(number), page);
            if (!file->imageCache().contains(path, page))
                return false;
        }
        return true;
    }
    void idle()
    {
        // Requests made while painting on a worker thread come as events.
        QCoreApplication::processEvents();
        book.player.runIdleJobs();
    }
};

} // namespace

// The pictures next to the open spread are decoded between events once the
// first paint tells the size they are drawn at. Painting runs on a worker
// thread, so this is where the request must find its way to the player.
class TestBookPrefetch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void theFirstPaintPrefetchesTheNeighbours_data();
    void theFirstPaintPrefetchesTheNeighbours();
    void noTurnFromHereWaitsForADecode_data();
    void noTurnFromHereWaitsForADecode();
    void aTurnHoldsOnlyWhatItDraws_data();
    void aTurnHoldsOnlyWhatItDraws();
    void aJumpDecodesItsPagesSideBySide();
    void aPageTypedInThePageBoxIsMadeReady();
    void aTabUnderThePointerIsMadeReady();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestBookPrefetch::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestBookPrefetch::theFirstPaintPrefetchesTheNeighbours_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<QList<int>>("pages");
    QTest::newRow("closed on the front cover") << 1 << QList<int> {0, 1};
    QTest::newRow("open spread") << 5 << QList<int> {4, 5, 8, 9};
}

void TestBookPrefetch::theFirstPaintPrefetchesTheNeighbours()
{
    QFETCH(int, frame);
    QFETCH(QList<int>, pages);
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Timers cannot be started")));
    BookHarness book(m_dir->path());
    QVERIFY(book.loaded);
    book.player.setSoundOutput(std::make_unique<Silence>());
    if (frame > 1)
        book.turnTo(frame);
    auto file = book.player.movieFile(0);
    file->imageCache().clear();

    const QSizeF size = book.root()->manifest().pageSize;
    const QSize device(qCeil(size.width()), qCeil(size.height()));
    auto missing = [&] {
        QList<int> out;
        for (int page : pages) {
            const QString path = file->assetPath(book.root()->manifest().pages.at(page));
            if (!file->imageCache().contains(path, device))
                out << page;
        }
        return out;
    };

    QImage image(QSize(800, 600), QImage::Format_ARGB32_Premultiplied);
    book.player.paintInto(image, QSizeF(image.size()));
    // The paint's request reaches the player's thread as an event; its
    // decodes run on the cache's threads, which a busy machine may keep
    // waiting longer than any number of event loops.
    for (int i = 0; i < 1000 && !missing().isEmpty(); ++i) {
        QCoreApplication::processEvents();
        book.player.runIdleJobs();
    }
    QCOMPARE(missing(), QList<int>());
}

void TestBookPrefetch::noTurnFromHereWaitsForADecode_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("frame"); // 0: the single view, on page 20
    QTest::addColumn<bool>("forward");
    const int back = book::AllBook::frameCount;
    const struct
    {
        const char *name;
        int frame;
        bool forward;
    } turns[] = {
        {"front cover, open", 1, true},
        {"first spread, close", book::AllBook::firstSpread, false},
        {"first spread, on", book::AllBook::firstSpread, true},
        {"middle, on", 13, true},
        {"middle, back", 13, false},
        {"last spread, close", book::AllBook::lastSpread, true},
        {"last spread, back", book::AllBook::lastSpread, false},
        {"back cover, reopen", back, false},
        {"single view, next", 0, true},
        {"single view, previous", 0, false},
    };
    // Scales of 1, 1.28 and 1.8, where the stage is a whole number of pixels
    // high and wide.
    for (const QSize screen : {QSize(800, 600), QSize(1366, 768), QSize(1920, 1080)}) {
        for (const auto &turn : turns) {
            QTest::addRow("%dx%d %s", screen.width(), screen.height(), turn.name)
                << screen << turn.frame << turn.forward;
        }
    }
}

// Once the book has been idle after a turn, every picture that the next turn
// either way draws is decoded at the size it is drawn: no frame of that turn
// decodes, the first one included. Nothing far from the place is kept.
void TestBookPrefetch::noTurnFromHereWaitsForADecode()
{
    QFETCH(QSize, screen);
    QFETCH(int, frame);
    QFETCH(bool, forward);
    BookHarness book(m_dir->path());
    QVERIFY(book.loaded);
    book.call(QStringLiteral("indexPage"));
    Stage stage(book, screen);
    auto turn = [&](bool ahead, int frames) {
        const int key = ahead ? movie::keycode::Right : movie::keycode::Left;
        book.player.keyPress(key);
        book.player.keyRelease(key);
        for (int i = 0; i < frames; ++i) {
            stage.paint();
            book.player.step(1);
        }
    };
    // Brought to the place as a reader comes to it: by a turn from the
    // place before (or after) it, painted and left idle there.
    if (frame == 0) {
        book.turnTo(10);
        stage.paint();
        stage.idle();
        book.root()->enterSingleMode(20);
        book.settle();
    } else {
        const bool from = frame == 1 || (frame != book::AllBook::frameCount && !forward);
        book.turnTo(frame + (from ? 1 : -1));
        stage.paint();
        stage.idle();
        turn(!from, 14);
        QCOMPARE(book.root()->allBook()->currentFrame(), frame);
    }
    stage.paint();
    stage.idle();

    movie::ImageCache &cache = book.player.movieFile(0)->imageCache();
    // At most three spreads, or two and a cover with its inside page, and
    // the background: nothing further from here is kept.
    QVERIFY2(cache.count() <= 7, qPrintable(QString::number(cache.count())));

    const int before = cache.decodedWhenAsked();
    const int at = book.root()->allBook()->currentFrame();
    if (frame == 0) {
        book::SingleView *view = book.root()->single();
        QVERIFY(view);
        if (forward)
            view->next();
        else
            view->previous();
        QCOMPARE(book.root()->pageSelected(), forward ? 21 : 19);
        stage.paint();
    } else {
        turn(forward, 14);
        QCOMPARE(book.root()->allBook()->currentFrame(), at + (forward ? 1 : -1));
    }
    QCOMPARE(cache.decodedWhenAsked() - before, 0);
}

void TestBookPrefetch::aTurnHoldsOnlyWhatItDraws_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QList<int>>("dropped"); // pages of the spread no longer held
    QTest::addColumn<bool>("coverDropped"); // the back cover and its inside page
    QTest::newRow("middle, on") << 13 << true << QList<int> {20, 21} << false;
    QTest::newRow("middle, back") << 13 << false << QList<int> {24, 25} << false;
    QTest::newRow("last spread, back")
        << int(book::AllBook::lastSpread) << false << QList<int> {} << true;
}

// While a leaf moves, the stage below it is kept in a frame-sized picture;
// the spread on the far side of the one turned from, or a cover the turn
// does not reach, is let go meanwhile. Once the turn lands, the pictures of
// the next turns either way are there again.
void TestBookPrefetch::aTurnHoldsOnlyWhatItDraws()
{
    QFETCH(int, frame);
    QFETCH(bool, forward);
    QFETCH(QList<int>, dropped);
    QFETCH(bool, coverDropped);
    BookHarness book(m_dir->path());
    QVERIFY(book.loaded);
    book.player.setSoundOutput(std::make_unique<Silence>());
    Stage stage(book, QSize(1920, 1080));
    book.turnTo(frame);
    stage.paint();
    stage.idle();
    const auto file = book.player.movieFile(0);
    const book::BookManifest &manifest = book.root()->manifest();
    const double scale = 1.8; // 1080 / 600
    const QSize page = movie::ImageClip::pixelSize(manifest.pageSize * scale);
    const QSize cover = movie::ImageClip::pixelSize(manifest.coverSize * scale);
    auto holdsPage = [&](int number, const QSize &size) {
        return file->imageCache().contains(file->picturePath(manifest.pages.at(number), size),
                                           size);
    };
    auto holdsBackCover = [&] {
        return file->imageCache().contains(file->picturePath(manifest.backCover, cover), cover)
            && holdsPage(manifest.pageCount - 1, cover);
    };
    for (int number : dropped)
        QVERIFY2(holdsPage(number, page), qPrintable(QString::number(number)));
    if (coverDropped)
        QVERIFY(holdsBackCover());

    const int key = forward ? movie::keycode::Right : movie::keycode::Left;
    book.player.keyPress(key);
    book.player.keyRelease(key);
    stage.paint();
    book.player.step(1);
    stage.paint();
    QVERIFY(book.player.paintsBetweenFrames()); // the leaf is on its way
    for (int number : dropped)
        QVERIFY2(!holdsPage(number, page), qPrintable(QString::number(number)));
    if (coverDropped)
        QVERIFY(!holdsBackCover());
    // What the turn draws stays: the spreads it turns from and to.
    const int to = frame + (forward ? 1 : -1);
    for (int f : {frame, to}) {
        QVERIFY(holdsPage(book::AllBook::leftPageOf(f), page));
        QVERIFY(holdsPage(book::AllBook::rightPageOf(f), page));
    }
    for (int i = 0; i < 14; ++i) {
        book.player.step(1);
        stage.paint();
    }
    stage.idle();
    QCOMPARE(book.root()->allBook()->currentFrame(), to);
    // Landed: the spread beyond is decoded again for the next turn.
    const int beyond = to + (forward ? 1 : -1);
    QVERIFY(holdsPage(book::AllBook::leftPageOf(beyond), page));
    QVERIFY(holdsPage(book::AllBook::rightPageOf(beyond), page));
}

// A jump across the book lands on pages nothing made ready. They are
// decoded on the cache's threads from the moment it starts, side by side,
// and its first frame finds them coming rather than decoding each in turn.
void TestBookPrefetch::aJumpDecodesItsPagesSideBySide()
{
    BookHarness book(m_dir->path());
    QVERIFY(book.loaded);
    book.player.setSoundOutput(std::make_unique<Silence>());
    Stage stage(book, QSize(1920, 1080));
    book.turnTo(5);
    stage.paint();
    stage.idle();
    movie::ImageCache &cache = book.player.movieFile(0)->imageCache();
    const int asked = cache.decodedWhenAsked();
    const int ahead = cache.decodedAhead();

    book.root()->allBook()->jumpTo(20);
    book.player.drain();
    stage.paint();
    QVERIFY(book.player.paintsBetweenFrames()); // the leaves are on their way
    QCOMPARE(cache.decodedWhenAsked() - asked, 0);
    QCOMPARE(cache.decodedAhead() - ahead, 2);
}

// The number typed in the page box names where Enter goes: its pages are
// decoded while the reader types, and the jump's frames find them there.
// Once the box is left, they are let go again.
void TestBookPrefetch::aPageTypedInThePageBoxIsMadeReady()
{
    BookHarness book(m_dir->path());
    QVERIFY(book.loaded);
    book.player.setSoundOutput(std::make_unique<Silence>());
    Stage stage(book, QSize(1920, 1080));
    book.player.keyPress(movie::keycode::Right); // the cover opens, the page bar comes in
    book.settle();
    book.turnTo(5);
    stage.paint();
    stage.idle();
    const auto file = book.player.movieFile(0);
    auto holdsSpread = [&](int frame) {
        return stage.holdsSpread(frame);
    };
    const int target = book::AllBook::frameOfPage(40);
    QVERIFY(!holdsSpread(target));

    book::PageBox *box = book.root()->pageBox();
    const QPointF field = box->field()->stageTransform().map(box->field()->bounds().center());
    book.player.pointerPress(field);
    book.player.pointerRelease(field);
    for (QChar c : QStringLiteral("40"))
        book.player.keyPress(48 + c.digitValue(), QString(c));
    stage.idle();
    QVERIFY(holdsSpread(target));
    QVERIFY(holdsSpread(5)); // the turns either way are still ready
    QVERIFY(holdsSpread(4));
    QVERIFY(holdsSpread(6));

    movie::ImageCache &cache = file->imageCache();
    const int asked = cache.decodedWhenAsked();
    book.player.keyPress(movie::keycode::Enter);
    book.player.keyRelease(movie::keycode::Enter);
    stage.paint();
    QVERIFY(book.player.paintsBetweenFrames()); // the leaves are on their way
    for (int i = 0; i < 14; ++i) {
        book.player.step(1);
        stage.paint();
    }
    QCOMPARE(book.root()->allBook()->currentFrame(), target);
    QCOMPARE(cache.decodedWhenAsked() - asked, 0);

    // Typed and left: what the number named is not held for it.
    book.player.pointerPress(field);
    book.player.pointerRelease(field);
    for (QChar c : QStringLiteral("12"))
        book.player.keyPress(48 + c.digitValue(), QString(c));
    stage.idle();
    const int typed = book::AllBook::frameOfPage(12);
    QVERIFY(holdsSpread(typed));
    book.player.setFocus(nullptr);
    stage.idle();
    QVERIFY(!holdsSpread(typed));
    QVERIFY(holdsSpread(target));
}

// A bookmark tab under the pointer is where a click jumps: its pages are
// made ready while the pointer rests there, and let go once it leaves.
void TestBookPrefetch::aTabUnderThePointerIsMadeReady()
{
    BookHarness book(m_dir->path());
    QVERIFY(book.loaded);
    book.player.setSoundOutput(std::make_unique<Silence>());
    book.addBookmark(QStringLiteral("40"), QStringLiteral("the night sky"));
    Stage stage(book, QSize(1920, 1080));
    book.player.keyPress(movie::keycode::Right);
    book.settle();
    book.turnTo(5);
    stage.paint();
    stage.idle();
    const int target = book::AllBook::frameOfPage(40);
    QVERIFY(!stage.holdsSpread(target));

    book::TabSlot *tab = book.root()->allBook()->tabColumn(QStringLiteral("rbookmark1"))->slot(1);
    QVERIFY(tab->isVisible());
    QCOMPARE(tab->page(), 40);
    book.player.pointerMove(tab->stageTransform().map(tab->bounds().center()));
    stage.idle();
    QVERIFY(stage.holdsSpread(target));
    QVERIFY(stage.holdsSpread(4) && stage.holdsSpread(6)); // the turns either way too
    book.player.pointerMove(QPointF(400, 300));
    stage.idle();
    QVERIFY(!stage.holdsSpread(target));
}

QTEST_MAIN(TestBookPrefetch)
#include "tst_bookprefetch.moc"
