// The till screen on a large shop: 100,000 products and 2,000,000 stock movements. Measures
// opening the till page to its first tiles (target 300 ms), the whole product list arriving
// from the worker against bare SQLite reading the same rows, the rows a sale changes read
// again, and a scanned code's Enter to its cart line painted on screen (target 16 ms, one
// frame).
#include "app/pos/TillProductReader.h"
#include "app/pos/TillProductStore.h"
#include "app/pos/TillSession.h"
#include "app/pos/ui/CartLineRow.h"
#include "app/pos/ui/PosRoutes.h"
#include "app/pos/ui/TillPage.h"
#include "host/config/AppPaths.h"
#include "support/ScreenFixture.h"

#include "support/RunTimes.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QThread>
#include <QThreadPool>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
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

// Rows written through the page's own connection (a second writer would wait for its lock),
// in one transaction and in large multi-row statements.
void fillShop()
{
    QueryBuilder::transaction([](QueuedConnection &) {
        QueryBuilder::table("categories").pulckInsert({{{"id", 1}, {"name", "Food"}}, {{"id", 2}, {"name", "Drinks"}}, {{"id", 3}, {"name", "Home"}}});
        QList<SqlRecord> rows;
        const auto flush = [&rows](const char *table) {
            if (!rows.isEmpty())
                QueryBuilder::table(QString::fromLatin1(table)).pulckInsert(rows);
            rows.clear();
        };
        for (int id = 1; id <= kProducts; ++id) {
            rows.append({{"id", id}, {"name", QStringLiteral("Product %1").arg(id)}, {"barcode", QString::fromLatin1(codeOf(id))},
                         {"sku", QStringLiteral("SKU-%1").arg(id)}, {"category_id", id % 3 + 1}, {"cost_price", id % 40 + 1},
                         {"sale_price", id % 40 + 4}, {"allow_stock", 1}});
            if (rows.size() == 2000)
                flush("products");
        }
        flush("products");
        std::mt19937 random(11);
        for (int n = 0; n < kMovements; ++n) {
            // Every product gets a large first layer, so scans never run out.
            const bool first = n < kProducts;
            const bool in = first || random() % 10 < 7;
            rows.append({{"branch_id", 1}, {"product_id", first ? n + 1 : int(random() % kProducts) + 1}, {"type", in ? "in" : "out"},
                         {"quantity", first ? 1e6 : double(random() % 5 + 1)}, {"unit_cost", 3}, {"occurred_at", "2026-01-01 08:00:00"}});
            if (rows.size() == 2000)
                flush("stock_movements");
        }
        flush("stock_movements");
    });
    // A shop's write-ahead log is folded into the file as it goes; one made by a single huge
    // transaction would instead slow every read below (and fold in during the timings).
    QueryBuilder::open()->select(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

struct Till
{
    ScreenFixture fixture{QStringLiteral("en")};

    Till()
    {
        registerPosPages();
        fixture.signInOnboardedAdmin();
        fillShop();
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

// Until the worker's whole list has landed, asleep in the event loop meanwhile (the worker's
// hand-over is an event that wakes it): a loop that polls would take a core from the worker
// it waits for.
void waitForWholeList(TillPage *page)
{
    while (page->till().products().loadingAll())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Lets a whole-list read still on a worker end (an opening benchmark leaves one behind),
// so that no benchmark shares the connection or the machine with another one's read.
void settle()
{
    QThreadPool::globalInstance()->waitForDone();
    QApplication::processEvents();
}

// Leaves the till and lets a whole-list read still on a worker end, untimed.
void leaveTill(Till &till)
{
    till.fixture.session->router().push(QStringLiteral("home"));
    QApplication::processEvents();
    settle();
}

// Leaves the till (untimed) and opens it again (timed); null, with the run marked, when it
// does not open.
TillPage *reopen(benchmark::State &state, Till &till)
{
    state.PauseTiming();
    leaveTill(till);
    state.ResumeTiming();
    TillPage *page = till.open();
    if (!page)
        state.SkipWithError("the till did not open");
    return page;
}

// Until the till shows its first tiles and takes scans.
void BM_OpenTill(benchmark::State &state)
{
    Till &till = Till::instance();
    for (auto _ : state) {
        TillPage *page = reopen(state, till);
        if (!page)
            break;
        page->repaint();
        benchmark::DoNotOptimize(page->till().products().filtered().size());
    }
}
BENCHMARK(BM_OpenTill)->Unit(benchmark::kMillisecond)->Iterations(5);

// Until the whole list has arrived from the worker (search, filters and paging over every
// product), with the till usable meanwhile.
void BM_OpenTillWholeList(benchmark::State &state)
{
    Till &till = Till::instance();
    for (auto _ : state) {
        TillPage *page = reopen(state, till);
        if (!page)
            break;
        waitForWholeList(page);
        page->repaint();
        benchmark::DoNotOptimize(page->till().products().filtered().size());
    }
}
BENCHMARK(BM_OpenTillWholeList)->Unit(benchmark::kMillisecond)->Iterations(3);

// What a sale costs the grid afterwards: the rows of its 20 products read again.
void BM_RowsAfterSale(benchmark::State &state)
{
    Till &till = Till::instance();
    TillPage *page = till.open();
    waitForWholeList(page);
    std::mt19937 random(7);
    for (auto _ : state) {
        QList<qint64> sold;
        for (int i = 0; i < 20; ++i)
            sold.append(qint64(random() % kProducts) + 1);
        page->till().products().refreshProducts(sold);
    }
}
BENCHMARK(BM_RowsAfterSale)->Unit(benchmark::kMillisecond);

// The whole list read on the calling thread, as the worker reads it. The worker hands its
// list over; freeing it belongs to a later reload, so it is left out of the time here.
void BM_ReadWholeList(benchmark::State &state)
{
    Till::instance();
    settle();
    const TillProductReader reader;
    for (auto _ : state) {
        QList<TillProduct> products = reader.readAll();
        benchmark::DoNotOptimize(products.size());
        state.PauseTiming();
        products = {};
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadWholeList)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same rows by hand: the columns the tiles hold, of the listed products with their
// unit, and stock summed per product.
void BM_RawTillRows(benchmark::State &state)
{
    Till::instance();
    settle();
    sqlite3 *db = nullptr;
    sqlite3_open(databasePath().toUtf8().constData(), &db);
    for (auto _ : state) {
        qint64 rows = 0;
        for (const char *sql : {"SELECT product_id, SUM(CASE WHEN type = 'in' THEN quantity ELSE -quantity END) FROM "
                                "stock_movements WHERE branch_id = 1 GROUP BY product_id",
                                "SELECT p.id, p.name, p.sku, p.barcode, p.category_id, p.brand_id, p.warranty_id, p.sale_price, "
                                "p.wholesale_price, p.allow_stock, p.min_stock_level, p.product_type, u.short_name, u.name "
                                "FROM products p LEFT JOIN units u ON u.id = p.unit_id WHERE p.is_active = 1 AND "
                                "p.parent_id IS NULL AND p.product_type IN ('single', 'variation', 'combo') ORDER BY p.name"}) {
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
    // The till as a cashier meets it after its first second: a run that followed another
    // benchmark's opening would otherwise scan behind that opening's whole-list read.
    waitForWholeList(page);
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
    double load[3] = {};
    if (getloadavg(load, 3) == 3)
        std::printf("load average: %.2f %.2f %.2f on %d cores\n", load[0], load[1], load[2], QThread::idealThreadCount());
    // Five runs of each in random turns with the others (the whole list beside its bare rows);
    // the medians compared.
    RunTimes times;
    times.runInterleaved(argc, argv, 5);
    Till::slot().reset();
    const double open = times.of("BM_OpenTill");
    const double whole = times.of("BM_OpenTillWholeList");
    const double raw = times.of("BM_RawTillRows");
    if (open > 0)
        std::printf("opening the till with 100,000 products: %.1f ms to the first tiles (target 300 ms)\n", open);
    if (whole > 0 && raw > 0)
        std::printf("the whole list from the worker: %.1f ms, bare SQL rows %.1f ms, ratio %.2f\n", whole, raw, whole / raw);
    if (const double after = times.of("BM_RowsAfterSale"); after > 0)
        std::printf("rows of a 20-product sale read again: %.2f ms\n", after);
    const double scan = times.of("BM_ScanToPaintedLine");
    if (scan > 0)
        std::printf("scanned code's Enter to the painted cart line: %.2f ms (target 16 ms)\n", scan);
    return 0;
}
