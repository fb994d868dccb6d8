// SPDX-License-Identifier: MIT
// The rules every window shares: twips to pixels and the movie's texts read as 16-bit numbers.
#include "platform/text.h"
#include "platform/twips.h"

#include <QTest>

#include <cmath>

// Checks the twip conversion and the parser for 16-bit numbers against fixed tables, and the
// conversion also against every whole twip value from -20000 to 20000. Each method ending in _data
// fills the rows that Qt Test then feeds, one at a time, to the method of the same name without
// that ending, which fetches the columns by name. The object holds no state, so no test depends on
// another having run.
class TestPlatformRules : public QObject
{
    Q_OBJECT
private slots:
    void twipsToPixels_data();
    void twipsToPixels();
    void twipsRoundToNearestEverywhere();
    void twipsRectRoundsEachNumber();
    void toInt16_data();
    void toInt16();
};

void TestPlatformRules::twipsToPixels_data()
{
    QTest::addColumn<int>("twips");
    QTest::addColumn<int>("pixels");
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("just under half a pixel") << 7 << 0;
    QTest::newRow("just over half a pixel") << 8 << 1;
    QTest::newRow("whole pixel") << 15 << 1;
    QTest::newRow("just under one and a half") << 22 << 1;
    QTest::newRow("just over one and a half") << 23 << 2;
    QTest::newRow("negative, under half") << -7 << 0;
    QTest::newRow("negative, over half") << -8 << -1;
    QTest::newRow("player above the window") << -100 << -7;
    QTest::newRow("main window width") << 11400 << 760;
    QTest::newRow("toolbar width") << 8295 << 553;
}

void TestPlatformRules::twipsToPixels()
{
    QFETCH(int, twips);
    QFETCH(int, pixels);
    QCOMPARE(platform::twips::toPixels(twips), pixels);
    // Whole pixels turned into twips and back must come out unchanged. The start value need not be
    // a whole pixel: 8 twips give 1 pixel, and it is that 1 which makes the round trip.
    QCOMPARE(platform::twips::toPixels(platform::twips::fromPixels(pixels)), pixels);
}

void TestPlatformRules::twipsRoundToNearestEverywhere()
{
    // The windows all rounded to the nearest pixel before sharing this rule, apart from
    // the help windows, whose numbers are all whole pixels: nothing may move.
    for (int twips = -20000; twips <= 20000; ++twips) {
        // With 15 twips to a pixel no whole number of twips falls on an exact half (7 / 15 is
        // 0.47, 8 / 15 is 0.53), so the way lround treats halves cannot affect the result.
        const int expected = int(std::lround(twips / 15.0));
        if (platform::twips::toPixels(twips) != expected)
            QFAIL(qPrintable(QStringLiteral("%1 twips gave %2 pixels, not %3")
                                 .arg(twips)
                                 .arg(platform::twips::toPixels(twips))
                                 .arg(expected)));
    }
}

void TestPlatformRules::twipsRectRoundsEachNumber()
{
    // 5 + 5 twips are one pixel apart, but each number alone rounds to none.
    QCOMPARE(platform::twips::rect(5, 8, 5, 22), QRect(0, 1, 0, 1));
    QCOMPARE(platform::twips::size(5490, 6555), QSize(366, 437));
    QCOMPARE(platform::twips::point(6540, 3435), QPoint(436, 229));
}

void TestPlatformRules::toInt16_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("number") << "12" << true << 12;
    QTest::newRow("blanks around") << " 12 " << true << 12;
    QTest::newRow("half rounds to even, down") << "2.5" << true << 2;
    QTest::newRow("half rounds to even, up") << "3.5" << true << 4;
    QTest::newRow("negative half") << "-2.5" << true << -2;
    QTest::newRow("exponent") << "1e3" << true << 1000;
    QTest::newRow("largest") << "32767" << true << 32767;
    QTest::newRow("smallest") << "-32768" << true << -32768;
    QTest::newRow("rounds into range") << "32767.4" << true << 32767;
    // The half goes to the even neighbour, here 32768, which is one past the largest qint16. The
    // row above stays in range because 32767.4 rounds down.
    QTest::newRow("rounds out of range") << "32767.5" << false << 0;
    QTest::newRow("too large") << "32768" << false << 0;
    QTest::newRow("too small") << "-32769" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("none") << "none" << false << 0;
    QTest::newRow("number and text") << "12a" << false << 0;
    QTest::newRow("infinity") << "inf" << false << 0;
    QTest::newRow("not a number") << "nan" << false << 0;
}

void TestPlatformRules::toInt16()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    const std::optional<qint16> read = platform::toInt16(text);
    QCOMPARE(read.has_value(), ok);
    // Rows that must fail carry 0 only as a filler. An empty optional must not be dereferenced, so
    // the value is compared only where one is expected.
    if (ok)
        QCOMPARE(int(*read), value);
}

QTEST_APPLESS_MAIN(TestPlatformRules)
#include "tst_platformrules.moc"
