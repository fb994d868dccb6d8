// SPDX-License-Identifier: MIT
// Time per call of the page-turn painter on a full-HD raster target, as the
// book is drawn at 1920 x 1080 (stage scale 1.8).
//
//   bench_pagecurl                  the measurements
//   bench_pagecurl --frames=DIR     writes sample frames as PNG files instead

#include "book/pagecurl.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <cstdio>
#include <cstring>

namespace {

// Measures what one call of book::paintSoftTurn or book::paintHardTurn costs, or saves sample
// pictures of both when --frames is given. The benchmarks and the frame writer draw from one
// shared Fixture of ready-made pictures and paint into its single target image. Each painter goes
// through placeBook first, so the rectangles below can stay in the book's own coordinates. The
// benchmarks lay each turn over the last without clearing, while the frame writer paints a
// backdrop first.
const QRectF leftPage(14.2, 7.5, 377, 535);
const QRectF rightPage(405.6, 7.5, 377, 535);
const QRectF frontCover(QPointF(400.8, -1), QSizeF(396, 552));
const QRectF backCover(QPointF(0, -1), QSizeF(396, 552));
// Midway across the gap between the pages: the left one ends at 14.2 + 377 = 391.2, the right one
// starts at 405.6, and (391.2 + 405.6) / 2 = 398.4.
constexpr double spineX = 398.4;
constexpr double stageScale = 1.8;
// A page at stage scale, 377 x 1.8 = 678.6 by 535 x 1.8 = 963, so the painter hardly has to
// resample it.
const QSize pictureSize(679, 963);

// A page that reads like one: heading, lines of text, a picture, a number.
QImage pagePicture(int number, const QColor &accent)
{
    QImage image(pictureSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xf7, 0xf1, 0xe3));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont heading(QStringLiteral("Noto Serif CJK TC"));
    heading.setPixelSize(44);
    p.setFont(heading);
    p.setPen(QColor(60, 45, 30));
    p.drawText(QRectF(60, 50, 560, 70), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("第%1章　星河").arg(number));
    // Seeding with the page number gives the same picture on every run, which keeps timings and
    // frames comparable.
    QRandomGenerator random(number);
    for (int line = 0; line < 17; ++line) {
        const double y = 150 + line * 40;
        if (line >= 6 && line < 12) {
            const double w = 250;
            p.fillRect(QRectF(60, y, 560 - w - 20, 14), QColor(90, 80, 70, 150));
            continue;
        }
        const double w = line % 6 == 5 ? 200 + random.bounded(200) : 560;
        p.fillRect(QRectF(60, y, w, 14), QColor(90, 80, 70, 150));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawRoundedRect(QRectF(370, 390, 250, 220), 8, 8);
    QFont small(QStringLiteral("DejaVu Serif"));
    small.setPixelSize(26);
    p.setFont(small);
    p.setPen(QColor(60, 45, 30));
    p.drawText(QRectF(0, 890, 679, 40), Qt::AlignCenter, QString::number(number));
    return image;
}

// Draws a starry cover at 713 x 994, the covers' 396 x 552 at stage scale. Fixed seeds keep the
// stars in place from run to run.
QImage coverPicture(bool front)
{
    QImage image(QSize(713, 994), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, image.height());
    sky.setColorAt(0, QColor(12, 18, 52));
    sky.setColorAt(1, QColor(40, 30, 90));
    p.fillRect(image.rect(), sky);
    QRandomGenerator random(front ? 7 : 8);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 300; ++i) {
        p.setBrush(QColor(255, 250, 220, 100 + random.bounded(155)));
        p.drawEllipse(QPointF(random.bounded(713), random.bounded(994)), 1.5, 1.5);
    }
    QFont title(QStringLiteral("Noto Serif CJK TC"));
    title.setPixelSize(front ? 90 : 40);
    p.setFont(title);
    p.setPen(QColor(240, 220, 160));
    // Taking 300 off the bottom centres the title at about y 347 instead of 497.
    p.drawText(image.rect().adjusted(0, 0, 0, -300), Qt::AlignCenter,
               front ? QStringLiteral("星河札記") : QStringLiteral("B19980712007"));
    return image;
}

// Holds everything the turns read, drawn once so that no benchmark times the making of its
// pictures.
struct Fixture
{
    QImage target {QSize(1920, 1080), QImage::Format_ARGB32_Premultiplied};
    QImage pages[4]
        = {pagePicture(12, QColor(120, 150, 190)), pagePicture(13, QColor(190, 140, 110)),
           pagePicture(14, QColor(130, 170, 120)), pagePicture(15, QColor(170, 120, 170))};
    QImage covers[2] = {coverPicture(true), coverPicture(false)};
    QImage inside = pagePicture(0, QColor(200, 200, 180));

    // The book clip's coordinates on the stage, the stage in the window.
    static void placeBook(QPainter &painter)
    {
        // The last call acts on a point first, so (2, 42) is in stage units. The left page's x of
        // 14.2 lands at 240 + 1.8 x (14.2 + 2) = 269.16.
        painter.translate((1920 - 800 * stageScale) / 2, (1080 - 600 * stageScale) / 2);
        painter.scale(stageScale, stageScale);
        painter.translate(2, 42);
    }

    void paintBackdrop(QPainter &painter, bool open)
    {
        // Reaches past all four edges of the target once scaled, so nothing of the previous frame
        // remains.
        painter.fillRect(QRectF(-200, -100, 1200, 800), QColor(36, 40, 56));
        if (open)
            painter.fillRect(QRectF(8, 2, 781, 547), QColor(120, 96, 70));
    }
};

Fixture &fixture()
{
    // Built on the first call, not at program start, because drawing text needs the
    // QGuiApplication that main creates. The benchmarks call this before their loops, outside the
    // timed part.
    static Fixture f;
    return f;
}

void softTurn(benchmark::State &state)
{
    Fixture &f = fixture();
    const bool forward = state.range(0) != 0;
    const int extraLeaves = int(state.range(1));
    QPainter painter(&f.target);
    Fixture::placeBook(painter);
    int step = 0;
    for (auto _ : state) {
        // Runs through 0, 1/30 and so on up to 1, then starts again, so the result averages over a
        // whole turn.
        const double t = (step++ % 31) / 30.0;
        book::paintSoftTurn(painter, leftPage, rightPage, forward, t, f.pages[0], f.pages[1],
                            f.pages[2], extraLeaves);
    }
}
BENCHMARK(softTurn)
    ->ArgNames({"forward", "extraLeaves"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 3})
    ->Unit(benchmark::kMillisecond);

// The dearest moment of the turn, for the worst case per frame.
void softTurnAt(benchmark::State &state)
{
    Fixture &f = fixture();
    const double t = state.range(0) / 100.0;
    QPainter painter(&f.target);
    Fixture::placeBook(painter);
    for (auto _ : state)
        book::paintSoftTurn(painter, leftPage, rightPage, true, t, f.pages[0], f.pages[1],
                            f.pages[2], 3);
}
// Runs at 10, 30, 50, 70 and 90 percent of the turn.
BENCHMARK(softTurnAt)->ArgName("percent")->DenseRange(10, 90, 20)->Unit(benchmark::kMillisecond);

void hardTurn(benchmark::State &state)
{
    Fixture &f = fixture();
    QPainter painter(&f.target);
    Fixture::placeBook(painter);
    int step = 0;
    for (auto _ : state) {
        const double t = (step++ % 31) / 30.0;
        book::paintHardTurn(painter, frontCover, backCover, spineX, t, f.covers[0], f.inside);
    }
}
BENCHMARK(hardTurn)->Unit(benchmark::kMillisecond);

// Stops and returns false at the first picture that cannot be saved; those already written stay.
bool writeFrames(const QString &directory)
{
    Fixture &f = fixture();
    QDir().mkpath(directory);
    auto save = [&](const QString &name) {
        const QString path = directory + QLatin1Char('/') + name + QStringLiteral(".png");
        if (!f.target.save(path))
            return false;
        std::printf("%s\n", qPrintable(path));
        return true;
    };
    const double moments[] = {0.2, 0.35, 0.5, 0.65, 0.8};
    for (const bool forward : {true, false}) {
        for (const double t : moments) {
            for (const int extra : {0, 3}) {
                // The extra leaves are shown only at the middle of the turn, which adds one
                // "-leaves" picture per direction.
                if (extra && t != 0.5)
                    continue;
                QPainter painter(&f.target);
                Fixture::placeBook(painter);
                f.paintBackdrop(painter, true);
                // The new spread first, as the book paints it under the turn.
                painter.drawImage(leftPage, forward ? f.pages[2] : f.pages[0]);
                painter.drawImage(rightPage, forward ? f.pages[3] : f.pages[1]);
                // Forward passes the old left, old right and new left page; back passes the mirror
                // image, old right, old left and new right.
                if (forward)
                    book::paintSoftTurn(painter, leftPage, rightPage, true, t, f.pages[0],
                                        f.pages[1], f.pages[2], extra);
                else
                    book::paintSoftTurn(painter, leftPage, rightPage, false, t, f.pages[3],
                                        f.pages[2], f.pages[1], extra);
                // Ends painting before the image is saved and before the next painter opens on the
                // same target.
                painter.end();
                if (!save(QStringLiteral("soft-%1-%2%3")
                              .arg(forward ? QStringLiteral("forward") : QStringLiteral("back"))
                              .arg(int(t * 100))
                              .arg(extra ? QStringLiteral("-leaves") : QString())))
                    return false;
            }
        }
    }
    for (const double t : {0.15, 0.25, 0.4, 0.5, 0.6, 0.75, 0.9}) {
        QPainter painter(&f.target);
        Fixture::placeBook(painter);
        f.paintBackdrop(painter, false);
        painter.drawImage(rightPage, f.pages[1]);
        book::paintHardTurn(painter, frontCover, backCover, spineX, t, f.covers[0], f.inside);
        painter.end();
        if (!save(QStringLiteral("hard-%1").arg(int(t * 100))))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Lets the program run without a display, unless the caller chose a platform. It must come
    // before QGuiApplication, which reads the variable.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Looked for before the benchmark library sees the arguments, since it would reject --frames
    // as unknown.
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--frames=", 9) == 0)
            return writeFrames(QString::fromLocal8Bit(argv[i] + 9)) ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
