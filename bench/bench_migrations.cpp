// A first start: a fresh database migrated from nothing to the last migration, as the
// boot does it (shared connection, WAL, one transaction per migration).
#include "app/data/MigrationRunner.h"
#include "app/data/QueryBuilder.h"
#include "support/TestDataDir.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

double lastMs = 0;

void BM_MigrateFreshDatabase(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = std::make_unique<TestDataDir>();
        state.ResumeTiming();
        MigrationRunner::migrate();
        state.PauseTiming();
        dir.reset(); // closes the connection and removes the files
        state.ResumeTiming();
    }
}

BENCHMARK(BM_MigrateFreshDatabase)->Unit(benchmark::kMillisecond)->MinTime(2.0);

class TimeReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            lastMs = run.GetAdjustedRealTime();
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\nfresh database to the last migration: %.1f ms (target < 200 ms)\n", lastMs);
    return 0;
}
