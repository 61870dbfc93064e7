// The catalogue on a large shop: 100,000 products (a tenth with an active price offer) and
// 300,000 stock movements. Measures the products list page of 25 rows with its stock and offer
// columns (target 30 ms), saving a single product with 20 pack units and a variation product
// with 50 variants (targets 50 ms each), each against bare prepared SQLite statements doing
// the same reads or writes, and prints the ratios.
#include "app/catalog/ProductStore.h"
#include "app/shell/SettingStore.h"
#include "support/ShellFixture.h"

#include <QCoreApplication>

#include "support/RunTimes.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace {

// Fills one shop the first time a benchmark needs it, then times three jobs through ProductStore,
// each paired with prepared SQLite statements doing like work by hand. The store benchmarks go
// through the session held by Shop, the raw ones through a RawDb connection of their own to the
// same file. Nothing here removes the saved products, so the tables grow during a run, and running
// counters keep names and SKUs apart. main joins each pair by benchmark name and prints the ratio.
constexpr int kPageSize = 25;
constexpr int kPackUnits = 20;
// May not exceed the 50 attribute values that the fill inserts, since each variant takes the value
// id at its own index.
constexpr int kVariants = 50;

// The state shared by all the benchmarks, reached through instance().
struct Shop
{
    // Declared before session, so it is built first and destroyed last: the session is gone before
    // the directory with its database.
    TestDataDir dir;
    std::unique_ptr<PageSession> session;
    qint64 unitId = 0;
    qint64 attributeId = 0;
    QList<qint64> valueIds;

    Shop()
    {
        LocalStorage::shared().clear();
        session = std::make_unique<PageSession>();
        // The order matters from here: the tables must exist before a user can be added, and the
        // user before the login.
        session->openDatabase();
        MigrationRunner::migrate();
        ShellFixture::addUser("admin", "secret1", true);
        session->auth().login("admin", "secret1");
        session->settings().load();
        sqlite3 *db = nullptr;
        sqlite3_open(dir.databasePath().toUtf8().constData(), &db);
        // The session may hold the same file open, so this second connection waits up to 10 s for
        // a lock before giving up with SQLITE_BUSY.
        sqlite3_busy_timeout(db, 10000);
        // Fixed ids for the unit, category and tax rate let the products name them directly.
        // Movements are spread by 1 + x % 100000, three to a product: two in and one out, because
        // x, x + 100000 and x + 200000 leave different remainders by 3. Product 2 gets 2 and 3 in
        // and 4 out, a stock of 1. Offers go to products 10, 20 and so on up to 100,000. ANALYZE
        // then gives the query planner statistics for the filled tables.
        const char *fill =
            "BEGIN;"
            "INSERT INTO units (id, name, short_name) VALUES (1, 'Piece', 'pc'), (2, 'Carton', 'ctn');"
            "INSERT INTO categories (id, name) VALUES (1, 'Drinks');"
            "INSERT INTO tax_rates (id, name, rate) VALUES (1, 'VAT', 15);"
            "WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s WHERE x < 100000) "
            "INSERT INTO products (name, sku, barcode, category_id, unit_id, tax_rate_id, cost_price, sale_price, min_stock_level) "
            "SELECT 'Product ' || x, 'SKU-' || x, '62' || x, 1, 1, 1, x % 50 + 1, x % 50 + 5, 3 FROM s;"
            "WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s WHERE x < 300000) "
            "INSERT INTO stock_movements (branch_id, product_id, type, quantity, unit_cost, occurred_at) "
            "SELECT 1, 1 + x % 100000, CASE WHEN x % 3 = 0 THEN 'out' ELSE 'in' END, x % 9 + 1, 2, '2026-01-01 08:00:00' FROM s;"
            "INSERT INTO offers (id, name, offer_type, value) VALUES (1, 'Ten off', 'percentage_discount', 10);"
            "WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s WHERE x < 10000) "
            "INSERT INTO product_offers (offer_id, product_id) SELECT 1, x * 10 FROM s;"
            "INSERT INTO variation_attributes (id, name) VALUES (1, 'Size');"
            "WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s WHERE x < 50) "
            "INSERT INTO variation_attribute_values (attribute_id, value) SELECT 1, 'S' || x FROM s;"
            "COMMIT; ANALYZE;";
        char *failure = nullptr;
        // sqlite3_exec stops at the first statement that fails; the message is SQLite's own
        // allocation and goes back through sqlite3_free.
        if (sqlite3_exec(db, fill, nullptr, nullptr, &failure) != SQLITE_OK) {
            std::fprintf(stderr, "filling the shop failed: %s\n", failure);
            sqlite3_free(failure);
        }
        sqlite3_close(db);
        // The carton, while the products themselves are sold in unit 1, so a pack unit differs
        // from the product's base unit.
        unitId = 2;
        attributeId = 1;
        // Read back because the fill leaves the numbering of these rows to the database.
        for (const SqlRow &row : QueryBuilder::table("variation_attribute_values").orderByAsc().get())
            valueIds.append(row.toInt("id"));
        std::printf("shop: %lld products in %s\n", QueryBuilder::table("products").count(),
                    qPrintable(dir.databasePath()));
    }

    // The static is built on the first call, so whichever benchmark runs first fills the shop.
    // They call this before their timing loops, which keeps the fill out of the measured time.
    static Shop &instance()
    {
        static Shop shop;
        return shop;
    }
};

// A connection for one raw benchmark, closed on leaving it. Statements have to be finalized before
// that, as sqlite3_close refuses to close a connection that still has some.
struct RawDb
{
    sqlite3 *db = nullptr;
    RawDb()
    {
        sqlite3_open(Shop::instance().dir.databasePath().toUtf8().constData(), &db);
        sqlite3_busy_timeout(db, 10000);
    }
    ~RawDb() { sqlite3_close(db); }
    // The persistent flag tells SQLite that the statement will be kept and reused many times. The
    // caller owns the result and finalizes it; a refused statement is reported and comes back
    // null.
    sqlite3_stmt *prepare(const char *sql) const
    {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "bare statement refused: %s\n", sqlite3_errmsg(db));
        return statement;
    }
    void exec(const char *sql) const { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
};

void BM_ProductsPage(benchmark::State &state)
{
    ProductStore &store = Shop::instance().session->store<ProductStore>();
    // Set up once before the loop, so the iterations time only the paging.
    store.resetTableData();
    store.setPerPage(kPageSize);
    for (auto _ : state) {
        store.paginate();
        benchmark::DoNotOptimize(store.data().size());
    }
}
BENCHMARK(BM_ProductsPage)->Unit(benchmark::kMillisecond);

// The same page by hand: the 25 newest top-level products with their names, stock and
// offer, and the count.
void BM_RawProductsPage(benchmark::State &state)
{
    Shop::instance();
    RawDb raw;
    // Stock adds the 'in' movements and subtracts the others, with 0 for a product that has none;
    // the offer is the active one with the highest id. LIMIT 25 repeats kPageSize by hand, so the
    // two have to change together.
    sqlite3_stmt *page = raw.prepare(
        "SELECT p.*, c.name, u.name, u.short_name, tr.name, tr.rate, "
        "(SELECT COALESCE(SUM(CASE WHEN sm.type = 'in' THEN sm.quantity ELSE -sm.quantity END), 0) FROM stock_movements sm "
        "WHERE sm.product_id = p.id AND sm.branch_id = 1) AS stock, "
        "(SELECT o.id FROM product_offers po JOIN offers o ON o.id = po.offer_id WHERE po.product_id = p.id AND o.is_active = 1 "
        "ORDER BY o.id DESC LIMIT 1) AS offer "
        "FROM products p LEFT JOIN categories c ON c.id = p.category_id LEFT JOIN units u ON u.id = p.unit_id "
        "LEFT JOIN tax_rates tr ON tr.id = p.tax_rate_id WHERE p.parent_id IS NULL ORDER BY p.id DESC LIMIT 25");
    sqlite3_stmt *count = raw.prepare("SELECT COUNT(*) FROM products WHERE parent_id IS NULL");
    for (auto _ : state) {
        int rows = 0;
        while (sqlite3_step(page) == SQLITE_ROW)
            ++rows;
        // Without a reset the next iteration could not start again from the first row.
        sqlite3_reset(page);
        // One step is enough, as COUNT(*) without grouping gives exactly one row.
        sqlite3_step(count);
        benchmark::DoNotOptimize(sqlite3_column_int(count, 0) + rows);
        sqlite3_reset(count);
    }
    sqlite3_finalize(page);
    sqlite3_finalize(count);
}
BENCHMARK(BM_RawProductsPage)->Unit(benchmark::kMillisecond);

// Factors run from 2 to 21 and each price is 5 per piece, the product's own sale price: i = 0
// gives 2 pieces for 10, i = 19 gives 21 for 105. Barcodes carry both n and i, so they differ
// within a product and between saves.
QVariantMap packProduct(int n)
{
    QVariantList units;
    for (int i = 0; i < kPackUnits; ++i)
        units.append(QVariantMap{{"unit_id", Shop::instance().unitId}, {"factor", i + 2}, {"sale_price", (i + 2) * 5},
                                 {"barcode", QStringLiteral("PK-%1-%2").arg(n).arg(i)}});
    return {{"product_type", "single"}, {"name", QStringLiteral("Packed %1").arg(n)}, {"sku", QStringLiteral("PKS-%1").arg(n)},
            {"sale_price", 5}, {"cost_price", 2}, {"allow_stock", 1}, {"opening_stock", 10}, {"unit_id", 1}, {"units", units}};
}

void BM_SaveWithPackUnits(benchmark::State &state)
{
    ProductStore &store = Shop::instance().session->store<ProductStore>();
    // Static because the library may call this function several times while it settles the number
    // of iterations; a local counter would start again and repeat the SKUs.
    static int n = 0;
    // Building the form is timed together with the save, as it happens inside the loop.
    for (auto _ : state)
        benchmark::DoNotOptimize(store.save(ProductForm::fromValues(packProduct(++n))));
}
BENCHMARK(BM_SaveWithPackUnits)->Unit(benchmark::kMillisecond);

// The same rows by hand in one transaction: the product, its movement, 20 units, a branch.
void BM_RawSaveWithPackUnits(benchmark::State &state)
{
    Shop::instance();
    RawDb raw;
    // The statements are prepared once, so the loop pays for binding and running them but not for
    // parsing SQL.
    sqlite3_stmt *product = raw.prepare("INSERT INTO products (name, sku, sale_price, cost_price, allow_stock, unit_id, "
                                        "created_at, updated_at) VALUES (?, ?, 5, 2, 1, 1, '2026-12-16 10:00:00', "
                                        "'2026-12-16 10:00:00')");
    sqlite3_stmt *move = raw.prepare("INSERT INTO stock_movements (branch_id, product_id, type, quantity, unit_cost, reason, "
                                     "source_type, source_id) VALUES (1, ?, 'in', 10, 2, 'opening', 'opening', ?)");
    sqlite3_stmt *unit = raw.prepare("INSERT INTO product_units (product_id, unit_id, factor, sale_price, barcode, sort) "
                                     "VALUES (?, 2, ?, ?, ?, ?)");
    sqlite3_stmt *branch = raw.prepare("INSERT INTO product_branches (product_id, branch_id) VALUES (?, 1)");
    static int n = 0;
    for (auto _ : state) {
        ++n;
        // One transaction around all 23 rows (product, movement, 20 units, branch), so the cost of
        // a commit is paid once per product and not once per row.
        raw.exec("BEGIN");
        const QByteArray name = "Raw packed " + QByteArray::number(n);
        const QByteArray sku = "RPK-" + QByteArray::number(n);
        sqlite3_bind_text(product, 1, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(product, 2, sku.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(product);
        sqlite3_reset(product);
        // Taken right after the product's insert, because the inserts that follow change the
        // connection's last row id.
        const sqlite3_int64 id = sqlite3_last_insert_rowid(raw.db);
        sqlite3_bind_int64(move, 1, id);
        sqlite3_bind_int64(move, 2, id);
        sqlite3_step(move);
        sqlite3_reset(move);
        for (int i = 0; i < kPackUnits; ++i) {
            const QByteArray code = "RPK-" + QByteArray::number(n) + "-" + QByteArray::number(i);
            sqlite3_bind_int64(unit, 1, id);
            sqlite3_bind_double(unit, 2, i + 2);
            sqlite3_bind_double(unit, 3, (i + 2) * 5);
            // SQLITE_TRANSIENT makes SQLite copy the text, so the statement does not depend on the
            // lifetime of code; -1 means up to the closing zero.
            sqlite3_bind_text(unit, 4, code.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(unit, 5, i);
            sqlite3_step(unit);
            // A reset keeps the bound values, so each round binds every parameter again.
            sqlite3_reset(unit);
        }
        sqlite3_bind_int64(branch, 1, id);
        sqlite3_step(branch);
        sqlite3_reset(branch);
        raw.exec("COMMIT");
    }
    for (sqlite3_stmt *statement : {product, move, unit, branch})
        sqlite3_finalize(statement);
}
BENCHMARK(BM_RawSaveWithPackUnits)->Unit(benchmark::kMillisecond);

// Each variant has a single attribute pair, the value at its own index: i = 0 is S1 at price 10, i
// = 49 is S50 at price 59. The parent carries no price or SKU.
QVariantMap variationProduct(int n)
{
    const Shop &shop = Shop::instance();
    QVariantList variants;
    for (int i = 0; i < kVariants; ++i)
        variants.append(QVariantMap{
            {"label", QStringLiteral("S%1").arg(i + 1)},
            {"sku", QStringLiteral("V-%1-%2").arg(n).arg(i)},
            {"sale_price", 10 + i},
            {"opening_stock", 1},
            {"combos", QVariantList{QVariantMap{{"attribute_id", shop.attributeId}, {"attribute_value_id", shop.valueIds.at(i)}}}}});
    return {{"product_type", "variation"}, {"name", QStringLiteral("Shirt %1").arg(n)}, {"allow_stock", 1}, {"unit_id", 1},
            {"variants", variants}};
}

void BM_SaveVariation(benchmark::State &state)
{
    // The same store object serves every save, so its construction stays out of the timing.
    ProductStore &store = Shop::instance().session->store<ProductStore>();
    static int n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(store.save(ProductForm::fromValues(variationProduct(++n))));
}
BENCHMARK(BM_SaveVariation)->Unit(benchmark::kMillisecond);

// The same rows by hand: the parent, 50 variants with their movement and attribute row, a branch.
void BM_RawSaveVariation(benchmark::State &state)
{
    // Gives the raw rows the same attribute and value ids that variationProduct() uses.
    const Shop &shop = Shop::instance();
    RawDb raw;
    sqlite3_stmt *parent = raw.prepare("INSERT INTO products (name, product_type, allow_stock) VALUES (?, 'variation', 1)");
    sqlite3_stmt *child = raw.prepare("INSERT INTO products (name, sku, sale_price, parent_id, allow_stock) VALUES (?, ?, ?, ?, 1)");
    sqlite3_stmt *move = raw.prepare("INSERT INTO stock_movements (branch_id, product_id, type, quantity, unit_cost, reason, "
                                     "source_type, source_id) VALUES (1, ?, 'in', 1, 0, 'opening', 'opening', ?)");
    sqlite3_stmt *pair = raw.prepare("INSERT INTO product_variant_attributes (product_id, attribute_id, attribute_value_id) "
                                     "VALUES (?, ?, ?)");
    sqlite3_stmt *branch = raw.prepare("INSERT INTO product_branches (product_id, branch_id) VALUES (?, 1)");
    static int n = 0;
    for (auto _ : state) {
        ++n;
        // The transaction covers 152 rows: the parent, 50 variants with a movement and an
        // attribute row each, and the branch.
        raw.exec("BEGIN");
        const QByteArray name = "Raw shirt " + QByteArray::number(n);
        sqlite3_bind_text(parent, 1, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(parent);
        sqlite3_reset(parent);
        // Kept for the whole loop, since every variant refers to the parent while its own inserts
        // move the last row id on.
        const sqlite3_int64 id = sqlite3_last_insert_rowid(raw.db);
        for (int i = 0; i < kVariants; ++i) {
            const QByteArray childName = name + " - S" + QByteArray::number(i + 1);
            const QByteArray sku = "RV-" + QByteArray::number(n) + "-" + QByteArray::number(i);
            sqlite3_bind_text(child, 1, childName.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(child, 2, sku.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(child, 3, 10 + i);
            sqlite3_bind_int64(child, 4, id);
            sqlite3_step(child);
            sqlite3_reset(child);
            // Read before the movement is inserted, which would replace it; the movement and the
            // attribute row both need the variant's id.
            const sqlite3_int64 variant = sqlite3_last_insert_rowid(raw.db);
            sqlite3_bind_int64(move, 1, variant);
            sqlite3_bind_int64(move, 2, variant);
            sqlite3_step(move);
            sqlite3_reset(move);
            sqlite3_bind_int64(pair, 1, variant);
            sqlite3_bind_int64(pair, 2, shop.attributeId);
            sqlite3_bind_int64(pair, 3, shop.valueIds.at(i));
            sqlite3_step(pair);
            sqlite3_reset(pair);
        }
        // Only the parent gets a branch row, not the variants.
        sqlite3_bind_int64(branch, 1, id);
        sqlite3_step(branch);
        sqlite3_reset(branch);
        raw.exec("COMMIT");
    }
    for (sqlite3_stmt *statement : {parent, child, move, pair, branch})
        sqlite3_finalize(statement);
}
BENCHMARK(BM_RawSaveVariation)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    RunTimes times;
    times.runAll(argc, argv);
    // Prints a pair only when both times are above zero, which also guards the division. The names
    // must match the registered functions exactly. With 12 ms for the store and 8 ms for bare SQL
    // the ratio is 1.50; the target is only printed, so a miss does not change the exit code.
    auto line = [&](const char *what, const char *ours, const char *raw, double target) {
        const double a = times.of(ours);
        const double b = times.of(raw);
        if (a > 0 && b > 0)
            std::printf("%s: %.3f ms (target %.0f ms), bare SQL %.3f ms, ratio %.2f\n", what, a, target, b, a / b);
    };
    // The sizes in these labels are plain text and do not follow kPageSize, kPackUnits or
    // kVariants.
    line("products page of 25 over 100,000", "BM_ProductsPage", "BM_RawProductsPage", 30);
    line("single product with 20 pack units", "BM_SaveWithPackUnits", "BM_RawSaveWithPackUnits", 50);
    line("variation product with 50 variants", "BM_SaveVariation", "BM_RawSaveVariation", 50);
    return 0;
}
