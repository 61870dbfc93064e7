// Every report's first page with its totals, as the report page asks for it, over the last 30
// and the last 365 days of a shop, against the best hand-written statement for the same
// result run bare through SQLite on the same file: pairs taken in alternating order, the
// median of QUVENDA_BENCH_RUNS (at least 5) of each, the machine's load beside each figure.
//
// The shops: copies of the year of a supermarket (support/YearDataset) at 100,000 and at
// 1,000,000 sale lines, brought to this build's schema (no ANALYZE, as the program never runs
// it), the kept sales summary made by the migration that adds it (or, for a file built here,
// by the dataset's own rebuild); their ratio gives each report's growth against the
// hand-written statement's own. The hand-written statements read the documents.
// Also the export of the whole stock report.
#include "app/data/MigrationRunner.h"
#include "app/data/QueryBuilder.h"
#include "app/reports/ReportCatalog.h"
#include "app/reports/ReportQueries.h"
#include "app/reports/ReportRunner.h"
#include "app/reports/SqlReports.h"
#include "app/xlsx/XlsxWriter.h"
#include "support/Median.h"
#include "support/TestDataDir.h"
#include "support/YearDataset.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sqlite3.h>

#include <QDate>
#include <QFile>
#include <QMap>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct BareResult
{
    double ms = 0;
    qint64 rows = 0;
};

// Runs a statement straight through SQLite, reading every column of every row. Values past
// the statement's own parameters are left unbound.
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
    const int parameters = sqlite3_bind_parameter_count(statement);
    for (int i = 0; i < values.size() && i < parameters; ++i) {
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

double load()
{
    double figures[1] = {0};
    return getloadavg(figures, 1) == 1 ? figures[0] : -1;
}

int runs()
{
    bool ok = false;
    const int asked = qEnvironmentVariable("QUVENDA_BENCH_RUNS").toInt(&ok);
    return ok ? std::max(5, asked) : 5;
}

// The period's pieces: ?1 the first day, ?2 the day after the last.
const QString kSales = QStringLiteral("s.status = 'completed' AND s.invoice_date >= ?1 AND s.invoice_date < ?2");
const QString kSignedQty = QStringLiteral("CASE WHEN type = 'in' THEN quantity ELSE -quantity END");

QString ledgerByProduct()
{
    return QStringLiteral("(SELECT product_id, SUM(%1) AS q, SUM((%1) * COALESCE(unit_cost, 0)) AS v FROM stock_movements "
                          "GROUP BY product_id)")
        .arg(kSignedQty);
}

QString saleProfit()
{
    return QStringLiteral("(COALESCE(s.grand_total, 0) - COALESCE((SELECT SUM(grand_total) FROM sale_returns WHERE sale_id = "
                          "s.id), 0) - COALESCE((SELECT SUM(quantity * COALESCE(unit_cost, 0)) FROM sale_items WHERE sale_id = "
                          "s.id), 0) + COALESCE((SELECT SUM(ri.quantity * COALESCE(ri.unit_cost, 0)) FROM sale_return_items ri "
                          "JOIN sale_returns rr ON rr.id = ri.sale_return_id WHERE rr.sale_id = s.id), 0))");
}

// The best statement written by hand for each report's first page and totals (or, for the
// reports computed in memory, all of its rows): ?1 and ?2 the period, ?3 and ?4 the
// near-expiry window.
QString handWritten(const QString &id)
{
    const QString range = QStringLiteral("%1 >= ?1 AND %1 < ?2");
    if (id == QLatin1String("daily-sales"))
        return QStringLiteral("SELECT d, SUM(n), SUM(sub), SUM(tax), SUM(disc), SUM(tot), SUM(ret) FROM (SELECT DATE(invoice_date) AS "
                              "d, COUNT(*) AS n, SUM(COALESCE(subtotal, 0)) AS sub, SUM(COALESCE(tax_total, 0)) AS tax, "
                              "SUM(COALESCE(discount, 0)) AS disc, SUM(COALESCE(grand_total, 0)) AS tot, 0 AS ret FROM sales s "
                              "WHERE %1 GROUP BY 1 UNION ALL SELECT DATE(return_date), 0, 0, 0, 0, 0, SUM(COALESCE(grand_total, "
                              "0)) FROM sale_returns WHERE sale_id IS NOT NULL AND %2 GROUP BY 1) GROUP BY d ORDER BY d")
            .arg(kSales, range.arg("return_date"));
    if (id == QLatin1String("product-sales"))
        return QStringLiteral(
                   "WITH sl AS (SELECT si.product_id AS pid, SUM(si.quantity * COALESCE(si.unit_factor, 1)) AS qty, "
                   "SUM(COALESCE(si.line_total, 0)) AS sales, SUM(si.quantity * COALESCE(si.unit_cost, 0)) AS cost FROM sales s "
                   "JOIN sale_items si ON si.sale_id = s.id WHERE %1 GROUP BY si.product_id), r AS (SELECT sri.product_id AS "
                   "pid, SUM(COALESCE(sri.line_total, 0)) AS rtn, SUM(sri.quantity * COALESCE(sri.unit_cost, 0)) AS rcost FROM "
                   "sale_returns sr JOIN sale_return_items sri ON sri.sale_return_id = sr.id WHERE sr.sale_id IS NOT NULL AND "
                   "%2 GROUP BY sri.product_id), x AS (SELECT sl.pid, sl.qty, sl.sales, COALESCE(r.rtn, 0) AS returns, "
                   "sl.cost - COALESCE(r.rcost, 0) AS cost, sl.sales - COALESCE(r.rtn, 0) AS net FROM sl LEFT JOIN r ON "
                   "r.pid = sl.pid), page AS (SELECT x.*, net - cost AS profit, COUNT(*) OVER () AS n, SUM(qty) OVER (), "
                   "SUM(sales) OVER (), SUM(returns) OVER (), SUM(cost) OVER (), SUM(net) OVER (), SUM(net - cost) OVER () "
                   "FROM x ORDER BY net - cost DESC, pid DESC LIMIT 10) SELECT page.*, p.name, p.sku, p.barcode FROM page "
                   "JOIN products p ON p.id = page.pid ORDER BY page.profit DESC, page.pid DESC")
            .arg(kSales, range.arg("sr.return_date"));
    if (id == QLatin1String("profit"))
        return QStringLiteral("SELECT d, SUM(sales), SUM(cost), SUM(spent), SUM(ret), SUM(rcost) FROM (SELECT DATE(s.invoice_date) "
                              "AS d, SUM(COALESCE(s.grand_total, 0)) AS sales, SUM((SELECT SUM(quantity * COALESCE(unit_cost, "
                              "0)) FROM sale_items WHERE sale_id = s.id)) AS cost, 0 AS spent, 0 AS ret, 0 AS rcost FROM sales "
                              "s WHERE %1 GROUP BY 1 UNION ALL SELECT DATE(expense_date), 0, 0, SUM(COALESCE(amount, 0)), 0, 0 "
                              "FROM expenses WHERE %2 GROUP BY 1 UNION ALL SELECT DATE(sr.return_date), 0, 0, 0, "
                              "SUM(COALESCE(sr.grand_total, 0)), SUM((SELECT SUM(quantity * COALESCE(unit_cost, 0)) FROM "
                              "sale_return_items WHERE sale_return_id = sr.id)) FROM sale_returns sr WHERE sr.sale_id IS NOT "
                              "NULL AND %3 GROUP BY 1) GROUP BY d ORDER BY d")
            .arg(kSales, range.arg("expense_date"), range.arg("sr.return_date"));
    if (id == QLatin1String("current-stock"))
        return QStringLiteral("SELECT x.*, COUNT(*) OVER (), SUM(qty) OVER (), SUM(cost) OVER (), SUM(value) OVER () FROM (SELECT "
                              "p.id, p.name, p.sku, p.barcode, c.name AS category, COALESCE(o.q, 0) AS qty, CASE WHEN o.q > 0 "
                              "AND o.v > 0 THEN o.v / o.q ELSE COALESCE(p.cost_price, 0) END AS cost, CASE WHEN o.q > 0 AND o.v "
                              "> 0 THEN o.v ELSE COALESCE(o.q, 0) * COALESCE(p.cost_price, 0) END AS value FROM products p "
                              "LEFT JOIN categories c ON c.id = p.category_id LEFT JOIN %1 o ON o.product_id = p.id WHERE "
                              "p.parent_id IS NULL AND p.is_active = 1 AND p.allow_stock = 1) x ORDER BY name, id LIMIT 10")
            .arg(ledgerByProduct());
    if (id == QLatin1String("low-stock"))
        return QStringLiteral("SELECT p.id, p.name, p.sku, p.barcode, p.min_stock_level, COALESCE(o.q, 0) FROM products p LEFT JOIN "
                              "%1 o ON o.product_id = p.id WHERE +p.parent_id IS NULL AND p.is_active = 1 AND p.allow_stock = 1 "
                              "AND p.min_stock_level >= 0 AND COALESCE(o.q, 0) <= p.min_stock_level ORDER BY p.name")
            .arg(ledgerByProduct());
    if (id == QLatin1String("near-expiry"))
        return QStringLiteral("SELECT sm.id, p.name, p.sku, p.barcode, p.min_expiry_level, sm.packing_date, sm.expiry_date, "
                              "sm.quantity FROM stock_movements sm JOIN products p ON p.id = sm.product_id WHERE sm.type = 'in' "
                              "AND p.allow_expiry = 1 AND sm.expiry_date >= ?3 AND sm.expiry_date <= date(?4, '+' || (SELECT "
                              "COALESCE(MAX(min_expiry_level), 0) FROM products WHERE allow_expiry = 1) || ' days') ORDER BY "
                              "sm.expiry_date "
                              "LIMIT 5000");
    if (id == QLatin1String("customer-due") || id == QLatin1String("supplier-due")) {
        const bool customers = id == QLatin1String("customer-due");
        return QStringLiteral("SELECT c.id, c.name, c.phone, c.mobile, COALESCE(dx.t, 0), COALESCE(dx.p, 0), COALESCE(c.balance, 0) "
                              "AS due, COUNT(*) OVER (), SUM(COALESCE(dx.t, 0)) OVER (), SUM(COALESCE(dx.p, 0)) OVER (), "
                              "SUM(COALESCE(c.balance, 0)) OVER () FROM contacts c LEFT JOIN (SELECT %1 AS cid, "
                              "SUM(COALESCE(grand_total, 0)) AS t, SUM(COALESCE(paid_amount, 0)) AS p FROM %2 WHERE status = "
                              "'%3' GROUP BY %1) dx ON dx.cid = c.id WHERE c.type = '%4' AND COALESCE(c.balance, 0) >= 0.005 "
                              "ORDER BY due DESC, c.id DESC LIMIT 10")
            .arg(customers ? "customer_id" : "supplier_id", customers ? "sales" : "purchases",
                 customers ? "completed" : "received", customers ? "customer" : "supplier");
    }
    if (id == QLatin1String("cash-register"))
        return QStringLiteral("SELECT x.*, COUNT(*) OVER (), SUM(opening) OVER (), SUM(cash) OVER (), SUM(cin) OVER (), SUM(cout) "
                              "OVER (), SUM(opening + cash + cin - cout) OVER () FROM (SELECT sh.id, sh.start_time, "
                              "COALESCE(u.name, '-') AS cashier, COALESCE(sh.opening_balance, 0) AS opening, "
                              "COALESCE(sh.cash_sales_total, 0) AS cash, COALESCE(sh.cash_in, 0) AS cin, COALESCE(sh.cash_out, 0) "
                              "AS cout FROM shifts sh LEFT JOIN users u ON u.id = sh.user_id WHERE %1) x ORDER BY start_time "
                              "DESC, id DESC LIMIT 10")
            .arg(range.arg("sh.start_time"));
    if (id == QLatin1String("expense"))
        return QStringLiteral("SELECT e.id, e.expense_date, e.expense_number, e.title, ec.name, e.payment_method, e.amount, COUNT(*) "
                              "OVER (), SUM(COALESCE(e.amount, 0)) OVER () FROM expenses e LEFT JOIN expense_categories ec ON "
                              "ec.id = e.category_id WHERE %1 ORDER BY e.expense_date DESC, e.id DESC LIMIT 10")
            .arg(range.arg("e.expense_date"));
    if (id == QLatin1String("purchase"))
        return QStringLiteral("SELECT x.*, COUNT(*) OVER (), SUM(sub) OVER (), SUM(tax) OVER (), SUM(tot) OVER (), SUM(rtn) OVER (), "
                              "SUM(tot - rtn) OVER () FROM (SELECT pu.id, pu.purchase_date, pu.purchase_number, sup.name, "
                              "COALESCE(pu.subtotal, 0) AS sub, COALESCE(pu.tax_total, 0) AS tax, COALESCE(pu.grand_total, 0) AS "
                              "tot, COALESCE((SELECT SUM(grand_total) FROM purchase_returns WHERE purchase_id = pu.id), 0) AS rtn "
                              "FROM purchases pu LEFT JOIN contacts sup ON sup.id = pu.supplier_id WHERE pu.status = 'received' "
                              "AND %1) x ORDER BY purchase_date DESC, id DESC LIMIT 10")
            .arg(range.arg("pu.purchase_date"));
    if (id == QLatin1String("sales-return"))
        return QStringLiteral("SELECT x.*, COUNT(*) OVER (), SUM(items) OVER (), SUM(refund) OVER () FROM (SELECT sr.id, "
                              "sr.return_date, sr.return_number, sr.sale_id, s.invoice_number, c.name, (SELECT COUNT(*) FROM "
                              "sale_return_items WHERE sale_return_id = sr.id) AS items, COALESCE(sr.grand_total, 0) AS refund "
                              "FROM sale_returns sr LEFT JOIN contacts c ON c.id = sr.customer_id LEFT JOIN sales s ON s.id = "
                              "sr.sale_id WHERE %1) x ORDER BY return_date DESC, id DESC LIMIT 10")
            .arg(range.arg("sr.return_date"));
    if (id == QLatin1String("payment-methods"))
        return QStringLiteral("SELECT m, SUM(n), SUM(charged), SUM(total - charged), SUM(ret) FROM (SELECT NULLIF(s.payment_method, "
                              "'') AS m, 1 AS n, COALESCE(s.grand_total, 0) AS total, CASE WHEN NULLIF(s.payment_method, '') IS "
                              "NULL THEN 0 ELSE MAX(0, MIN(COALESCE(s.grand_total, 0), COALESCE(s.paid_amount, 0) - "
                              "COALESCE(lp.later, 0))) END AS charged, 0 AS ret FROM sales s LEFT JOIN (SELECT payable_id, "
                              "SUM(amount) AS later FROM payments WHERE payable_type = 'sale' GROUP BY payable_id) lp ON "
                              "lp.payable_id = s.id WHERE %1 UNION ALL SELECT NULLIF(payment_method, ''), 0, 0, 0, "
                              "COALESCE(grand_total, 0) FROM sale_returns WHERE sale_id IS NOT NULL AND %2) GROUP BY m")
            .arg(kSales, range.arg("return_date"));
    if (id == QLatin1String("vat"))
        return QStringLiteral("SELECT d, SUM(o), SUM(sr), SUM(i), SUM(pr) FROM (SELECT DATE(invoice_date) AS d, SUM(tax_total) AS o, "
                              "0 AS sr, 0 AS i, 0 AS pr FROM sales s WHERE %1 GROUP BY 1 UNION ALL SELECT DATE(return_date), 0, "
                              "SUM(tax_total), 0, 0 FROM sale_returns WHERE %2 GROUP BY 1 UNION ALL SELECT DATE(purchase_date), "
                              "0, 0, SUM(tax_total), 0 FROM purchases WHERE status = 'received' AND %3 GROUP BY 1 UNION ALL "
                              "SELECT DATE(return_date), 0, 0, 0, SUM(tax_total) FROM purchase_returns WHERE %2 GROUP BY 1) "
                              "GROUP BY d ORDER BY d")
            .arg(kSales, range.arg("return_date"), range.arg("purchase_date"));
    if (id == QLatin1String("deliveries"))
        return QStringLiteral("SELECT x.*, COUNT(*) OVER (), SUM(n) OVER (), SUM(t) OVER (), SUM(c) OVER (), SUM(t - c) OVER () "
                              "FROM (SELECT d.id, d.name, d.mobile, COUNT(*) AS n, SUM(COALESCE(s.grand_total, 0)) AS t, "
                              "SUM(COALESCE(s.paid_amount, 0)) AS c FROM sales s JOIN contacts d ON d.id = s.delivery_id WHERE "
                              "%1 AND s.delivery_id IS NOT NULL GROUP BY d.id) x ORDER BY t DESC, id DESC LIMIT 10")
            .arg(kSales);
    if (id == QLatin1String("marketers") || id == QLatin1String("representatives")) {
        const bool marketers = id == QLatin1String("marketers");
        return QStringLiteral("SELECT x.*, COUNT(*) OVER (), SUM(n) OVER (), SUM(t) OVER (), SUM(pr) OVER (), SUM(cm) OVER (), "
                              "SUM(pd) OVER () FROM (SELECT ps.pid AS id, who.name, who.mobile, COUNT(*) AS n, SUM(ps.t) AS t, "
                              "SUM(ps.pr) AS pr, SUM(ps.cm) AS cm, SUM(ps.pd) AS pd FROM (SELECT s.%1 AS pid, "
                              "COALESCE(s.grand_total, 0) AS t, COALESCE(s.%2, 0) AS cm, COALESCE(s.%3, 0) AS pd, %4 AS pr FROM "
                              "sales s WHERE %5 AND s.%1 IS NOT NULL) ps JOIN %6 who ON who.id = ps.pid GROUP BY ps.pid) x ORDER "
                              "BY %7 DESC, id DESC LIMIT 10")
            .arg(marketers ? "marketer_id" : "representative_id", marketers ? "marketer_commission" : "representative_commission",
                 marketers ? "paid_marketer_commission" : "paid_representative_commission", saleProfit(), kSales,
                 marketers ? "contacts" : "users", marketers ? "pr" : "t");
    }
    if (id == QLatin1String("partners"))
        return QStringLiteral("SELECT x.*, COUNT(*) OVER (), SUM(n) OVER (), SUM(t) OVER (), SUM(pr) OVER (), SUM(cm) OVER (), "
                              "SUM(pd) OVER () FROM (SELECT sp.partner_id AS id, pt.name, COUNT(DISTINCT s.id) AS n, "
                              "SUM(COALESCE(s.grand_total, 0)) AS t, SUM(%1) AS pr, SUM(COALESCE(sp.commission, 0)) AS cm, "
                              "SUM(COALESCE(sp.paid_commission, 0)) AS pd FROM sale_partners sp JOIN sales s ON s.id = "
                              "sp.sale_id JOIN contacts pt ON pt.id = sp.partner_id WHERE %2 GROUP BY sp.partner_id) x ORDER BY "
                              "pr DESC, id DESC LIMIT 10")
            .arg(saleProfit(), kSales);
    if (id == QLatin1String("offers"))
        return QStringLiteral("SELECT x.*, COUNT(*) OVER (), SUM(np) OVER (), SUM(q) OVER (), SUM(n) OVER (), SUM(rv) OVER (), "
                              "SUM(dc) OVER () FROM (SELECT o.id, o.name, (SELECT COUNT(*) FROM product_offers WHERE offer_id = "
                              "o.id) AS np, COALESCE(li.q, 0) AS q, COALESCE(sx.n, 0) AS n, COALESCE(li.rv, 0) AS rv, "
                              "COALESCE(sx.dc, 0) AS dc FROM offers o LEFT JOIN (SELECT si.offer_id, SUM(si.quantity * "
                              "COALESCE(si.unit_factor, 1)) AS q, SUM(COALESCE(si.line_total, 0)) AS rv FROM sale_items si JOIN "
                              "sales s ON s.id = si.sale_id AND s.status = 'completed' WHERE si.offer_id IS NOT NULL GROUP BY "
                              "si.offer_id) li ON li.offer_id = o.id LEFT JOIN (SELECT so.offer_id, COUNT(DISTINCT so.sale_id) AS "
                              "n, SUM(COALESCE(so.discount_amount, 0)) AS dc FROM sale_offers so JOIN sales s ON s.id = "
                              "so.sale_id AND s.status = 'completed' GROUP BY so.offer_id) sx ON sx.offer_id = o.id WHERE "
                              "(o.ends_at IS NULL OR o.ends_at >= ?1) AND (o.starts_at IS NULL OR o.starts_at < ?2)) x ORDER BY "
                              "dc DESC, id DESC LIMIT 10");
    if (id == QLatin1String("tables"))
        return QStringLiteral("SELECT tb.id, tb.name, tb.status, COUNT(s.id), SUM(COALESCE(s.grand_total, 0)), "
                              "SUM(COALESCE(s.discount, 0)) FROM tables tb LEFT JOIN sales s ON s.table_id = tb.id AND %1 GROUP "
                              "BY tb.id")
            .arg(kSales);
    return {};
}

struct Figure
{
    double ours = 0;
    double hand = 0;
    double load = 0;
    qint64 rows = 0;
};

using Figures = QMap<QString, Figure>; // "<report> <days>"

// Each report over the last 30 and 365 days of the shop in the open database: its page of
// 10 with the totals, as the report page reads it, against the hand-written statement.
Figures measure(const QString &label, const QString &path)
{
    Figures figures;
    const SqlRows last = QueryBuilder::open()->select("SELECT MAX(invoice_date) AS d FROM sales");
    const QDate lastDay = QDate::fromString(last.isEmpty() ? QString() : last.first().text("d").left(10), "yyyy-MM-dd");
    if (!lastDay.isValid()) {
        std::printf("%s: no sales\n", qPrintable(label));
        return figures;
    }
    const SqlRows counts = QueryBuilder::open()->select(
        "SELECT (SELECT COUNT(*) FROM sales) AS s, (SELECT COUNT(*) FROM sale_items) AS l, (SELECT COUNT(*) FROM products) AS p, "
        "(SELECT COUNT(*) FROM stock_movements) AS m, (SELECT COUNT(*) FROM summary_product_days) AS d");
    std::printf("\n%s: %lld sales, %lld lines, %lld products, %lld movements, %lld product days, last day %s, %d runs a "
                "side\n",
                qPrintable(label), static_cast<long long>(counts.first().toInt("s")),
                static_cast<long long>(counts.first().toInt("l")), static_cast<long long>(counts.first().toInt("p")),
                static_cast<long long>(counts.first().toInt("m")), static_cast<long long>(counts.first().toInt("d")),
                qPrintable(lastDay.toString("yyyy-MM-dd")), runs());
    const QDate today = QDate::currentDate();
    const QString expiryFrom = today.addDays(-7).toString("yyyy-MM-dd");
    const QString expiryTo = today.toString("yyyy-MM-dd");

    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    std::printf("%-16s %5s %10s %10s %6s %6s %8s\n", "report", "days", "ours ms", "hand ms", "ratio", "load", "rows");
    for (const int days : {30, 365}) {
        for (const ReportDescriptor &report : ReportCatalog::reports()) {
            const QString only = qEnvironmentVariable("QUVENDA_BENCH_ONLY"); // one report, and its statement run bare
            if (!only.isEmpty() && report.id != only)
                continue;
            const ReportDefinition definition = ReportCatalog::definition(report.id, {});
            const QVariantMap filters{{"sort", definition.sortDefault},
                                      {"dir", definition.defaultDirFor(definition.sortDefault)},
                                      {"graceDays", 7},
                                      {"from", lastDay.addDays(1 - days).toString("yyyy-MM-dd")},
                                      {"to", lastDay.toString("yyyy-MM-dd")}};
            const QVariantList values{filters.value("from"), lastDay.addDays(1).toString("yyyy-MM-dd"), expiryFrom, expiryTo};
            const QString hand = handWritten(report.id);
            if (qEnvironmentVariableIsSet("QUVENDA_BENCH_SQL") && days == 365)
                if (const std::optional<ReportStatement> statement = ReportCatalog::statement(report.id, filters))
                    std::printf("%s\n", qPrintable(statement->oneStatement ? SqlReports::pageWithTotalsSql(*statement, {10, 0, true})
                                                                          : SqlReports::pageSql(*statement, {10, 0, true})));
            std::vector<double> ours, theirs;
            Figure figure;
            figure.load = load();
            for (int run = 0; run < runs(); ++run) {
                const auto project = [&] {
                    QElapsedTimer timer;
                    timer.start();
                    const ReportResult result = ReportRunner::loadReportPage(report.id, filters, {10, 0, true});
                    ours.push_back(double(timer.nsecsElapsed()) / 1e6);
                    figure.rows = result.total;
                };
                const auto written = [&] { theirs.push_back(bare(db, hand, values).ms); };
                if (run % 2) {
                    written();
                    project();
                } else {
                    project();
                    written();
                }
            }
            if (!only.isEmpty())
                if (const std::optional<ReportStatement> statement = ReportCatalog::statement(report.id, filters)) {
                    QVariantList pageValues = statement->params;
                    pageValues << qint64(10) << qint64(0);
                    std::vector<double> plain;
                    for (int run = 0; run < runs(); ++run)
                        plain.push_back(bare(db, statement->oneStatement ? SqlReports::pageWithTotalsSql(*statement, {10, 0, true})
                                                                         : SqlReports::pageSql(*statement, {10, 0, true}),
                                             pageValues)
                                            .ms);
                    std::printf("%-16s %5d the statement bare: %.1f ms\n", qPrintable(report.id), days, median(plain));
                }
            figure.ours = median(ours);
            figure.hand = median(theirs);
            figure.load = (figure.load + load()) / 2;
            figures.insert(QStringLiteral("%1 %2").arg(report.id).arg(days), figure);
            std::printf("%-16s %5d %10.1f %10.1f %6.2f %6.2f %8lld\n", qPrintable(report.id), days, figure.ours, figure.hand,
                        figure.hand > 0 ? figure.ours / figure.hand : 0.0, figure.load, static_cast<long long>(figure.rows));
            std::fflush(stdout);
        }
    }
    sqlite3_close(db);
    return figures;
}


// A copy of the shared dataset file (built into the copy's place when there is none),
// brought to this build's schema by its own migrations, and its figures.
Figures measureCopy(const QString &label, const QString &file, int saleLines)
{
    TestDataDir dir;
    QFile::remove(dir.databasePath());
    if (QFile::exists(file)) {
        if (!QFile::copy(file, dir.databasePath()))
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(file));
        QFile(dir.databasePath()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    } else {
        YearDatasetOptions options;
        options.saleLines = saleLines;
        YearDataset::build(dir.databasePath(), options);
    }
    QueryBuilder::open();
    QElapsedTimer migrating;
    migrating.start();
    MigrationRunner::migrate();
    std::printf("\n%s (%s) brought to this schema in %.1f s\n", qPrintable(label), qPrintable(file),
                double(migrating.elapsed()) / 1000);
    Figures figures = measure(label, dir.databasePath());
    if (saleLines >= 1'000'000) {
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
        std::printf("export of the stock report, %lld rows: %.1f ms\n", static_cast<long long>(rows.size()), exporting);
    }
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::printf("load before: %.2f\n", load());
    const Figures small = measureCopy(QStringLiteral("a year, 100,000 sale lines"), YearDataset::yearSmallPath(), 100'000);
    const Figures large = measureCopy(QStringLiteral("a year, 1,000,000 sale lines"), YearDataset::yearPath(), 1'000'000);
    std::printf("\ngrowth from 100,000 to 1,000,000 lines: ours against the hand-written statement's own (at most 1.2)\n");
    for (auto it = large.cbegin(); it != large.cend(); ++it) {
        const Figure from = small.value(it.key());
        const double ours = from.ours > 0 ? it->ours / from.ours : 0;
        const double hand = from.hand > 0 ? it->hand / from.hand : 0;
        std::printf("%-22s ours x%6.2f hand x%6.2f relative %5.2f\n", qPrintable(it.key()), ours, hand,
                    hand > 0 ? ours / hand : 0.0);
    }
    std::printf("load after: %.2f\n", load());
    return 0;
}
