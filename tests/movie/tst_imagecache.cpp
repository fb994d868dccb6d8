// SPDX-License-Identifier: MIT
// Tests of decoding pictures ahead of their use: the same pixels, and no work or memory kept for a
// size never drawn.
#include "book/bookmovie.h"
#include "movie/imagecache.h"
#include "movie/moviefile.h"
#include "movie/player.h"
#include "movie/pngscaler.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <thread>
#include <vector>

using movie::ImageCache;

class TestImageCache : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void aPictureDecodedAheadIsTheOneDecodedWhenDrawn_data();
    void aPictureDecodedAheadIsTheOneDecodedWhenDrawn();
    void aPictureDecodedAheadAtAnotherSizeIsDropped();
    void anUnreadablePictureDecodedAheadGivesNone();
    void theCacheKeepsWhatItIsToldToAndLittleElse();
    void aPrefetchedPictureIsKeptOnlyIfStillWanted();
    void aDecodeLetGoBeforeItStartsIsNotDone();
    void manyThreadsAskAtOnce();
    void theBookDecodesItsFirstPicturesAtTheSizeTheyAreDrawn();
    void aPngShrunkAsItIsReadLooksLikeOneShrunkWhole_data();
    void aPngShrunkAsItIsReadLooksLikeOneShrunkWhole();
    void aPngShrunkAsItIsReadLeavesOtherCasesToTheReader();

private:
    QString writePicture(const QString &name, const QColor &tint) const;

    QTemporaryDir m_dir;
};

QString TestImageCache::writePicture(const QString &name, const QColor &tint) const
{
    // Fine detail, so that any other way of scaling shows in the pixels.
    QImage image(240, 180, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y,
                           qRgb((x * 7 + tint.red()) % 256, (y * 5 + tint.green()) % 256,
                                ((x ^ y) * 3 + tint.blue()) % 256));
    }
    const QString path = m_dir.filePath(name);
    return image.save(path) ? path : QString();
}

void TestImageCache::initTestCase()
{
    QVERIFY(m_dir.isValid());
    book::registerBookRuntime();
}

void TestImageCache::aPictureDecodedAheadIsTheOneDecodedWhenDrawn_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    // A JPEG scales while it decodes, a PNG after; a size past the picture's
    // own gives the picture as it is.
    QTest::newRow("jpeg, smaller") << "a.jpg" << QSize(151, 113);
    QTest::newRow("png, smaller") << "a.png" << QSize(151, 113);
    QTest::newRow("png, larger than it is") << "a.png" << QSize(500, 400);
}

void TestImageCache::aPictureDecodedAheadIsTheOneDecodedWhenDrawn()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    const QString path = writePicture(name, Qt::darkCyan);
    QVERIFY(!path.isEmpty());
    ImageCache plain;
    const QImage expected = plain.image(path, size);
    QVERIFY(!expected.isNull());

    ImageCache ahead;
    ahead.decodeAhead(path, size);
    ahead.decodeAhead(path, size); // once is enough
    QVERIFY(!ahead.contains(path, size)); // not kept until asked for
    const QImage image = ahead.image(path, size);
    QCOMPARE(ahead.decodedAhead(), 1);
    QCOMPARE(image, expected);
    QCOMPARE(ahead.count(), 1);
    QCOMPARE(ahead.bytesUsed(), expected.sizeInBytes());
    ahead.image(path, size);
    QCOMPARE(ahead.decodedAhead(), 1);
}

void TestImageCache::aPictureDecodedAheadAtAnotherSizeIsDropped()
{
    const QString path = writePicture(QStringLiteral("b.png"), Qt::red);
    ImageCache cache;
    cache.decodeAhead(path, QSize(120, 90));
    // Drawn at another size: what was decoded ahead is let go ...
    QVERIFY(!cache.image(path, QSize(60, 45)).isNull());
    QCOMPARE(cache.decodedAhead(), 0);
    QCOMPARE(cache.count(), 1);
    // ... so the size asked for later is decoded from the file as it is now.
    const QString changed = writePicture(QStringLiteral("b.png"), Qt::blue);
    QCOMPARE(changed, path);
    const QImage now = cache.image(path, QSize(120, 90));
    QCOMPARE(cache.decodedAhead(), 0);
    QCOMPARE(now, ImageCache().image(path, QSize(120, 90)));
}

void TestImageCache::anUnreadablePictureDecodedAheadGivesNone()
{
    const QString path = m_dir.filePath(QStringLiteral("broken.png"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\x89PNG\r\n\x1a\n not a picture");
    file.close();
    ImageCache cache;
    cache.decodeAhead(path, QSize(10, 10));
    QVERIFY(cache.image(path, QSize(10, 10)).isNull());
    QCOMPARE(cache.count(), 0);
    // Found unreadable once: not decoded ahead again.
    cache.decodeAhead(path, QSize(10, 10));
    QVERIFY(cache.image(path, QSize(10, 10)).isNull());
    QCOMPARE(cache.decodedAhead(), 1);
}

void TestImageCache::theCacheKeepsWhatItIsToldToAndLittleElse()
{
    const QString a = writePicture(QStringLiteral("keep-a.png"), Qt::red);
    const QString b = writePicture(QStringLiteral("keep-b.png"), Qt::green);
    const QString c = writePicture(QStringLiteral("keep-c.png"), Qt::blue);
    const QSize small(40, 30), large(80, 60);
    ImageCache cache;
    for (const QString &path : {a, b, c})
        cache.image(path, small);
    cache.image(a, large);
    // Only what is named, at the size named, stays: b at the small size and
    // a at the large one; a at the small size and c go at once.
    cache.keepOnly({{b, small}, {a, large}}, ImageCache::bytesFor(small));
    QCOMPARE(cache.count(), 2);
    QVERIFY(cache.contains(b, small) && cache.contains(a, large));
    QCOMPARE(cache.budget(), 2 * ImageCache::bytesFor(small) + ImageCache::bytesFor(large));
    QVERIFY(cache.wants(b, small) && !cache.wants(a, small));
    // Room for one picture besides: a second one drawn pushes out the first,
    // never the wanted ones, however long ago they were used.
    cache.image(c, small);
    cache.image(a, small);
    QCOMPARE(cache.count(), 3);
    QVERIFY(!cache.contains(c, small));
    QVERIFY(cache.contains(b, small) && cache.contains(a, large) && cache.contains(a, small));
    // With no spare room the newest picture still stays, and the wanted ones.
    cache.keepOnly({{b, small}, {a, large}}, 0);
    cache.image(c, small);
    QCOMPARE(cache.count(), 3);
    QVERIFY(cache.contains(c, small) && cache.contains(b, small) && cache.contains(a, large));
    cache.image(a, small);
    QVERIFY(!cache.contains(c, small) && cache.contains(a, small));
}

void TestImageCache::aPrefetchedPictureIsKeptOnlyIfStillWanted()
{
    const QString a = writePicture(QStringLiteral("fetch-a.png"), Qt::red);
    const QString b = writePicture(QStringLiteral("fetch-b.png"), Qt::green);
    const QSize size(120, 90);
    const QImage expected = ImageCache().image(a, size);
    ImageCache cache;
    cache.keepOnly({{a, size}}, 0);
    cache.prefetch(a, size);
    cache.prefetch(b, size); // not named: not even decoded
    cache.waitForDecodes();
    QVERIFY(cache.contains(a, size));
    QVERIFY(!cache.contains(b, size));
    QCOMPARE(cache.count(), 1);
    QCOMPARE(cache.image(a, size), expected);
    QCOMPARE(cache.decodedAhead(), 1);
    QCOMPARE(cache.decodedWhenAsked(), 0);

    // Let go while it was being decoded: it does not come back once done.
    ImageCache late;
    late.prefetch(a, size);
    late.keepOnly({{b, size}}, 0);
    late.waitForDecodes();
    QVERIFY(!late.contains(a, size));
    QCOMPARE(late.count(), 0);
}

// A page passed under the pointer is asked for ahead and let go at once:
// a decode still waiting for a thread then is not done, and the pictures
// wanted next do not queue behind it.
void TestImageCache::aDecodeLetGoBeforeItStartsIsNotDone()
{
    const QSize size(120, 90);
    QList<std::pair<QString, QSize>> busy; // as many as the cache has threads
    for (int i = 0; i < 3; ++i)
        busy.append({writePicture(QStringLiteral("busy-%1.png").arg(i), Qt::red), size});
    const QString passed = writePicture(QStringLiteral("passed.png"), Qt::green);
    ImageCache cache;
    std::atomic<int> decoded {0};
    QSemaphore gate;
    // Each decode holds its thread here until the gate opens.
    cache.setAfterDecode([&] {
        ++decoded;
        gate.acquire();
        gate.release();
    });
    cache.keepOnly(busy + QList<std::pair<QString, QSize>> {{passed, size}}, 0);
    for (const auto &[path, at] : busy)
        cache.prefetch(path, at);
    QTRY_COMPARE(decoded.load(), 3);
    cache.prefetch(passed, size); // waits for a thread
    cache.keepOnly(busy, 0);
    gate.release();
    cache.waitForDecodes();
    QCOMPARE(decoded.load(), 3);
    for (const auto &[path, at] : busy)
        QVERIFY(cache.contains(path, at));
    // Asked for after all, it is decoded then.
    QCOMPARE(cache.image(passed, size), ImageCache().image(passed, size));
    QCOMPARE(cache.decodedWhenAsked(), 1);
}

void TestImageCache::manyThreadsAskAtOnce()
{
    // Painting threads ask for pictures while others are decoded ahead and
    // the budget lets the oldest go: every answer is the picture asked for.
    QList<QString> paths;
    for (int i = 0; i < 6; ++i)
        paths.append(
            writePicture(QStringLiteral("many-%1.png").arg(i), QColor::fromHsv(i * 50, 200, 200)));
    const QSize size(60, 45);
    QList<QImage> expected;
    for (const QString &path : std::as_const(paths))
        expected.append(ImageCache().image(path, size));
    ImageCache cache(3 * ImageCache::bytesFor(size));
    std::atomic_int wrong {0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 60; ++i) {
                const int k = (i * 5 + t) % int(paths.size());
                if (i % 7 == 0)
                    cache.prefetch(paths.at((k + 1) % paths.size()), size);
                if (cache.image(paths.at(k), size) != expected.at(k))
                    ++wrong;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    cache.waitForDecodes();
    QCOMPARE(wrong.load(), 0);
    QVERIFY(cache.bytesUsed() <= 3 * ImageCache::bytesFor(size));
}

void TestImageCache::theBookDecodesItsFirstPicturesAtTheSizeTheyAreDrawn()
{
    // Sizes where the stage fills the width, the height, and a screen of
    // twice the pixels.
    struct Case
    {
        QSizeF viewport;
        qreal ratio;
    };
    for (const Case &c : {Case {QSizeF(1901, 1069), 1}, Case {QSizeF(1003, 1200), 1},
                          Case {QSizeF(1366.5, 700), 2}}) {
        movie::Player player;
        player.setViewportHint(c.viewport, c.ratio);
        QString error;
        QVERIFY2(player.loadMovie(QStringLiteral(BOOK_MOVIE), 0, &error), qPrintable(error));
        QImage frame((c.viewport * c.ratio).toSize(), QImage::Format_RGB32);
        frame.setDevicePixelRatio(c.ratio);
        player.paintInto(frame, c.viewport);
        // The stage's background and the closed book's cover.
        QCOMPARE(player.movieFile(0)->imageCache().decodedAhead(), 2);
    }
}

namespace {

QImage detail(int width, int height, QImage::Format format)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           qRgba((x * 7) % 256, (y * 5) % 256, ((x ^ y) * 3) % 256,
                                 format == QImage::Format_ARGB32 ? (x + 2 * y) % 256 : 255));
    }
    return image.convertToFormat(format);
}

QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

int largestDifference(const QImage &a, const QImage &b)
{
    int most = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return most;
}

} // namespace

void TestImageCache::aPngShrunkAsItIsReadLooksLikeOneShrunkWhole_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QSize>("full");
    QTest::addColumn<QSize>("size");
    // A page at the sizes a 1080p and a small window draw it, uneven steps,
    // one direction kept, and pictures with transparency, grey or a palette.
    QTest::newRow("page at 1080p")
        << int(QImage::Format_RGB32) << QSize(1131, 1605) << QSize(679, 963);
    QTest::newRow("page at 800x600")
        << int(QImage::Format_RGB32) << QSize(1131, 1605) << QSize(377, 535);
    QTest::newRow("same height") << int(QImage::Format_RGB32) << QSize(300, 200) << QSize(151, 200);
    QTest::newRow("alpha") << int(QImage::Format_ARGB32) << QSize(301, 203) << QSize(97, 71);
    QTest::newRow("grey") << int(QImage::Format_Grayscale8) << QSize(256, 256) << QSize(100, 33);
    QTest::newRow("palette") << int(QImage::Format_Indexed8) << QSize(200, 150) << QSize(61, 47);
}

void TestImageCache::aPngShrunkAsItIsReadLooksLikeOneShrunkWhole()
{
    QFETCH(int, format);
    QFETCH(QSize, full);
    QFETCH(QSize, size);
    const QImage source = detail(full.width(), full.height(), QImage::Format(format));
    QByteArray bytes = pngOf(source);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const std::optional<QImage> shrunk = movie::decodePngScaled(buffer, size);
    QVERIFY(shrunk.has_value());
    QCOMPARE(shrunk->size(), size);
    const bool alpha = QImage::fromData(bytes).hasAlphaChannel();
    QCOMPARE(shrunk->format(), alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    const QImage whole
        = QImage::fromData(bytes)
              .convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32)
              .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QVERIFY2(largestDifference(*shrunk, whole) <= 3,
             qPrintable(QString::number(largestDifference(*shrunk, whole))));
}

void TestImageCache::aPngShrunkAsItIsReadLeavesOtherCasesToTheReader()
{
    QByteArray png = pngOf(detail(64, 48, QImage::Format_RGB32));
    QByteArray jpeg;
    {
        QBuffer out(&jpeg);
        out.open(QIODevice::WriteOnly);
        detail(64, 48, QImage::Format_RGB32).save(&out, "JPEG");
    }
    auto decode = [](QByteArray bytes, const QSize &size) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        return movie::decodePngScaled(buffer, size);
    };
    // Not a PNG, or a size it would have to grow to: the ordinary reader's.
    QVERIFY(!decode(jpeg, QSize(32, 24)).has_value());
    QVERIFY(!decode(png, QSize(128, 24)).has_value());
    QVERIFY(!decode(png, QSize(64, 48)).has_value());
    // A PNG cut short is broken, not half a picture.
    const std::optional<QImage> cut = decode(png.left(png.size() / 2), QSize(32, 24));
    QVERIFY(cut.has_value());
    QVERIFY(cut->isNull());
}

QTEST_MAIN(TestImageCache)
#include "tst_imagecache.moc"
