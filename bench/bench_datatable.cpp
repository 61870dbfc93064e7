// One DataTable page (10 to 100 rows, the total counted) over a 100,000-row table, against
// the same page and count done by raw prepared SQLite statements. The table's cost includes
// the store's query, the model reset and the column sizing of the visible rows.
#include "app/data/QueryBuilder.h"
#include "app/data/SqlitePragmas.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ListStore.h"
#include "support/TestDataDir.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <sqlite3.h>

#include <memory>

namespace {

constexpr int kRows = 100'000;

struct Fixture
{
    TestDataDir dir;
    std::unique_ptr<ListStore> store;
    std::unique_ptr<DataTable> table;

    Fixture()
    {
        const auto connection = QueryBuilder::open();
        connection->execute("CREATE TABLE items (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, sku TEXT, "
                            "is_active INTEGER NOT NULL DEFAULT 1, created_at TEXT, updated_at TEXT)",
                            {});
        QueryBuilder::transaction([](QueuedConnection &c) {
            for (int i = 1; i <= kRows; ++i)
                c.execute("INSERT INTO items (name, sku, is_active, created_at, updated_at) VALUES (?, ?, ?, ?, ?)",
                          {QString("Product %1").arg(i), QString("SKU%1").arg(i), i % 3 ? 1 : 0,
                           "2026-12-01 10:00:00", "2026-12-01 10:00:00"});
        });
        ListStore::Options options;
        options.table = "items";
        options.searchColumns = {"name", "sku"};
        store = std::make_unique<ListStore>(options);
        table = std::make_unique<DataTable>(store.get());
        table->addNameColumn("Name").addColumn("SKU", "sku").addColumn("Created", "created_at").addActiveColumn();
        table->resize(1200, 800);
        table->show();
    }

    // Made on first use and dropped by main while the application object still exists:
    // the table is a widget and must not outlive it.
    static std::unique_ptr<Fixture> &slot()
    {
        static std::unique_ptr<Fixture> fixture;
        return fixture;
    }
    static Fixture &instance()
    {
        if (!slot())
            slot() = std::make_unique<Fixture>();
        return *slot();
    }
};

// The same page and count straight through SQLite, for the ratio.
double rawPageMs(const QString &databasePath, int perPage, int page)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(databasePath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *rows = nullptr;
    sqlite3_stmt *count = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM items ORDER BY id DESC LIMIT ? OFFSET ?", -1, &rows, nullptr);
    sqlite3_prepare_v2(db, "SELECT COUNT(*) AS count FROM items", -1, &count, nullptr);
    constexpr int kRuns = 50;
    QElapsedTimer clock;
    clock.start();
    for (int run = 0; run < kRuns; ++run) {
        sqlite3_bind_int(rows, 1, perPage);
        sqlite3_bind_int(rows, 2, (page - 1) * perPage);
        while (sqlite3_step(rows) == SQLITE_ROW) {
            for (int column = 0; column < sqlite3_column_count(rows); ++column)
                benchmark::DoNotOptimize(sqlite3_column_text(rows, column));
        }
        sqlite3_reset(rows);
        sqlite3_step(count);
        benchmark::DoNotOptimize(sqlite3_column_int64(count, 0));
        sqlite3_reset(count);
    }
    const double ms = clock.nsecsElapsed() / 1e6 / kRuns;
    sqlite3_finalize(rows);
    sqlite3_finalize(count);
    sqlite3_close(db);
    return ms;
}

// The summary line's figures: a page of 100 rows, the table's time and the bare query's.
std::pair<double, double> &hundredRows()
{
    static std::pair<double, double> figures{0, 0};
    return figures;
}

void BM_DataTablePage(benchmark::State &state)
{
    Fixture &fixture = Fixture::instance();
    const int perPage = int(state.range(0));
    const int page = int(state.range(1));
    QElapsedTimer clock;
    qint64 totalNs = 0;
    qint64 runs = 0;
    for (auto _ : state) {
        fixture.store->setPerPage(perPage);
        fixture.store->setFirst(qint64(page - 1) * perPage);
        clock.start();
        fixture.table->load(false);
        totalNs += clock.nsecsElapsed();
        ++runs;
    }
    const double tableMs = totalNs / 1e6 / double(qMax<qint64>(1, runs));
    const double rawMs = rawPageMs(fixture.dir.databasePath(), perPage, page);
    state.counters["table_ms"] = tableMs;
    state.counters["raw_ms"] = rawMs;
    state.counters["ratio"] = rawMs > 0 ? tableMs / rawMs : 0;
    if (perPage == 100 && page == 1)
        hundredRows() = {tableMs, rawMs};
    if (fixture.store->total().value_or(0) != kRows)
        state.SkipWithError("wrong total");
}
BENCHMARK(BM_DataTablePage)
    ->Args({10, 1})
    ->Args({100, 1})
    ->Args({10, 5000})
    ->Args({100, 500})
    ->Unit(benchmark::kMillisecond);

// A keyword filter has to scan the table; measured for reference.
void BM_DataTableSearch(benchmark::State &state)
{
    Fixture &fixture = Fixture::instance();
    for (auto _ : state) {
        fixture.store->setSearch("Product 4242");
        fixture.table->load(true);
    }
    fixture.store->setSearch(QString());
}
BENCHMARK(BM_DataTableSearch)->Unit(benchmark::kMillisecond);

// The total of a list page, a full count of the 100,000 rows, on the application's
// connection with SQLite's default page cache (2,000 KiB), with the one the data store sets
// (kSqliteCacheKiB) and with 32 MiB. Pages that do not fit the cache are read again on every
// count.
void BM_CountWithPageCache(benchmark::State &state)
{
    Fixture::instance();
    const auto connection = QueryBuilder::open();
    connection->execute(QStringLiteral("PRAGMA cache_size = -%1").arg(state.range(0)));
    QueryBuilder::table("items").count(); // warm what fits
    for (auto _ : state)
        benchmark::DoNotOptimize(QueryBuilder::table("items").count());
    connection->execute(QStringLiteral("PRAGMA cache_size = -%1").arg(kSqliteCacheKiB));
    state.counters["cache_KiB"] = double(state.range(0));
}
BENCHMARK(BM_CountWithPageCache)->Arg(2000)->Arg(kSqliteCacheKiB)->Arg(32 * 1024)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto [table, raw] = hundredRows();
    if (raw > 0)
        std::printf("\na page of 100 rows over %d: %.2f ms, bare query %.2f ms, ratio %.2fx (target under 5 ms)\n",
                    kRows, table, raw, table / raw);
    Fixture::slot().reset();
    return 0;
}
