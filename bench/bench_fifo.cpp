// First-in-first-out costing at a staple's length of deliveries: on SQLite in a copy of the
// year of a supermarket (support/YearDataset.h, built when missing), and in the server build
// on the test server (scripts/mariadb-test-server.sh start; the QUVENDA_TEST_MYSQL_* settings
// it prints name it) in a fresh database, as moving the year there takes minutes. The
// products below are added to it. Interleaved pairs, medians of QUVENDA_BENCH_PAIRS (15, at
// most 40: every checkout sells from the 50 units on hand):
// - the till's two-line checkout of a product with 10,000 receipts of which the newest 50
//   cover the stock on hand, against the same checkout of a product with 50 receipts
//   (target: within 1.3 times); the costing alone, the part that grows, is shown beside it;
// - the costing of a product whose stock on hand needs all 10,000 receipts, against a bare
//   indexed read of those rows (target: within 2 times).
#include "app/catalog/FifoCosting.h"
#include "app/data/DbDriver.h"
#include "app/data/MigrationRunner.h"
#include "app/data/QueryBuilder.h"
#include "app/data/SharedConnection.h"
#include "app/pos/Cart.h"
#include "app/pos/SaleCheckout.h"
#include "app/pos/SaleLookup.h"
#include "app/shell/AuthStore.h"
#include "app/shell/BranchStore.h"
#include "app/shell/LocalStorage.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "support/Median.h"
#include "support/ShellFixture.h"
#include "support/TestDataDir.h"
#include "support/YearDataset.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#ifdef QUVENDA_BENCH_MARIADB
#include "support/ServerStatement.h"
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

const char kLayersSql[] = "SELECT quantity, unit_cost FROM stock_movements WHERE branch_id = 1 AND product_id = ? "
                          "AND type = 'in' ORDER BY occurred_at DESC, id DESC";
// An indexed read on the server too: on a ledger this small it would rather sort the table.
const char kServerLayersSql[] = "SELECT quantity, unit_cost FROM stock_movements FORCE INDEX (idx_stock_movements_layers) "
                                "WHERE branch_id = 1 AND product_id = ? AND type = 'in' ORDER BY occurred_at DESC, id DESC";

// A product with `receipts` deliveries of one unit, then `sold` units sold, in one branch.
qint64 product(const QString &name, int receipts, int sold)
{
    const qint64 id = QueryBuilder::table("products")
                          .insert({{"name", name}, {"cost_price", 1.0}, {"sale_price", 5.0}, {"allow_stock", 1}})
                          .lastInsertId;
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
    double ratio() const { return median(a) / median(b); }
};

int pairCount()
{
    const int asked = qEnvironmentVariableIntValue("QUVENDA_BENCH_PAIRS");
    return std::clamp(asked > 0 ? asked : 15, 5, 40);
}

void interleave(Pair &pair, const std::function<void()> &a, const std::function<void()> &b)
{
    for (int i = 0; i < pairCount(); ++i)
        for (int side = 0; side < 2; ++side) {
            const bool first = (side == 0) == (i % 2 == 0);
            QElapsedTimer clock;
            clock.start();
            (first ? a : b)();
            (first ? pair.a : pair.b).push_back(double(clock.nsecsElapsed()) / 1e6);
        }
}

// The same rows as the walk over every receipt reads, through the engine's own client.
class BareLayersRead
{
public:
    explicit BareLayersRead(const TestDataDir &dir)
    {
#ifdef QUVENDA_BENCH_MARIADB
        if (dbDialect() == SqlDialect::Mysql) {
            QByteArray error;
            m_server = connectServer(TestDataDir::serverUrl(dir.serverDatabase()), error);
            if (!m_server)
                qFatal("the server: %s", error.constData());
            m_serverRows = std::make_unique<ServerStatement>(m_server, kServerLayersSql);
            m_serverRows->integer(0, &m_product);
            return;
        }
#endif
        sqlite3_open_v2(dir.databasePath().toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_prepare_v2(m_db, kLayersSql, -1, &m_rows, nullptr);
    }
    ~BareLayersRead()
    {
#ifdef QUVENDA_BENCH_MARIADB
        m_serverRows.reset();
        if (m_server)
            mysql_close(m_server);
#endif
        sqlite3_finalize(m_rows);
        sqlite3_close(m_db);
    }

    double costOfAll(qint64 productId)
    {
        double sum = 0;
#ifdef QUVENDA_BENCH_MARIADB
        if (m_serverRows) {
            m_product = productId;
            m_serverRows->fetchEach(2, [&](const std::vector<double> &row) { sum += row[0] * row[1]; });
            return sum;
        }
#endif
        sqlite3_bind_int64(m_rows, 1, productId);
        while (sqlite3_step(m_rows) == SQLITE_ROW)
            sum += sqlite3_column_double(m_rows, 0) * sqlite3_column_double(m_rows, 1);
        sqlite3_reset(m_rows);
        return sum;
    }

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_rows = nullptr;
#ifdef QUVENDA_BENCH_MARIADB
    MYSQL *m_server = nullptr;
    std::unique_ptr<ServerStatement> m_serverRows;
    long long m_product = 0;
#endif
};

Pair checkout, staple, whole;

void BM_FifoYearOfDeliveries(benchmark::State &state)
{
    TestDataDir dir;
    const bool year = dbDialect() == SqlDialect::Sqlite;
    if (year)
        YearDataset::copyTo(YearDataset::yearPath(), dir.databasePath());
    LocalStorage::shared().clear();
    auto session = std::make_unique<PageSession>(); // a checkout asks the signed-in user's rights
    session->openDatabase();
    MigrationRunner::migrate();
    if (!year)
        ShellFixture::addUser("admin", "secret1", true);
    session->settings().load();
    session->auth().login("admin", "secret1");
    session->branches().loadForUser();
    const qint64 many = product("Staple", 10'000, 9'950); // the newest 50 are on hand
    const qint64 few = product("Newcomer", 50, 0);
    const qint64 all = product("Untouched", 10'000, 0); // on hand needs every receipt
    const qint64 other = product("Other", 100, 0);
    const auto costing = [](qint64 first, qint64 second) {
        const QList<CostLineInput> lines{{first, QStringLiteral("single"), 1, 1}, {second, QStringLiteral("single"), 1, 1}};
        benchmark::DoNotOptimize(FifoCosting::costSaleLines(lines, 1).total);
    };
    // The carts are filled before the clock starts: scanning is the scan benchmark's part.
    const CheckoutContext context;
    const auto filled = [](qint64 first, qint64 second) {
        Cart cart;
        cart.addToCart(*SaleLookup::findById(first));
        cart.addToCart(*SaleLookup::findById(second));
        cart.pos().paidAmount = cart.totalDue();
        return cart;
    };
    const Cart longHistory = filled(many, other), shortHistory = filled(few, other);
    const auto sale = [&](const Cart &filledCart) {
        Cart cart = filledCart;
        benchmark::DoNotOptimize(SaleCheckout::complete(cart, context));
    };
    BareLayersRead bare(dir);
    costing(many, other);
    costing(few, other);
    for (auto _ : state) {
        interleave(checkout, [&] { sale(longHistory); }, [&] { sale(shortHistory); });
        interleave(staple, [&] { costing(many, other); }, [&] { costing(few, other); });
        interleave(whole, [&] { costing(all, other); }, [&] { benchmark::DoNotOptimize(bare.costOfAll(all)); });
    }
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
    std::printf("\nFirst-in-first-out costing on %s (load %.1f, medians of %zu interleaved pairs):\n"
                "  two-line checkout, 10,000 receipts of which the newest 50 are on hand: %.3f ms; 50 receipts: %.3f ms: "
                "%.2fx (target <= 1.3x)\n"
                "    its costing alone: %.3f ms against %.3f ms: %.2fx\n"
                "  costing when on hand needs all 10,000 receipts: %.3f ms; bare indexed read of them: %.3f ms: %.2fx "
                "(target <= 2x)\n",
                dbDialect() == SqlDialect::Mysql ? "the server, a fresh database" : "SQLite, the year of a supermarket", load[0], checkout.a.size(), median(checkout.a),
                median(checkout.b), checkout.ratio(), median(staple.a), median(staple.b), staple.ratio(), median(whole.a),
                median(whole.b), whole.ratio());
    return 0;
}
