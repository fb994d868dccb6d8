// SPDX-License-Identifier: MIT
// Tests of decoding pictures ahead of their use: the same pixels, and no work or memory kept for a size never drawn.
#include "book/bookmovie.h"
#include "movie/imagecache.h"
#include "movie/moviefile.h"
#include "movie/player.h"

#include <QTemporaryDir>
#include <QtTest>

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
    void theBookDecodesItsFirstPicturesAtTheSizeTheyAreDrawn();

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

QTEST_MAIN(TestImageCache)
#include "tst_imagecache.moc"
