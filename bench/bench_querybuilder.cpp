// Query builder against raw prepared SQLite statements: 10,000 single-row inserts in one
// transaction and 10,000 point selects by id. Prints the builder/raw ratio of each, from the
// medians of 15 runs of every side taken in random order (see RunTimes::runInterleaved).
// The raw side does the least any Qt caller must: its texts come from and go to QString.
#include "app/data/QueryBuilder.h"
#include "support/TestDataDir.h"

#include <QCoreApplication>

#include "support/BuilderLoops.h"
#include "support/RunTimes.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kRows = 10'000;

// Dropping the table first gives every insert run an empty one, whose ids start again at 1. The
// selects depend on that, as they ask for ids 1 to kRows.
void createTable(sqlite3 *db)
{
    sqlite3_exec(db, "DROP TABLE IF EXISTS items; CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, price REAL)",
                 nullptr, nullptr, nullptr);
}

// --- raw ---------------------------------------------------------------------------------

struct RawDb
{
    TestDataDir dir;
    sqlite3 *db = nullptr;
    RawDb()
    {
        sqlite3_open((dir.configDir() + "/raw.db").toUtf8().constData(), &db);
        // Set before any transaction begins: SQLite ignores a change of foreign_keys inside one.
        sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
        createTable(db);
    }
    // The destructor body runs before the members are destroyed, so the database is closed while
    // its folder still exists.
    ~RawDb() { sqlite3_close(db); }
};

[[gnu::noinline]] void rawInserts(RawDb &raw)
{
    sqlite3_stmt *insert = nullptr;
    sqlite3_exec(raw.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    // Prepared inside the timed function, so each run pays for one prepare spread over 10,000
    // rows.
    sqlite3_prepare_v3(raw.db, "INSERT INTO items (name, price) VALUES (?, ?)", -1, SQLITE_PREPARE_PERSISTENT, &insert,
                       nullptr);
    const QString name = QStringLiteral("product");
    for (int i = 0; i < kRows; ++i) {
        // Converted anew for each row although the name stays the same, because this conversion is
        // part of the cost being compared. Moving it out of the loop would flatter the raw side.
        const QByteArray text = name.toUtf8();
        sqlite3_bind_text(insert, 1, text.constData(), int(text.size()), SQLITE_STATIC);
        sqlite3_bind_double(insert, 2, i * 0.5);
        sqlite3_step(insert);
        sqlite3_reset(insert); // before `text` goes
    }
    sqlite3_finalize(insert);
    sqlite3_exec(raw.db, "COMMIT", nullptr, nullptr, nullptr);
}

[[gnu::noinline]] void rawSelects(RawDb &raw)
{
    sqlite3_stmt *select = nullptr;
    sqlite3_prepare_v3(raw.db, "SELECT * FROM items WHERE id = ? LIMIT 1", -1, SQLITE_PREPARE_PERSISTENT, &select,
                       nullptr);
    // Adding the numbers up and handing over the sum keeps the compiler from dropping the column
    // reads.
    double sum = 0;
    for (int i = 1; i <= kRows; ++i) {
        sqlite3_bind_int64(select, 1, i);
        if (sqlite3_step(select) == SQLITE_ROW) {
            // Read every column, as the builder's rows do.
            sum += double(sqlite3_column_int64(select, 0));
            const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(select, 1)),
                                                   sqlite3_column_bytes(select, 1));
            benchmark::DoNotOptimize(name);
            sum += sqlite3_column_double(select, 2);
        }
        // Ends the row's read; the next bind would be refused without it.
        sqlite3_reset(select);
    }
    sqlite3_finalize(select);
    benchmark::DoNotOptimize(sum);
}

void BM_RawInsert(benchmark::State &state)
{
    RawDb raw;
    for (auto _ : state) {
        // Recreating the table is left out of the time, here and on the builder side, so the
        // figures hold the inserts alone.
        state.PauseTiming();
        createTable(raw.db);
        state.ResumeTiming();
        rawInserts(raw);
    }
}

void BM_BuilderInsert(benchmark::State &state)
{
    TestDataDir dir;
    auto db = QueryBuilder::open();
    for (auto _ : state) {
        state.PauseTiming();
        db->runScript("DROP TABLE IF EXISTS items; CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, price REAL)");
        state.ResumeTiming();
        builderloops::builderInserts(kRows);
    }
}

void BM_RawSelect(benchmark::State &state)
{
    RawDb raw;
    // Filled once before the loop; the selects change nothing, so every iteration reads the same
    // 10,000 rows.
    rawInserts(raw);
    for (auto _ : state)
        rawSelects(raw);
}

void BM_BuilderSelect(benchmark::State &state)
{
    TestDataDir dir;
    // The folder is new, so there is no older table to drop.
    QueryBuilder::open()->runScript("CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, price REAL)");
    builderloops::builderInserts(kRows);
    for (auto _ : state)
        builderloops::builderSelects(kRows);
}

// At 0.15 s or more a run, 15 runs of the four benchmarks take at least 9 seconds. Keep the four
// values equal, so that both sides are measured alike.
BENCHMARK(BM_RawInsert)->Unit(benchmark::kMillisecond)->MinTime(0.15);
BENCHMARK(BM_BuilderInsert)->Unit(benchmark::kMillisecond)->MinTime(0.15);
BENCHMARK(BM_RawSelect)->Unit(benchmark::kMillisecond)->MinTime(0.15);
BENCHMARK(BM_BuilderSelect)->Unit(benchmark::kMillisecond)->MinTime(0.15);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    RunTimes times;
    times.runInterleaved(argc, argv, 15);
    // The builder's time goes before the raw one in each pair. All four are plain numbers, so a
    // swap would compile and turn the ratio upside down.
    builderloops::printRatios("SQLite", times.of("BM_BuilderInsert"), times.of("BM_RawInsert"),
                              times.of("BM_BuilderSelect"), times.of("BM_RawSelect"));
    return 0;
}
