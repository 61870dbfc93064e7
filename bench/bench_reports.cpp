// Every report's first page with its aggregates over a large shop (100,000 products and
// contacts, 1,000,000 sale lines at scale 1; QUVENDA_BENCH_SCALE shrinks or grows the fill),
// beside the same two statements run bare through SQLite (the ratio is printed per report),
// the export of the whole stock report, and a page flip of an in-memory report.
#include "app/data/MigrationRunner.h"
#include "app/data/QueryBuilder.h"
#include "app/reports/ReportCatalog.h"
#include "app/reports/ReportQueries.h"
#include "app/reports/ReportRunner.h"
#include "app/reports/SqlReports.h"
#include "app/reports/xlsx/XlsxWriter.h"
#include "support/TestDataDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace {

double scale()
{
    bool ok = false;
    const double value = qEnvironmentVariable("QUVENDA_BENCH_SCALE").toDouble(&ok);
    return ok && value > 0 ? value : 1.0;
}

// Rows made by the database itself from a counter, so a million lines fill in seconds.
void fill(QueuedConnection &db, double s)
{
    const qint64 products = qint64(100'000 * s), contacts = qint64(100'000 * s), lines = qint64(1'000'000 * s);
    const qint64 sales = lines / 4;
    const auto series = [](qint64 n) {
        return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(n);
    };
    db.execute(series(products) +
               "INSERT INTO products (name, sku, barcode, cost_price, sale_price, min_stock_level, allow_stock, is_active, "
               "product_type, allow_expiry, min_expiry_level, category_id) SELECT 'Product ' || i, 'SKU' || i, 'BC' || i, "
               "(i % 50) + 1, (i % 50) * 2 + 2, i % 20, 1, 1, 'single', CASE WHEN i % 10 = 0 THEN 1 ELSE 0 END, 30, NULL FROM n");
    db.execute(series(products) +
               "INSERT INTO stock_movements (branch_id, product_id, type, quantity, unit_cost, expiry_date, occurred_at) "
               "SELECT 1, i, 'in', i % 40, (i % 50) + 1, CASE WHEN i % 10 = 0 THEN date('2026-12-16', '+' || (i % 60 - 20) || "
               "' days') END, '2026-01-01 08:00:00' FROM n");
    db.execute(series(contacts) +
               "INSERT INTO contacts (type, name, mobile, contact_number, balance, commission_type, commission_value) "
               "SELECT CASE WHEN i % 20 = 0 THEN 'supplier' WHEN i % 97 = 0 THEN 'marketer' WHEN i % 89 = 0 THEN 'delivery' "
               "WHEN i % 83 = 0 THEN 'partner' ELSE 'customer' END, 'Contact ' || i, '05' || i, i, (i % 7) * 10, 'percent', 5 "
               "FROM n");
    db.execute("INSERT INTO users (id, name, username, password, is_admin, is_active, commission_type, commission_value) "
               "VALUES (1, 'Cashier', 'cashier', 'x', 1, 1, 'percent', 5)");
    db.execute("INSERT INTO tables (name, status) VALUES ('1', 'free'), ('2', 'busy'), ('3', 'free'), ('10', 'free')");
    db.execute("INSERT INTO offers (name, offer_type, value, starts_at, ends_at, is_active) VALUES "
               "('Ten off', 'percentage_discount', 10, '2026-01-01 00:00:00', '2026-12-31 23:59:00', 1), "
               "('Five off', 'fixed_discount', 5, '2026-06-01 00:00:00', NULL, 1)");
    db.execute(series(sales) +
               "INSERT INTO sales (invoice_number, branch_id, customer_id, invoice_date, status, subtotal, tax_total, discount, "
               "grand_total, paid_amount, payment_method, marketer_id, marketer_commission, delivery_id, table_id, "
               "representative_id, representative_commission) SELECT i, 1, (i % " +
                   QString::number(contacts) +
                   ") + 1, datetime('2026-01-01 09:00:00', '+' || (i % 350) || ' days', '+' || (i % 600) || ' minutes'), CASE WHEN "
                   "i % 50 = 0 THEN 'cancelled' ELSE 'completed' END, 90, 10, 0, 100, CASE WHEN i % 5 = 0 THEN 0 ELSE 100 END, "
                   "CASE i % 4 WHEN 0 THEN 'cash' WHEN 1 THEN 'card' WHEN 2 THEN NULL ELSE '' END, CASE WHEN i % 10 = 0 THEN 97 "
                   "END, CASE WHEN i % 10 = 0 THEN 5 ELSE 0 END, CASE WHEN i % 13 = 0 THEN 89 END, CASE WHEN i % 7 = 0 THEN "
                   "(i % 4) + 1 END, CASE WHEN i % 11 = 0 THEN 1 END, CASE WHEN i % 11 = 0 THEN 3 ELSE 0 END FROM n");
    db.execute(series(lines) +
               "INSERT INTO sale_items (sale_id, product_id, quantity, unit_price, line_total, unit_cost, unit_factor, offer_id) "
               "SELECT ((i - 1) / 4) + 1, (i * 7919 % " +
                   QString::number(products) + ") + 1, 1, 25, 25, 12, 1, CASE WHEN i % 100 = 0 THEN 1 END FROM n");
    db.execute("INSERT INTO sale_offers (sale_id, offer_id, offer_type, discount_amount) SELECT DISTINCT sale_id, 1, "
               "'percentage_discount', 2.5 FROM sale_items WHERE offer_id = 1");
    db.execute("INSERT INTO sale_partners (sale_id, partner_id, commission_type, commission_value, commission, paid_commission) "
               "SELECT id, 83, 'percent', 5, 5, 0 FROM sales WHERE id % 17 = 0");
    db.execute(series(sales / 20) +
               "INSERT INTO sale_returns (return_number, branch_id, sale_id, customer_id, return_date, tax_total, grand_total, "
               "paid_amount, payment_method) SELECT i, 1, i * 20, ((i * 20) % " +
                   QString::number(contacts) + ") + 1, datetime('2026-01-02 10:00:00', '+' || (i % 340) || ' days'), 1, 25, 25, "
                   "'cash' FROM n");
    db.execute("INSERT INTO sale_return_items (sale_return_id, product_id, quantity, unit_price, line_total, unit_cost, "
               "unit_factor) SELECT r.id, si.product_id, 1, 25, 25, 12, 1 FROM sale_returns r JOIN sale_items si ON si.id = "
               "(SELECT MIN(id) FROM sale_items WHERE sale_id = r.sale_id)");
    db.execute(series(5000) +
               "INSERT INTO expenses (branch_id, title, amount, payment_method, expense_date) SELECT 1, 'Expense ' || i, i % 90, "
               "'cash', datetime('2026-01-01 12:00:00', '+' || (i % 350) || ' days') FROM n");
    db.execute(series(2000) +
               "INSERT INTO shifts (shift_number, user_id, branch_id, start_time, status, opening_balance, cash_sales_total, "
               "cash_in, cash_out) SELECT i, 1, 1, datetime('2026-01-01 08:00:00', '+' || (i % 350) || ' days'), 'closed', 100, "
               "i % 900, 10, 5 FROM n");
    db.execute(series(10000) +
               "INSERT INTO purchases (branch_id, supplier_id, purchase_date, status, subtotal, tax_total, grand_total, "
               "paid_amount) SELECT 1, ((i % " + QString::number(qMax<qint64>(1, contacts / 20)) + ") + 1) * 20, datetime('2026-01-01 10:00:00', '+' || (i % 350) || ' days'), "
               "'received', 180, 20, 200, 150 FROM n");
}

struct BareResult
{
    double ms = 0;
    qint64 rows = 0;
};

// Runs a statement straight through SQLite, reading every column of every row.
BareResult bare(sqlite3 *db, const QString &sql, const QVariantList &values)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), -1, &statement, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "bare prepare failed: %s\n", sqlite3_errmsg(db));
        return {};
    }
    QList<QByteArray> texts;
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &value = values.at(i);
        if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
            sqlite3_bind_int64(statement, i + 1, value.toLongLong());
        } else if (value.typeId() == QMetaType::Double) {
            sqlite3_bind_double(statement, i + 1, value.toDouble());
        } else {
            texts.append(value.toString().toUtf8());
            sqlite3_bind_text(statement, i + 1, texts.last().constData(), -1, SQLITE_TRANSIENT);
        }
    }
    BareResult result;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ++result.rows;
        for (int c = 0; c < sqlite3_column_count(statement); ++c)
            (void)sqlite3_column_text(statement, c);
    }
    sqlite3_finalize(statement);
    result.ms = double(timer.nsecsElapsed()) / 1e6;
    return result;
}

template <class Run>
double bestOf(int times, Run &&run)
{
    double best = 1e18;
    for (int i = 0; i < times; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const double s = scale();
    TestDataDir dir;
    QueryBuilder::open();
    MigrationRunner::migrate();
    QElapsedTimer filling;
    filling.start();
    QueryBuilder::transaction([s](QueuedConnection &db) { fill(db, s); });
    QueryBuilder::open()->execute("ANALYZE");
    std::printf("fill at scale %.2f: %.1f s\n", s, double(filling.elapsed()) / 1000);

    sqlite3 *db = nullptr;
    sqlite3_open(dir.databasePath().toUtf8().constData(), &db);
    bool allUnder = true;
    for (const ReportDescriptor &report : ReportCatalog::reports()) {
        const ReportDefinition definition = ReportCatalog::definition(report.id, {});
        const QVariantMap filters{{"sort", definition.sortDefault}, {"dir", definition.defaultDirFor(definition.sortDefault)},
                                  {"graceDays", 7}};
        ReportResult result;
        const double ours = bestOf(3, [&] { result = ReportRunner::loadReportPage(report.id, filters, {10, 0, true}); });
        allUnder = allUnder && ours < 1000;
        if (const std::optional<ReportStatement> statement = SqlReports::build(report.id, filters)) {
            const ReportPageRequest request{10, 0, true};
            QVariantList values = statement->params;
            values << qint64(10) << qint64(0);
            const double raw = bestOf(3, [&] {
                bare(db, SqlReports::pageSql(*statement, request), values);
                bare(db, SqlReports::aggregateSql(*statement), statement->params);
            });
            std::printf("%-16s first page + aggregates %8.1f ms, bare %8.1f ms, ratio %.2f (%lld rows)\n",
                        qPrintable(report.id), ours, raw, raw > 0 ? ours / raw : 0.0, static_cast<long long>(result.total));
        } else {
            ReportResult cached = result;
            const double flip = bestOf(20, [&] { (void)ReportRunner::slice(*cached.cached, 10, 10); });
            std::printf("%-16s first page + aggregates %8.1f ms (in memory, %lld rows), page flip %.3f ms\n",
                        qPrintable(report.id), ours, static_cast<long long>(result.total), flip);
        }
    }
    ReportRows rows;
    const double exporting = bestOf(1, [&] {
        rows = ReportRunner::runReport("current-stock", {{"sort", "product"}, {"dir", "asc"}});
        XlsxReportSheet sheet;
        sheet.title = QStringLiteral("Current Stock Report");
        for (const ReportColumn &column : ReportCatalog::definition("current-stock", {}).columns)
            sheet.columns.append({column.header, column.field, column.type});
        sheet.rows = rows;
        (void)XlsxWriter::buildReportXlsx(sheet);
    });
    std::printf("export of %lld rows: %.1f ms\n", static_cast<long long>(rows.size()), exporting);
    std::printf("every first page under 1 s: %s\n", allUnder ? "yes" : "no");
    sqlite3_close(db);
    return 0;
}
