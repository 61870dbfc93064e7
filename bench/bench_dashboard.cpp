// The home page's four loads (key figures, latest sales, top products, the seven days)
// over 100,000 products and 1,000,000 sale lines, beside bare SQLite running the same
// statements; and a repaint of the map with 200 pins beside bare QPainter drawing of the
// same pins. QUVENDA_BENCH_LINES sets a smaller fill.
#include "app/catalog/StockQuantities.h"
#include "app/contacts/ui/representatives/LocationMap.h"
#include "app/core/Clock.h"
#include "app/data/MigrationRunner.h"
#include "app/data/QueryBuilder.h"
#include "app/reports/DashboardStore.h"
#include "app/shell/AuthStore.h"
#include "app/shell/BcryptHasher.h"
#include "app/shell/LocalStorage.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "support/TestDataDir.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "support/RunTimes.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace {

const QDate kToday(2026, 12, 16);

int lines()
{
    const int wanted = qEnvironmentVariableIntValue("QUVENDA_BENCH_LINES");
    return wanted > 0 ? wanted : 1'000'000;
}

struct DashboardData
{
    TestDataDir dir;
    std::unique_ptr<PageSession> session;
    int products = 100'000;
    DashboardData()
    {
        LocalStorage::shared().clear();
        session = std::make_unique<PageSession>();
        session->openDatabase();
        MigrationRunner::migrate();
        const int saleLines = lines();
        products = std::min(100'000, std::max(1000, saleLines / 10));
        QueryBuilder::transaction([&](QueuedConnection &db) {
            for (int i = 1; i <= products; ++i)
                db.execute("INSERT INTO products (name, product_type, cost_price, sale_price, min_stock_level) "
                           "VALUES (?, 'single', 5, 10, ?)",
                           {QStringLiteral("Product %1").arg(i), i % 7});
            for (int i = 1; i <= products; i += 3)
                db.execute("INSERT INTO stock_movements (branch_id, product_id, type, quantity, unit_cost) "
                           "VALUES (1, ?, 'in', ?, 5)",
                           {i, i % 11});
            const int sales = saleLines / 4;
            for (int s = 1; s <= sales; ++s) {
                const QString when = QDateTime(kToday.addDays(-(s % 60)), QTime(9 + s % 10, 0)).toString("yyyy-MM-dd HH:mm:ss");
                db.execute("INSERT INTO sales (branch_id, invoice_number, invoice_date, status, grand_total, payment_method) "
                           "VALUES (1, ?, ?, 'completed', 40, 'cash')",
                           {s, when});
                for (int l = 0; l < 4; ++l)
                    db.execute("INSERT INTO sale_items (sale_id, product_id, quantity, unit_price, line_total, unit_cost) "
                               "VALUES (?, ?, 1, 10, 10, 5)",
                               {s, 1 + (s * 4 + l) % products});
            }
        });
        BcryptHasher quick(4);
        QueryBuilder::table("users").insert(
            {{"name", "Admin"}, {"username", "admin"}, {"password", quick.hash("secret1")}, {"is_admin", 1}});
        session->settings().load();
        session->auth().login("admin", "secret1");
    }
};

DashboardData &data()
{
    static DashboardData instance;
    return instance;
}

void BM_DashboardLoads(benchmark::State &state)
{
    DashboardStore &store = data().session->store<DashboardStore>();
    const QDate month(kToday.year(), kToday.month(), 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.kpis(kToday, month));
        benchmark::DoNotOptimize(store.latestCompletedSales(6));
        benchmark::DoNotOptimize(store.topProducts(month, kToday, 5));
        benchmark::DoNotOptimize(store.dailySales(kToday.addDays(-6), kToday));
    }
}

// The same statements as the store runs, prepared once and stepped through by hand.
void BM_RawDashboardSql(benchmark::State &state)
{
    data();
    sqlite3 *db = nullptr;
    sqlite3_open(data().dir.databasePath().toUtf8().constData(), &db);
    const QString today = kToday.toString("yyyy-MM-dd"), tomorrow = kToday.addDays(1).toString("yyyy-MM-dd");
    const QString month = QDate(kToday.year(), kToday.month(), 1).toString("yyyy-MM-dd");
    const QString week = kToday.addDays(-6).toString("yyyy-MM-dd");
    struct Statement
    {
        QString sql;
        QStringList values;
    };
    const QList<Statement> texts{
        {"SELECT COUNT(*), COALESCE(SUM(grand_total), 0) FROM sales WHERE status = 'completed' AND invoice_date >= ? AND invoice_date < ?", {today, tomorrow}},
        {"SELECT COALESCE(SUM(grand_total), 0) FROM sale_returns WHERE sale_id IS NOT NULL AND return_date >= ? AND return_date < ?", {today, tomorrow}},
        {"SELECT COALESCE(SUM(si.quantity * si.unit_cost), 0) FROM sale_items si JOIN sales s ON s.id = si.sale_id WHERE s.status = 'completed' AND s.invoice_date >= ? AND s.invoice_date < ?", {today, tomorrow}},
        {"SELECT COALESCE(SUM(ri.quantity * ri.unit_cost), 0) FROM sale_return_items ri JOIN sale_returns r ON r.id = ri.sale_return_id WHERE r.sale_id IS NOT NULL AND r.return_date >= ? AND r.return_date < ?", {today, tomorrow}},
        {"SELECT COALESCE(SUM(amount), 0) FROM expenses WHERE expense_date >= ? AND expense_date < ?", {today, tomorrow}},
        {"SELECT COUNT(*), COALESCE(SUM(grand_total), 0) FROM sales WHERE status = 'completed' AND invoice_date >= ? AND invoice_date < ?", {month, tomorrow}},
        {"SELECT COALESCE(SUM(grand_total), 0) FROM sale_returns WHERE sale_id IS NOT NULL AND return_date >= ? AND return_date < ?", {month, tomorrow}},
        {"SELECT p.min_stock_level, " + StockQuantities::stockQuantitySql(QStringLiteral("all"), {QStringLiteral("p"), QStringLiteral("qty")}) +
             " FROM products p WHERE p.parent_id IS NULL AND p.is_active = 1 AND p.allow_stock = 1 AND p.min_stock_level > 0", {}},
        {"SELECT s.id, s.invoice_number, s.grand_total, s.invoice_date, s.payment_method, COALESCE(c.name, c.business_name) FROM sales s LEFT JOIN contacts c ON c.id = s.customer_id WHERE s.status = 'completed' ORDER BY s.invoice_date DESC, s.id DESC LIMIT 6", {}},
        {"SELECT si.product_id, p.name, SUM(si.quantity * si.unit_factor), SUM(si.line_total) FROM sale_items si JOIN sales s ON s.id = si.sale_id JOIN products p ON p.id = si.product_id WHERE s.status = 'completed' AND s.invoice_date >= ? AND s.invoice_date < ? GROUP BY si.product_id, p.name", {month, tomorrow}},
        {"SELECT ri.product_id, SUM(ri.quantity * ri.unit_factor), SUM(ri.line_total) FROM sale_return_items ri JOIN sale_returns r ON r.id = ri.sale_return_id WHERE r.sale_id IS NOT NULL AND r.return_date >= ? AND r.return_date < ? GROUP BY ri.product_id", {month, tomorrow}},
        {"SELECT DATE(invoice_date) AS day, COUNT(*), COALESCE(SUM(grand_total), 0) FROM sales WHERE status = 'completed' AND invoice_date >= ? AND invoice_date < ? GROUP BY day", {week, tomorrow}},
        {"SELECT DATE(return_date) AS day, COALESCE(SUM(grand_total), 0) FROM sale_returns WHERE sale_id IS NOT NULL AND return_date >= ? AND return_date < ? GROUP BY day", {week, tomorrow}},
    };
    QList<sqlite3_stmt *> statements;
    QList<QList<QByteArray>> bound;
    for (const Statement &text : texts) {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v3(db, text.sql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        statements.append(statement);
        QList<QByteArray> values;
        for (const QString &value : text.values)
            values.append(value.toUtf8());
        bound.append(values);
    }
    for (auto _ : state) {
        for (int i = 0; i < statements.size(); ++i) {
            for (int v = 0; v < bound[i].size(); ++v)
                sqlite3_bind_text(statements[i], v + 1, bound[i][v].constData(), -1, SQLITE_STATIC);
            while (sqlite3_step(statements[i]) == SQLITE_ROW)
                benchmark::DoNotOptimize(sqlite3_column_double(statements[i], 1));
            sqlite3_reset(statements[i]);
        }
    }
    for (sqlite3_stmt *statement : statements)
        sqlite3_finalize(statement);
    sqlite3_close(db);
}

QList<MapPoint> pins()
{
    QList<MapPoint> points;
    for (int i = 0; i < 200; ++i) {
        MapPoint point;
        point.id = i + 1;
        point.latitude = 30.0 + (i % 20) * 0.004;
        point.longitude = 31.2 + (i / 20) * 0.006;
        point.label = QStringLiteral("Rep %1").arg(i + 1);
        point.muted = i % 5 == 0;
        points.append(point);
    }
    return points;
}

void BM_MapRepaint200Pins(benchmark::State &state)
{
    // No host reachable: the tiles stay missing and the repaint is the map's own drawing.
    LocationMap::setUrlFilter([](const QUrl &) { return false; });
    LocationMap map;
    map.resize(1000, 600);
    map.setPoints(pins());
    QImage image(map.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        map.render(&painter);
    }
}

void BM_BareQPainter200Pins(benchmark::State &state)
{
    const QList<MapPoint> points = pins();
    QImage image(1000, 600, QImage::Format_ARGB32_Premultiplied);
    QFont font;
    font.setPixelSize(12);
    for (auto _ : state) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(image.rect(), QColor(0xe5, 0xe7, 0xeb));
        p.setFont(font);
        for (int i = 0; i < points.size(); ++i) {
            const QPointF at(40 + (i % 20) * 46, 40 + (i / 20) * 52);
            p.setOpacity(points[i].muted ? 0.55 : 1.0);
            p.setPen(QPen(Qt::white, 3));
            p.setBrush(QColor(0x25, 0x63, 0xeb));
            p.drawEllipse(at, 9, 9);
            p.setPen(Qt::black);
            p.drawText(at + QPointF(-16, 26), points[i].label);
        }
    }
}

BENCHMARK(BM_DashboardLoads)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RawDashboardSql)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MapRepaint200Pins)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_BareQPainter200Pins)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RunTimes times;
    times.runAll(argc, argv);
    if (const double raw = times.of("BM_RawDashboardSql"); raw > 0)
        std::printf("\ndashboard loads over %d sale lines: %.2f ms, %.2fx bare SQLite (%.2f ms)\n", lines(),
                    times.of("BM_DashboardLoads"), times.of("BM_DashboardLoads") / raw, raw);
    if (const double bare = times.of("BM_BareQPainter200Pins"); bare > 0)
        std::printf("map repaint with 200 pins: %.3f ms, %.2fx bare QPainter (%.3f ms)\n", times.of("BM_MapRepaint200Pins"),
                    times.of("BM_MapRepaint200Pins") / bare, bare);
    return 0;
}
