// Backup and restore of a shop with 1,000,000 rows (products, sales, sale lines, stock
// movements), against raw SQLite reading every row and writing every row back; with the
// peak resident memory of each operation.
#include "app/backups/BackupOperations.h"
#include "app/backups/LocalBackupStorage.h"
#include "app/data/MigrationRunner.h"
#include "app/data/QueryBuilder.h"
#include "support/TestDataDir.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "support/RunTimes.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Fills a fresh data directory with a million generated rows, then times one backup and one
// restore beside the same bulk of reading and writing done through the bare SQLite C API. The
// benchmarks lean on each other: the backup leaves its name, size and peak memory in these
// variables, the restore reads the name, and main prints the figures after the runs. The raw
// benchmarks open their own connections to the same database file, so the ratios compare work on
// one shop.
std::unique_ptr<TestDataDir> dir;
QString backupName;
long backupPeakKb = 0;
long restorePeakKb = 0;
qint64 backupBytes = 0;

// Writing 5 to clear_refs makes Linux lower VmHWM to the memory resident now, so a later peakKb()
// covers the operation and not the filling of the shop before it.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The kernel's line looks like "VmHWM:   204800 kB": substr(6) cuts the label, stol skips the
// blanks and stops at the unit, giving 204800, which main prints as 200 MB. Without such a line
// the result is 0.
long peakKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// The four inserts add 10,000 + 190,000 + 500,000 + 300,000 rows, a million in all, in one
// transaction. Products and sales go in before the lines and movements that refer to them.
void fillShop()
{
    auto db = QueryBuilder::open();
    QueryBuilder::transaction([](QueuedConnection &c) {
        // Gives the opening of a statement whose table s holds x = 1 to n; each caller appends its
        // own INSERT ... SELECT FROM s.
        const auto series = [](int n) {
            return QStringLiteral("WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s WHERE x < %1) ").arg(n);
        };
        c.execute(series(10000) + "INSERT INTO products (name, sku, sale_price, cost_price) SELECT 'منتج ' || x, 'SKU-' || x, x * 1.25, x * 0.75 FROM s");
        c.execute(series(190000) + "INSERT INTO sales (invoice_number, cashier_name, subtotal, grand_total, paid_amount, payment_method, notes) "
                                   "SELECT x, 'cashier', x * 2.5, x * 2.5, x * 2.5, 'cash', CASE WHEN x % 3 = 0 THEN NULL ELSE 'note ' || x END FROM s");
        // The remainders keep the references within ids 1 to 190000 and 1 to 10000, counting on
        // the rows above being numbered from 1. For x = 7 the quantity is 1 + 7 % 5 = 3 and the
        // total 10.5.
        c.execute(series(500000) + "INSERT INTO sale_items (sale_id, product_id, quantity, unit_price, line_total, unit_name) "
                                   "SELECT 1 + x % 190000, 1 + x % 10000, 1 + x % 5, 3.5, (1 + x % 5) * 3.5, 'piece' FROM s");
        c.execute(series(300000) + "INSERT INTO stock_movements (product_id, type, quantity, unit_cost, reason, reference) "
                                   "SELECT 1 + x % 10000, CASE WHEN x % 2 = 0 THEN 'in' ELSE 'out' END, x % 7 + 1, 0.75, 'sale', 'INV-' || x FROM s");
    });
}

void BM_CreateBackup(benchmark::State &state)
{
    for (auto _ : state) {
        resetPeak();
        const BackupRecord record = BackupOperations().createBackup();
        backupPeakKb = peakKb();
        // The peak has been read by now, so only the copying of results is kept off the clock.
        state.PauseTiming();
        backupName = record.name;
        backupBytes = record.size;
        state.ResumeTiming();
    }
}

// Has to run after BM_CreateBackup in the same process, which sets backupName.
void BM_RestoreBackup(benchmark::State &state)
{
    for (auto _ : state) {
        resetPeak();
        BackupOperations().restoreBackup(backupName);
        restorePeakKb = peakKb();
    }
}

// Raw SQLite: step through every row of every table, reading each value.
void BM_RawReadAll(benchmark::State &state)
{
    const QByteArray path = BackupOperations::databasePath().toUtf8();
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        for (const char *table : {"products", "sales", "sale_items", "stock_movements"}) {
            sqlite3_stmt *stmt = nullptr;
            sqlite3_prepare_v2(db, (std::string("SELECT * FROM ") + table).c_str(), -1, &stmt, nullptr);
            // Asking for a value's byte length makes SQLite fetch it, turning numbers into text on
            // the way; the sum keeps the compiler from dropping the loop.
            qint64 sum = 0;
            while (sqlite3_step(stmt) == SQLITE_ROW)
                for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                    sum += sqlite3_column_bytes(stmt, i);
            benchmark::DoNotOptimize(sum);
            sqlite3_finalize(stmt);
        }
        sqlite3_close(db);
    }
}

// Raw SQLite: in one transaction, empty the tables and insert every row again from a copy.
void BM_RawRewriteAll(benchmark::State &state)
{
    const QByteArray path = BackupOperations::databasePath().toUtf8();
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3 *db = nullptr;
        sqlite3_open(path.constData(), &db);
        // A negative cache_size counts KiB, so -98304 is 96 MB. The copy is made in memory while
        // the clock is paused, leaving only the rewrite to be timed.
        sqlite3_exec(db, "ATTACH ':memory:' AS copy; PRAGMA main.cache_size = -98304", nullptr, nullptr, nullptr);
        for (const char *table : {"products", "sales", "sale_items", "stock_movements"})
            sqlite3_exec(db, (std::string("CREATE TABLE copy.") + table + " AS SELECT * FROM main." + table).c_str(), nullptr, nullptr, nullptr);
        state.ResumeTiming();
        sqlite3_exec(db, "BEGIN IMMEDIATE; PRAGMA defer_foreign_keys = ON", nullptr, nullptr, nullptr);
        // Tables that refer to others are emptied first and, below, filled last.
        for (const char *table : {"stock_movements", "sale_items", "sales", "products"})
            sqlite3_exec(db, (std::string("DELETE FROM main.") + table).c_str(), nullptr, nullptr, nullptr);
        for (const char *table : {"products", "sales", "sale_items", "stock_movements"})
            sqlite3_exec(db, (std::string("INSERT INTO main.") + table + " SELECT * FROM copy." + table).c_str(), nullptr, nullptr, nullptr);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
}

// A single iteration each, and the order of these lines matters: the restore needs the backup made
// before it.
BENCHMARK(BM_CreateBackup)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RestoreBackup)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RawReadAll)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RawRewriteAll)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    dir = std::make_unique<TestDataDir>();
    MigrationRunner::migrate();
    fillShop();
    const qint64 rows = QueryBuilder::open()->select("SELECT (SELECT COUNT(*) FROM products) + (SELECT COUNT(*) FROM sales) + "
                                                     "(SELECT COUNT(*) FROM sale_items) + (SELECT COUNT(*) FROM stock_movements) AS n")
                            .value(0).toInt("n");
    std::printf("rows: %lld, database file: %.1f MB\n", rows, QFileInfo(BackupOperations::databasePath()).size() / 1e6);
    RunTimes times;
    times.runAll(argc, argv);
    const double backup = times.of("BM_CreateBackup");
    const double restore = times.of("BM_RestoreBackup");
    // qMax keeps the divisor at 1 ms or more, so a raw time of 0 cannot divide by zero.
    std::printf("\nbackup: %.0f ms (target < 10000 ms), %.1fx raw reading; file %.1f MB; peak RSS %.0f MB (target < 300 MB)\n",
                backup, backup / qMax(1.0, times.of("BM_RawReadAll")), backupBytes / 1e6, backupPeakKb / 1024.0);
    std::printf("restore: %.0f ms (target < 20000 ms), %.1fx raw rewriting; peak RSS %.0f MB (target < 300 MB)\n", restore,
                restore / qMax(1.0, times.of("BM_RawRewriteAll")), restorePeakKb / 1024.0);
    // The connection is closed before the directory object that holds its database goes.
    QueryBuilder::close();
    dir.reset();
    return 0;
}
