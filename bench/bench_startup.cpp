// Start-up of the real program against a bare Qt program that only opens a maximized
// window: the figure of the start-up line (start instant to window ready) and the wall time
// until that line arrives, on an empty profile and on a migrated one (the second start).
// Runs on the offscreen platform unless QUVENDA_BENCH_PLATFORM names another (xcb with
// DISPLAY set, say). Ends with the ratios, medians of the runs, on one line.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "support/ProgramStart.h"

#include <cstdio>
#include <map>
#include <string>

namespace {

struct Samples
{
    std::vector<double> reported;
    std::vector<double> wall;
};

std::map<std::string, Samples> &samples()
{
    static std::map<std::string, Samples> all;
    return all;
}

void measure(benchmark::State &state, const char *name, const QString &program, bool migrated)
{
    ProgramStart starts(migrated);
    if (migrated) // the first start migrates the profile: wait until its page is up
        starts.startOnce(program, true);
    Samples &kept = samples()[name];
    for (auto _ : state) {
        const ProgramStart::Times times = starts.startOnce(program, false);
        if (times.reportedMs < 0) {
            state.SkipWithError("no start-up line");
            return;
        }
        kept.reported.push_back(times.reportedMs);
        kept.wall.push_back(times.readyMs);
    }
    state.counters["window_ready_ms"] = ProgramStart::median(kept.reported);
    state.counters["until_line_ms"] = ProgramStart::median(kept.wall);
}

void BM_StartupQuvenda(benchmark::State &state)
{
    measure(state, "BM_StartupQuvenda", QStringLiteral(QUVENDA_BINARY), false);
}

void BM_StartupQuvendaMigrated(benchmark::State &state)
{
    measure(state, "BM_StartupQuvendaMigrated", QStringLiteral(QUVENDA_BINARY), true);
}

void BM_StartupBareWindow(benchmark::State &state)
{
    measure(state, "BM_StartupBareWindow", QStringLiteral(QUVENDA_BARE_WINDOW), false);
}

} // namespace

BENCHMARK(BM_StartupQuvenda)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StartupQuvendaMigrated)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StartupBareWindow)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto median = [](const char *name, bool wall) {
        const Samples &kept = samples()[name];
        return ProgramStart::median(wall ? kept.wall : kept.reported);
    };
    const double bare = median("BM_StartupBareWindow", false);
    const double bareWall = median("BM_StartupBareWindow", true);
    if (bare > 0 && bareWall > 0)
        std::printf("\nstart-up against the bare window: window ready %.2fx empty profile, %.2fx migrated "
                    "(%.0f / %.0f / %.0f ms, target <= 1.50x); wall to the line %.2fx, %.2fx\n",
                    median("BM_StartupQuvenda", false) / bare, median("BM_StartupQuvendaMigrated", false) / bare,
                    median("BM_StartupQuvenda", false), median("BM_StartupQuvendaMigrated", false), bare,
                    median("BM_StartupQuvenda", true) / bareWall, median("BM_StartupQuvendaMigrated", true) / bareWall);
    return 0;
}
