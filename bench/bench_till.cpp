// The till screen on a large shop: 100,000 products and 2,000,000 stock movements. Measures
// opening the till page (the grid's product list with stock, variants and offers, the
// header lists, the first page of tiles; target 300 ms) against bare SQLite reading the
// same rows, and a scanned code's Enter to its cart line painted on screen (target 16 ms,
// one frame).
#include "app/pos/TillProductStore.h"
#include "app/pos/TillSession.h"
#include "app/pos/ui/CartLineRow.h"
#include "app/pos/ui/PosPages.h"
#include "app/pos/ui/TillPage.h"
#include "host/config/AppPaths.h"
#include "support/ScreenFixture.h"

#include "support/RunTimes.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <random>

namespace {

constexpr int kProducts = 100'000;
constexpr int kMovements = 2'000'000;

// The fixture's database file (its folder is the configuration folder of the test data).
QString databasePath()
{
    return QDir(AppPaths::configDir()).filePath(QStringLiteral("quvenda.db"));
}

QByteArray codeOf(int id)
{
    return QByteArray("629") + QByteArray::number(id).rightJustified(9, '0');
}

// Rows written with bare statements in one transaction: generating them through the
// query builder would take minutes.
void fillShop(const QString &databasePath)
{
    sqlite3 *db = nullptr;
    sqlite3_open(databasePath.toUtf8().constData(), &db);
    sqlite3_busy_timeout(db, 10000);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "INSERT INTO categories (id, name) VALUES (1, 'Food'), (2, 'Drinks'), (3, 'Home')", nullptr, nullptr, nullptr);
    sqlite3_stmt *product = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO products (id, name, barcode, sku, category_id, cost_price, sale_price, allow_stock) "
                           "VALUES (?1, 'Product ' || ?1, ?2, 'SKU-' || ?1, ?1 % 3 + 1, ?1 % 40 + 1, ?1 % 40 + 4, 1)",
                       -1, &product, nullptr);
    for (int id = 1; id <= kProducts; ++id) {
        const QByteArray code = codeOf(id);
        sqlite3_bind_int(product, 1, id);
        sqlite3_bind_text(product, 2, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        sqlite3_step(product);
        sqlite3_reset(product);
    }
    sqlite3_finalize(product);
    sqlite3_stmt *move = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO stock_movements (branch_id, product_id, type, quantity, unit_cost, occurred_at) "
                           "VALUES (1, ?, ?, ?, 3, '2026-01-01 08:00:00')", -1, &move, nullptr);
    std::mt19937 random(11);
    for (int n = 0; n < kMovements; ++n) {
        // Every product gets a large first layer, so scans never run out.
        const bool first = n < kProducts;
        const bool in = first || random() % 10 < 7;
        sqlite3_bind_int(move, 1, first ? n + 1 : int(random() % kProducts) + 1);
        sqlite3_bind_text(move, 2, in ? "in" : "out", -1, SQLITE_STATIC);
        sqlite3_bind_double(move, 3, first ? 1e6 : double(random() % 5 + 1));
        sqlite3_step(move);
        sqlite3_reset(move);
    }
    sqlite3_finalize(move);
    sqlite3_exec(db, "COMMIT; ANALYZE", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

struct Till
{
    ScreenFixture fixture{QStringLiteral("en")};

    Till()
    {
        registerPosPages();
        fixture.signInOnboardedAdmin();
        fillShop(databasePath());
        std::printf("shop: %lld products, %lld movements in %s\n", QueryBuilder::table("products").count(),
                    QueryBuilder::table("stock_movements").count(), qPrintable(databasePath()));
        fixture.show(QSize(1366, 768));
    }

    TillPage *open()
    {
        fixture.session->router().push(QStringLiteral("pos.modern"));
        QApplication::processEvents();
        return fixture.page<TillPage>();
    }

    // Made on first use and dropped before the application object goes.
    static std::unique_ptr<Till> &slot()
    {
        static std::unique_ptr<Till> till;
        return till;
    }
    static Till &instance()
    {
        if (!slot())
            slot() = std::make_unique<Till>();
        return *slot();
    }
};

void BM_OpenTill(benchmark::State &state)
{
    Till &till = Till::instance();
    for (auto _ : state) {
        state.PauseTiming();
        till.fixture.session->router().push(QStringLiteral("home"));
        QApplication::processEvents();
        state.ResumeTiming();
        TillPage *page = till.open();
        if (!page) {
            state.SkipWithError("the till did not open");
            break;
        }
        page->repaint();
        benchmark::DoNotOptimize(page->till().products().filtered().size());
    }
}
BENCHMARK(BM_OpenTill)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same rows by hand: products with their unit and stock summed per product.
void BM_RawTillRows(benchmark::State &state)
{
    Till::instance();
    sqlite3 *db = nullptr;
    sqlite3_open(databasePath().toUtf8().constData(), &db);
    for (auto _ : state) {
        qint64 rows = 0;
        for (const char *sql : {"SELECT product_id, SUM(CASE WHEN type = 'in' THEN quantity ELSE -quantity END) FROM "
                                "stock_movements WHERE branch_id = 1 GROUP BY product_id",
                                "SELECT p.id, p.name, p.sku, p.barcode, p.category_id, p.sale_price, p.allow_stock, u.name "
                                "FROM products p LEFT JOIN units u ON u.id = p.unit_id WHERE p.is_active = 1 AND "
                                "p.parent_id IS NULL ORDER BY p.name"}) {
            sqlite3_stmt *statement = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
            while (sqlite3_step(statement) == SQLITE_ROW) {
                benchmark::DoNotOptimize(sqlite3_column_text(statement, 1));
                ++rows;
            }
            sqlite3_finalize(statement);
        }
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_close(db);
}
BENCHMARK(BM_RawTillRows)->Unit(benchmark::kMillisecond);

// A wedge scan: the code's keys arrive (untimed), then Enter, the look-up, the cart and the
// cart list painted.
void BM_ScanToPaintedLine(benchmark::State &state)
{
    Till &till = Till::instance();
    TillPage *page = till.open();
    QLineEdit *search = page->searchField();
    std::mt19937 random(5);
    int painted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (page->till().cart().lines().size() >= 30)
            page->till().clearCart();
        const QString code = QString::fromLatin1(codeOf(int(random() % kProducts) + 1));
        page->till().keystrokes().clear();
        for (const QChar c : code)
            page->till().keystrokes().key(QString(c));
        state.ResumeTiming();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(search, &enter);
        if (!page->cartRows().isEmpty())
            page->cartRows().last()->repaint();
        ++painted;
    }
    state.counters["lines"] = double(page->till().cart().lines().size());
    benchmark::DoNotOptimize(painted);
}
BENCHMARK(BM_ScanToPaintedLine)->Repetitions(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RunTimes times;
    times.runAll(argc, argv);
    Till::slot().reset();
    const double open = times.of("BM_OpenTill");
    const double raw = times.of("BM_RawTillRows");
    if (open > 0 && raw > 0)
        std::printf("opening the till with 100,000 products: %.1f ms (target 300 ms), bare SQL rows %.1f ms, ratio %.2f\n",
                    open, raw, open / raw);
    const double scan = times.of("BM_ScanToPaintedLine");
    if (scan > 0)
        std::printf("scanned code's Enter to the painted cart line: %.2f ms (target 16 ms)\n", scan);
    return 0;
}
