#include "app/reports/DashboardStore.h"

#include "app/catalog/StockBranch.h"
#include "app/catalog/StockQuantities.h"
#include "app/core/Numbers.h"
#include "app/data/QueryBuilder.h"
#include "app/reports/ReportQueries.h"
#include "app/shell/AuthStore.h"
#include "app/shell/BranchStore.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"

#include <QHash>
#include <QLocale>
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

void onDays(QueryBuilder &query, const QString &column, const QDate &from, const QDate &to)
{
    query.where(column, ">=", dayText(from)).where(column, "<", dayText(to.addDays(1)));
}

void onBranch(QueryBuilder &query, const QString &column, const std::optional<qint64> &branch)
{
    if (branch)
        query.where(column, *branch);
}

double number(const SqlRows &rows, const char *column)
{
    return rows.isEmpty() ? 0.0 : rows.first().toDouble(QLatin1String(column));
}

// Completed sales of the days: their count, grand totals and line costs.
struct SalesSums
{
    int count = 0;
    double total = 0;
};

SalesSums completedSales(const QDate &from, const QDate &to, const std::optional<qint64> &branch)
{
    QueryBuilder query = QueryBuilder::table("sales");
    query.selectRaw(QStringLiteral("COUNT(*) AS n, COALESCE(SUM(grand_total), 0) AS total")).where("status", "completed");
    onDays(query, "invoice_date", from, to);
    onBranch(query, "branch_id", branch);
    const SqlRows rows = query.get();
    return {int(number(rows, "n")), number(rows, "total")};
}

double returnsAgainstSales(const QDate &from, const QDate &to, const std::optional<qint64> &branch)
{
    QueryBuilder query = QueryBuilder::table("sale_returns");
    query.selectRaw(QStringLiteral("COALESCE(SUM(grand_total), 0) AS total")).where("sale_id", "!=", QVariant());
    onDays(query, "return_date", from, to);
    onBranch(query, "branch_id", branch);
    return number(query.get(), "total");
}

double saleCosts(const QDate &day, const std::optional<qint64> &branch)
{
    QueryBuilder query = QueryBuilder::table("sale_items as si");
    query.selectRaw(QStringLiteral("COALESCE(SUM(si.quantity * si.unit_cost), 0) AS cost"))
        .join("sales as s", "s.id", "=", "si.sale_id")
        .where("s.status", "completed");
    onDays(query, "s.invoice_date", day, day);
    onBranch(query, "s.branch_id", branch);
    return number(query.get(), "cost");
}

double returnedCosts(const QDate &day, const std::optional<qint64> &branch)
{
    QueryBuilder query = QueryBuilder::table("sale_return_items as ri");
    query.selectRaw(QStringLiteral("COALESCE(SUM(ri.quantity * ri.unit_cost), 0) AS cost"))
        .join("sale_returns as r", "r.id", "=", "ri.sale_return_id")
        .where("r.sale_id", "!=", QVariant());
    onDays(query, "r.return_date", day, day);
    onBranch(query, "r.branch_id", branch);
    return number(query.get(), "cost");
}

double expensesOf(const QDate &day, const std::optional<qint64> &branch)
{
    QueryBuilder query = QueryBuilder::table("expenses");
    query.selectRaw(QStringLiteral("COALESCE(SUM(amount), 0) AS total"));
    onDays(query, "expense_date", day, day);
    onBranch(query, "branch_id", branch);
    return number(query.get(), "total");
}

} // namespace

DashboardStore::DashboardStore(PageSession &session, QObject *parent) : QObject(parent), m_session(session) {}

bool DashboardStore::canListSales() const
{
    return m_session.auth().hasPermission(QStringLiteral("sales.list"));
}

std::optional<qint64> DashboardStore::branch() const
{
    return m_session.branches().scopedBranchId();
}

DashboardKpis DashboardStore::kpis(const QDate &today, const QDate &monthStart) const
{
    const std::optional<qint64> b = branch();
    DashboardKpis k;
    const SalesSums day = completedSales(today, today, b);
    const double dayReturns = returnsAgainstSales(today, today, b);
    k.todayInvoices = day.count;
    k.todayReturns = num::roundCents(dayReturns);
    k.todaySales = num::roundCents(day.total - dayReturns);
    k.todayProfit =
        num::roundCents(day.total - saleCosts(today, b) - expensesOf(today, b) - dayReturns + returnedCosts(today, b));
    const SalesSums month = completedSales(monthStart, today, b);
    k.monthInvoices = month.count;
    k.monthSales = num::roundCents(month.total - returnsAgainstSales(monthStart, today, b));
    k.lowStock = lowStockCount();
    return k;
}

int DashboardStore::lowStockCount() const
{
    // Stock of the active branch while branches are on, else of every branch; availability
    // follows the same switch (StockBranch::productBranchId).
    const QVariant stockBranch = branch() ? QVariant() : QVariant(QString::fromLatin1(StockBranch::ALL_BRANCHES));
    // The ledger summed once per product rather than once per product and expression.
    const QString sql = QStringLiteral("SELECT COUNT(*) AS n FROM (SELECT p.min_stock_level AS min, %1 AS qty FROM products p%2 "
                                       "WHERE p.parent_id IS NULL AND p.is_active = 1 AND p.allow_stock = 1 AND "
                                       "p.min_stock_level > 0%3) ls WHERE ls.qty <= ls.min")
                            .arg(ReportQueries::onHandSql(stockBranch), ReportQueries::ledgerJoin(stockBranch),
                                 StockQuantities::productBranchCondition(QVariant()));
    return int(number(QueryBuilder::open()->select(sql), "n"));
}

QList<DashboardRecentSale> DashboardStore::latestCompletedSales(double limit) const
{
    if (!canListSales())
        return {};
    const qint64 rows = std::isfinite(limit) ? std::max<qint64>(1, qint64(std::floor(limit))) : 1;
    QueryBuilder query = QueryBuilder::table("sales as s");
    query.select("s.id", "s.invoice_number", "s.grand_total", "s.invoice_date", "s.payment_method")
        .selectRaw(QStringLiteral("COALESCE(c.name, c.business_name) AS customer_name"))
        .leftJoin("contacts as c", "c.id", "=", "s.customer_id")
        .where("s.status", "completed")
        .orderByDesc("s.invoice_date")
        .orderByDesc("s.id")
        .limit(rows);
    onBranch(query, "s.branch_id", branch());
    QList<DashboardRecentSale> sales;
    for (const SqlRow &row : query.get())
        sales.append({row.toInt("id"), row.value("invoice_number"), row.toDouble("grand_total"),
                      row.text("invoice_date"), row.text("payment_method"), row.text("customer_name")});
    return sales;
}

QList<DashboardTopProduct> DashboardStore::topProducts(const QDate &monthStart, const QDate &today, int limit) const
{
    if (!canListSales())
        return {};
    const std::optional<qint64> b = branch();
    // The month's sales through the date index, their lines grouped by product id, the names
    // joined to the groups.
    QString soldSql = QStringLiteral("SELECT g.product_id AS product_id, p.name AS name, g.qty AS qty, g.sales AS sales FROM "
                                     "(SELECT si.product_id AS product_id, SUM(si.quantity * si.unit_factor) AS qty, "
                                     "SUM(si.line_total) AS sales FROM sales s JOIN sale_items si ON si.sale_id = s.id WHERE "
                                     "s.status = 'completed' AND s.invoice_date >= ? AND s.invoice_date < ?");
    SqlValues soldValues{dayText(monthStart), dayText(today.addDays(1))};
    if (b) {
        soldSql += QStringLiteral(" AND s.branch_id = ?");
        soldValues << *b;
    }
    soldSql += QStringLiteral(" GROUP BY si.product_id) g JOIN products p ON p.id = g.product_id");

    QueryBuilder returned = QueryBuilder::table("sale_return_items as ri");
    returned.select("ri.product_id")
        .selectRaw(QStringLiteral("SUM(ri.quantity * ri.unit_factor) AS qty, SUM(ri.line_total) AS sales"))
        .join("sale_returns as r", "r.id", "=", "ri.sale_return_id")
        .where("r.sale_id", "!=", QVariant())
        .groupBy("ri.product_id");
    onDays(returned, "r.return_date", monthStart, today);
    onBranch(returned, "r.branch_id", b);
    QHash<qint64, std::pair<double, double>> back;
    for (const SqlRow &row : returned.get())
        back.insert(row.toInt("product_id"), {row.toDouble("qty"), row.toDouble("sales")});

    QList<DashboardTopProduct> top;
    for (const SqlRow &row : QueryBuilder::open()->select(soldSql, soldValues)) {
        const qint64 id = row.toInt("product_id");
        const auto minus = back.value(id, {0.0, 0.0});
        DashboardTopProduct product{id, row.text("name"), row.toDouble("qty") - minus.first,
                                    num::roundCents(row.toDouble("sales") - minus.second)};
        // A product whose every unit came back sold nothing, whatever its line totals say
        // (a cart discount leaves a returned line worth less than the sold one).
        if (product.sales > 0 && product.qty > 1e-9)
            top.append(product);
    }
    std::stable_sort(top.begin(), top.end(), [](const auto &a, const auto &b2) { return a.sales > b2.sales; });
    return top.mid(0, std::max(0, limit));
}

QList<DashboardDay> DashboardStore::dailySales(const QDate &from, const QDate &to) const
{
    if (!canListSales())
        return {};
    const std::optional<qint64> b = branch();
    QueryBuilder sales = QueryBuilder::table("sales");
    sales.selectRaw(QStringLiteral("DATE(invoice_date) AS day, COUNT(*) AS n, COALESCE(SUM(grand_total), 0) AS total"))
        .where("status", "completed")
        .groupBy("day");
    onDays(sales, "invoice_date", from, to);
    onBranch(sales, "branch_id", b);
    QueryBuilder returns = QueryBuilder::table("sale_returns");
    returns.selectRaw(QStringLiteral("DATE(return_date) AS day, COALESCE(SUM(grand_total), 0) AS total"))
        .where("sale_id", "!=", QVariant())
        .groupBy("day");
    onDays(returns, "return_date", from, to);
    onBranch(returns, "branch_id", b);

    QMap<QString, DashboardDay> days;
    for (const SqlRow &row : sales.get()) {
        DashboardDay &day = days[row.text("day")];
        day.date = row.text("day");
        day.total += row.toDouble("total");
        day.invoices = int(row.toInt("n"));
    }
    for (const SqlRow &row : returns.get()) {
        DashboardDay &day = days[row.text("day")];
        day.date = row.text("day");
        day.total -= row.toDouble("total");
    }
    QList<DashboardDay> list;
    for (DashboardDay day : days) {
        day.total = num::roundCents(day.total);
        list.append(day);
    }
    return list;
}

QString DashboardStore::weekdayLabel(const QDate &day, const QString &locale)
{
    // Two letters of an Arabic weekday would be its article ("ال") for every day: Arabic
    // keeps the short name whole.
    if (locale == QLatin1String("ar"))
        return QLocale(QLocale::Arabic, QLocale::Egypt).dayName(day.dayOfWeek(), QLocale::ShortFormat);
    return QLocale(QLocale::English, QLocale::UnitedStates).dayName(day.dayOfWeek(), QLocale::ShortFormat).left(2);
}

QList<DashboardDay> DashboardStore::chartDays(const QList<DashboardDay> &totals, const QDate &today, const QString &locale)
{
    QHash<QString, DashboardDay> byDate;
    for (const DashboardDay &day : totals)
        byDate.insert(day.date, day);
    QList<DashboardDay> days;
    for (int back = 6; back >= 0; --back) {
        const QDate date = today.addDays(-back);
        DashboardDay day = byDate.value(dayText(date));
        day.date = dayText(date);
        day.dayLabel = weekdayLabel(date, locale);
        days.append(day);
    }
    return days;
}
