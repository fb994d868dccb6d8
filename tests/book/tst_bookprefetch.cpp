// SPDX-License-Identifier: MIT
// The pages the reader is likely to see next are decoded after the first paint.
#include "book/allbook.h"
#include "booktest.h"
#include "movie/imagecache.h"
#include "movie/imageclip.h"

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
    void theBudgetKeepsWhatTheNextTurnsNeed_data();
    void theBudgetKeepsWhatTheNextTurnsNeed();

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
    for (int i = 0; i < 1000 && !missing().isEmpty(); ++i)
        QCoreApplication::processEvents();
    QCOMPARE(missing(), QList<int>());
}

void TestBookPrefetch::theBudgetKeepsWhatTheNextTurnsNeed_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("frame");
    for (const QSize screen : {QSize(800, 600), QSize(1920, 1080), QSize(3840, 2160)}) {
        const QByteArray size
            = QByteArray::number(screen.width()) + 'x' + QByteArray::number(screen.height());
        QTest::newRow(size + " to the first spread") << screen << 1;
        QTest::newRow(size + " mid-book") << screen << 9;
        QTest::newRow(size + " to the back cover") << screen << book::AllBook::lastSpread;
    }
}

// The budget follows the book: after a turn forward, the spread shown, the
// one before it (the way back) and the one after it are all held at the size
// they are drawn, with the background, and a cover while it can move.
void TestBookPrefetch::theBudgetKeepsWhatTheNextTurnsNeed()
{
    QFETCH(QSize, screen);
    QFETCH(int, frame);
    BookHarness book(m_dir->path());
    QVERIFY(book.loaded);
    book.player.setSoundOutput(std::make_unique<Silence>());
    book.turnTo(frame - 1);
    auto file = book.player.movieFile(0);
    file->imageCache().clear();
    const book::BookManifest &manifest = book.root()->manifest();

    QImage image(screen, QImage::Format_ARGB32_Premultiplied);
    book.player.paintInto(image, QSizeF(image.size()));
    book.player.runIdleJobs();
    // A turn ends by asking for the neighbours of the spread it reached.
    book.turnTo(frame);
    book.root()->prefetchNeighbours();
    book.player.paintInto(image, QSizeF(image.size()));
    book.player.runIdleJobs();

    const double scale = std::min(screen.width() / 800.0, screen.height() / 600.0);
    const QSize page = movie::ImageClip::pixelSize(manifest.pageSize * scale);
    QStringList missing;
    auto need = [&](const QString &asset, const QSize &size) {
        if (!file->imageCache().contains(file->assetPath(asset), size))
            missing << asset;
    };
    for (int g : {frame - 1, frame, frame + 1}) {
        if (g >= book::AllBook::firstSpread && g <= book::AllBook::lastSpread) {
            need(manifest.pages.at(book::AllBook::leftPageOf(g)), page);
            need(manifest.pages.at(book::AllBook::rightPageOf(g)), page);
        }
    }
    need(manifest.background, movie::ImageClip::pixelSize(QSizeF(800, 600) * scale));
    if (frame == book::AllBook::lastSpread)
        need(manifest.backCover, movie::ImageClip::pixelSize(manifest.coverSize * scale));
    QCOMPARE(missing, QStringList());
    // Nothing that far from the spread is held for it.
    QVERIFY(file->imageCache().bytesUsed() <= file->imageCache().budget());
    QVERIFY(file->imageCache().budget() < movie::ImageCache::bytesFor(page) * 12);
}

QTEST_MAIN(TestBookPrefetch)
#include "tst_bookprefetch.moc"
