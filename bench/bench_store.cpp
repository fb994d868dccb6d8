// From a label call to the change being on disk: the shell sets the inputs,
// calls "addBookmark", and the store has been written (and synced) when the
// call returns. Each iteration adds a bookmark and deletes it again, so the
// list stays the same size; both calls write the store.
#include "book/bookmovie.h"
#include "movie/player.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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
    for (auto _ : state) {
        player.setVariable(QStringLiteral("inputPage"), QStringLiteral("45"));
        player.setVariable(QStringLiteral("inputContent"), QStringLiteral("夏季大三角"));
        player.callLabel(QStringLiteral("/"), QStringLiteral("addBookmark"));
        player.setVariable(QStringLiteral("index"), QStringLiteral("10"));
        player.callLabel(QStringLiteral("/"), QStringLiteral("deleteBookmark"));
    }
    state.SetItemsProcessed(state.iterations() * 2);
    state.counters["per_change_us"] = benchmark::Counter(
        double(state.iterations()) * 2, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(labelToDisk)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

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
