// A first start: a fresh database migrated from nothing to the last migration, as the
// boot does it (shared connection, WAL, one transaction per migration).
#include "app/data/MigrationRunner.h"
#include "app/data/QueryBuilder.h"
#include "support/TestDataDir.h"

#include <QCoreApplication>

#include "support/RunTimes.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {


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


} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    RunTimes times;
    times.runAll(argc, argv);
    std::printf("\nfresh database to the last migration: %.1f ms (target < 200 ms)\n",
                times.of("BM_MigrateFreshDatabase"));
    return 0;
}
