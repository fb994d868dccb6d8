// SPDX-License-Identifier: MIT
// From a label call to the change being on disk: the shell sets the inputs,
// calls "addBookmark", and the store has been written (and synced) when the
// call returns. Each iteration adds a bookmark and deletes it again, so the
// list stays the same size; both calls write the store.
#include "book/bookmovie.h"
#include "book/store.h"
#include "movie/localstore.h"
#include "movie/player.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

void labelToDisk(benchmark::State &state)
{
    QTemporaryDir dir;
    book::registerBookRuntime();
    movie::Player player;
    player.setStoreDirectory(dir.filePath(QStringLiteral("stores")));
    if (!player.loadMovie(QStringLiteral(BOOK_MOVIE))) {
        state.SkipWithError("the book movie does not load");
        return;
    }
    // A list of a realistic size around the one that changes.
    for (int page = 2; page <= 30; page += 3) {
        player.setVariable(QStringLiteral("inputPage"), QString::number(page));
        player.setVariable(QStringLiteral("inputContent"), QStringLiteral("獵戶座的腰帶"));
        player.callLabel(QStringLiteral("/"), QStringLiteral("addBookmark"));
    }
    // The time is the wall clock's: most of a change is waiting for the disk.
    std::chrono::steady_clock::duration spent {};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        player.setVariable(QStringLiteral("inputPage"), QStringLiteral("45"));
        player.setVariable(QStringLiteral("inputContent"), QStringLiteral("夏季大三角"));
        player.callLabel(QStringLiteral("/"), QStringLiteral("addBookmark"));
        player.setVariable(QStringLiteral("index"), QStringLiteral("10"));
        player.callLabel(QStringLiteral("/"), QStringLiteral("deleteBookmark"));
        spent += std::chrono::steady_clock::now() - start;
    }
    state.SetItemsProcessed(state.iterations() * 2);
    state.counters["per_change_us"]
        = std::chrono::duration<double, std::micro>(spent).count() / double(state.iterations() * 2);
}
BENCHMARK(labelToDisk)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// A note store of 10 to 10,000 notes, far past the one per page the book
// keeps, to show that a change costs in proportion to the list: the steps
// of the labels "addNote" and then "deleteNote" on the lists and the store
// themselves (the list as it was, the change, the sort, the store written
// and synced), one change in the middle of the list. With synced:0 the
// store's text is made but not written, which leaves what the lists and
// their text cost.
void noteStoreAddDelete(benchmark::State &state)
{
    QTemporaryDir dir;
    const int n = int(state.range(0));
    const bool synced = state.range(1) != 0;
    QJsonArray stored;
    for (int i = 0; i < n; ++i)
        stored.append(QJsonObject {{QStringLiteral("page"), QString::number(2 * i + 1)},
                                   {QStringLiteral("content"), QStringLiteral("星%1").arg(i)}});
    movie::LocalStore store(dir.path(), QStringLiteral("n_scaling"));
    book::NoteList notes;
    notes.fromJson(QJsonObject {{QStringLiteral("counter"), n}, {QStringLiteral("notes"), stored}});
    const QString page = QString::number(n / 2 * 2);
    for (auto _ : state) {
        QJsonObject before = notes.toJson();
        const int added = notes.addNote(page, QStringLiteral("夏季大三角"));
        notes.sorting();
        store.setValue(QStringLiteral("note"), notes.toJson(), notes.storedText());
        const bool addWritten = !synced || store.flush();

        const int position = notes.search(page);
        before = notes.toJson();
        notes.sorting();
        notes.removeAt(position);
        store.setValue(QStringLiteral("note"), notes.toJson(), notes.storedText());
        const bool deleteWritten = !synced || store.flush();
        if (added != -1 || position < 0 || !addWritten || !deleteWritten) {
            state.SkipWithError("the change did not go through");
            return;
        }
        benchmark::DoNotOptimize(before);
    }
}
BENCHMARK(noteStoreAddDelete)
    ->ArgsProduct({{10, 100, 1000, 10000}, {1, 0}})
    ->ArgNames({"notes", "synced"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Reading the same stores back, as every return to the first frame does.
void noteStoreLoad(benchmark::State &state)
{
    QTemporaryDir dir;
    const int n = int(state.range(0));
    {
        QJsonArray stored;
        for (int i = 0; i < n; ++i)
            stored.append(QJsonObject {{QStringLiteral("page"), QString::number(2 * i + 1)},
                                       {QStringLiteral("content"), QStringLiteral("星%1").arg(i)}});
        movie::LocalStore store(dir.path(), QStringLiteral("n_scaling"));
        store.setValue(
            QStringLiteral("note"),
            QJsonObject {{QStringLiteral("counter"), n}, {QStringLiteral("notes"), stored}});
        if (!store.flush()) {
            state.SkipWithError("the store cannot be written");
            return;
        }
    }
    for (auto _ : state) {
        movie::LocalStore store(dir.path(), QStringLiteral("n_scaling"));
        book::NoteList notes;
        notes.fromJson(store.value(QStringLiteral("note")).toObject());
        if (notes.counter() != n) {
            state.SkipWithError("the store does not read back");
            return;
        }
    }
}
BENCHMARK(noteStoreLoad)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->ArgName("notes")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Each run starts the book on the stored text, then adds one entry through the label.
void addToStoredText(benchmark::State &state, const QString &stores, const QString &fileName,
                     const QByteArray &store, const QString &label)
{
    const QString path = QDir(stores).filePath(fileName);
    for (auto _ : state) {
        state.PauseTiming();
        for (const QString &name : QDir(stores).entryList(QDir::Files))
            QFile::remove(QDir(stores).filePath(name));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(store);
        f.close();
        state.ResumeTiming();
        movie::Player player;
        player.setStoreDirectory(stores);
        if (!player.loadMovie(QStringLiteral(BOOK_MOVIE))) {
            state.SkipWithError("the book movie does not load");
            return;
        }
        player.setVariable(QStringLiteral("inputPage"), QStringLiteral("1"));
        player.setVariable(QStringLiteral("inputContent"), QStringLiteral("天狼星"));
        player.callLabel(QStringLiteral("/"), label);
    }
}

// A store from elsewhere with far more bookmarks than the book keeps, some on
// the same page: from the start of the book to the first bookmark added.
void oversizedStore(benchmark::State &state)
{
    QTemporaryDir dir;
    book::registerBookRuntime();
    const QString stores = dir.filePath(QStringLiteral("stores"));
    QDir().mkpath(stores);
    QJsonArray pages, titles;
    for (int i = 0; i < state.range(0); ++i) {
        pages.append(48 - i % 47);
        titles.append(QStringLiteral("星%1").arg(i));
    }
    const QByteArray store
        = QJsonDocument(QJsonObject {{QStringLiteral("bookmark"),
                                      QJsonObject {{QStringLiteral("counter"), int(state.range(0))},
                                                   {QStringLiteral("page"), pages},
                                                   {QStringLiteral("markNote"), titles}}}})
              .toJson();
    addToStoredText(state, stores, QStringLiteral("b_B19980712007.json"), store,
                    QStringLiteral("addBookmark"));
}
BENCHMARK(oversizedStore)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same for notes, which have no limit of their own: one per page, and
// a hand-made store may hold many for the same pages.
void oversizedNoteStore(benchmark::State &state)
{
    QTemporaryDir dir;
    book::registerBookRuntime();
    const QString stores = dir.filePath(QStringLiteral("stores"));
    QDir().mkpath(stores);
    QJsonArray notes;
    for (int i = 0; i < state.range(0); ++i)
        notes.append(QJsonObject {{QStringLiteral("page"), QString::number(48 - i % 47)},
                                  {QStringLiteral("content"), QStringLiteral("星%1").arg(i)}});
    const QByteArray store
        = QJsonDocument(QJsonObject {{QStringLiteral("note"),
                                      QJsonObject {{QStringLiteral("counter"), int(state.range(0))},
                                                   {QStringLiteral("notes"), notes}}}})
              .toJson();
    addToStoredText(state, stores, QStringLiteral("n_B19980712007.json"), store,
                    QStringLiteral("addNote"));
}
BENCHMARK(oversizedNoteStore)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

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
