// First-in-first-out costing of a two-line sale, the part of a checkout that grows with a
// product's deliveries: a staple with 10,000 receipts of which the newest 50 cover the stock
// on hand against the same sale of a product with 50 receipts (target: within 1.3 times), and
// a product whose stock on hand needs all 10,000 receipts against a bare indexed read of
// those rows (target: within 2 times). Interleaved pairs, medians of QUVENDA_BENCH_PAIRS (15).
#include "app/catalog/FifoCosting.h"
#include "app/data/MigrationRunner.h"
#include "app/data/QueryBuilder.h"
#include "app/data/SharedConnection.h"
#include "support/Median.h"
#include "support/TestDataDir.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// A product with `receipts` deliveries of one unit, then `sold` units sold, in one branch.
qint64 product(const QString &name, int receipts, int sold)
{
    const qint64 id = QueryBuilder::table("products").insert({{"name", name}, {"cost_price", 1.0}}).lastInsertId;
    QueryBuilder::transaction([&](QueuedConnection &) {
        QList<SqlRecord> rows;
        const QDateTime start(QDate(2025, 1, 1), QTime(8, 0));
        for (int i = 1; i <= receipts; ++i) {
            rows.append({{"branch_id", 1}, {"product_id", id}, {"type", "in"}, {"quantity", 1.0}, {"unit_cost", 1.0 + i % 97},
                         {"reason", "purchase"}, {"occurred_at", start.addSecs(i * 600).toString("yyyy-MM-dd HH:mm:ss")}});
            if (rows.size() == 500) {
                QueryBuilder::table("stock_movements").pulckInsert(rows);
                rows.clear();
            }
        }
        if (!rows.isEmpty())
            QueryBuilder::table("stock_movements").pulckInsert(rows);
        if (sold > 0)
            QueryBuilder::table("stock_movements")
                .insert({{"branch_id", 1}, {"product_id", id}, {"type", "out"}, {"quantity", double(sold)}, {"unit_cost", 1.0},
                         {"reason", "sale"}, {"occurred_at", "2026-12-01 08:00:00"}});
    });
    return id;
}

struct Pair
{
    std::vector<double> a, b;
};

void interleave(Pair &pair, const std::function<void()> &a, const std::function<void()> &b)
{
    const int pairs = qEnvironmentVariableIntValue("QUVENDA_BENCH_PAIRS") > 0 ? qEnvironmentVariableIntValue("QUVENDA_BENCH_PAIRS") : 15;
    for (int i = 0; i < std::max(5, pairs); ++i)
        for (int side = 0; side < 2; ++side) {
            const bool first = (side == 0) == (i % 2 == 0);
            QElapsedTimer clock;
            clock.start();
            (first ? a : b)();
            (first ? pair.a : pair.b).push_back(double(clock.nsecsElapsed()) / 1e6);
        }
}

Pair staple, whole;

void BM_FifoYearOfDeliveries(benchmark::State &state)
{
    TestDataDir dir;
    MigrationRunner::migrate();
    const qint64 many = product("Staple", 10'000, 9'950);  // the newest 50 are on hand
    const qint64 few = product("Newcomer", 50, 0);
    const qint64 all = product("Untouched", 10'000, 0);  // on hand needs every receipt
    const qint64 other = product("Other", 50, 0);
    const auto sale = [](qint64 first, qint64 second) {
        const QList<CostLineInput> lines{{first, QStringLiteral("single"), 1, 1}, {second, QStringLiteral("single"), 1, 1}};
        benchmark::DoNotOptimize(FifoCosting::costSaleLines(lines, 1).total);
    };
    sqlite3 *db = nullptr;
    sqlite3_open_v2(dir.databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *rows = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT quantity, unit_cost FROM stock_movements WHERE branch_id = 1 AND product_id = ? AND type = 'in' "
                       "ORDER BY occurred_at DESC, id DESC",
                       -1, &rows, nullptr);
    const auto bare = [&] {
        sqlite3_bind_int64(rows, 1, all);
        double sum = 0;
        while (sqlite3_step(rows) == SQLITE_ROW)
            sum += sqlite3_column_double(rows, 0) * sqlite3_column_double(rows, 1);
        sqlite3_reset(rows);
        benchmark::DoNotOptimize(sum);
    };
    sale(many, other);
    sale(few, other);
    for (auto _ : state) {
        interleave(staple, [&] { sale(many, other); }, [&] { sale(few, other); });
        interleave(whole, [&] { sale(all, other); }, bare);
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
    SharedConnection::close();
}

} // namespace

BENCHMARK(BM_FifoYearOfDeliveries)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    double load[1] = {0};
    getloadavg(load, 1);
    std::printf("\nFIFO costing of a two-line sale (load %.1f, medians of %zu interleaved pairs):\n"
                "  10,000 receipts, newest 50 on hand: %.3f ms; 50 receipts: %.3f ms: %.2fx (target <= 1.3x)\n"
                "  on hand needs all 10,000 receipts: %.3f ms; bare indexed read of them: %.3f ms: %.2fx (target <= 2x)\n",
                load[0], staple.a.size(), median(staple.a), median(staple.b), median(staple.a) / median(staple.b),
                median(whole.a), median(whole.b), median(whole.a) / median(whole.b));
    return 0;
}
