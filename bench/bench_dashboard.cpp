// The home page's figures (key figures with the low-stock count, latest sales, the month's
// best sellers, the seven days) on a copy of the year of a supermarket (bench/support/
// YearDataset.h, built when missing), migrated by the build, as the active branch sees them:
// the project's read against the best statements written by hand for the same figures on
// the same file, in interleaved pairs, medians of QUVENDA_BENCH_PAIRS (9) pairs. Target:
// at most 300 ms, on a worker. QUVENDA_YEAR_DB names another year file.
// Also a repaint of the map with 200 pins beside bare QPainter drawing of the same pins.
#include "app/contacts/ui/representatives/LocationMap.h"
#include "app/data/MigrationRunner.h"
#include "app/data/QueryBuilder.h"
#include "app/data/SharedConnection.h"
#include "app/reports/DashboardStore.h"
#include "app/shell/AuthStore.h"
#include "app/shell/BranchStore.h"
#include "app/shell/LocalStorage.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "support/Median.h"
#include "support/TestDataDir.h"
#include "support/YearDataset.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>

#include "support/RunTimes.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The shop both sides measure: the project reads through the session, the hand-written statements
// through a connection of their own to the same file in dir.
struct YearShop
{
    TestDataDir dir;
    // Declared after dir, so it is destroyed before the directory that holds its database.
    std::unique_ptr<PageSession> session;
    // First ten characters of the latest invoice_date, so "2025-12-31 21:15:00" gives 2025-12-31.
    // Using the wall clock instead would leave the day and month figures empty once the file's
    // dates have passed.
    QDate today;
    YearShop()
    {
        // The copy has to be in place before openDatabase(). Migrating and signing in then work on
        // it and leave the year file as it was.
        YearDataset::copyTo(YearDataset::yearPath(), dir.databasePath());
        LocalStorage::shared().clear();
        session = std::make_unique<PageSession>();
        session->openDatabase();
        MigrationRunner::migrate(); // the build's own indexes on top of the file's schema
        session->settings().load();
        // Signing in comes before loadForUser(), which loads the branches for the signed-in user.
        session->auth().login("admin", "secret1");
        session->branches().loadForUser();
        // The file's last day of documents stands for today.
        today = QDate::fromString(QueryBuilder::open()
                                      ->select(QStringLiteral("SELECT MAX(invoice_date) AS last FROM sales"))
                                      .first()
                                      .text("last")
                                      .left(10),
                                  QStringLiteral("yyyy-MM-dd"));
    }
};

YearShop &shop()
{
    static YearShop instance;
    return instance;
}

// The same figures by hand: one statement for the key figures, the low-stock count over the
// stock-kept products with a minimum, the latest six, the best five net of returns from the
// kept per-day summary (as the store reads them) named in the statement, the seven days.
class HandWritten
{
public:
    // Prepares the statements once, so their parsing stays out of the timed runs. Dates are bound
    // as half-open text ranges: for 2025-12-31 the day runs from "2025-12-31" up to but excluding
    // "2026-01-01", which takes in any time of day stored after the date.
    HandWritten(const QString &path, qint64 branch, const QDate &today)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error("open");
        // A negative cache_size counts KiB, so this is 32 MiB. The setting belongs to this
        // connection and is not stored in the file.
        sqlite3_exec(m_db, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
        const std::string day = today.toString("yyyy-MM-dd").toStdString();
        const std::string tomorrow = today.addDays(1).toString("yyyy-MM-dd").toStdString();
        const std::string month = QDate(today.year(), today.month(), 1).toString("yyyy-MM-dd").toStdString();
        // Six days back plus today makes seven: for 2025-12-31 the week starts on 2025-12-25.
        const std::string week = today.addDays(-6).toString("yyyy-MM-dd").toStdString();
        const std::string b = std::to_string(branch);
        // Nine scalar subqueries in one row: today's sales count and total, returns, cost sold,
        // cost returned and expenses, then the month's sales count, total and returns. Both
        // periods end at ?3; the month starts at ?4. SUM over no rows is NULL, which COALESCE
        // turns into 0.
        add("SELECT (SELECT COUNT(*) FROM sales WHERE branch_id = ?1 AND invoice_date >= ?2 AND invoice_date < ?3 AND "
            "status = 'completed'), (SELECT COALESCE(SUM(grand_total), 0) FROM sales WHERE branch_id = ?1 AND invoice_date "
            ">= ?2 AND invoice_date < ?3 AND status = 'completed'), (SELECT COALESCE(SUM(grand_total), 0) FROM "
            "sale_returns WHERE branch_id = ?1 AND return_date >= ?2 AND return_date < ?3 AND sale_id IS NOT NULL), "
            "(SELECT COALESCE(SUM(si.quantity * si.unit_cost), 0) FROM sales s JOIN sale_items si ON si.sale_id = s.id "
            "WHERE s.branch_id = ?1 AND s.invoice_date >= ?2 AND s.invoice_date < ?3 AND s.status = 'completed'), "
            "(SELECT COALESCE(SUM(ri.quantity * ri.unit_cost), 0) FROM sale_returns r JOIN sale_return_items ri ON "
            "ri.sale_return_id = r.id WHERE r.branch_id = ?1 AND r.return_date >= ?2 AND r.return_date < ?3 AND r.sale_id "
            "IS NOT NULL), (SELECT COALESCE(SUM(amount), 0) FROM expenses WHERE branch_id = ?1 AND expense_date >= ?2 AND "
            "expense_date < ?3), (SELECT COUNT(*) FROM sales WHERE branch_id = ?1 AND invoice_date >= ?4 AND invoice_date "
            "< ?3 AND status = 'completed'), (SELECT COALESCE(SUM(grand_total), 0) FROM sales WHERE branch_id = ?1 AND "
            "invoice_date >= ?4 AND invoice_date < ?3 AND status = 'completed'), (SELECT COALESCE(SUM(grand_total), 0) "
            "FROM sale_returns WHERE branch_id = ?1 AND return_date >= ?4 AND return_date < ?3 AND sale_id IS NOT NULL)",
            {b, day, tomorrow, month});
        // Has to stay the second statement added, because run() picks the low-stock count by index
        // 1. A product without product_branches rows counts for any branch. Stock is movements in
        // less movements out: 10 in and 7 out leave 3, which is low at a minimum of 3. A product
        // without movements has 0 and is counted too.
        add("SELECT COUNT(*) FROM products p WHERE p.parent_id IS NULL AND p.is_active = 1 AND p.allow_stock = 1 AND "
            "p.min_stock_level > 0 AND p.product_type NOT IN ('variation', 'combo') AND (EXISTS (SELECT 1 FROM "
            "product_branches pb WHERE pb.product_id = p.id AND pb.branch_id = ?1) OR NOT EXISTS (SELECT 1 FROM "
            "product_branches pa WHERE pa.product_id = p.id)) AND COALESCE((SELECT SUM(CASE WHEN sm.type = 'in' THEN "
            "sm.quantity ELSE -sm.quantity END) FROM stock_movements sm WHERE sm.branch_id = ?1 AND sm.product_id = "
            "p.id), 0) <= p.min_stock_level",
            {b});
        // The LEFT JOIN keeps sales that have no customer; the id settles the order of sales with
        // the same date.
        add("SELECT s.id, s.invoice_number, s.grand_total, s.invoice_date, s.payment_method, COALESCE(c.name, "
            "c.business_name) FROM sales s LEFT JOIN contacts c ON c.id = s.customer_id WHERE s.branch_id = ?1 AND "
            "s.status = 'completed' ORDER BY s.invoice_date DESC, s.id DESC LIMIT 6",
            {b});
        // Ranks and cuts to five inside the subquery, so product names are looked up for five rows
        // at most. Sold 12 and returned 2 gives a qty of 10; the 1e-9 bound drops what rounding
        // leaves of a fully returned quantity.
        add("SELECT g.product_id, p.name, g.qty, g.net FROM (SELECT product_id, SUM(sold_qty) - SUM(returned_qty) AS "
            "qty, ROUND(SUM(sold_total) - SUM(returned_total), 2) AS net FROM summary_product_days WHERE branch_id = ?1 "
            "AND day >= ?2 AND day < ?3 GROUP BY product_id HAVING SUM(sold_lines) > 0 AND net > 0 AND qty > 1e-9 ORDER "
            "BY net DESC, product_id LIMIT 5) g JOIN products p ON p.id = g.product_id",
            {b, month, tomorrow});
        // Days without a completed sale yield no row here, not a zero.
        add("SELECT DATE(invoice_date), COUNT(*), SUM(grand_total) FROM sales WHERE branch_id = ?1 AND invoice_date >= "
            "?2 AND invoice_date < ?3 AND status = 'completed' GROUP BY DATE(invoice_date)",
            {b, week, tomorrow});
        // Returns are grouped by their own date, which can differ from the sale's, so they need a
        // separate statement.
        add("SELECT DATE(return_date), SUM(grand_total) FROM sale_returns WHERE branch_id = ?1 AND return_date >= ?2 "
            "AND return_date < ?3 AND sale_id IS NOT NULL GROUP BY DATE(return_date)",
            {b, week, tomorrow});
    }
    ~HandWritten()
    {
        // Statements go first: sqlite3_close refuses to close a connection that still has
        // unfinalized ones.
        for (sqlite3_stmt *statement : m_statements)
            sqlite3_finalize(statement);
        sqlite3_close(m_db);
    }

    // Runs every statement once; the low-stock count.
    qint64 run()
    {
        qint64 low = -1;
        for (std::size_t i = 0; i < m_statements.size(); ++i) {
            sqlite3_stmt *statement = m_statements[i];
            // SQLite numbers parameters from 1, hence v + 1. SQLITE_STATIC makes no copy, so the
            // strings in m_values must stay unchanged while they are bound.
            for (std::size_t v = 0; v < m_values[i].size(); ++v)
                sqlite3_bind_text(statement, int(v + 1), m_values[i][v].c_str(), -1, SQLITE_STATIC);
            // Steps to the end so that the cost of producing all rows is in the time. The count
            // query always gives one row, which replaces the -1.
            while (sqlite3_step(statement) == SQLITE_ROW)
                if (i == 1)
                    low = sqlite3_column_int64(statement, 0);
                else
                    benchmark::DoNotOptimize(sqlite3_column_double(statement, 0));
            // Needed before the next run can bind again; it also ends the statement's read of the
            // file.
            sqlite3_reset(statement);
        }
        return low;
    }

private:
    // Appends to both vectors together, which keeps m_values[i] the parameters of m_statements[i].
    // A statement that does not prepare, for instance over a missing table, throws with SQLite's
    // message.
    void add(const char *sql, std::vector<std::string> values)
    {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        m_statements.push_back(statement);
        m_values.push_back(std::move(values));
    }

    sqlite3 *m_db = nullptr;
    std::vector<sqlite3_stmt *> m_statements;
    std::vector<std::vector<std::string>> m_values;
};

// Milliseconds per run, filled by the benchmark and read by main() for the summary. Each pair adds
// one entry to both.
std::vector<double> projectTimes, handTimes;
// Stay -1 until a side has run. The summary prints them side by side, so a difference shows that
// the two sides did not count the same thing.
qint64 projectLow = -1, handLow = -1;

void BM_DashboardFiguresYear(benchmark::State &state)
{
    YearShop &year = shop();
    DashboardStore &store = year.session->store<DashboardStore>();
    const std::optional<qint64> branch = year.session->branches().scopedBranchId();
    // Falls back to branch 1 when the session has no scoped branch.
    HandWritten hand(year.dir.databasePath(), branch.value_or(1), year.today);
    const DashboardRead read = store.read(); // as the page makes it, on the GUI thread
    read.run(year.today, "en");              // both sides start from a warm cache
    hand.run();
    // An unset or non-numeric variable reads as 0 and gives 9; a 3 is raised to 5. There is no
    // upper limit.
    const int pairs = std::max(5, qEnvironmentVariableIntValue("QUVENDA_BENCH_PAIRS") > 0
                                      ? qEnvironmentVariableIntValue("QUVENDA_BENCH_PAIRS")
                                      : 9);
    for (auto _ : state) {
        for (int i = 0; i < pairs; ++i) {
            // Even pairs time the project first, odd pairs the hand-written side: for i = 1 and
            // side 0 the test below is true == false, so the hand side runs. Neither side always
            // gains from what the other has just read.
            const bool projectFirst = i % 2 == 0;
            for (int side = 0; side < 2; ++side) {
                QElapsedTimer clock;
                clock.start();
                if ((side == 0) == projectFirst) {
                    projectLow = read.run(year.today, "en").kpis.lowStock;
                    projectTimes.push_back(double(clock.nsecsElapsed()) / 1e6);
                } else {
                    handLow = hand.run();
                    handTimes.push_back(double(clock.nsecsElapsed()) / 1e6);
                }
            }
        }
    }
    // The framework's own time covers both sides together, so the medians are reported as
    // counters.
    state.counters["project_ms"] = median(projectTimes);
    state.counters["hand_ms"] = median(handTimes);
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
    // Constructed after the filter is set, so the map never exists without it.
    LocationMap map;
    map.resize(1000, 600);
    map.setPoints(pins());
    QImage image(map.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Scoped to the iteration: an image takes one active painter at a time, so this one must
        // end before the next begins.
        QPainter painter(&image);
        map.render(&painter);
    }
}

void BM_BareQPainter200Pins(benchmark::State &state)
{
    const QList<MapPoint> points = pins();
    // Same size and pixel format as the map's image, to keep the two times comparable.
    QImage image(1000, 600, QImage::Format_ARGB32_Premultiplied);
    QFont font;
    font.setPixelSize(12);
    for (auto _ : state) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // Covers the whole image, wiping the previous iteration's pins.
        p.fillRect(image.rect(), QColor(0xe5, 0xe7, 0xeb));
        p.setFont(font);
        for (int i = 0; i < points.size(); ++i) {
            // The last pin lands at 914, 508, so circles and labels stay inside the 1000 by 600
            // image.
            const QPointF at(40 + (i % 20) * 46, 40 + (i / 20) * 52);
            // Opacity holds until it is set again, so it is set for both kinds of pin; it applies
            // to the label as well.
            p.setOpacity(points[i].muted ? 0.55 : 1.0);
            p.setPen(QPen(Qt::white, 3));
            p.setBrush(QColor(0x25, 0x63, 0xeb));
            p.drawEllipse(at, 9, 9);
            p.setPen(Qt::black);
            p.drawText(at + QPointF(-16, 26), points[i].label);
        }
    }
}

// One iteration, because the function repeats the pairs itself; more would append further pairs to
// the same vectors.
BENCHMARK(BM_DashboardFiguresYear)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MapRepaint200Pins)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_BareQPainter200Pins)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
    // Must precede QApplication, which chooses its platform plugin on construction. Offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RunTimes times;
    times.runAll(argc, argv);
    // Empty when the dashboard benchmark did not run, and then there is no median to print.
    if (!projectTimes.empty()) {
        double load[1] = {0};
        // Fetches the one-minute load average, a hint of how busy the machine was; load stays 0 if
        // the call fails.
        getloadavg(load, 1);
        std::printf("\nhome page figures on the year of a supermarket (%zu interleaved pairs, load %.1f): %.1f ms, "
                    "%.2fx the hand-written statements (%.1f ms); target <= 300 ms; low stock %lld / %lld\n",
                    projectTimes.size(), load[0], median(projectTimes), median(projectTimes) / median(handTimes),
                    median(handTimes), static_cast<long long>(projectLow), static_cast<long long>(handLow));
    }
    if (const double bare = times.of("BM_BareQPainter200Pins"); bare > 0)
        std::printf("map repaint with 200 pins: %.3f ms, %.2fx bare QPainter (%.3f ms)\n", times.of("BM_MapRepaint200Pins"),
                    times.of("BM_MapRepaint200Pins") / bare, bare);
    // Closes the connection while the application object still exists.
    SharedConnection::close();
    return 0;
}
