// Spreadsheet export of 100,000 products (query, workbook, file) and import of 10,000 rows
// (read, convert, save through the product store), against raw SQLite reading the same rows
// and inserting the same number of rows.
#include "app/backups/BackupOperations.h"
#include "app/data/FileStore.h"
#include "app/data/QueryBuilder.h"
#include "app/i18n/Translator.h"
#include "app/xlsx/XlsxWriter.h"
#include "app/sheets/ListSheets.h"
#include "app/sheets/ProductSheetImport.h"
#include "app/sheets/SheetEntities.h"
#include "app/sheets/SheetExportRows.h"
#include "support/ShellFixture.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "support/RunTimes.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace {

// Times product export and import on one seeded shop, and the same kinds of work done directly
// through sqlite3 on the same database file. main creates the shop, signs in, fills it and builds
// the price list before any benchmark runs; the benchmarks reach these through the globals below.
// The export side runs first, because the imports add products that would otherwise enlarge the
// later exports. Afterwards main sets each time against its raw counterpart.
constexpr int ExportRows = 100000;
constexpr int ImportRows = 10000;

// Global because benchmark functions receive nothing but their state. main fills it before the run
// and empties it before returning.
std::unique_ptr<ShellFixture> shop;
QByteArray importFile;
// Written by BM_ExportProducts and read by main's report; it stays 0 when that benchmark doesn't
// run.
qint64 exportBytes = 0;

void fillShop()
{
    QueryBuilder::transaction([](QueuedConnection &c) {
        // Gives the opening of a statement whose table s holds x from 1 to n: series(3) yields 1,
        // 2, 3, because the recursion stops once x reaches n. The INSERT appended to it then makes
        // one row per number.
        const auto series = [](int n) {
            return QStringLiteral("WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s WHERE x < %1) ").arg(n);
        };
        c.execute(series(40) + "INSERT INTO categories (name) SELECT 'فئة ' || x FROM s");
        c.execute(series(10) + "INSERT INTO units (name) SELECT 'وحدة ' || x FROM s");
        c.execute("INSERT INTO tax_rates (name, rate) VALUES ('VAT', 15)");
        // Links are computed as numbers, so the categories, units and tax rate come first. 1 + x %
        // 40 stays within 1 to 40 and 1 + x % 10 within 1 to 10, matching the counts inserted
        // above: product 85 gets category 6 and unit 6. The CASE has no ELSE, so three products in
        // four have a NULL description.
        c.execute(series(ExportRows) +
                  "INSERT INTO products (name, sku, barcode, description, category_id, unit_id, tax_rate_id, cost_price, "
                  "sale_price, wholesale_price, min_stock_level) SELECT 'منتج رقم ' || x, 'SKU-' || x, 6280000000000 + x, "
                  "CASE WHEN x % 4 = 0 THEN 'وصف المنتج ' || x END, 1 + x % 40, 1 + x % 10, 1, x * 0.75, x * 1.25, x * 1.1, "
                  "x % 5 FROM s");
        // Uses x as the product's id, which relies on the products above having been numbered from
        // 1. Quantities run from 1 to 50: x = 49 gives 50 and x = 50 gives 1.
        c.execute(series(ExportRows) + "INSERT INTO stock_movements (product_id, type, quantity, unit_cost) "
                                       "SELECT x, 'in', 1 + x % 50, 0.75 FROM s");
    });
}

// 10,000 new products as a price list typed elsewhere: existing and new category names,
// a tax rate given as "15%", numeric barcodes.
QByteArray priceList()
{
    XlsxListSheet sheet;
    // The second text of each column is the key under which the rows below hold its value, so the
    // two must be changed together.
    sheet.columns = {{"Name", "name", "text"},        {"SKU", "sku", "text"},
                     {"Barcode", "barcode", "number"}, {"Category", "category", "text"},
                     {"Unit", "unit", "text"},         {"Tax Rate", "tax", "text"},
                     {"Cost Price", "cost", "number"}, {"Sale Price", "price", "number"},
                     {"Opening Stock", "stock", "number"}, {"Is Active", "active", "text"}};
    // Category numbers run from 0 to 59 while fillShop made 1 to 40, so 0 and 41 to 59 are twenty
    // new names; unit 0 is new too. Every third row has an opening stock of 5 and the others an
    // empty cell. The SKUs and barcodes lie outside the ranges fillShop used, so no row matches a
    // seeded product by either.
    for (int i = 0; i < ImportRows; ++i)
        sheet.rows.append({{"name", QStringLiteral("صنف مستورد %1").arg(i)},
                           {"sku", QStringLiteral("IMP-%1").arg(i)},
                           {"barcode", 6290000000000.0 + i},
                           {"category", QStringLiteral("فئة %1").arg(i % 60)},
                           {"unit", QStringLiteral("وحدة %1").arg(i % 10)},
                           {"tax", "15%"},
                           {"cost", i * 0.5},
                           {"price", i * 0.9},
                           {"stock", i % 3 == 0 ? QVariant(5) : QVariant()},
                           {"active", "yes"}});
    return XlsxWriter::buildXlsx(sheet);
}

void BM_ExportProducts(benchmark::State &state)
{
    const SheetEntity &products = SheetEntities::find("products");
    for (auto _ : state) {
        const auto location = ListSheets::exportList(products, {});
        benchmark::DoNotOptimize(location);
    }
    // Read after the loop, so it isn't timed. The path must match the place and name under which
    // exportList stores the workbook.
    exportBytes = QFileInfo(fileStore().fullPath("exports/" + ListSheets::exportName(products) + ".xlsx")).size();
}

// The export's phases on their own: its rows read through the store, and the workbook built
// from them in memory (the rest of the export is the file save).
void BM_ExportRows(benchmark::State &state)
{
    const SheetEntity &products = SheetEntities::find("products");
    for (auto _ : state)
        benchmark::DoNotOptimize(SheetExportRows::rows(products, {}).size());
}

void BM_ExportBytes(benchmark::State &state)
{
    const SheetEntity &products = SheetEntities::find("products");
    for (auto _ : state)
        benchmark::DoNotOptimize(ListSheets::exportBytes(products, {}).size());
}

// Raw SQLite: the same rows with their link names and stock, every value read.
void BM_RawReadProducts(benchmark::State &state)
{
    const QByteArray path = BackupOperations::databasePath().toUtf8();
    for (auto _ : state) {
        // Opening, preparing and closing are repeated in every pass and so belong to the raw time.
        sqlite3 *db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *stmt = nullptr;
        // Left joins keep products that lack a category, unit or tax rate. Stock adds 'in'
        // movements and subtracts every other type: 10 in and 3 of another type give 7, and no
        // movements give NULL. fillShop sets neither product_type nor branch_id, so its rows are
        // found through the columns' defaults.
        sqlite3_prepare_v2(db,
                           "SELECT p.*, c.name, u.name, t.name, (SELECT SUM(CASE WHEN type = 'in' THEN quantity ELSE "
                           "-quantity END) FROM stock_movements sm WHERE sm.product_id = p.id AND sm.branch_id = 1) "
                           "FROM products p LEFT JOIN categories c ON c.id = p.category_id LEFT JOIN units u ON "
                           "u.id = p.unit_id LEFT JOIN tax_rates t ON t.id = p.tax_rate_id WHERE p.product_type = "
                           "'single' AND p.parent_id IS NULL ORDER BY p.id DESC",
                           -1, &stmt, nullptr);
        qint64 sum = 0;
        // Asking for a value's byte length makes SQLite turn numbers into text, so each column is
        // really produced, not just stepped over; NULL adds 0. The sum exists to keep that work
        // from being dropped.
        while (sqlite3_step(stmt) == SQLITE_ROW)
            for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                sum += sqlite3_column_bytes(stmt, i);
        benchmark::DoNotOptimize(sum);
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }
}

void BM_ImportProducts(benchmark::State &state)
{
    const SheetEntity &products = SheetEntities::find("products");
    for (auto _ : state) {
        // Starts from the workbook's bytes built in main, so reading the sheet is timed but making
        // it isn't. The importer is set up inside the loop and counts as well.
        const SheetImportSummary summary =
            ListSheets::importFile(products, importFile, ProductSheetImport::forSession(*shop->session));
        // An import that left rows out would have done less work, so its time is marked as an
        // error and not offered for comparison.
        if (summary.inserted != ImportRows)
            state.SkipWithError("not every row was imported");
    }
}

// Raw SQLite: 10,000 product rows inserted by one prepared statement in one transaction.
// (Each import runs once: taking 10,000 products out again costs more than putting them in.)
void BM_RawInsertProducts(benchmark::State &state)
{
    const QByteArray path = BackupOperations::databasePath().toUtf8();
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        sqlite3_open(path.constData(), &db);
        // Takes the write lock at once and keeps all rows in one transaction; without it each
        // insert would commit on its own and the disk writes would dominate the time.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt *stmt = nullptr;
        // Category, unit and tax rate are fixed at 1, so no names are looked up.
        sqlite3_prepare_v2(db, "INSERT INTO products (name, sku, barcode, category_id, unit_id, tax_rate_id, cost_price, "
                               "sale_price) VALUES (?, ?, ?, 1, 1, 1, ?, ?)", -1, &stmt, nullptr);
        for (int i = 0; i < ImportRows; ++i) {
            const std::string name = "raw " + std::to_string(i), sku = "IMP-RAW-" + std::to_string(i);
            // SQLITE_TRANSIENT makes SQLite copy the text. Bindings survive a reset, while these
            // strings end with the loop pass.
            sqlite3_bind_text(stmt, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 2, sku.c_str(), -1, SQLITE_TRANSIENT);
            // A barcode range of its own, apart from the seeded and the imported products.
            sqlite3_bind_int64(stmt, 3, 6291000000000LL + i);
            sqlite3_bind_double(stmt, 4, i * 0.5);
            sqlite3_bind_double(stmt, 5, i * 0.9);
            sqlite3_step(stmt);
            // A stepped statement must be reset before it accepts new bindings for the next row.
            sqlite3_reset(stmt);
        }
        // Must come before the close, which SQLite refuses while a statement is still open.
        sqlite3_finalize(stmt);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
}

// Benchmarks run in the order registered here. Keep the four reading ones ahead of the two that
// insert, so that they all see the same products.
BENCHMARK(BM_ExportProducts)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportRows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportBytes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawReadProducts)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportProducts)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RawInsertProducts)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    shop = std::make_unique<ShellFixture>();
    shop->signInAdmin();
    Translator::instance().setLocale("ar");
    fillShop();
    importFile = priceList();
    std::printf("products: %d to export; price list of %d rows, %.1f MB\n", ExportRows, ImportRows, importFile.size() / 1e6);
    RunTimes times;
    times.runAll(argc, argv);
    const double exported = times.of("BM_ExportProducts");
    const double imported = times.of("BM_ImportProducts");
    // The divisor is at least 1 ms, so a missing raw time can't divide by zero: 2400 ms over 800
    // ms prints 3.0x, but over 0 it prints 2400.0x.
    std::printf("\nexport of %d products: %.0f ms (target < 3000 ms), %.1fx raw reading; file %.1f MB\n", ExportRows,
                exported, exported / qMax(1.0, times.of("BM_RawReadProducts")), exportBytes / 1e6);
    std::printf("import of %d rows: %.0f ms (target < 5000 ms), %.1fx raw inserting\n", ImportRows, imported,
                imported / qMax(1.0, times.of("BM_RawInsertProducts")));
    // Ends the fixture while the application object still exists; left to the global's own
    // destructor, it would be torn down after main had destroyed app.
    shop.reset();
    return 0;
}
