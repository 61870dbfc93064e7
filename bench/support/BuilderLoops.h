#pragma once

#include "app/data/QueryBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdio>

// The query builder's side of the builder-against-raw benchmarks, on a table
// items (id, name, price). The loops stay functions of their own, so a profiler can count
// each side's instructions (valgrind --tool=callgrind --toggle-collect='*Selects*').
namespace builderloops {

// `rows` single-row inserts in one transaction.
[[gnu::noinline]] inline void builderInserts(int rows)
{
    QueryBuilder::transaction([rows](QueuedConnection &) {
        for (int i = 0; i < rows; ++i)
            QueryBuilder::table(QStringLiteral("items"))
                .insert({{QStringLiteral("name"), QStringLiteral("product")}, {QStringLiteral("price"), i * 0.5}});
    });
}

// Point selects of ids 1..rows.
[[gnu::noinline]] inline void builderSelects(int rows)
{
    double sum = 0;
    for (int i = 1; i <= rows; ++i) {
        const SqlRows found = QueryBuilder::table(QStringLiteral("items")).findById(i);
        sum += found.first().toDouble(QStringLiteral("price"));
    }
    benchmark::DoNotOptimize(sum);
}

// The summary line: builder time over raw time for inserts and for point selects.
inline void printRatios(const char *engine, double builderInsert, double rawInsert, double builderSelect,
                        double rawSelect)
{
    if (rawInsert > 0 && rawSelect > 0)
        std::printf("\n%s builder/raw: inserts %.2fx, point selects %.2fx (target <= 1.30x)\n", engine,
                    builderInsert / rawInsert, builderSelect / rawSelect);
}

} // namespace builderloops
