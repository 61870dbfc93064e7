/*
 * Builds the figures of seven reports by running grouped SQL through QueryBuilder and finishing
 * the rows in C++. The day reports share one path: byDay writes a statement per source table,
 * select runs it, ReportQueries::mergeByDay joins the results on the day column d, and a lambda
 * turns each merged day into rounded report fields. The stock, expiry, payment method and table
 * reports write their own SQL and loop over its rows. The methods are static and share no state,
 * so a call depends on its filters, the database, the interface language and, for expiry, the
 * date. Field names written here are the ones the report catalogue uses for its columns and
 * summaries, so a renamed field has to change in both places.
 */
#include "app/reports/InMemoryReports.h"

#include "app/catalog/StockQuantities.h"
#include "app/core/Clock.h"
#include "app/core/Numbers.h"
#include "app/data/DbDriver.h"
#include "app/data/QueryBuilder.h"
#include "app/i18n/Translator.h"
#include "app/reports/ReportQueries.h"

#include <QMap>

namespace {

// Values are bound by position, so a clause has to add its values to the statement in the same
// order as its placeholders appear in the text.
SqlRows select(const ReportClause &statement)
{
    return QueryBuilder::open()->select(statement.sql, statement.values);
}

// "SELECT DATE(col) AS d, <columns> FROM <from> WHERE <where> <date> <branch> GROUP BY DATE(col)".
ReportClause byDay(const QString &dateColumn, const QString &columns, const QString &from, const QString &where,
                   const QString &branchColumn, const ReportFilters &filters)
{
    // The four-argument arg() fills the places in one pass, so a percent sign followed by a digit
    // inside the given SQL is not replaced a second time. The condition may not be empty, because
    // the date and branch clauses are appended right behind it; a source without a condition of
    // its own passes "1 = 1".
    ReportClause statement{QStringLiteral("SELECT DATE(%1) AS d, %2 FROM %3 WHERE %4").arg(dateColumn, columns, from, where), {}};
    statement += ReportQueries::dateClause(dateColumn, filters);
    statement += ReportQueries::branchClause(branchColumn, ReportQueries::branchId(filters));
    // The grouping can only come last, after the clauses that still belong to WHERE. It repeats
    // the expression selected as d, so there is at most one row per day, and days without
    // documents give no row.
    statement.sql += QStringLiteral(" GROUP BY DATE(%1)").arg(dateColumn);
    return statement;
}

// Used on merged days, where a day may come from just one of the queries: a column the day lacks
// reads as 0, so a day with returns but no sales still gets a total of 0.00.
double cents(const ReportRow &row, const QString &field)
{
    return num::roundCents(row.value(field).toDouble());
}

// Turns a stored method into its message key by raising the first letter, then translates it:
// "cash" becomes the key "Cash". An empty or null method is labelled "Deferred", the group that
// paymentMethods keeps under the empty key.
QString methodLabel(const QVariant &method)
{
    const QString text = method.toString();
    if (text.isEmpty())
        return t(QStringLiteral("Deferred"));
    return t(text.left(1).toUpper() + text.mid(1));
}

} // namespace

// Runs one query on sales and one on sale returns and merges them by day. Returns count on the day
// they were made, not on the day of their sale, so a day's net may be negative: total 50 and
// returns 80 give -30.
ReportRows InMemoryReports::dailySales(const ReportFilters &filters)
{
    // COALESCE keeps a sum a number even when every value of the day is NULL, where a plain SUM
    // would give NULL.
    const SqlRows sales = select(byDay(
        QStringLiteral("invoice_date"),
        QStringLiteral("COUNT(*) AS invoices, SUM(COALESCE(subtotal, 0)) AS subtotal, SUM(COALESCE(tax_total, 0)) AS tax, "
                       "SUM(COALESCE(discount, 0)) AS discount, SUM(COALESCE(grand_total, 0)) AS total"),
        QStringLiteral("sales"), QStringLiteral("status = 'completed'"), QStringLiteral("branch_id"), filters));
    const SqlRows returns = select(byDay(QStringLiteral("return_date"), QStringLiteral("SUM(COALESCE(grand_total, 0)) AS returns"),
                                         QStringLiteral("sale_returns"), ReportQueries::saleLinkedReturns(),
                                         QStringLiteral("branch_id"), filters));
    // The lambda sees one row with the columns of both queries, so their aliases must differ; only
    // d is common. Net is taken from the two rounded amounts, so it agrees to the cent with the
    // total and returns shown beside it.
    ReportRows rows = ReportQueries::mergeByDay({sales, returns}, [](const ReportRow &day) {
        const double total = cents(day, QStringLiteral("total"));
        const double returned = cents(day, QStringLiteral("returns"));
        return ReportRow{{"date", day.value("d")},
                         {"invoices", day.value("invoices").toDouble()},
                         {"subtotal", cents(day, QStringLiteral("subtotal"))},
                         {"tax", cents(day, QStringLiteral("tax"))},
                         {"discount", cents(day, QStringLiteral("discount"))},
                         {"total", total},
                         {"returns", returned},
                         {"net", num::roundCents(total - returned)}};
    });
    // These are the columns the catalogue marks as sortable for this report. A column made
    // sortable there needs its field in this list too; the same holds for the sortRows calls of
    // the other reports.
    ReportQueries::sortRows(rows, filters, {"date", "invoices", "subtotal", "tax", "discount", "total", "returns", "net"},
                            QStringLiteral("date"));
    return rows;
}

// Profit per day is sales less returns, less the cost of what was sold and not returned, less
// expenses. With sales 1000, returns 100, cost of sales 600, cost of returns 60 and expenses 110,
// net revenue is 900, cogs 540, net 250 and margin 27.8.
ReportRows InMemoryReports::profit(const ReportFilters &filters)
{
    // Each sale's line costs (and each return's) summed beside its total in one pass over the
    // period's documents, rather than a second pass over all their lines grouped by day.
    const SqlRows sales = select(byDay(QStringLiteral("s.invoice_date"),
                                       QStringLiteral("SUM(COALESCE(s.grand_total, 0)) AS sales, SUM((SELECT "
                                                      "SUM(si.quantity * COALESCE(si.unit_cost, 0)) FROM sale_items si WHERE "
                                                      "si.sale_id = s.id)) AS cost_of_sales"),
                                       QStringLiteral("sales s"), QStringLiteral("s.status = 'completed'"),
                                       QStringLiteral("s.branch_id"), filters));
    // Expenses have no status to test, so "1 = 1" stands in as the condition byDay needs. A day
    // with expenses alone still makes a row, with a negative net and a margin of 0.
    const SqlRows expenses = select(byDay(QStringLiteral("expense_date"), QStringLiteral("SUM(COALESCE(amount, 0)) AS expenses"),
                                          QStringLiteral("expenses"), QStringLiteral("1 = 1"), QStringLiteral("branch_id"),
                                          filters));
    // byDay writes WHERE itself, so mid(5) drops the first five characters of the aliased
    // condition to leave a bare one. If the text saleLinkedReturns puts in front for an alias
    // changes length, this number must change with it. The returned goods' cost is summed here so
    // that it can be taken off the cost of sales.
    const SqlRows returns = select(byDay(QStringLiteral("sr.return_date"),
                                         QStringLiteral("SUM(COALESCE(sr.grand_total, 0)) AS returns, SUM((SELECT "
                                                        "SUM(sri.quantity * COALESCE(sri.unit_cost, 0)) FROM sale_return_items sri "
                                                        "WHERE sri.sale_return_id = sr.id)) AS cost_of_returns"),
                                         QStringLiteral("sale_returns sr"), ReportQueries::saleLinkedReturns(QStringLiteral("sr")).mid(5),
                                         QStringLiteral("sr.branch_id"), filters));
    // The arithmetic runs on unrounded sums and each result is rounded once at the end, so
    // rounding errors do not add up. The margin is the exception, as it divides the rounded net.
    // net_revenue is not a column of the page; it is kept in the row because the summary's margin
    // divides by its sum. Without net revenue the margin is set to 0 to avoid a division by zero.
    ReportRows rows = ReportQueries::mergeByDay({sales, expenses, returns}, [](const ReportRow &day) {
        const double salesTotal = day.value("sales").toDouble();
        const double returned = day.value("returns").toDouble();
        const double netRevenue = salesTotal - returned;
        const double costTotal = day.value("cost_of_sales").toDouble() - day.value("cost_of_returns").toDouble();
        const double spent = day.value("expenses").toDouble();
        const double net = num::roundCents(netRevenue - costTotal - spent);
        return ReportRow{{"date", day.value("d")},
                         {"sales", num::roundCents(salesTotal)},
                         {"returns", num::roundCents(returned)},
                         {"cogs", num::roundCents(costTotal)},
                         {"expenses", num::roundCents(spent)},
                         {"net", net},
                         {"net_revenue", num::roundCents(netRevenue)},
                         {"margin", netRevenue != 0 ? num::roundHalfUp(net / netRevenue * 100, 1) : 0.0}};
    });
    ReportQueries::sortRows(rows, filters, {"date", "sales", "returns", "cogs", "expenses", "net", "margin"},
                            QStringLiteral("date"));
    return rows;
}

// One statement made of two halves lists the products at or below their minimum level. The halves
// split on product_type with NOT IN and IN, so no product can appear twice and UNION ALL needs no
// removal of duplicates. A minimum level of 0 takes part as well: such a product is listed once
// its stock is 0 or less.
ReportRows InMemoryReports::lowStock(const ReportFilters &filters)
{
    const QVariant branch = ReportQueries::stockBranch(filters);
    // Kept as a clause of its own because both halves need the same search, each with its own copy
    // of the bound values.
    const ReportClause search = ReportQueries::searchClause(
        {QStringLiteral("p.name"), QStringLiteral("p.sku"), QStringLiteral("p.barcode")}, filters.search);
    // Only the products at or below their level leave the database. The products are read in
    // table order (the unary plus keeps the planner off the (parent, name) index, which hands
    // them over by name at the price of a random read of each one) and the few rows left sorted.
    const QString products = QStringLiteral("SELECT p.id AS id, p.name AS product, p.sku AS sku, p.barcode AS barcode, "
                                            "p.min_stock_level AS min, %1 AS qty FROM products p%2 WHERE +p.parent_id IS NULL "
                                            "AND p.is_active = 1 AND p.allow_stock = 1 AND p.min_stock_level >= 0%3 AND "
                                            "p.product_type %4 ('variation', 'combo')");
    const QString condition = StockQuantities::productBranchCondition(branch);
    // Products that keep their own stock take it from the ledger summed once; variation
    // parents and combos, a few, from their variants' and components' movements. Apart, the
    // first part carries no per-product sub-selects: a server slows down on a year's products
    // with them in the statement, though it never runs them for these products.
    ReportClause statement{QStringLiteral("SELECT * FROM (") +
                               products.arg(QStringLiteral("COALESCE(own.qty, 0)"), ReportQueries::ledgerJoin(branch), condition,
                                            QStringLiteral("NOT IN")) +
                               QStringLiteral(" AND COALESCE(own.qty, 0) <= p.min_stock_level"),
                           {}};
    // Adds the search text and its values to the first half. It must happen before the second half
    // is appended, or the placeholders and values would no longer line up.
    statement += search;
    // The second half computes its quantity with sub-selects, so it is wrapped once more: the
    // outer query can then compare the finished qty with min by name instead of repeating the
    // whole expression.
    statement.sql += QStringLiteral(" UNION ALL SELECT * FROM (") +
                     products.arg(StockQuantities::stockQuantitySql(branch, {QStringLiteral("p"), {}}), QString(), condition,
                                  QStringLiteral("IN"));
    statement += search;
    // Closes the wrapped second half, filters it, and then closes the bracket opened at the very
    // start, so the ordering applies to both halves together. The id settles the order of products
    // with the same name.
    statement.sql += QStringLiteral(") composite WHERE composite.qty <= composite.min) ls ORDER BY ls.product, ls.id");
    ReportRows rows;
    for (const SqlRow &row : select(statement)) {
        const double qty = num::fromValue(row.value("qty"));
        const double min = num::fromValue(row.value("min"));
        // The database has made this comparison already; repeating it on the parsed numbers keeps
        // the list in agreement with the qty and min that are shown.
        if (qty > min)
            continue;
        // The shortage is what is missing to reach the level: qty 3 with min 10 gives 7, and a
        // negative stock of -2 with min 5 also gives 7. At exactly the level it is 0 and the
        // product is still listed.
        rows.append({{"id", row.value("id")},
                     {"product", row.text("product")},
                     {"sku", row.value("sku")},
                     {"barcode", row.value("barcode")},
                     {"qty", qty},
                     {"min", min},
                     {"shortage", qMax(min - qty, 0.0)},
                     {"status", qty <= 0 ? t(QStringLiteral("Out of Stock")) : t(QStringLiteral("Low"))},
                     {"severity", qty == 0 ? QStringLiteral("danger") : QStringLiteral("warn")}});
    }
    ReportQueries::sortRows(rows, filters, {"product", "qty", "min", "shortage"}, QStringLiteral("product"));
    return rows;
}

// Finds batches in two steps: the statement reads one date window wide enough for all products,
// then the loop drops batches that are still too far away for their own product's warning level.
ReportRows InMemoryReports::nearExpiry(const ReportFilters &filters, QDate today)
{
    if (!today.isValid())
        today = Clock::current().now().date();
    // A negative grace period counts as 0, which leaves out batches that expired before today.
    const qint64 grace = qMax(0, filters.graceDays);
    // One statement has one upper date, so the longest warning level of the products with expiry
    // sets it. With levels of 10 and 30 days the window ends 30 days from today; a batch of the
    // first product expiring in 19 days is read and then dropped in the loop.
    const SqlRows longest = QueryBuilder::open()->select(
        QStringLiteral("SELECT MAX(min_expiry_level) AS longest FROM products WHERE allow_expiry = 1"));
    const qint64 warning = longest.isEmpty() ? 0 : qint64(num::fromValue(longest.first().value("longest")));
    // Dates written as yyyy-MM-dd sort as text in calendar order, so the bounds can be compared
    // with the stored text directly.
    const QString lower = today.addDays(-grace).toString(QStringLiteral("yyyy-MM-dd"));
    const QString upper = today.addDays(warning).toString(QStringLiteral("yyyy-MM-dd"));

    // Only incoming movements are batches here, and qty is the quantity of that movement; later
    // outgoing movements are not subtracted from it.
    ReportClause statement{QStringLiteral("SELECT sm.id AS id, p.name AS product, p.sku AS sku, p.barcode AS barcode, "
                                          "p.min_expiry_level AS min, sm.packing_date AS packing_date, sm.expiry_date AS "
                                          "expiry_date, sm.quantity AS qty FROM stock_movements sm JOIN products p ON p.id = "
                                          "sm.product_id WHERE sm.type = 'in' AND p.allow_expiry = 1 AND sm.expiry_date IS NOT "
                                          "NULL AND sm.expiry_date <> '' AND sm.expiry_date >= ? AND sm.expiry_date <= ?"),
                           {lower, upper}};
    statement += ReportQueries::branchClause(QStringLiteral("sm.branch_id"), ReportQueries::branchId(filters));
    statement += ReportQueries::searchClause({QStringLiteral("p.name"), QStringLiteral("p.sku"), QStringLiteral("p.barcode")},
                                             filters.search);
    // The order decides which batches the limit keeps: the ones with the earliest expiry date. The
    // limit counts rows before the loop's check per product, so the report may end up with fewer
    // rows than the limit.
    statement.sql += QStringLiteral(" ORDER BY sm.expiry_date ASC LIMIT %1").arg(MaxExpiryBatches);
    ReportRows rows;
    for (const SqlRow &row : select(statement)) {
        // The first ten characters are the date, so a time stored behind it is ignored. Text that
        // does not parse as a date is skipped.
        const QDate expiry = QDate::fromString(row.text("expiry_date").left(10), QStringLiteral("yyyy-MM-dd"));
        if (!expiry.isValid())
            continue;
        // Negative once the date has passed and 0 on the day itself, so a batch that expires today
        // still counts as near expiry and becomes expired tomorrow.
        const qint64 daysLeft = today.daysTo(expiry);
        const double min = num::fromValue(row.value("min"));
        if (double(daysLeft) > min)
            continue;
        const bool expired = daysLeft < 0;
        // is_expired is a number rather than a flag because the summary's count of expired items
        // is the sum of this field.
        rows.append({{"id", row.value("id")},
                     {"product", row.text("product")},
                     {"sku", row.value("sku")},
                     {"barcode", row.value("barcode")},
                     {"qty", num::fromValue(row.value("qty"))},
                     {"packing_date", row.value("packing_date")},
                     {"expiry_date", row.text("expiry_date")},
                     {"days_left", double(daysLeft)},
                     {"min", min},
                     {"is_expired", expired ? 1.0 : 0.0},
                     {"status", expired ? t(QStringLiteral("Expired")) : t(QStringLiteral("Near Expiry"))},
                     {"severity", expired ? QStringLiteral("danger") : QStringLiteral("warn")}});
    }
    ReportQueries::sortRows(rows, filters, {"product", "qty", "expiry_date", "days_left"}, QStringLiteral("expiry_date"));
    return rows;
}

// Merges four tax sums by day. With output 150, sales returns 15, input 80 and purchase returns 10
// the net is (150 - 15) - (80 - 10) = 65. A negative net means that more tax was paid on purchases
// than was charged on sales.
ReportRows InMemoryReports::vat(const ReportFilters &filters)
{
    // The four queries share this sum and differ in its alias, which keeps the sums apart once
    // mergeByDay has put them into one row.
    const QString tax = QStringLiteral("SUM(COALESCE(tax_total, 0)) AS %1");
    const SqlRows output = select(byDay(QStringLiteral("invoice_date"), tax.arg(QStringLiteral("output_vat")),
                                        QStringLiteral("sales"), QStringLiteral("status = 'completed'"),
                                        QStringLiteral("branch_id"), filters));
    const SqlRows input = select(byDay(QStringLiteral("purchase_date"), tax.arg(QStringLiteral("input_vat")),
                                       QStringLiteral("purchases"), QStringLiteral("status = 'received'"),
                                       QStringLiteral("branch_id"), filters));
    // Takes the sale returns without the saleLinkedReturns condition that the daily sales, profit
    // and payment method reports apply, so its returns can cover more documents than theirs.
    const SqlRows salesReturns = select(byDay(QStringLiteral("return_date"), tax.arg(QStringLiteral("sales_returns_vat")),
                                              QStringLiteral("sale_returns"), QStringLiteral("1 = 1"),
                                              QStringLiteral("branch_id"), filters));
    const SqlRows purchaseReturns = select(byDay(QStringLiteral("return_date"), tax.arg(QStringLiteral("purchase_returns_vat")),
                                                 QStringLiteral("purchase_returns"), QStringLiteral("1 = 1"),
                                                 QStringLiteral("branch_id"), filters));
    ReportRows rows = ReportQueries::mergeByDay({output, salesReturns, input, purchaseReturns}, [](const ReportRow &day) {
        const double out = day.value("output_vat").toDouble();
        const double outBack = day.value("sales_returns_vat").toDouble();
        const double in = day.value("input_vat").toDouble();
        const double inBack = day.value("purchase_returns_vat").toDouble();
        return ReportRow{{"date", day.value("d")},
                         {"output_vat", num::roundCents(out)},
                         {"sales_returns_vat", num::roundCents(outBack)},
                         {"input_vat", num::roundCents(in)},
                         {"purchase_returns_vat", num::roundCents(inBack)},
                         {"net_vat", num::roundCents((out - outBack) - (in - inBack))}};
    });
    ReportQueries::sortRows(rows, filters,
                            {"date", "output_vat", "sales_returns_vat", "input_vat", "purchase_returns_vat", "net_vat"},
                            QStringLiteral("date"));
    return rows;
}

// Splits each completed sale into a charged part, which goes to its method, and a rest, which goes
// to Deferred. For a total of 100, a paid amount of 120 and later payments of 30, 90 is charged
// and 10 stays open. The bounds keep the charge between 0 and the total, and the function names
// for them depend on the database dialect.
ReportRows InMemoryReports::paymentMethods(const ReportFilters &filters)
{
    // As the shift counts them: a method takes what was charged at checkout, its paid amount
    // less the later payments against the sale, at most its total; what stayed open is
    // "Deferred". No method is stored as NULL, older rows as '': both are one "Deferred"
    // group, and such a sale charged nothing to any method.
    const bool mysql = dbDialect() == SqlDialect::Mysql;
    // The later payments summed once per sale that has any, not looked up for every sale.
    ReportClause sales{QStringLiteral("SELECT method, COUNT(*) AS transactions, SUM(charged) AS amount, SUM(total - charged) "
                                      "AS rest FROM (SELECT NULLIF(s.payment_method, '') AS method, COALESCE(s.grand_total, 0) "
                                      "AS total, CASE WHEN NULLIF(s.payment_method, '') IS NULL THEN 0 ELSE %1(0, "
                                      "%2(COALESCE(s.grand_total, 0), COALESCE(s.paid_amount, 0) - COALESCE(lp.later, 0))) END "
                                      "AS charged FROM sales s LEFT JOIN (SELECT payable_id, SUM(amount) AS later FROM payments "
                                      "WHERE payable_type = 'sale' GROUP BY payable_id) lp ON lp.payable_id = s.id WHERE "
                                      "s.status = 'completed'")
                           .arg(mysql ? QStringLiteral("GREATEST") : QStringLiteral("MAX"),
                                mysql ? QStringLiteral("LEAST") : QStringLiteral("MIN")),
                       {}};
    // The date and branch conditions go into the inner query, before its bracket is closed, since
    // the outer one no longer has the sale's columns.
    sales += ReportQueries::dateClause(QStringLiteral("s.invoice_date"), filters);
    sales += ReportQueries::branchClause(QStringLiteral("s.branch_id"), ReportQueries::branchId(filters));
    sales.sql += QStringLiteral(") charged_sales GROUP BY method");
    ReportClause returns{QStringLiteral("SELECT NULLIF(payment_method, '') AS method, SUM(COALESCE(grand_total, 0)) AS "
                                        "returns FROM sale_returns WHERE ") +
                             ReportQueries::saleLinkedReturns(),
                         {}};
    returns += ReportQueries::dateClause(QStringLiteral("return_date"), filters);
    returns += ReportQueries::branchClause(QStringLiteral("branch_id"), ReportQueries::branchId(filters));
    returns.sql += QStringLiteral(" GROUP BY NULLIF(payment_method, '')");

    // NULL methods are stored under the empty key, the same key the sales loop uses, so deferred
    // returns meet deferred sales.
    QHash<QString, double> returned;
    for (const SqlRow &row : select(returns))
        returned.insert(row.isNull("method") ? QString() : row.text("method"), num::fromValue(row.value("returns")));
    // The zero defaults matter: the map creates an entry the first time a method is named, and the
    // sums are added onto it.
    struct Method
    {
        double transactions = 0;
        double amount = 0;
    };
    QMap<QString, Method> methods; // "" is Deferred
    // Collects the open rest of all methods. A sale without a method has nothing charged, so its
    // whole total arrives here.
    double open = 0;
    for (const SqlRow &row : select(sales)) {
        Method &method = methods[row.isNull("method") ? QString() : row.text("method")];
        method.transactions += num::fromValue(row.value("transactions"));
        method.amount += num::fromValue(row.value("amount"));
        open += num::fromValue(row.value("rest"));
    }
    // The Deferred entry has an amount of 0 until the open rest is added. If no sale was fully
    // deferred but some were partly open, the entry is created here with 0 transactions. Comparing
    // in cents prevents a row that exists only because of a tiny floating point remainder.
    if (methods.contains(QString()) || num::roundCents(open) != 0)
        methods[QString()].amount += open;
    ReportRows rows;
    double allNets = 0;
    for (auto it = methods.cbegin(); it != methods.cend(); ++it) {
        const double amount = num::roundCents(it->amount);
        const double back = num::roundCents(returned.value(it.key()));
        const double net = num::roundCents(amount - back);
        allNets += net;
        rows.append({{"method", methodLabel(it.key())},
                     {"transactions", it->transactions},
                     {"amount", amount},
                     {"returns", back},
                     {"net", net}});
    }
    // The share needs the sum of all nets, which is known only after the first loop, so it is
    // added in a second pass. Nets of 300 and 100 give 75.0 and 25.0; when the nets cancel out to
    // 0 the share is set to 0.
    for (ReportRow &row : rows)
        row.insert(QStringLiteral("share"), allNets != 0 ? num::roundHalfUp(row.value("net").toDouble() / allNets * 100, 1) : 0.0);
    ReportQueries::sortRows(rows, filters, {"method", "transactions", "amount", "returns", "net", "share"},
                            QStringLiteral("amount"));
    return rows;
}

// Lists the tables with their completed sales of the period, including tables that had none. The
// sale conditions therefore belong to the LEFT JOIN; in WHERE they would remove the tables without
// a matching sale. COUNT(s.id) skips the NULL of an unmatched table and gives 0 orders.
ReportRows InMemoryReports::tables(const ReportFilters &filters)
{
    ReportClause statement{QStringLiteral("SELECT tb.id AS id, tb.name AS name, tb.status AS status, COUNT(s.id) AS orders, "
                                          "SUM(COALESCE(s.grand_total, 0)) AS total, SUM(COALESCE(s.discount, 0)) AS discount "
                                          "FROM tables tb LEFT JOIN sales s ON s.table_id = tb.id AND s.status = 'completed'"),
                           {}};
    statement += ReportQueries::dateClause(QStringLiteral("s.invoice_date"), filters);
    statement += ReportQueries::branchClause(QStringLiteral("s.branch_id"), ReportQueries::branchId(filters));
    // Ends the join condition. What follows filters the tables themselves, and "1 = 1" gives the
    // optional search clause a condition to follow.
    statement.sql += QStringLiteral(" WHERE 1 = 1");
    statement += ReportQueries::searchClause({QStringLiteral("tb.name")}, filters.search);
    statement.sql += QStringLiteral(" GROUP BY tb.id, tb.name, tb.status");
    ReportRows rows;
    for (const SqlRow &row : select(statement)) {
        // Any status other than "busy" is shown as available.
        const bool busy = row.text("status") == QLatin1String("busy");
        rows.append({{"id", row.value("id")},
                     {"table", row.text("name")},
                     {"status", busy ? t(QStringLiteral("Busy")) : t(QStringLiteral("Available"))},
                     {"severity", busy ? QStringLiteral("danger") : QStringLiteral("success")},
                     {"orders", num::fromValue(row.value("orders"))},
                     {"total", num::roundCents(num::fromValue(row.value("total")))},
                     {"discount", num::roundCents(num::fromValue(row.value("discount")))}});
    }
    ReportQueries::sortRows(rows, filters, {"table", "orders", "total", "discount"}, QStringLiteral("total"));
    return rows;
}
