// Launch to the first painted frame: the real program's first page (registration on an
// empty profile, the same page again on the migrated profile of a second start) against
// the bare window's first frame, by the wall clock from the launch to the line each writes
// when it has painted. On the offscreen platform unless QUVENDA_BENCH_PLATFORM names another.
// Ends with the ratios, medians of the runs, on one line.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "support/ProgramStart.h"

#include <cstdio>
#include <map>
#include <string>

namespace {

std::map<std::string, std::vector<double>> &samples()
{
    static std::map<std::string, std::vector<double>> all;
    return all;
}

void measure(benchmark::State &state, const char *name, const QString &program, bool migrated)
{
    ProgramStart starts(migrated);
    if (migrated)
        starts.startOnce(program, true);
    std::vector<double> &kept = samples()[name];
    for (auto _ : state) {
        const ProgramStart::Times times = starts.startOnce(program, true);
        if (times.paintedMs < 0) {
            state.SkipWithError("no first-paint line");
            return;
        }
        kept.push_back(times.paintedMs);
        state.SetIterationTime(times.paintedMs / 1000.0);
    }
    state.counters["first_paint_ms"] = ProgramStart::median(kept);
}

void BM_FirstPaintQuvenda(benchmark::State &state)
{
    measure(state, "BM_FirstPaintQuvenda", QStringLiteral(QUVENDA_BINARY), false);
}

void BM_FirstPaintQuvendaMigrated(benchmark::State &state)
{
    measure(state, "BM_FirstPaintQuvendaMigrated", QStringLiteral(QUVENDA_BINARY), true);
}

void BM_FirstPaintBareWindow(benchmark::State &state)
{
    measure(state, "BM_FirstPaintBareWindow", QStringLiteral(QUVENDA_BARE_WINDOW), false);
}

} // namespace

BENCHMARK(BM_FirstPaintQuvenda)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FirstPaintQuvendaMigrated)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FirstPaintBareWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto median = [](const char *name) { return ProgramStart::median(samples()[name]); };
    const double bare = median("BM_FirstPaintBareWindow");
    if (bare > 0)
        std::printf("\nlaunch to the first painted page against the bare window's first frame: %.2fx empty profile, "
                    "%.2fx migrated (%.0f / %.0f / %.0f ms, target under 1000 ms)\n",
                    median("BM_FirstPaintQuvenda") / bare, median("BM_FirstPaintQuvendaMigrated") / bare,
                    median("BM_FirstPaintQuvenda"), median("BM_FirstPaintQuvendaMigrated"), bare);
    return 0;
}
