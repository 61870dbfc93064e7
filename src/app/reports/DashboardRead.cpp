/*
 * Reads the dashboard's figures with SQL and gathers them in run. The helpers above the class each
 * fetch one sum for a range of days, and kpis combines them into net sales and profit. Sales count
 * only when completed and returns only when tied to a sale; in the sums and the daily chart a
 * return lowers the day it was made, not the day of the sale. Without the right to list sales the
 * three lists come back empty, while the key figures are still read. Amounts are rounded to cents
 * after the arithmetic, not before.
 */
#include "app/reports/DashboardRead.h"

#include "app/core/Numbers.h"
#include "app/data/ProductDaySummary.h"
#include "app/data/QueryBuilder.h"
#include "app/reports/DashboardStore.h"

#include <QHash>
#include <QMap>

#include <algorithm>
#include <cmath>

namespace {

// Days compare as text: "yyyy-MM-dd ..." of a day sorts between the day and the next one,
// which is DATE(column) = day without a function on the column.
QString dayText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

// "<column> >= ? AND <column> < ?" for the days, and the branch when one is scoped.
QString onDays(const QString &dateColumn, const QString &branchColumn, const QDate &from, const QDate &to,
               const std::optional<qint64> &branch, SqlValues &values)
{
    // The upper bound is exclusive and one day past the last: for the 1st to the 3rd the values
    // are the 1st and the 4th, so a sale at 18:20 on the 3rd still counts.
    values.append(dayText(from));
    values.append(dayText(to.addDays(1)));
    // Starts with AND, so the query it is added to must already have a WHERE. The values are
    // appended in the order of the question marks: from, the day after to, then the branch.
    QString sql = QStringLiteral(" AND %1 >= ? AND %1 < ?").arg(dateColumn);
    if (branch) {
        sql += QStringLiteral(" AND %1 = ?").arg(branchColumn);
        values.append(*branch);
    }
    return sql;
}

SqlRows select(const QString &sql, const SqlValues &values)
{
    return QueryBuilder::open()->select(sql, values);
}

// Reads the first row only, which suits the sums below as they return a single row; no row at all
// counts as 0.
double number(const SqlRows &rows, const char *column)
{
    return rows.isEmpty() ? 0.0 : rows.first().toDouble(QLatin1String(column));
}

struct SalesSums
{
    int count = 0;
    double total = 0;
};

// COALESCE is needed because SUM over no rows is NULL; a day without sales then gives 0 for both
// count and total.
SalesSums completedSales(const QDate &from, const QDate &to, const std::optional<qint64> &branch)
{
    SqlValues values;
    const QString where = onDays(QStringLiteral("invoice_date"), QStringLiteral("branch_id"), from, to, branch, values);
    const SqlRows rows = select(QStringLiteral("SELECT COUNT(*) AS n, COALESCE(SUM(grand_total), 0) AS total FROM sales "
                                               "WHERE status = 'completed'") + where,
                                values);
    return {int(number(rows, "n")), number(rows, "total")};
}

// Filters on the date of the return, so one made today for last week's sale is part of today's
// figure.
double returnsAgainstSales(const QDate &from, const QDate &to, const std::optional<qint64> &branch)
{
    SqlValues values;
    const QString where = onDays(QStringLiteral("return_date"), QStringLiteral("branch_id"), from, to, branch, values);
    return number(select(QStringLiteral("SELECT COALESCE(SUM(grand_total), 0) AS total FROM sale_returns "
                                        "WHERE sale_id IS NOT NULL") + where,
                         values),
                  "total");
}

// Uses the unit cost stored on each sale line, not one read from the product. Both tables are
// joined, so the date and branch columns carry the alias s.
double saleCosts(const QDate &day, const std::optional<qint64> &branch)
{
    SqlValues values;
    const QString where = onDays(QStringLiteral("s.invoice_date"), QStringLiteral("s.branch_id"), day, day, branch, values);
    return number(select(QStringLiteral("SELECT COALESCE(SUM(si.quantity * si.unit_cost), 0) AS cost FROM sales s "
                                        "JOIN sale_items si ON si.sale_id = s.id WHERE s.status = 'completed'") + where,
                         values),
                  "cost");
}

// The cost of goods that came back, which kpis adds to the profit again because saleCosts has
// charged it when the goods were sold.
double returnedCosts(const QDate &day, const std::optional<qint64> &branch)
{
    SqlValues values;
    const QString where = onDays(QStringLiteral("r.return_date"), QStringLiteral("r.branch_id"), day, day, branch, values);
    return number(select(QStringLiteral("SELECT COALESCE(SUM(ri.quantity * ri.unit_cost), 0) AS cost FROM sale_returns r "
                                        "JOIN sale_return_items ri ON ri.sale_return_id = r.id WHERE r.sale_id IS NOT NULL") +
                             where,
                         values),
                  "cost");
}

double expensesOf(const QDate &day, const std::optional<qint64> &branch)
{
    SqlValues values;
    const QString where = onDays(QStringLiteral("expense_date"), QStringLiteral("branch_id"), day, day, branch, values);
    // The condition 1 = 1 is there only so that the text from onDays, which begins with AND, can
    // follow.
    return number(select(QStringLiteral("SELECT COALESCE(SUM(amount), 0) AS total FROM expenses WHERE 1 = 1") + where,
                         values),
                  "total");
}

} // namespace

// The low-stock statement arrives ready made, with its values; lowStockCount expects its result in
// a column named n.
DashboardRead::DashboardRead(std::optional<qint64> branch, bool listSales, SqlStatement lowStock)
    : m_branch(branch), m_listSales(listSales), m_lowStock(std::move(lowStock))
{
}

DashboardKpis DashboardRead::kpis(const QDate &today, const QDate &monthStart) const
{
    const std::optional<qint64> &b = m_branch;
    DashboardKpis k;
    const SalesSums day = completedSales(today, today, b);
    const double dayReturns = returnsAgainstSales(today, today, b);
    k.todayInvoices = day.count;
    k.todayReturns = num::roundCents(dayReturns);
    // Returns can exceed the day's sales, since they may belong to earlier ones, so this can be
    // negative.
    k.todaySales = num::roundCents(day.total - dayReturns);
    // Sales less costs, expenses and returns, plus the cost of the returned goods. With sales
    // 1000, costs 600, expenses 100, returns 50 and returned cost 30 the profit is 280.
    k.todayProfit =
        num::roundCents(day.total - saleCosts(today, b) - expensesOf(today, b) - dayReturns + returnedCosts(today, b));
    const SalesSums month = completedSales(monthStart, today, b);
    k.monthInvoices = month.count;
    k.monthSales = num::roundCents(month.total - returnsAgainstSales(monthStart, today, b));
    k.lowStock = lowStockCount();
    return k;
}

int DashboardRead::lowStockCount() const
{
    // An empty statement means there is nothing to count, so no query is run.
    if (m_lowStock.sql.isEmpty())
        return 0;
    return int(number(select(m_lowStock.sql, m_lowStock.values), "n"));
}

QList<DashboardRecentSale> DashboardRead::latestCompletedSales(double limit) const
{
    if (!m_listSales)
        return {};
    // The limit goes into the SQL text below, so it is first made a whole number of at least 1:
    // 6.9 gives 6, while 0.5, -3 and infinity give 1.
    const qint64 rows = std::isfinite(limit) ? std::max<qint64>(1, qint64(std::floor(limit))) : 1;
    SqlValues values;
    QString sql = QStringLiteral("SELECT s.id, s.invoice_number, s.grand_total, s.invoice_date, s.payment_method, "
                                 "COALESCE(c.name, c.business_name) AS customer_name FROM sales s "
                                 "LEFT JOIN contacts c ON c.id = s.customer_id WHERE s.status = 'completed'");
    if (m_branch) {
        sql += QStringLiteral(" AND s.branch_id = ?");
        values.append(*m_branch);
    }
    // The id decides between sales with the same date, so the newest entry comes first and the
    // order stays the same between reads.
    sql += QStringLiteral(" ORDER BY s.invoice_date DESC, s.id DESC LIMIT %1").arg(rows);
    QList<DashboardRecentSale> sales;
    for (const SqlRow &row : select(sql, values))
        sales.append({row.toInt("id"), row.value("invoice_number"), row.toDouble("grand_total"),
                      row.text("invoice_date"), row.text("payment_method"), row.text("customer_name")});
    return sales;
}

QList<DashboardTopProduct> DashboardRead::topProducts(const QDate &monthStart, const QDate &today, int limit) const
{
    if (!m_listSales)
        return {};
    // The kept per-day summary: a row per product and day of the month rather than its lines.
    SqlValues values;
    const QString where = onDays(QStringLiteral("day"), QStringLiteral("branch_id"), monthStart, today, m_branch, values);
    // A row per product sold in the month: read in place, as a row list would hold every
    // one of them (thousands on a busy month) to keep the five shown.
    QList<DashboardTopProduct> top;
    // The callback reads columns by position: 0 product, 1 sold quantity, 2 sold total, 3 returned
    // quantity, 4 returned total. Changing the SELECT order means changing those indexes. HAVING
    // drops products that were only returned in the period.
    QueryBuilder::open()->selectEach(
        QStringLiteral("SELECT product_id, SUM(sold_qty) AS qty, SUM(sold_total) AS sales, SUM(returned_qty) AS back_qty, "
                       "SUM(returned_total) AS back_sales FROM ") +
            QLatin1String(productdays::Table) + QStringLiteral(" WHERE 1 = 1") + where +
            QStringLiteral(" GROUP BY product_id HAVING SUM(sold_lines) > 0 ORDER BY product_id"),
        values, [&top](const SqlCursorRow &row) {
            // Net of returns: 10 sold for 200 with 2 back for 40 gives a quantity of 8 and sales
            // of 160. The name stays empty until the shown products are looked up.
            DashboardTopProduct product{row.toInt(0), QString(), row.toDouble(1) - row.toDouble(3),
                                        num::roundCents(row.toDouble(2) - row.toDouble(4))};
            // A product whose every unit came back sold nothing, whatever its line totals say
            // (a cart discount leaves a returned line worth less than the sold one).
            if (product.sales > 0 && product.qty > 1e-9)
                top.append(product);
            return true;
        });
    // A stable sort keeps products with equal sales in the product_id order of the query, so ties
    // do not change places between reads.
    std::stable_sort(top.begin(), top.end(), [](const auto &a, const auto &b2) { return a.sales > b2.sales; });
    // A negative limit becomes 0 because mid treats a length of -1 as everything up to the end.
    top = top.mid(0, std::max(0, limit));
    // With no products the name query would have an empty IN list, and there is nothing to name.
    if (top.isEmpty())
        return top;

    // Only the shown products are named.
    QStringList marks;
    SqlValues ids;
    // One question mark per id keeps the placeholders and the bound values equal in number.
    for (const DashboardTopProduct &product : std::as_const(top)) {
        marks.append(QStringLiteral("?"));
        ids.append(product.productId);
    }
    // An IN query promises no order, so the names are kept by id and the loop below follows top,
    // which preserves the ranking.
    QHash<qint64, QString> names;
    for (const SqlRow &row : select(QStringLiteral("SELECT id, name FROM products WHERE id IN (%1)").arg(marks.join(u',')), ids))
        names.insert(row.toInt("id"), row.text("name"));
    QList<DashboardTopProduct> named;
    for (DashboardTopProduct product : std::as_const(top))
        if (names.contains(product.productId)) { // a line keeps its product: none goes unnamed
            product.product = names.value(product.productId);
            named.append(product);
        }
    return named;
}

// Merges two grouped queries, sales and returns, by day. A day with sales of 500 and returns of 80
// ends at 420; a day with returns only has a negative total and no invoices; a day with neither is
// absent from the result.
QList<DashboardDay> DashboardRead::dailySales(const QDate &from, const QDate &to) const
{
    if (!m_listSales)
        return {};
    SqlValues salesValues;
    const QString salesWhere =
        onDays(QStringLiteral("invoice_date"), QStringLiteral("branch_id"), from, to, m_branch, salesValues);
    SqlValues returnValues;
    const QString returnWhere =
        onDays(QStringLiteral("return_date"), QStringLiteral("branch_id"), from, to, m_branch, returnValues);

    // QMap iterates in key order, and for yyyy-MM-dd text that is date order, so the list runs
    // from the oldest day to the newest without a sort.
    QMap<QString, DashboardDay> days;
    for (const SqlRow &row :
         select(QStringLiteral("SELECT DATE(invoice_date) AS day, COUNT(*) AS n, COALESCE(SUM(grand_total), 0) AS total "
                               "FROM sales WHERE status = 'completed'") +
                    salesWhere + QStringLiteral(" GROUP BY DATE(invoice_date)"),
                salesValues)) {
        DashboardDay &day = days[row.text("day")];
        day.date = row.text("day");
        day.total += row.toDouble("total");
        day.invoices = int(row.toInt("n"));
    }
    for (const SqlRow &row : select(QStringLiteral("SELECT DATE(return_date) AS day, COALESCE(SUM(grand_total), 0) AS total "
                                                   "FROM sale_returns WHERE sale_id IS NOT NULL") +
                                        returnWhere + QStringLiteral(" GROUP BY DATE(return_date)"),
                                    returnValues)) {
        // Indexing creates a zeroed entry when the day had no sales, which is why the date is set
        // here as well.
        DashboardDay &day = days[row.text("day")];
        day.date = row.text("day");
        day.total -= row.toDouble("total");
    }
    QList<DashboardDay> list;
    for (DashboardDay day : days) {
        // Rounded once, after the returns are taken off, so the sum carries no rounding from its
        // parts.
        day.total = num::roundCents(day.total);
        list.append(day);
    }
    return list;
}

// The range from six days back to today includes both ends and so covers seven days, which may
// reach into the previous month. dailySales can leave days out, so its list goes through chartDays
// rather than straight to the chart.
DashboardFigures DashboardRead::run(const QDate &today, const QString &locale) const
{
    const QDate monthStart(today.year(), today.month(), 1);
    DashboardFigures figures;
    figures.kpis = kpis(today, monthStart);
    figures.recent = latestCompletedSales(6);
    figures.top = topProducts(monthStart, today, 5);
    figures.days = DashboardStore::chartDays(dailySales(today.addDays(-6), today), today, locale);
    return figures;
}
