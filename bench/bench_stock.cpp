// Stock on hand and first-in-first-out costs on a large ledger: 100,000 products and
// 2,000,000 movements over two branches. Measures a page of 60 products with their stock in
// one branch (target 20 ms) and the costing of a 20-line cart whose products each hold 200
// open layers (target 5 ms), each against bare prepared SQLite statements doing the same
// reads, and prints the ratios.
#include "app/catalog/FifoCosting.h"
#include "app/catalog/StockQuantities.h"
#include "app/data/MigrationRunner.h"
#include "app/data/QueryBuilder.h"
#include "support/TestDataDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include "support/RunTimes.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <random>

namespace {

// Builds one large stock ledger with bare SQLite inserts and times the application's stock page
// and sale costing on it, each beside a hand-written equivalent. Ledger::instance makes the data
// on first use, and every benchmark calls it before its loop. The raw benchmarks read through a
// read-only RawDb, while the application's side goes through QueryBuilder or FifoCosting. The
// first products are reserved for the cart and have a fixed history; the rest get random
// movements. After the runs the program prints the ratios and the query plans of two of the
// statements.
constexpr int kProducts = 100'000;
// This total includes the cart products' 20 x 400 = 8,000 movements, so the random part adds
// 1,992,000, about 20 for each remaining product over both branches.
constexpr int kMovements = 2'000'000;
constexpr int kCartLines = 20;
// Must equal receipts minus sales in the ledger fill, 300 - 100. The raw costing uses it as its
// row limit, so a smaller value would cut the layers short.
constexpr int kOpenLayers = 200;
constexpr int kPageSize = 60;

// "yyyy-MM-dd HH:mm:ss" growing with n (one movement a second, months of 28 days).
constexpr int kStampSize = 48;
void stampOf(qint64 n, char *out)
{
    // For example n = 1999999 is day 23 with 12,799 seconds left, giving 2020-01-24 03:33:19.
    // Months of 28 days keep every date valid, and the zero padding makes text order equal time
    // order, which the queries' ORDER BY occurred_at depends on.
    const qint64 day = n / 86400;
    const int month = int(day / 28) % 12 + 1;
    const int year = 2020 + int(day / (28 * 12));
    std::snprintf(out, kStampSize, "%04d-%02d-%02d %02d:%02d:%02d", year, month, int(day % 28) + 1, int(n / 3600 % 24),
                  int(n / 60 % 60), int(n % 60));
}

// Creates the schema through the migrations, then fills it over a second connection in a single
// transaction, as a commit for each of two million rows would be far slower.
struct Ledger
{
    TestDataDir dir;

    Ledger()
    {
        QueryBuilder::open();
        MigrationRunner::migrate();
        sqlite3 *db = nullptr;
        sqlite3_open(dir.databasePath().toUtf8().constData(), &db);
        sqlite3_busy_timeout(db, 10000);
        sqlite3_exec(db, "INSERT INTO branches (id, name) VALUES (2, 'Second'); BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *product = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO products (id, name, cost_price, sale_price) VALUES (?, ?, ?, ?)", -1,
                           &product, nullptr);
        for (int id = 1; id <= kProducts; ++id) {
            const QByteArray name = QByteArray("Product ") + QByteArray::number(id);
            sqlite3_bind_int(product, 1, id);
            // SQLITE_TRANSIENT makes SQLite copy the text. The binding outlives the reset, while
            // name is gone at the end of this turn.
            sqlite3_bind_text(product, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(product, 3, id % 50 + 1);
            sqlite3_bind_double(product, 4, id % 50 + 5);
            sqlite3_step(product);
            sqlite3_reset(product);
        }
        sqlite3_finalize(product);

        sqlite3_stmt *move = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO stock_movements (branch_id, product_id, type, quantity, unit_cost, "
                               "occurred_at) VALUES (?, ?, ?, ?, ?, ?)",
                           -1, &move, nullptr);
        char at[kStampSize];
        qint64 n = 0;
        // Writes one movement and moves n on by one. The same counter gives the timestamp and
        // decides when the fill is complete, so insertion order is also time order.
        auto write = [&](int branch, int productId, bool in, double quantity, double cost) {
            stampOf(n++, at);
            sqlite3_bind_int(move, 1, branch);
            sqlite3_bind_int(move, 2, productId);
            sqlite3_bind_text(move, 3, in ? "in" : "out", -1, SQLITE_STATIC);
            sqlite3_bind_double(move, 4, quantity);
            sqlite3_bind_double(move, 5, cost);
            // The buffer is overwritten by the next call, so SQLite must take a copy. The literals
            // for the type live for the whole program and need none.
            sqlite3_bind_text(move, 6, at, -1, SQLITE_TRANSIENT);
            sqlite3_step(move);
            sqlite3_reset(move);
        };
        // The cart's products: 300 receipts of one unit and 100 sales leave 200 open layers.
        for (int productId = 1; productId <= kCartLines; ++productId) {
            // Unit costs cycle through 1 to 7. First in, first out, the 100 sales use up receipts
            // 0 to 99, so the oldest open layer is receipt 100 at 1 + 100 % 7 = 3, followed by
            // layers at 4 and 5.
            for (int i = 0; i < 300; ++i)
                write(1, productId, true, 1, 1 + i % 7);
            for (int i = 0; i < 100; ++i)
                write(1, productId, false, 1, 0);
        }
        // A fixed seed gives the same sequence of random numbers on every run.
        std::mt19937 random(42);
        // Starts just above the cart's products. A random movement on one of those would change
        // its 200 open layers.
        std::uniform_int_distribution<int> pick(kCartLines + 1, kProducts);
        while (n < kMovements) {
            // Seven in ten movements are receipts. Only receipts carry a cost; a movement out is
            // written with 0.
            const bool in = random() % 10 < 7;
            write(random() % 2 + 1, pick(random), in, double(random() % 20 + 1), in ? double(random() % 40 + 1) : 0);
        }
        sqlite3_finalize(move);
        // For the closing notes only: how the figures move with a covering ledger index that no
        // migration creates (QUVENDA_BENCH_LEDGER_INDEX=1).
        if (qEnvironmentVariableIntValue("QUVENDA_BENCH_LEDGER_INDEX") == 1)
            sqlite3_exec(db, "CREATE INDEX bench_ledger_order ON stock_movements (branch_id, product_id, type, "
                             "occurred_at, id, quantity, unit_cost)",
                         nullptr, nullptr, nullptr);
        // ANALYZE comes after the optional index, so the planner's statistics cover that index as
        // well.
        sqlite3_exec(db, "COMMIT; ANALYZE", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    static Ledger &instance()
    {
        static Ledger ledger;
        return ledger;
    }
};

// Holds a read-only connection for the comparison queries, so they cannot change the ledger that
// the other benchmarks share.
struct RawDb
{
    sqlite3 *db = nullptr;
    explicit RawDb(const QString &path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    }
    ~RawDb() { sqlite3_close(db); }
    // The caller owns the returned statement and must finalize it before this object is destroyed,
    // since sqlite3_close refuses while statements remain. If the SQL does not compile, the result
    // is null.
    sqlite3_stmt *prepare(const char *sql) const
    {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        return statement;
    }
};

int pageOffset(int iteration)
{
    // Jumps around the table instead of reading neighbouring pages. There are 1666 full pages, so
    // iteration 1 gives 7919 % 1666 = 1255 and offset 75300, and iteration 2 gives 844 and 50640.
    // The largest offset, 99900, still leaves a full page of 60. The 1666 pages each come up once
    // before the order repeats.
    return (iteration * 7919 % (kProducts / kPageSize)) * kPageSize;
}

// Prints how SQLite runs a statement (for the closing notes of a run).
void printPlan(const char *title, const QString &sql)
{
    std::printf("plan of %s:\n", title);
    // The statement is explained without bound parameters, so the callers write their values into
    // the text.
    for (const SqlRow &row : QueryBuilder::open()->select("EXPLAIN QUERY PLAN " + sql))
        std::printf("  %s\n", qPrintable(row.text("detail")));
}

// A page cut by its first id (as a list scrolled page by page): 60 products, 60 stock sums.
void BM_StockPage(benchmark::State &state)
{
    Ledger::instance();
    const QString stock = StockQuantities::stockQuantitySql(1, {"p", "stock_quantity"});
    int iteration = 0;
    for (auto _ : state) {
        // The offset can serve as an id because product ids run from 1 without gaps: after 75300
        // come 75301 to 75360.
        const SqlRows rows = QueryBuilder::table("products as p")
                                 .select("p.id", "p.name", stock)
                                 .where("p.id", ">", pageOffset(iteration++))
                                 .orderByAsc("p.id")
                                 .limit(kPageSize)
                                 .get();
        if (rows.size() != kPageSize)
            state.SkipWithError("short page");
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_StockPage)->Unit(benchmark::kMillisecond);

void BM_RawStockPage(benchmark::State &state)
{
    RawDb raw(Ledger::instance().dir.databasePath());
    sqlite3_stmt *page = raw.prepare(
        "SELECT p.id, p.name, COALESCE((SELECT SUM(CASE WHEN type = 'in' THEN quantity ELSE -quantity END) FROM "
        "stock_movements WHERE branch_id = 1 AND product_id = p.id), 0) AS stock_quantity FROM products p WHERE "
        "p.id > ? ORDER BY p.id LIMIT ?");
    int iteration = 0;
    for (auto _ : state) {
        sqlite3_bind_int(page, 1, pageOffset(iteration++));
        sqlite3_bind_int(page, 2, kPageSize);
        while (sqlite3_step(page) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_int64(page, 0));
            // Building the QString charges the bare version for decoding the name too, instead of
            // only fetching a pointer.
            const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(page, 1)));
            benchmark::DoNotOptimize(name);
            benchmark::DoNotOptimize(sqlite3_column_double(page, 2));
        }
        sqlite3_reset(page);
    }
    sqlite3_finalize(page);
}
BENCHMARK(BM_RawStockPage)->Unit(benchmark::kMillisecond);

// The same page reached by OFFSET: SQLite works out the skipped rows' columns too, so the
// cost grows with the page number. For reference only.
void BM_StockPageByOffset(benchmark::State &state)
{
    Ledger::instance();
    const QString stock = StockQuantities::stockQuantitySql(1, {"p", "stock_quantity"});
    int iteration = 0;
    for (auto _ : state) {
        const SqlRows rows = QueryBuilder::table("products as p")
                                 .select("p.id", "p.name", stock)
                                 .orderByAsc("p.id")
                                 .limit(kPageSize)
                                 .offset(pageOffset(iteration++))
                                 .get();
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_StockPageByOffset)->Unit(benchmark::kMillisecond);

void BM_CostSaleLines(benchmark::State &state)
{
    Ledger::instance();
    QList<CostLineInput> cart;
    // One line for each reserved product, three units each, in the branch where their layers were
    // written.
    for (int productId = 1; productId <= kCartLines; ++productId)
        cart.append({productId, "single", 3, 1});
    for (auto _ : state) {
        const CostedSale sale = FifoCosting::costSaleLines(cart, 1);
        // An empty or zero result would look very fast, so it is reported as an error instead of a
        // time.
        if (sale.lines.size() != kCartLines || sale.total <= 0)
            state.SkipWithError("not costed");
        benchmark::DoNotOptimize(sale);
    }
}
BENCHMARK(BM_CostSaleLines)->Unit(benchmark::kMillisecond);

// The tracker's own statements for each product (on hand, cost price, one page of layers).
void BM_RawCostSaleLines(benchmark::State &state)
{
    RawDb raw(Ledger::instance().dir.databasePath());
    sqlite3_stmt *held = raw.prepare("SELECT COALESCE(SUM(CASE WHEN type = 'in' THEN quantity ELSE -quantity END), 0) "
                                     "FROM stock_movements WHERE branch_id = ? AND product_id = ?");
    sqlite3_stmt *cost = raw.prepare("SELECT cost_price FROM products WHERE id = ? LIMIT 1");
    // Newest first, because the open layers are the latest receipts: walking back until the stock
    // on hand is covered ends at the oldest open one.
    sqlite3_stmt *layers = raw.prepare("SELECT quantity, unit_cost FROM stock_movements WHERE branch_id = ? AND "
                                       "product_id = ? AND type = 'in' ORDER BY occurred_at DESC, id DESC LIMIT ? "
                                       "OFFSET ?");
    for (auto _ : state) {
        double total = 0;
        for (int productId = 1; productId <= kCartLines; ++productId) {
            sqlite3_bind_int(held, 1, 1);
            sqlite3_bind_int(held, 2, productId);
            sqlite3_step(held);
            const double onHand = sqlite3_column_double(held, 0);
            sqlite3_reset(held);
            sqlite3_bind_int(cost, 1, productId);
            sqlite3_step(cost);
            // Multiplying by 0 keeps the read of the cost price in the measured work without
            // letting it affect the total.
            total += sqlite3_column_double(cost, 0) * 0;
            sqlite3_reset(cost);
            sqlite3_bind_int(layers, 1, 1);
            sqlite3_bind_int(layers, 2, productId);
            sqlite3_bind_int(layers, 3, kOpenLayers);
            sqlite3_bind_int(layers, 4, 0);
            double covered = 0;
            double first = 0;
            // With 200 units on hand and one unit a layer, the walk takes 200 rows and leaves
            // first at 3, the cost of the oldest open layer.
            while (sqlite3_step(layers) == SQLITE_ROW && covered < onHand) {
                covered += sqlite3_column_double(layers, 0);
                first = sqlite3_column_double(layers, 1);
            }
            sqlite3_reset(layers);
            // Adds 3 x 3 = 9 for each product. The total only gives the compiler a result to keep;
            // it does not spread the units over several layers as a full costing would.
            total += 3 * first;
        }
        benchmark::DoNotOptimize(total);
    }
    // Finalized here because raw closes its connection when the function returns.
    sqlite3_finalize(held);
    sqlite3_finalize(cost);
    sqlite3_finalize(layers);
}
BENCHMARK(BM_RawCostSaleLines)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    RunTimes times;
    times.runAll(argc, argv);
    // Prints a pair only when both times are positive, which also keeps the ratio defined. The
    // target is shown for the reader and not enforced.
    auto line = [&](const char *what, const char *ours, const char *raw, double target) {
        const double a = times.of(ours);
        const double b = times.of(raw);
        if (a > 0 && b > 0)
            std::printf("%s: %.3f ms (target %.0f ms), bare SQL %.3f ms, ratio %.2f\n", what, a, target, b, a / b);
    };
    line("stock of a 60-product page", "BM_StockPage", "BM_RawStockPage", 20);
    line("costSaleLines, 20 lines x 200 layers", "BM_CostSaleLines", "BM_RawCostSaleLines", 5);
    printPlan("the layers", "SELECT quantity, unit_cost FROM stock_movements WHERE branch_id = 1 AND product_id = 1 AND "
                            "type = 'in' ORDER BY occurred_at DESC, id DESC LIMIT 200 OFFSET 0");
    printPlan("the stock on hand", "SELECT COALESCE(SUM(CASE WHEN type = 'in' THEN quantity ELSE -quantity END), 0) "
                                   "FROM stock_movements WHERE branch_id = 1 AND product_id = 1");
    return 0;
}
