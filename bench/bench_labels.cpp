// Barcode labels and the catalogue on 100,000 products: a label search page beside the bare
// statement, 200 labels to a PDF beside bare QPdfWriter drawing of the same boxes and text,
// and a 500-product "column_list" catalogue measured, paginated and rendered.
#include "app/data/MigrationRunner.h"
#include "app/data/QueryBuilder.h"
#include "app/printing/CatalogDocument.h"
#include "app/printing/CatalogStore.h"
#include "app/printing/LabelDocument.h"
#include "app/printing/LabelRows.h"
#include "host/print/engine/DocumentRenderer.h"
#include "support/ShellFixture.h"
#include "support/TestDataDir.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QThread>

#include "support/RunTimes.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The number of products Shop inserts. The search term "Product 05" below relies on it together
// with the six-digit padding of the names: it matches 050000 to 059999, which is 10,000 of
// 100,000. With a larger number that share would shrink.
constexpr int kProducts = 100000;

// One migrated, filled database shared by the benchmarks that read products. The app's own code
// reaches it through QueryBuilder and the session, the hand-written statement through a separate
// SQLite connection to the same file.
struct Shop
{
    // First member, so it is constructed before the constructor's body opens the database and
    // destroyed after the destructor's body has closed the connections.
    TestDataDir dir;
    sqlite3 *raw = nullptr;
    std::unique_ptr<PageSession> session; // an administrator: the catalogue is read under its page's right

    Shop()
    {
        QueryBuilder::open();
        MigrationRunner::migrate();
        // One transaction around all the inserts, since in SQLite's autocommit mode each of the
        // 100,000 would be a commit of its own.
        QueryBuilder::transaction([](QueuedConnection &db) {
            db.execute("INSERT INTO categories (id, name) VALUES (1, 'Drinks'), (2, 'Bakery'), (3, 'Dairy')");
            // Names and barcodes are padded to a fixed width. Product 4, for example, is "Product
            // 000004" with barcode 620000000004, price 5, category 2 and a description, which only
            // multiples of four get.
            for (int i = 1; i <= kProducts; ++i)
                db.execute("INSERT INTO products (name, barcode, sku, sale_price, category_id, description) VALUES (?, ?, ?, ?, ?, ?)",
                           {QStringLiteral("Product %1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("62%1").arg(i, 10, 10, QLatin1Char('0')),
                            QStringLiteral("SKU-%1").arg(i), 1 + i % 97, 1 + i % 3, i % 4 ? QVariant() : QVariant("Fresh every morning")});
        });
        sqlite3_open(dir.databasePath().toUtf8().constData(), &raw);
        ShellFixture::addUser(QStringLiteral("admin"), QStringLiteral("secret1"), true);
        session = std::make_unique<PageSession>();
        session->openDatabase();
        session->auth().login(QStringLiteral("admin"), QStringLiteral("secret1"));
    }
    ~Shop()
    {
        // Released by hand while the database is still open; the member's own destruction would
        // come only after QueryBuilder::close().
        session.reset();
        sqlite3_close(raw);
        QueryBuilder::close();
    }
};

// Built on the first call and kept until the program exits, so repeats share one filled database.
// The benchmarks that need it call it before their timed loop, which keeps the inserts out of the
// first measurement.
Shop &shop()
{
    static std::unique_ptr<Shop> instance = std::make_unique<Shop>();
    return *instance;
}

// A single row whose quantity asks for 200 copies. The page loop in BM_RawLabelsPdf has the same
// count written out, so the two must change together.
QList<LabelRow> labels()
{
    LabelRow row;
    row.key = QStringLiteral("p-1");
    row.name = QStringLiteral("Green Tea 500 g");
    row.barcode = QStringLiteral("4006381333931");
    row.price = QStringLiteral("19.99 EGP");
    row.qty = 200;
    return {row};
}

// The 38x25 of the preset has to agree with the page size both label PDF benchmarks set on their
// writers.
QJsonObject labelOptions()
{
    return {{"preset", "roll_38x25"}, {"show_store_name", true}, {"show_name", true}, {"show_price", true}, {"show_code", true},
            {"store_name", "Corner"}};
}

// A term a tenth of the products hold ("Product 05"), and one every product holds
// ("Product"), which the page answers by the scan as before.
void BM_LabelSearchPage(benchmark::State &state)
{
    shop();
    for (auto _ : state)
        benchmark::DoNotOptimize(labelrows::searchProducts(QStringLiteral("Product 05"), 0, 30).size());
}

void BM_LabelSearchPageCommon(benchmark::State &state)
{
    shop();
    for (auto _ : state)
        benchmark::DoNotOptimize(labelrows::searchProducts(QStringLiteral("Product"), 0, 30).size());
}

// The plain statement: every product read and matched.
void BM_RawLabelSearchPage(benchmark::State &state)
{
    sqlite3 *db = shop().raw;
    sqlite3_stmt *statement = nullptr;
    // Prepared once, outside the loop, so the timings cover binding, stepping and resetting but
    // not parsing.
    sqlite3_prepare_v3(db,
                       "SELECT p.id, p.name, p.barcode, p.sale_price, p.allow_expiry, p.expire_after_value, p.expire_after_type, "
                       "u.short_name FROM products p LEFT JOIN units u ON u.id = p.unit_id WHERE p.barcode != '' AND "
                       "p.is_active = 1 AND (p.name LIKE ? ESCAPE '\\' OR p.sku LIKE ? ESCAPE '\\' OR p.barcode LIKE ? ESCAPE '\\') "
                       "ORDER BY p.name, p.id LIMIT 30 OFFSET 0",
                       -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    for (auto _ : state) {
        for (int i = 1; i <= 3; ++i)
            sqlite3_bind_text(statement, i, "%Product 05%", -1, SQLITE_STATIC);
        int rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW)
            ++rows;
        // A statement that has been stepped must be reset before it can be bound again; without
        // this the next round's binds would fail with SQLITE_MISUSE.
        sqlite3_reset(statement);
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_finalize(statement);
}

void BM_LabelsPdf(benchmark::State &state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        QPdfWriter writer(dir.filePath(QStringLiteral("labels.pdf")));
        writer.setPageSize(QPageSize(QSizeF(38, 25), QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        DocumentRenderer::renderPages(LabelDocument::build(labels(), labelOptions()), writer);
    }
}

// The same 200 boxes of text and a bar image, drawn straight onto the writer.
void BM_RawLabelsPdf(benchmark::State &state)
{
    QTemporaryDir dir;
    QImage bars(300, 120, QImage::Format_Grayscale8);
    bars.fill(255);
    // Grayscale8 holds one byte a pixel, so x indexes the pixel directly. The loop gives 44 bars
    // one pixel wide, at x = 20, 26 and so on to 278.
    for (int x = 20; x < 280; x += 6)
        for (int y = 0; y < 120; ++y)
            bars.scanLine(y)[x] = 0;
    for (auto _ : state) {
        QPdfWriter writer(dir.filePath(QStringLiteral("raw.pdf")));
        writer.setPageSize(QPageSize(QSizeF(38, 25), QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // Declared after the writer, so it is destroyed first and finishes the PDF while the
        // writer still exists.
        QPainter painter(&writer);
        const QRect page = painter.viewport();
        for (int i = 0; i < 200; ++i) {
            // The writer starts on its first page, so a break before every label but the first
            // gives 200 pages.
            if (i)
                writer.newPage();
            painter.drawText(QRect(0, 0, page.width(), page.height() / 5), Qt::AlignCenter, QStringLiteral("Corner"));
            painter.drawText(QRect(0, page.height() / 5, page.width(), page.height() / 5), Qt::AlignCenter, labels().first().name);
            painter.drawImage(QRect(page.width() / 10, page.height() * 2 / 5, page.width() * 8 / 10, page.height() / 3), bars);
            painter.drawText(QRect(0, page.height() * 4 / 5, page.width(), page.height() / 5), Qt::AlignCenter, labels().first().price);
        }
    }
}

void BM_CatalogColumnList500(benchmark::State &state)
{
    shop();
    CatalogStore store;
    // Read once outside the loop, so the database is not part of the time. No limit is set here:
    // the number of products is what the store holds after this call.
    store.fetch(false);
    CatalogPrintContext context;
    context.options = {{"show_store_name", true}, {"show_date", true}, {"show_description", true}, {"show_price", true},
                       {"show_code", true},      {"group_by_category", true}};
    context.heading = QStringLiteral("Product Catalog");
    context.storeName = QStringLiteral("Corner Shop");
    context.allowSku = true;
    QTemporaryDir dir;
    for (auto _ : state) {
        // documentHeight is handed to the catalogue builder so that heights are measured by the
        // same renderer that draws the pages below. Grouping and building fall inside the timed
        // loop.
        CatalogDocument::Request request{groupByCategory(store.products()), QStringLiteral("column_list"), context,
                                         &DocumentRenderer::documentHeight, false};
        const QString html = CatalogDocument::build(request);
        QPdfWriter writer(dir.filePath(QStringLiteral("catalog.pdf")));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        DocumentRenderer::renderPages(html, writer);
    }
}

// The function names registered here are the strings main() looks the times up by, so renaming one
// means changing both.
BENCHMARK(BM_RawLabelSearchPage)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_LabelSearchPage)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_LabelSearchPageCommon)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_RawLabelsPdf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LabelsPdf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CatalogColumnList500)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    double load[3] = {};
    if (getloadavg(load, 3) == 3)
        std::printf("load average: %.2f %.2f %.2f on %d cores\n", load[0], load[1], load[2], QThread::idealThreadCount());
    // Each benchmark in five runs taken in random turns with the others; the medians compared.
    RunTimes times;
    times.runInterleaved(argc, argv, 5);
    const double rawSearch = times.of("BM_RawLabelSearchPage"), rawPdf = times.of("BM_RawLabelsPdf");
    // Guards the divisions. A ratio below 1 means the app's search beat the plain scan: 5 ms
    // against 50 ms prints as 0.10x.
    if (rawSearch > 0)
        std::printf("\nlabel search page: %.2f ms (target < 20 ms), the plain statement %.2f ms (%.2fx); a term every "
                    "product holds %.2f ms (%.2fx)\n",
                    times.of("BM_LabelSearchPage"), rawSearch, times.of("BM_LabelSearchPage") / rawSearch,
                    times.of("BM_LabelSearchPageCommon"), times.of("BM_LabelSearchPageCommon") / rawSearch);
    if (rawPdf > 0)
        std::printf("200 labels to PDF %.0f ms (%.2fx, target < 2000 ms), 500-product column list catalogue %.0f ms "
                    "(target < 3000 ms)\n",
                    times.of("BM_LabelsPdf"), times.of("BM_LabelsPdf") / rawPdf, times.of("BM_CatalogColumnList500"));
    return 0;
}
