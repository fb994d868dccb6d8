// SPDX-License-Identifier: MIT
// The frame pacer: when a frame is painted and handed over, what a hand-over costs, late frames.
#include "bridge/framepacer.h"

#include <QtTest>

using bridge::FramePacer;
using Ms = FramePacer::Ms;

namespace {

constexpr std::int64_t sizes[] = {100'000, 900'000, 300'000, 700'000, 500'000};

double msBetween(FramePacer::Clock::time_point from, FramePacer::Clock::time_point to)
{
    return Ms(to - from).count();
}

void handOverMany(FramePacer &pacer, int count, double fixedMs, double msPerPixel)
{
    for (int i = 0; i < count; ++i) {
        const std::int64_t pixels = sizes[i % std::size(sizes)];
        pacer.handedOver(pixels, Ms(fixedMs + msPerPixel * double(pixels)));
    }
}

} // namespace

class TestFramePacer : public QObject
{
    Q_OBJECT
private slots:
    void aHandOverIsTimedByItsSize();
    void paintingStartsAsEarlyAsTheDearestRecentOne();
    void aLateFrameDoesNotDelayTheRest_data();
    void aLateFrameDoesNotDelayTheRest();
};

void TestFramePacer::aHandOverIsTimedByItsSize()
{
    FramePacer pacer;
    const auto t0 = FramePacer::Clock::now();
    pacer.start(t0, Ms(16));
    handOverMany(pacer, 40, 0.3, 1e-6);
    QVERIFY(qAbs(pacer.handOverCost(0).count() - 0.3) < 0.01);
    QVERIFY(qAbs(pacer.handOverCost(800'000).count() - 1.1) < 0.01);
    // A large frame is handed over earlier than a small one, so that both
    // are on screen when due.
    QVERIFY(qAbs(msBetween(pacer.handOverAt(800'000), pacer.due()) - 1.1) < 0.01);
    QVERIFY(qAbs(msBetween(pacer.handOverAt(0), pacer.due()) - 0.3) < 0.01);

    // The cost follows what hand-overs take now, not what they took long ago.
    handOverMany(pacer, 200, 0.6, 2e-6);
    QVERIFY(qAbs(pacer.handOverCost(500'000).count() - 1.6) < 0.02);

    // Frames all of one size tell only what that size costs.
    FramePacer alike;
    alike.start(t0, Ms(16));
    for (int i = 0; i < 10; ++i)
        alike.handedOver(400'000, Ms(0.9));
    QVERIFY(qAbs(alike.handOverCost(400'000).count() - 0.9) < 0.01);
}

void TestFramePacer::paintingStartsAsEarlyAsTheDearestRecentOne()
{
    FramePacer pacer;
    pacer.start(FramePacer::Clock::now(), Ms(16));
    handOverMany(pacer, 10, 0.5, 0);
    for (double took : {3.0, 9.0, 4.0})
        pacer.painted(Ms(took));
    // The dearest, a margin of 1.5 ms, and the hand-over.
    QVERIFY(qAbs(msBetween(pacer.paintAt(), pacer.due()) - (9 + 1.5 + 0.5)) < 0.01);
    // Eight cheaper paintings later the dear one no longer counts.
    for (int i = 0; i < 8; ++i)
        pacer.painted(Ms(2));
    QVERIFY(qAbs(msBetween(pacer.paintAt(), pacer.due()) - (2 + 1.5 + 0.5)) < 0.01);
}

void TestFramePacer::aLateFrameDoesNotDelayTheRest_data()
{
    QTest::addColumn<double>("lateMs");
    QTest::addColumn<double>("nextAfterDueMs");
    QTest::newRow("on time") << 0.5 << 16.0;
    QTest::newRow("a little late") << 4.0 << 16.0;
    // Due 16 ms on would be only 6 ms after this one.
    QTest::newRow("late by most of a period") << 10.0 << 32.0;
    QTest::newRow("late by three periods") << 50.0 << 64.0;
}

void TestFramePacer::aLateFrameDoesNotDelayTheRest()
{
    QFETCH(double, lateMs);
    QFETCH(double, nextAfterDueMs);
    FramePacer pacer;
    const auto t0 = FramePacer::Clock::now();
    pacer.start(t0, Ms(16));
    const auto due = pacer.due();
    QVERIFY(qAbs(msBetween(t0, due) - 16) < 0.001);
    pacer.advance(due + std::chrono::duration_cast<FramePacer::Clock::duration>(Ms(lateMs)));
    QVERIFY2(qAbs(msBetween(due, pacer.due()) - nextAfterDueMs) < 0.001,
             qPrintable(QString::number(msBetween(due, pacer.due()))));
}

QTEST_GUILESS_MAIN(TestFramePacer)
#include "tst_framepacer.moc"
