// The till's main road on a large shop: 100,000 products with barcodes and 2,000,000 stock
// movements. Measures a scan to a cart line (scale test, look-up, price offers, pricing,
// costing, totals; target 2 ms) and the checkout of a 20-line cart (target 5 ms), the latter
// against bare prepared SQLite statements that read and write the same rows in one
// transaction, and prints the ratio. In the MySQL/MariaDB build it runs on the test server
// (scripts/mariadb-test-server.sh start; the QUVENDA_TEST_MYSQL_* settings it prints name it),
// on a smaller shop since every seeded row travels to the server, and the bare statements are
// the client library's prepared statements.
#include "app/data/MigrationRunner.h"
#include "app/data/QueryBuilder.h"
#include "app/i18n/Translator.h"
#include "app/pos/Cart.h"
#include "app/pos/SaleCheckout.h"
#include "app/pos/SaleLookup.h"
#include "app/pos/ScanHandler.h"
#include "support/ShellFixture.h"
#include "support/TestDataDir.h"

#include <QCoreApplication>

#include "support/RunTimes.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>

#ifdef QUVENDA_BENCH_MARIADB
#include "support/ServerStatement.h"
#endif

namespace {

// These three constants are initialised in the order they are written, so kServer has to stay
// above the two sizes that read it.
const bool kServer = dbDialect() == SqlDialect::Mysql;
const int kProducts = kServer ? 20'000 : 100'000;
const int kMovements = kServer ? 400'000 : 2'000'000;
// Products 1 to 20 are reserved for the checkout carts: the random fill draws its products from 21
// upwards, so their layers stay exactly as seeded until checkouts add to them. It also sizes the
// costs arrays, so it has to be a compile-time constant.
constexpr int kCartLines = 20;
// Incoming movements per cart product. 50 stays under the LIMIT 200 of the bare layer query, which
// therefore reads all of them.
constexpr int kLayers = 50;

// One shop shared by all benchmarks of a run. Nothing is rolled back between them, so the sales
// and stock rows that one checkout benchmark writes are still there for the next. The session is
// declared after dir so that it is destroyed first.
struct Shop
{
    TestDataDir dir;
    std::unique_ptr<PageSession> session; // checkout asks the signed-in user's rights

    // The order matters: migrate() needs the open database, the user and the seeded rows need the
    // migrated tables, and the login needs the user.
    Shop()
    {
        session = std::make_unique<PageSession>();
        session->openDatabase();
        MigrationRunner::migrate();
        ShellFixture::addUser("admin", "secret1", true);
        session->auth().login("admin", "secret1");
        if (kServer)
            seedServer();
        else
            seedSqlite();
    }

    // The same rows as seedSqlite, in multi-row statements (one round trip per 2,000 rows).
    void seedServer()
    {
        const auto db = QueryBuilder::open();
        // Sends the collected rows as one INSERT and empties the list for reuse. An empty list
        // sends nothing, because a head ending in VALUES with no rows after it is not valid SQL.
        auto flush = [&](const QString &head, QStringList &rows) {
            if (!rows.isEmpty())
                db->execute(head + rows.join(QLatin1Char(',')));
            rows.clear();
        };
        const QString productHead =
            QStringLiteral("INSERT INTO products (id, name, barcode, cost_price, sale_price, allow_stock) VALUES ");
        QStringList rows;
        for (int id = 1; id <= kProducts; ++id) {
            // The first arg() fills both %1 markers. Id 7 gives (7, 'Product 7', '620000000007',
            // 8, 12, 1): costs run from 1 to 50 and the sale price is always 4 above the cost.
            rows.append(QStringLiteral("(%1, 'Product %1', '%2', %3, %4, 1)")
                            .arg(id)
                            .arg(QString::fromLatin1(barcodeOf(id)))
                            .arg(id % 50 + 1)
                            .arg(id % 50 + 5));
            if (rows.size() == 2000)
                flush(productHead, rows);
        }
        // Has to run before the movements start, since they collect in the same list under another
        // head. With 20,000 products the tenth batch has just gone out, so this finds the list
        // empty; it matters once the count is not a multiple of 2,000.
        flush(productHead, rows);
        const QString moveHead = QStringLiteral(
            "INSERT INTO stock_movements (branch_id, product_id, type, quantity, unit_cost, occurred_at) VALUES ");
        // Counts the movements and is also each one's offset in seconds, so every row gets its own
        // occurred_at, later than the row before. Newest-first ordering by time then agrees with
        // the order of insertion.
        qint64 n = 0;
        auto write = [&](int productId, bool in, double quantity, double cost) {
            rows.append(QStringLiteral("(1, %1, '%2', %3, %4, '2020-01-01' + INTERVAL %5 SECOND)")
                            .arg(productId)
                            .arg(in ? QStringLiteral("in") : QStringLiteral("out"))
                            .arg(quantity)
                            .arg(cost)
                            .arg(n++));
            if (rows.size() == 2000)
                flush(moveHead, rows);
        };
        // The cart products come first, so they hold the oldest movements: 20 x 50 = 1,000 rows,
        // 5,000,000 units of each product, with unit costs cycling from 1 to 7. A checkout takes
        // one unit of each.
        for (int productId = 1; productId <= kCartLines; ++productId)
            for (int i = 0; i < kLayers; ++i)
                write(productId, true, 100000, 1 + i % 7);
        // The fixed seed makes the fill the same on each run of one build, so timings can be
        // compared between runs.
        std::mt19937 random(42);
        std::uniform_int_distribution<int> pick(kCartLines + 1, kProducts);
        while (n < kMovements) {
            // Seven in ten movements bring stock in, and outgoing ones carry a cost of 0. Nothing
            // stops a product's outgoing quantity from exceeding its incoming, so some products
            // may end with no stock; BM_ScanToCartLine allows for that.
            const bool in = random() % 10 < 7;
            write(pick(random), in, double(random() % 20 + 1), in ? double(random() % 40 + 1) : 0);
        }
        flush(moveHead, rows);
        // Refreshes the optimiser's statistics after the bulk load, so that query plans are chosen
        // for the full tables.
        db->execute(QStringLiteral("ANALYZE TABLE products, stock_movements"));
    }

    // Fills the file through a second, plain connection beside the one the session has open. It
    // has to give the same kinds of rows as seedServer, so a change to the data belongs in both.
    void seedSqlite()
    {
        sqlite3 *db = nullptr;
        sqlite3_open(dir.databasePath().toUtf8().constData(), &db);
        // Wait up to ten seconds for a lock held by another connection instead of failing at once.
        sqlite3_busy_timeout(db, 10000);
        // One transaction around the whole fill; without it SQLite would commit each of about two
        // million inserts separately.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *product = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO products (id, name, barcode, cost_price, sale_price, allow_stock) "
                               "VALUES (?, ?, ?, ?, ?, 1)", -1, &product, nullptr);
        for (int id = 1; id <= kProducts; ++id) {
            const QByteArray name = QByteArray("Product ") + QByteArray::number(id);
            const QByteArray code = barcodeOf(id);
            sqlite3_bind_int(product, 1, id);
            sqlite3_bind_text(product, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(product, 3, code.constData(), int(code.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(product, 4, id % 50 + 1);
            sqlite3_bind_double(product, 5, id % 50 + 5);
            sqlite3_step(product);
            // A statement that has been stepped has to be reset before new values can be bound to
            // it.
            sqlite3_reset(product);
        }
        sqlite3_finalize(product);

        sqlite3_stmt *move = nullptr;
        // The bound number becomes a date modifier: 90 gives '+90 seconds', so the row is stamped
        // 2020-01-01 00:01:30. The last of 2,000,000 rows falls a little over 23 days after the
        // start.
        sqlite3_prepare_v2(db, "INSERT INTO stock_movements (branch_id, product_id, type, quantity, unit_cost, occurred_at) "
                               "VALUES (1, ?, ?, ?, ?, datetime('2020-01-01', '+' || ? || ' seconds'))",
                           -1, &move, nullptr);
        qint64 n = 0;
        auto write = [&](int productId, bool in, double quantity, double cost) {
            sqlite3_bind_int(move, 1, productId);
            // Both texts are literals that live as long as the program, so SQLite may keep the
            // pointer without copying.
            sqlite3_bind_text(move, 2, in ? "in" : "out", -1, SQLITE_STATIC);
            sqlite3_bind_double(move, 3, quantity);
            sqlite3_bind_double(move, 4, cost);
            sqlite3_bind_int64(move, 5, n++);
            sqlite3_step(move);
            sqlite3_reset(move);
        };
        // The cart's products hold enough stock for every iteration, in many layers.
        for (int productId = 1; productId <= kCartLines; ++productId)
            for (int i = 0; i < kLayers; ++i)
                write(productId, true, 100000, 1 + i % 7);
        std::mt19937 random(42);
        std::uniform_int_distribution<int> pick(kCartLines + 1, kProducts);
        while (n < kMovements) {
            const bool in = random() % 10 < 7;
            write(pick(random), in, double(random() % 20 + 1), in ? double(random() % 40 + 1) : 0);
        }
        sqlite3_finalize(move);
        // ANALYZE runs after the commit, over the full tables, and gives the query planner real
        // row counts to choose indexes by.
        sqlite3_exec(db, "COMMIT; ANALYZE", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    // Twelve digits: 62, then the id padded with zeros to ten, so id 42 gives 620000000042. The
    // scan benchmarks rebuild a product's code from its id this way instead of reading it back, so
    // seeding and scanning have to share this method.
    static QByteArray barcodeOf(int id) { return QByteArray("62") + QByteArray::number(id).rightJustified(10, '0'); }

    // The first call builds and fills the shop, which takes long. Each benchmark therefore calls
    // it before its timing loop.
    static Shop &instance()
    {
        static Shop shop;
        return shop;
    }
};

// Needs the seeded shop: the result of findById is dereferenced without a check. The paid amount
// is set last, because the total is only known once all the lines are in, and it makes the sale
// fully paid.
Cart filledCart()
{
    Cart cart;
    for (int productId = 1; productId <= kCartLines; ++productId)
        cart.addToCart(*SaleLookup::findById(productId));
    cart.pos().paidAmount = cart.totalDue();
    return cart;
}

void BM_ScanToCartLine(benchmark::State &state)
{
    Shop::instance();
    Cart cart;
    ScanHandler scans(cart);
    // One scale is configured so that each scan also goes through the scale test. The seeded codes
    // begin with 62, not 21.
    scans.setScales({DigitalScale{"Scale", "21", 5, 5, "weight", 3}});
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(1, kProducts);
    int added = 0;
    for (auto _ : state) {
        // Keeps the cart near the size of a real one, so the cost of totals does not grow with the
        // number of iterations. The reset is part of the measured time, spread over some thirty
        // scans.
        if (cart.lines().size() > 30)
            cart.resetCart();
        const ScanResult result = scans.handleScannedCode(QString::fromLatin1(Shop::barcodeOf(pick(random))));
        added += result.ok ? 1 : 0;
        // Reading the total and the tax puts their calculation inside the measured time, and
        // DoNotOptimize keeps the compiler from dropping the unused results.
        benchmark::DoNotOptimize(cart.totalDue());
        benchmark::DoNotOptimize(cart.tax());
        // Running out of stock is an expected answer with this fill; any other refusal means the
        // measurement is void. The summary is compared as translated text, so t() has to give the
        // same wording here as in the handler.
        if (!result.ok && result.summary != t("Out of stock")) {
            state.SkipWithError(qPrintable(result.message));
            // SkipWithError does not leave a range-based loop by itself, so the break is needed.
            break;
        }
    }
    // How many scans really made it into the cart; set against the iterations it shows the share
    // that was refused.
    state.counters["added"] = added;
}
BENCHMARK(BM_ScanToCartLine)->Repetitions(5)->ReportAggregatesOnly(false)->Unit(benchmark::kMillisecond);

// The look-up alone, and its query plan, for the closing notes.
void BM_FindByCode(benchmark::State &state)
{
    Shop::instance();
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(1, kProducts);
    for (auto _ : state)
        benchmark::DoNotOptimize(SaleLookup::findByCode(QString::fromLatin1(Shop::barcodeOf(pick(random)))));
}
BENCHMARK(BM_FindByCode)->Unit(benchmark::kMillisecond);

// Uses the same seed and range as BM_FindByCode, so the two look up the same sequence of products
// and differ only in searching by id or by barcode.
void BM_FindById(benchmark::State &state)
{
    Shop::instance();
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(1, kProducts);
    for (auto _ : state)
        benchmark::DoNotOptimize(SaleLookup::findById(pick(random)));
}
BENCHMARK(BM_FindById)->Unit(benchmark::kMillisecond);

// Draws from all products, so it mostly meets ordinary histories: about 2,000,000 / 100,000 = 20
// movements each, not the 50 layers of the cart products.
void BM_CostOneLine(benchmark::State &state)
{
    Shop::instance();
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(1, kProducts);
    for (auto _ : state)
        benchmark::DoNotOptimize(FifoCosting::costSaleLines({{pick(random), "single", 1, 1}}));
}
BENCHMARK(BM_CostOneLine)->Unit(benchmark::kMillisecond);

void BM_Checkout20Lines(benchmark::State &state)
{
    Shop::instance();
    CheckoutContext context;
    for (auto _ : state) {
        // Filling the cart takes 20 look-ups that are not part of a checkout, so the clock stands
        // still meanwhile. Each iteration gets a fresh cart, so nothing carries over from the last
        // sale.
        state.PauseTiming();
        Cart cart = filledCart();
        state.ResumeTiming();
        const CompletedSale sale = SaleCheckout::complete(cart, context);
        benchmark::DoNotOptimize(sale.id);
    }
}
BENCHMARK(BM_Checkout20Lines)->Unit(benchmark::kMillisecond);

// The same work by hand: the invoice number, each line's stock and oldest open layers, the
// sale, its 20 lines and 20 stock rows, in one immediate transaction.
#ifdef QUVENDA_BENCH_MARIADB
void rawServerCheckout(benchmark::State &state)
{
    QByteArray error;
    // A separate connection to the database the shop was seeded in. If it fails, the benchmark is
    // reported as skipped with the client's message.
    MYSQL *db = connectServer(TestDataDir::serverUrl(Shop::instance().dir.serverDatabase()), error);
    if (!db) {
        state.SkipWithError(error.constData());
        return;
    }
    {
        // The inner block destroys the statements before mysql_close() ends the connection they
        // belong to. FOR UPDATE locks what the maximum was read from until the commit, so two
        // checkouts cannot take the same invoice number.
        ServerStatement number(db, "SELECT MAX(invoice_number) FROM sales FOR UPDATE");
        ServerStatement held(db, "SELECT COALESCE(SUM(CASE WHEN type = 'in' THEN quantity ELSE -quantity END), 0) "
                                 "FROM stock_movements WHERE branch_id = 1 AND product_id = ?");
        ServerStatement layers(db, "SELECT quantity, unit_cost FROM stock_movements WHERE branch_id = 1 AND product_id = ? "
                                   "AND type = 'in' ORDER BY occurred_at DESC, id DESC LIMIT 200");
        ServerStatement sale(db, "INSERT INTO sales (branch_id, invoice_number, invoice_date, status, subtotal, tax_total, "
                                 "discount, grand_total, paid_amount, payment_method, created_at, updated_at) "
                                 "VALUES (1, ?, ?, 'completed', ?, 0, 0, ?, ?, 'cash', ?, ?)");
        ServerStatement item(db, "INSERT INTO sale_items (sale_id, product_id, unit_factor, quantity, unit_cost, unit_price, "
                                 "discount, line_total, created_at) VALUES (?, ?, 1, 1, ?, ?, 0, ?, ?)");
        ServerStatement move(db, "INSERT INTO stock_movements (branch_id, product_id, type, quantity, unit_cost, reason, "
                                 "reference, source_type, source_id, occurred_at, created_at, updated_at) "
                                 "VALUES (1, ?, 'out', 1, ?, 'sale', ?, 'sale', ?, ?, ?, ?)");
        const char *now = "2026-12-16 10:00:00";
        unsigned long nowLength = static_cast<unsigned long>(std::strlen(now));
        // The statements are bound to the addresses of these variables. The loop only assigns new
        // values and runs the statements again, so the variables must stay in place throughout.
        long long invoice = 0, productId = 0, saleId = 0;
        double total = 200, price = 10, cost = 0;
        char reference[32];
        unsigned long referenceLength = 0;
        // Parameters count from 0 here, while SQLite's bind calls in BM_RawCheckout20Lines count
        // from 1.
        held.integer(0, &productId);
        layers.integer(0, &productId);
        sale.integer(0, &invoice);
        sale.text(1, now, &nowLength);
        sale.real(2, &total);
        sale.real(3, &total);
        sale.real(4, &total);
        sale.text(5, now, &nowLength);
        sale.text(6, now, &nowLength);
        item.integer(0, &saleId);
        item.integer(1, &productId);
        item.real(2, &cost);
        item.real(3, &price);
        item.real(4, &price);
        item.text(5, now, &nowLength);
        move.integer(0, &productId);
        move.real(1, &cost);
        move.integer(3, &saleId);
        move.text(4, now, &nowLength);
        move.text(5, now, &nowLength);
        move.text(6, now, &nowLength);
        for (auto _ : state) {
            mysql_query(db, "START TRANSACTION");
            invoice = static_cast<long long>(number.fetch(1)[0]) + 1;
            double costs[kCartLines];
            for (int p = 1; p <= kCartLines; ++p) {
                productId = p;
                benchmark::DoNotOptimize(held.fetch(1)[0]);
                costs[p - 1] = layers.fetch(2)[1];
            }
            sale.run();
            saleId = static_cast<long long>(mysql_stmt_insert_id(sale.statement));
            // The array has room to spare: the prefix, at most 20 characters of number and the
            // closing zero make 25 of its 32 bytes.
            referenceLength = static_cast<unsigned long>(std::snprintf(reference, sizeof reference, "INV-%lld", invoice));
            move.text(2, reference, &referenceLength);
            move.params[2].buffer_length = sizeof reference;
            for (int p = 1; p <= kCartLines; ++p) {
                productId = p;
                cost = costs[p - 1];
                item.run();
                move.run();
            }
            mysql_query(db, "COMMIT");
        }
    }
    mysql_close(db);
}
#endif

void BM_RawCheckout20Lines(benchmark::State &state)
{
    Shop::instance();
#ifdef QUVENDA_BENCH_MARIADB
    // The macro only compiles the server route in; the dialect decides at run time whether it is
    // taken.
    if (kServer) {
        rawServerCheckout(state);
        return;
    }
#endif
    sqlite3 *db = nullptr;
    sqlite3_open(Shop::instance().dir.databasePath().toUtf8().constData(), &db);
    sqlite3_busy_timeout(db, 10000);
    // SQLITE_PREPARE_PERSISTENT tells SQLite that the statement will be kept and reused many
    // times.
    auto prepare = [db](const char *sql) {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        return statement;
    };
    sqlite3_stmt *number = prepare("SELECT MAX(invoice_number) FROM sales");
    sqlite3_stmt *held = prepare("SELECT COALESCE(SUM(CASE WHEN type = 'in' THEN quantity ELSE -quantity END), 0) "
                                 "FROM stock_movements WHERE branch_id = 1 AND product_id = ?");
    sqlite3_stmt *layers = prepare("SELECT quantity, unit_cost FROM stock_movements WHERE branch_id = 1 AND product_id = ? "
                                   "AND type = 'in' ORDER BY occurred_at DESC, id DESC LIMIT 200");
    sqlite3_stmt *sale = prepare("INSERT INTO sales (branch_id, invoice_number, invoice_date, status, subtotal, tax_total, "
                                 "discount, grand_total, paid_amount, payment_method, created_at, updated_at) "
                                 "VALUES (1, ?, ?, 'completed', ?, 0, 0, ?, ?, 'cash', ?, ?)");
    sqlite3_stmt *item = prepare("INSERT INTO sale_items (sale_id, product_id, unit_factor, quantity, unit_cost, unit_price, "
                                 "discount, line_total, created_at) VALUES (?, ?, 1, 1, ?, ?, 0, ?, ?)");
    sqlite3_stmt *move = prepare("INSERT INTO stock_movements (branch_id, product_id, type, quantity, unit_cost, reason, "
                                 "reference, source_type, source_id, occurred_at, created_at, updated_at) "
                                 "VALUES (1, ?, 'out', 1, ?, 'sale', ?, 'sale', ?, ?, ?, ?)");
    const char *now = "2026-12-16 10:00:00";
    for (auto _ : state) {
        // Takes the write lock at once, so no other writer can slip in between reading the highest
        // invoice number and inserting the next.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_step(number);
        // With no sales yet MAX gives NULL, which is read as 0, so the first invoice is number 1.
        const qint64 invoice = sqlite3_column_int64(number, 0) + 1;
        sqlite3_reset(number);
        double costs[kCartLines];
        for (int p = 1; p <= kCartLines; ++p) {
            sqlite3_bind_int(held, 1, p);
            sqlite3_step(held);
            benchmark::DoNotOptimize(sqlite3_column_double(held, 0));
            sqlite3_reset(held);
            sqlite3_bind_int(layers, 1, p);
            double cost = 0;
            // The rows come newest first, so the value left after the loop is the cost of the
            // oldest layer read: for a seeded cart product that is the first one written, at cost
            // 1. A product without layers keeps 0.
            while (sqlite3_step(layers) == SQLITE_ROW)
                cost = sqlite3_column_double(layers, 1);
            sqlite3_reset(layers);
            costs[p - 1] = cost;
        }
        sqlite3_bind_int64(sale, 1, invoice);
        sqlite3_bind_text(sale, 2, now, -1, SQLITE_STATIC);
        sqlite3_bind_double(sale, 3, 200);
        sqlite3_bind_double(sale, 4, 200);
        sqlite3_bind_double(sale, 5, 200);
        sqlite3_bind_text(sale, 6, now, -1, SQLITE_STATIC);
        sqlite3_bind_text(sale, 7, now, -1, SQLITE_STATIC);
        sqlite3_step(sale);
        sqlite3_reset(sale);
        // Has to be read before the lines are inserted, since each insert on this connection
        // replaces the value.
        const qint64 saleId = sqlite3_last_insert_rowid(db);
        const QByteArray reference = "INV-" + QByteArray::number(invoice);
        for (int p = 1; p <= kCartLines; ++p) {
            sqlite3_bind_int64(item, 1, saleId);
            sqlite3_bind_int(item, 2, p);
            sqlite3_bind_double(item, 3, costs[p - 1]);
            sqlite3_bind_double(item, 4, 10);
            sqlite3_bind_double(item, 5, 10);
            sqlite3_bind_text(item, 6, now, -1, SQLITE_STATIC);
            sqlite3_step(item);
            sqlite3_reset(item);
            sqlite3_bind_int(move, 1, p);
            sqlite3_bind_double(move, 2, costs[p - 1]);
            sqlite3_bind_text(move, 3, reference.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(move, 4, saleId);
            sqlite3_bind_text(move, 5, now, -1, SQLITE_STATIC);
            sqlite3_bind_text(move, 6, now, -1, SQLITE_STATIC);
            sqlite3_bind_text(move, 7, now, -1, SQLITE_STATIC);
            sqlite3_step(move);
            sqlite3_reset(move);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    // sqlite3_close() refuses to close a connection that still has unfinalised statements.
    for (sqlite3_stmt *statement : {number, held, layers, sale, item, move})
        sqlite3_finalize(statement);
    sqlite3_close(db);
}
BENCHMARK(BM_RawCheckout20Lines)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    RunTimes times;
    times.runAll(argc, argv);
    const double scan = times.of("BM_ScanToCartLine");
    // A scan time of zero or less prints nothing.
    if (scan > 0)
        std::printf("scan to cart line: %.3f ms (target 2 ms)\n", scan);
    const double ours = times.of("BM_Checkout20Lines");
    const double raw = times.of("BM_RawCheckout20Lines");
    // Both times have to be above zero, which also rules out a division by zero. For example, 4.5
    // ms against 3 ms prints a ratio of 1.50. The targets are only printed: a slower run still
    // exits with 0.
    if (ours > 0 && raw > 0)
        std::printf("checkout of 20 lines: %.3f ms (target 5 ms), bare SQL %.3f ms, ratio %.2f (at most 1.5)\n", ours, raw,
                    ours / raw);
    return 0;
}
