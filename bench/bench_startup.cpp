// Start-up of the real program against a bare Qt program that only opens a maximized
// window: the figure of the start-up line (start instant to window ready) and the wall time
// until that line arrives, on an empty profile and on a migrated one (the second start).
// Then a signed-in shop with a year of documents (the shared year file, built when missing)
// against a signed-in shop with none, in interleaved pairs: the wall time to the first
// painted page (the home page with its placeholders) and to its first figures.
// Runs on the offscreen platform unless QUVENDA_BENCH_PLATFORM names another (xcb with
// DISPLAY set, say). Ends with the ratios, medians of the runs.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "support/ProgramStart.h"
#include "support/YearDataset.h"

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

// One start of each signed-in shop a turn, the order swapped every turn.
void BM_StartupSignedInYear(benchmark::State &state)
{
    ProgramStart empty(true), year(true);
    const QString helper = QStringLiteral(QUVENDA_SIGN_IN);
    const QString file = YearDataset::ensure(YearDataset::yearPath());
    if (!empty.prepare(helper, {}) || !year.prepare(helper, {file})) {
        state.SkipWithError("the signed-in profiles could not be prepared");
        return;
    }
    const QString program = QStringLiteral(QUVENDA_BINARY);
    empty.startOnce(program, true, true); // warm starts, as a shop's own
    year.startOnce(program, true, true);
    Samples &emptyKept = samples()["signed-in empty"];
    Samples &yearKept = samples()["signed-in year"];
    int turn = 0;
    for (auto _ : state) {
        ProgramStart *order[2] = {&empty, &year};
        if (turn++ % 2)
            std::swap(order[0], order[1]);
        for (ProgramStart *start : order) {
            const ProgramStart::Times times = start->startOnce(program, true, true);
            if (times.paintedMs < 0 || times.figuresMs < 0) {
                state.SkipWithError("no first paint or no figures");
                return;
            }
            Samples &kept = start == &empty ? emptyKept : yearKept;
            kept.reported.push_back(times.paintedMs);
            kept.wall.push_back(times.figuresMs - times.paintedMs);
        }
    }
    state.counters["empty_painted_ms"] = ProgramStart::median(emptyKept.reported);
    state.counters["year_painted_ms"] = ProgramStart::median(yearKept.reported);
    state.counters["year_figures_after_ms"] = ProgramStart::median(yearKept.wall);
}

void BM_StartupBareWindow(benchmark::State &state)
{
    measure(state, "BM_StartupBareWindow", QStringLiteral(QUVENDA_BARE_WINDOW), false);
}

} // namespace

BENCHMARK(BM_StartupQuvenda)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StartupQuvendaMigrated)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StartupBareWindow)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StartupSignedInYear)->Unit(benchmark::kMillisecond)->Iterations(7);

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
    const Samples &empty = samples()["signed-in empty"];
    const Samples &year = samples()["signed-in year"];
    if (!empty.reported.empty() && !year.reported.empty()) {
        const double emptyPaint = ProgramStart::median(empty.reported), yearPaint = ProgramStart::median(year.reported);
        std::printf("signed-in start to the first painted page: a year of documents %.0f ms, none %.0f ms: %.2fx "
                    "(target <= 1.50x); the year's figures %.0f ms after the paint (target <= 300 ms); medians of %zu "
                    "interleaved pairs\n",
                    yearPaint, emptyPaint, yearPaint / emptyPaint, ProgramStart::median(year.wall), year.reported.size());
    }
    return 0;
}
