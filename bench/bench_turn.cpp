// SPDX-License-Identifier: MIT
// The frame time of a page turn painted at 1920 x 1080, as the player widget
// paints it: what changed of the stage into a full-screen image, at phases
// spread over the turn, on the real book's pages. Reports the median and the
// 99th percentile of single frames. With BENCH_SLOW set, every frame over 8 ms
// is named by its tick and repaint, to tell where the slow ones fall; the
// first frame of every turn is reported apart. With
// BENCH_WHOLE set, every frame is painted whole, as the widget once did.
#include "book/allbook.h"
#include "book/bookmovie.h"
#include "movie/keycodes.h"
#include "movie/player.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

struct Book
{
    QTemporaryDir dir;
    movie::Player player;
    bool ok = false;
    explicit Book(bool open = true)
    {
        book::registerBookRuntime();
        player.setStoreDirectory(dir.filePath(QStringLiteral("stores")));
        ok = player.loadMovie(QStringLiteral(BOOK_MOVIE));
        if (!ok || !open)
            return;
        player.keyPress(movie::keycode::Right); // open the cover
        player.step(12);
    }
    book::AllBook *allBook() { return static_cast<book::BookMovie *>(player.level(0))->allBook(); }
};

// A full-screen window's picture, painted as the player widget paints it:
// what changed into the kept frame, then that part of the frame onto the
// screen.
struct Screen
{
    QImage image {1920, 1080, QImage::Format_ARGB32_Premultiplied};
    QImage frame {image.size(), QImage::Format_RGB32};
    double paintedPixels = 0; // over every paint, for the share painted
    int paints = 0;
    void paint(movie::Player &player)
    {
        static const bool whole = qEnvironmentVariableIsSet("BENCH_WHOLE");
        if (whole) {
            player.paintInto(frame, QSizeF(image.size()));
            QPainter painter(&image);
            painter.drawImage(0, 0, frame);
            return;
        }
        const QRegion changed = player.paintChanges(frame, QSizeF(image.size()));
        ++paints;
        for (const QRect &r : changed)
            paintedPixels += double(r.width()) * r.height();
        if (changed.isEmpty())
            return;
        QPainter painter(&image);
        painter.setClipRegion(changed);
        painter.drawImage(0, 0, frame);
    }
};

void turnFrames(benchmark::State &state)
{
    Book book;
    if (!book.ok) {
        state.SkipWithError("the book movie does not load");
        return;
    }
    Screen screen;
    auto paint = [&] {
        screen.paint(book.player);
    };
    paint(); // decode the open spread once, as the reader's first look does
    book.player.runIdleJobs();
    std::vector<double> frames;
    std::vector<double> firsts; // the first frame of each turn
    int spread = 3;
    for (auto _ : state) {
        state.PauseTiming();
        book.allBook()->jumpTo(spread);
        book.player.drain();
        spread = spread >= 25 ? 3 : spread + 1;
        state.ResumeTiming();
        // Eight logical frames, each painted four times a quarter frame apart
        // (as a 32 Hz display would) while the logic advances at 8 per second.
        const double quarter = book.player.clock().frameInterval() / 4;
        for (int tick = 0; tick < 7; ++tick) {
            for (int sub = 0; sub < 4; ++sub) {
                QElapsedTimer t;
                t.start();
                paint();
                frames.push_back(t.nsecsElapsed() / 1e6);
                if (tick == 0 && sub == 0)
                    firsts.push_back(frames.back());
                if (qEnvironmentVariableIsSet("BENCH_SLOW") && frames.back() > 8)
                    fprintf(stderr, "slow: tick %d sub %d %.1f ms\n", tick, sub, frames.back());
                book.player.advanceTime(quarter);
            }
        }
        state.PauseTiming();
        book.player.step(3);
        book.player.runIdleJobs(); // the neighbours are made ready between turns
        state.ResumeTiming();
    }
    std::sort(frames.begin(), frames.end());
    if (!frames.empty()) {
        state.counters["frame_median_ms"] = frames[frames.size() / 2];
        state.counters["frame_p99_ms"]
            = frames[std::min(frames.size() - 1, size_t(frames.size() * 0.99))];
        state.counters["frames"] = double(frames.size());
        std::sort(firsts.begin(), firsts.end());
        state.counters["first_median_ms"] = firsts[firsts.size() / 2];
        state.counters["first_max_ms"] = firsts.back();
        state.counters["painted_share"]
            = screen.paintedPixels / std::max(1, screen.paints) / (1920.0 * 1080.0);
    }
}
BENCHMARK(turnFrames)->Unit(benchmark::kMillisecond)->Iterations(46);

// The first frame of opening the front cover, the dearest first frame of
// all: the page bar comes in and the book moves down below it.
void openCoverFirstFrame(benchmark::State &state)
{
    double painted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto book = std::make_unique<Book>(false);
        if (!book->ok) {
            state.SkipWithError("the book movie does not load");
            return;
        }
        Screen screen;
        screen.paint(book->player);
        book->player.runIdleJobs();
        screen.paint(book->player);
        // The key comes halfway between two of the movie's frames.
        book->player.advanceTime(book->player.clock().frameInterval() / 2);
        book->player.keyPress(movie::keycode::Right);
        book->player.keyRelease(movie::keycode::Right);
        const double before = screen.paintedPixels;
        state.ResumeTiming();
        screen.paint(book->player);
        state.PauseTiming();
        painted = screen.paintedPixels - before;
        book.reset();
        state.ResumeTiming();
    }
    state.counters["painted_pixels"] = painted;
}
BENCHMARK(openCoverFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(30);

// The first frame of a turn after the reader has read the spread for a
// while. With the argument 0 the painting threads have been let go in the
// pause, as the thread pool does after half a minute by default; with 1 they
// were kept, as the program keeps them. The pause itself is cut short.
void firstFrameAfterAPause(benchmark::State &state)
{
    const bool kept = state.range(0) != 0;
    QThreadPool *pool = QThreadPool::globalInstance();
    const int expiry = pool->expiryTimeout();
    Book book;
    if (!book.ok) {
        state.SkipWithError("the book movie does not load");
        return;
    }
    Screen screen;
    int spread = 3;
    std::vector<double> firsts;
    for (auto _ : state) {
        state.PauseTiming();
        book.allBook()->jumpTo(spread);
        book.player.drain();
        spread = spread >= 25 ? 3 : spread + 1;
        screen.paint(book.player);
        book.player.runIdleJobs();
        // Long enough for idle threads to be let go at the shortest expiry.
        pool->setExpiryTimeout(kept ? -1 : 0);
        QThread::msleep(60);
        book.player.advanceTime(book.player.clock().frameInterval() / 2);
        book.player.keyPress(movie::keycode::Right);
        book.player.keyRelease(movie::keycode::Right);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        screen.paint(book.player);
        firsts.push_back(t.nsecsElapsed() / 1e6);
        state.PauseTiming();
        book.player.step(12);
        state.ResumeTiming();
    }
    pool->setExpiryTimeout(expiry);
    std::sort(firsts.begin(), firsts.end());
    if (!firsts.empty()) {
        state.counters["first_median_ms"] = firsts[firsts.size() / 2];
        state.counters["first_max_ms"] = firsts.back();
    }
}
BENCHMARK(firstFrameAfterAPause)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(23);

// An open spread with nothing moving, for comparison: the cost of the
// stage itself.
void stillFrames(benchmark::State &state)
{
    Book book;
    if (!book.ok) {
        state.SkipWithError("the book movie does not load");
        return;
    }
    Screen screen;
    for (auto _ : state)
        screen.paint(book.player);
}
BENCHMARK(stillFrames)->Unit(benchmark::kMillisecond);

// The single view at its largest zoom step, scrolled by the held button one
// step per frame from the top of the page to its foot and back, painted at
// 1920 x 1080 after every step.
void scrollFrames(benchmark::State &state)
{
    Book book;
    if (!book.ok) {
        state.SkipWithError("the book movie does not load");
        return;
    }
    book.player.callLabel(QStringLiteral("/"), QStringLiteral("singleRight"));
    for (int i = 0; i < 3; ++i)
        book.player.callLabel(QStringLiteral("/"), QStringLiteral("singleZoomIn"));
    Screen screen;
    auto paint = [&] {
        screen.paint(book.player);
    };
    paint();
    std::vector<double> frames;
    for (auto _ : state) {
        for (int code : {movie::keycode::Down, movie::keycode::Up}) {
            for (int i = 0; i < 6; ++i) {
                book.player.keyPress(code);
                QElapsedTimer t;
                t.start();
                paint();
                frames.push_back(t.nsecsElapsed() / 1e6);
            }
        }
    }
    std::sort(frames.begin(), frames.end());
    if (!frames.empty()) {
        state.counters["frame_median_ms"] = frames[frames.size() / 2];
        state.counters["frame_p99_ms"]
            = frames[std::min(frames.size() - 1, size_t(frames.size() * 0.99))];
    }
}
BENCHMARK(scrollFrames)->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
