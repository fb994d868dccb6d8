// SPDX-License-Identifier: MIT
// The pages the reader is likely to see next are decoded after the first paint.
#include "booktest.h"
#include "movie/imagecache.h"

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

QTEST_MAIN(TestBookPrefetch)
#include "tst_bookprefetch.moc"
