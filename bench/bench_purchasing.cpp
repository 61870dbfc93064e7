// Purchasing on a large shop: 100,000 products, 100,000 contacts and 200,000 purchases with
// 1,000,000 lines. Measures a received 50-line purchase saved by the store (target 10 ms)
// against bare prepared SQLite statements writing the same rows in one transaction (ratio
// at most 1.5), the purchases page of 10 (target 20 ms) and the returnable lines of a
// 100-line purchase (target 5 ms).
#include "app/data/QueryBuilder.h"
#include "app/purchases/PurchaseListStore.h"
#include "app/purchases/PurchaseReturnStore.h"
#include "app/purchases/PurchaseStore.h"
#include "support/BarcodedProducts.h"
#include "support/ShellFixture.h"

#include <QCoreApplication>

#include "support/RunTimes.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <random>

namespace {

constexpr int kProducts = 100'000;
constexpr int kContacts = 100'000;
constexpr int kPurchases = 200'000;
// Purchase 1 has 100 lines, purchases 2 to 5 none, and the other 199,995 have five each: 1,000,075
// in all.
constexpr int kLinesEach = 5;
constexpr int kLines = 50;
constexpr qint64 kBigPurchase = 1; // 100 lines

// A signed-in session over a data folder that the bare statements open too.
struct Shop
{
    // Declared before the session, so the session is destroyed first, while its folder still
    // exists.
    TestDataDir dir;
    std::unique_ptr<PageSession> session;

    Shop()
    {
        // Done before the session is built, so it doesn't start from values stored earlier.
        LocalStorage::shared().clear();
        session = std::make_unique<PageSession>();
        // The order matters: the tables come from the migrations, the user needs the tables, and
        // the login needs the user.
        session->openDatabase();
        MigrationRunner::migrate();
        ShellFixture::addUser("admin", "secret1", true);
        session->auth().login("admin", "secret1");
        sqlite3 *db = nullptr;
        sqlite3_open(dir.databasePath().toUtf8().constData(), &db);
        // The session has its own connection to this file, so a lock it holds is waited for, up to
        // 10 seconds, instead of failing at once.
        sqlite3_busy_timeout(db, 10000);
        // Everything up to the COMMIT is one transaction; a commit per row would make seeding over
        // a million rows very slow.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        // SQLite compiles against the existing schema, so the migrations must have run before the
        // first call.
        auto prepare = [db](const char *sql) {
            sqlite3_stmt *statement = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
            return statement;
        };
        insertBarcodedProducts(db, kProducts);
        sqlite3_stmt *contact = prepare("INSERT INTO contacts (id, type, name, contact_number, balance) VALUES (?, ?, ?, ?, 0)");
        for (int id = 1; id <= kContacts; ++id) {
            const QByteArray name = "Contact " + QByteArray::number(id);
            sqlite3_bind_int(contact, 1, id);
            // Odd ids are suppliers, even ones customers; the purchases below rely on it.
            sqlite3_bind_text(contact, 2, id % 2 ? "supplier" : "customer", -1, SQLITE_STATIC);
            // The name is rebuilt on each pass, so SQLite is told to take its own copy.
            sqlite3_bind_text(contact, 3, name.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(contact, 4, id);
            sqlite3_step(contact);
            sqlite3_reset(contact);
        }
        sqlite3_stmt *purchase = prepare("INSERT INTO purchases (id, supplier_id, invoice_number, purchase_date, status, "
                                         "subtotal, grand_total, paid_amount, payment_method) "
                                         "VALUES (?, ?, ?, datetime('2020-01-01', '+' || ? || ' minutes'), ?, 100, 100, ?, 'cash')");
        sqlite3_stmt *item = prepare("INSERT INTO purchase_items (purchase_id, product_id, quantity, unit_cost, line_total) "
                                     "VALUES (?, ?, 4, 5, 20)");
        // The fixed seed gives the same products on each run with the same standard library, so
        // runs can be compared.
        std::mt19937 random(42);
        std::uniform_int_distribution<int> pickProduct(1, kProducts);
        for (int id = 1; id <= kPurchases; ++id) {
            const QByteArray invoice = "S-" + QByteArray::number(id);
            sqlite3_bind_int(purchase, 1, id);
            // Yields odd ids only, hence suppliers: purchase 3 goes to contact 7 and purchase
            // 50,000 to contact 1. Each of the 50,000 suppliers gets four purchases.
            sqlite3_bind_int(purchase, 2, 1 + 2 * (id % (kContacts / 2)));
            sqlite3_bind_text(purchase, 3, invoice.constData(), -1, SQLITE_TRANSIENT);
            // One minute apart, so no two dates are equal; purchase 200,000 falls on 2020-05-18 at
            // 21:20.
            sqlite3_bind_int(purchase, 4, id);
            // Every fifth purchase is a draft. Purchase 1, used for the returnable lines, is
            // received.
            sqlite3_bind_text(purchase, 5, id % 5 ? "received" : "draft", -1, SQLITE_STATIC);
            // Every third purchase has paid 40 of its 100; the others are paid in full.
            sqlite3_bind_double(purchase, 6, id % 3 ? 100 : 40);
            sqlite3_step(purchase);
            sqlite3_reset(purchase);
            const int lines = id == kBigPurchase ? 100 : (id < 6 ? 0 : kLinesEach);
            for (int l = 0; l < lines; ++l) {
                sqlite3_bind_int(item, 1, id);
                sqlite3_bind_int(item, 2, pickProduct(random));
                sqlite3_step(item);
                sqlite3_reset(item);
            }
        }
        // sqlite3_close refuses to close a connection that still has open statements, so they are
        // finalized first.
        for (sqlite3_stmt *statement : {contact, purchase, item})
            sqlite3_finalize(statement);
        // ANALYZE comes after the rows are in, so the planner's statistics describe the full
        // tables.
        sqlite3_exec(db, "COMMIT; ANALYZE", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    // One shop serves all the benchmarks. The purchases the two saving benchmarks write stay in it
    // and are there for whatever runs later.
    static Shop &instance()
    {
        static Shop shop;
        return shop;
    }
};

// Each line is 4 x 5 - 1 = 19, so the purchase totals 950; with 100 paid, 850 is owed. The raw
// benchmark has these results written in as constants, so a change here has to be repeated there.
PurchaseForm fiftyLines()
{
    PurchaseForm form;
    form.status = QStringLiteral("received");
    form.supplierId = 3;
    form.paymentMethod = QStringLiteral("cash");
    form.paidAmount = 100;
    for (int p = 1; p <= kLines; ++p) {
        PurchaseLine line;
        line.productId = p * 7;
        line.quantity = 4;
        line.unitCost = 5;
        line.discount = 1;
        form.lines.append(line);
    }
    return form;
}

void BM_ReceivedPurchase50Lines(benchmark::State &state)
{
    Shop &shop = Shop::instance();
    PurchaseStore &store = shop.session->store<PurchaseStore>();
    const PurchaseForm form = fiftyLines();
    for (auto _ : state)
        benchmark::DoNotOptimize(store.createOrUpdate(form).value("id"));
}
BENCHMARK(BM_ReceivedPurchase50Lines)->Unit(benchmark::kMillisecond);

// The same rows by hand: the tax rates, the purchase, its 50 lines, its 50 stock rows after
// clearing old ones, the supplier's balance and the read back, in one immediate transaction.
void BM_RawReceivedPurchase50Lines(benchmark::State &state)
{
    // Makes sure the shop is seeded before a second connection opens its file.
    Shop::instance();
    sqlite3 *db = nullptr;
    sqlite3_open(Shop::instance().dir.databasePath().toUtf8().constData(), &db);
    sqlite3_busy_timeout(db, 10000);
    auto prepare = [db](const char *sql) {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        return statement;
    };
    sqlite3_stmt *contact = prepare("SELECT balance, credit_limit FROM contacts WHERE id = ?");
    sqlite3_stmt *purchase = prepare("INSERT INTO purchases (branch_id, supplier_id, invoice_number, purchase_date, status, "
                                     "subtotal, tax_total, discount, grand_total, paid_amount, payment_method, notes, "
                                     "shift_id, created_at, updated_at) "
                                     "VALUES (1, ?, NULL, ?, 'received', ?, 0, 0, ?, ?, 'cash', NULL, NULL, ?, ?)");
    sqlite3_stmt *item = prepare("INSERT INTO purchase_items (purchase_id, product_id, product_unit_id, unit_factor, unit_name, "
                                 "quantity, unit_cost, discount, tax_rate_id, line_total, packing_date, expiry_date, created_at) "
                                 "VALUES (?, ?, NULL, 1, NULL, 4, 5, 1, NULL, 19, NULL, NULL, ?)");
    // The id is new, so there is normally nothing to delete; what is paid for is the lookup.
    sqlite3_stmt *clear = prepare("DELETE FROM stock_movements WHERE source_type = 'purchase' AND source_id = ?");
    // 4.75 is the unit cost after the line discount: 19 / 4.
    sqlite3_stmt *move = prepare("INSERT INTO stock_movements (branch_id, product_id, type, quantity, unit_cost, reason, "
                                 "reference, notes, source_type, source_id, packing_date, expiry_date, occurred_at, "
                                 "created_at, updated_at) VALUES (1, ?, 'in', 4, 4.75, 'purchase', ?, NULL, 'purchase', ?, "
                                 "NULL, NULL, ?, ?, ?)");
    sqlite3_stmt *balance = prepare("UPDATE contacts SET balance = COALESCE(balance, 0) + ?, updated_at = ? WHERE id = ?");
    sqlite3_stmt *back = prepare("SELECT p.*, c.name, c.business_name, c.balance FROM purchases p "
                                 "LEFT JOIN contacts c ON c.id = p.supplier_id WHERE p.id = ?");
    const char *now = "2026-12-16 10:00:00";
    for (auto _ : state) {
        // Takes the write lock at the start, so waiting for another writer happens here and not
        // halfway through the writes.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_int(contact, 1, 3);
        sqlite3_step(contact);
        // Read before the reset, after which the column is no longer available.
        benchmark::DoNotOptimize(sqlite3_column_double(contact, 0));
        sqlite3_reset(contact);
        sqlite3_bind_int(purchase, 1, 3);
        sqlite3_bind_text(purchase, 2, now, -1, SQLITE_STATIC);
        sqlite3_bind_double(purchase, 3, 950);
        sqlite3_bind_double(purchase, 4, 950);
        sqlite3_bind_double(purchase, 5, 100);
        sqlite3_bind_text(purchase, 6, now, -1, SQLITE_STATIC);
        sqlite3_bind_text(purchase, 7, now, -1, SQLITE_STATIC);
        sqlite3_step(purchase);
        sqlite3_reset(purchase);
        // Fetched before the lines go in, because each further insert on this connection replaces
        // the last row id.
        const qint64 id = sqlite3_last_insert_rowid(db);
        // The product ids, 7 to 350 in steps of 7, are those of fiftyLines, so both sides touch
        // the same products.
        for (int p = 1; p <= kLines; ++p) {
            sqlite3_bind_int64(item, 1, id);
            sqlite3_bind_int(item, 2, p * 7);
            sqlite3_bind_text(item, 3, now, -1, SQLITE_STATIC);
            sqlite3_step(item);
            sqlite3_reset(item);
        }
        sqlite3_bind_int64(clear, 1, id);
        sqlite3_step(clear);
        sqlite3_reset(clear);
        const QByteArray reference = "PUR-" + QByteArray::number(id);
        for (int p = 1; p <= kLines; ++p) {
            sqlite3_bind_int(move, 1, p * 7);
            sqlite3_bind_text(move, 2, reference.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(move, 3, id);
            sqlite3_bind_text(move, 4, now, -1, SQLITE_STATIC);
            sqlite3_bind_text(move, 5, now, -1, SQLITE_STATIC);
            sqlite3_bind_text(move, 6, now, -1, SQLITE_STATIC);
            sqlite3_step(move);
            sqlite3_reset(move);
        }
        // The unpaid part, 950 - 100, is added to the supplier's balance.
        sqlite3_bind_double(balance, 1, 850);
        sqlite3_bind_text(balance, 2, now, -1, SQLITE_STATIC);
        sqlite3_bind_int(balance, 3, 3);
        sqlite3_step(balance);
        sqlite3_reset(balance);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        // Runs after the COMMIT, so it reads the stored purchase in a read of its own.
        sqlite3_bind_int64(back, 1, id);
        sqlite3_step(back);
        benchmark::DoNotOptimize(sqlite3_column_double(back, 0));
        sqlite3_reset(back);
    }
    for (sqlite3_stmt *statement : {contact, purchase, item, clear, move, balance, back})
        sqlite3_finalize(statement);
    sqlite3_close(db);
}
BENCHMARK(BM_RawReceivedPurchase50Lines)->Unit(benchmark::kMillisecond);

void BM_PurchasesPage(benchmark::State &state)
{
    Shop &shop = Shop::instance();
    PurchaseListStore store(*shop.session);
    for (auto _ : state) {
        // Resets the list's state before each load, so a round doesn't build on the one before.
        store.resetTableData();
        store.paginate();
        benchmark::DoNotOptimize(store.data().size());
    }
}
BENCHMARK(BM_PurchasesPage)->Unit(benchmark::kMillisecond);

void BM_LoadPurchaseItems100(benchmark::State &state)
{
    // loadPurchaseItems is given no session, so the shop has to be set up before the loop.
    Shop::instance();
    for (auto _ : state)
        benchmark::DoNotOptimize(PurchaseReturnStore::loadPurchaseItems(kBigPurchase).size());
}
BENCHMARK(BM_LoadPurchaseItems100)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    RunTimes times;
    times.runAll(argc, argv);
    const double ours = times.of("BM_ReceivedPurchase50Lines");
    const double raw = times.of("BM_RawReceivedPurchase50Lines");
    // Both times are needed for the ratio; if either benchmark was filtered out, the line is left
    // out.
    if (ours > 0 && raw > 0)
        std::printf("received purchase of 50 lines: %.3f ms (target 10 ms), bare SQL %.3f ms, ratio %.2f (at most 1.5)\n",
                    ours, raw, ours / raw);
    if (const double page = times.of("BM_PurchasesPage"); page > 0)
        std::printf("purchases page of 10: %.3f ms (target 20 ms)\n", page);
    if (const double items = times.of("BM_LoadPurchaseItems100"); items > 0)
        std::printf("loadPurchaseItems of 100 lines: %.3f ms (target 5 ms)\n", items);
    return 0;
}
