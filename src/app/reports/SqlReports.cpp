/*
 * Turns the filters of a report into a ReportStatement and reads it from the database. A builder
 * assembles tables, conditions, grouping, sort keys and a row mapper, keeping bound values aside
 * in the order of their markers; pagedReport then composes a page query, a totals query or one
 * that does both, binds the values with limit and offset last, and maps the rows. Markers may
 * stand only in `from` and `where`, because one value list serves all these queries. Field names
 * link the parts as well: the summed fields and the mapper refer to the aliases given in the
 * selected columns.
 */
#include "app/reports/SqlReports.h"

#include "app/catalog/StockQuantities.h"
#include "app/core/Clock.h"
#include "app/core/Numbers.h"
#include "app/data/DbDriver.h"
#include "app/data/DocumentNumbers.h"
#include "app/data/ProductDaySummary.h"
#include "app/data/QueryBuilder.h"
#include "app/i18n/Translator.h"
#include "app/offers/OfferKinds.h"
#include "app/payments/ContactBalance.h"
#include "app/reports/ReportQueries.h"
#include "app/rules/Formatting.h"

namespace {

double number(const SqlRow &row, const QString &field)
{
    return num::fromValue(row.value(field));
}

double cents(const SqlRow &row, const QString &field)
{
    return num::roundCents(number(row, field));
}

QString orDash(const QString &text)
{
    // A blank text counts as empty, but a text with content is returned untrimmed.
    return text.trimmed().isEmpty() ? QStringLiteral("-") : text;
}

// The present rate of a commission earner: "12.5%" for a percentage, "20" for an amount.
QString rateText(const SqlRow &row, bool dashUnlessKnown)
{
    const QString type = row.text("commission_type");
    const double rate = num::roundCents(number(row, QStringLiteral("commission_value")));
    if (type == QLatin1String("amount"))
        return num::shortest(rate);
    // With `dashUnlessKnown` a type other than amount or percent gives "-"; without it, whatever
    // is not an amount is shown as a percentage.
    if (dashUnlessKnown && type != QLatin1String("percent"))
        return QStringLiteral("-");
    return num::shortest(rate) + QLatin1Char('%');
}

// One report row of the named fields: money fields rounded to cents, numbers as they are.
ReportRow pick(const SqlRow &row, const QStringList &texts, const QStringList &numbers, const QStringList &money)
{
    // Fields not named by the caller are left out, so helper columns such as _sort_key, _count and
    // the _sum_ ones do not reach the report's row.
    ReportRow out;
    out.insert(QStringLiteral("id"), row.value("id"));
    for (const QString &field : texts)
        out.insert(field, row.text(field));
    for (const QString &field : numbers)
        out.insert(field, number(row, field));
    for (const QString &field : money)
        out.insert(field, cents(row, field));
    return out;
}

// The profit of one sale after all its returns: (total − returned totals) − (cost of its
// lines − cost of the returned lines), each summed in its own sub-select so that no join
// multiplies another's rows.
QString saleProfitSql(const QString &sale)
{
    return QStringLiteral(
               "(COALESCE(%1.grand_total, 0) - COALESCE((SELECT SUM(rt.grand_total) FROM sale_returns rt WHERE rt.sale_id = "
               "%1.id), 0)) - (COALESCE((SELECT SUM(si.quantity * COALESCE(si.unit_cost, 0)) FROM sale_items si WHERE "
               "si.sale_id = %1.id), 0) - COALESCE((SELECT SUM(ri.quantity * COALESCE(ri.unit_cost, 0)) FROM "
               "sale_return_items ri JOIN sale_returns rr ON rr.id = ri.sale_return_id WHERE rr.sale_id = %1.id), 0))")
        .arg(sale);
}

QString saleReturnsSql(const QString &sale)
{
    // SUM over no rows is NULL, so COALESCE gives 0 for a sale without returns and the net of
    // total less returns stays a number.
    return QStringLiteral("COALESCE((SELECT SUM(rt.grand_total) FROM sale_returns rt WHERE rt.sale_id = %1.id), 0)").arg(sale);
}

// Completed sales in the period and branch, as the derived table `ps` of one row per sale
// (or per share): person_id, sale_id, total, commission, paid, profit[, returns].
ReportClause commissionSales(const ReportFilters &filters, const QString &personColumn, const QString &commission,
                             const QString &paid, bool withReturns)
{
    // The texts go in with a single arg() call, which fills all places in one pass; chained calls
    // would also look for places inside text already put in. The `returns` column is selected on
    // request, so reports that do not show it are spared its sub-select.
    ReportClause clause{QStringLiteral("(SELECT s.%1 AS person_id, s.id AS sale_id, COALESCE(s.grand_total, 0) AS total, "
                                       "COALESCE(s.%2, 0) AS commission, COALESCE(s.%3, 0) AS paid, %4 AS profit%5 FROM sales s "
                                       "WHERE s.status = 'completed' AND s.%1 IS NOT NULL")
                            .arg(personColumn, commission, paid, saleProfitSql(QStringLiteral("s")),
                                 withReturns ? QStringLiteral(", ") + saleReturnsSql(QStringLiteral("s")) + QStringLiteral(" AS returns")
                                             : QString()),
                        {}};
    // Date and branch are conditions inside the derived table, so they must be added before its
    // bracket closes, and their values belong to `from`, bound ahead of those of an outer search.
    clause += ReportQueries::dateClause(QStringLiteral("s.invoice_date"), filters);
    clause += ReportQueries::branchClause(QStringLiteral("s.branch_id"), ReportQueries::branchId(filters));
    clause.sql += QStringLiteral(") ps");
    return clause;
}

void setFrom(ReportStatement &statement, const ReportClause &from, const ReportClause &where)
{
    statement.from = QStringLiteral("FROM ") + from.sql;
    // The pieces of a where clause start with " AND ", hence the neutral "1 = 1" in front; with no
    // pieces there is no WHERE at all.
    statement.where = where.sql.isEmpty() ? QString() : QStringLiteral("WHERE 1 = 1") + where.sql;
    // The values follow the text: markers are filled by position, and FROM stands before WHERE.
    statement.params = from.values + where.values;
}

// Customers against their sales and sales returns, suppliers against their purchases and
// purchase returns.
struct DueSource
{
    // These texts are written straight into the SQL, as names and as quoted literals, so they must
    // be fixed words from the code and not come from the filters.
    QString type;
    QString documents;
    QString status;
    QString returns;
    QString contactColumn;
};

// The filters' period is not used: the debt is what stands open, whatever the date of its
// documents. Without a branch `due` is the balance kept on the contact, while total and paid are
// summed from the documents, so total less paid need not equal it. With a branch, `due` is worked
// out from that branch's documents and returns.
ReportStatement dueReport(const ReportFilters &filters, const DueSource &source, const QString &nameField, bool withPaid)
{
    ReportStatement statement;
    const std::optional<qint64> branch = ReportQueries::branchId(filters);
    // Documents are summed per contact before the join, so a contact stays one row. The join is
    // LEFT because a contact without such documents may still have a balance due.
    ReportClause from{QStringLiteral("contacts c LEFT JOIN (SELECT %1 AS contact_id, SUM(COALESCE(grand_total, 0)) AS total, "
                                     "SUM(COALESCE(paid_amount, 0)) AS paid FROM %2 WHERE status = '%3'%4 GROUP BY %1) dx ON "
                                     "dx.contact_id = c.id")
                          .arg(source.contactColumn, source.documents, source.status,
                               branch ? QStringLiteral(" AND branch_id = ?") : QString()),
                      {}};
    if (branch)
        from.values.append(*branch);
    QString due = QStringLiteral("COALESCE(c.balance, 0)");
    if (branch) {
        // What the contact owes in the branch: its documents' open parts, less the open
        // parts of its returns there (credited to its account rather than paid out).
        from.sql += QStringLiteral(" LEFT JOIN (SELECT %1 AS contact_id, SUM(CASE WHEN COALESCE(grand_total, 0) - "
                                   "COALESCE(paid_amount, 0) > 0 THEN COALESCE(grand_total, 0) - COALESCE(paid_amount, 0) ELSE "
                                   "0 END) AS open_returns FROM %2 WHERE branch_id = ? GROUP BY %1) rx ON rx.contact_id = c.id")
                        .arg(source.contactColumn, source.returns);
        // The second branch value follows the first, as `rx` follows `dx` in the text.
        from.values.append(*branch);
        // Sales of 500 with 300 paid and a return of 80 with 30 paid out give 500 - 300 - 50 =
        // 150. The CASE above keeps a return paid beyond its total from counting below 0.
        due = QStringLiteral("(COALESCE(dx.total, 0) - COALESCE(dx.paid, 0) - COALESCE(rx.open_returns, 0))");
    }
    // The last condition repeats the whole `due` expression, since WHERE cannot use a name given
    // in the SELECT list. Its bound lies a billionth part below the tolerance, so that a due right
    // at the tolerance is not lost to floating-point error.
    ReportClause where{QStringLiteral(" AND c.type = '%1'").arg(source.type), {}};
    where += ReportQueries::searchClause({QStringLiteral("c.name"), QStringLiteral("c.mobile")}, filters.search);
    // Less than half a unit of the last rounding digit is the residue of unrounded totals.
    where.sql += QStringLiteral(" AND ") + due + QStringLiteral(" >= ?");
    where.values.append(balance::dueTolerance() * (1 - 1e-9));
    setFrom(statement, from, where);
    statement.cols = QStringLiteral("c.id AS id, c.name AS %1, c.phone AS phone, c.mobile AS mobile, COALESCE(dx.total, 0) AS "
                                    "total, COALESCE(dx.paid, 0) AS paid, %2 AS due")
                         .arg(nameField, due);
    // The sort keys stand for full expressions and not for the aliases in `cols`, because the
    // chosen one is also selected as _sort_key in the same SELECT, where its sibling aliases
    // cannot be used.
    ReportQueries::Whitelist order{{nameField, QStringLiteral("c.name")},
                                   {QStringLiteral("total"), QStringLiteral("COALESCE(dx.total, 0)")},
                                   {QStringLiteral("due"), due}};
    // The paid column is selected for both kinds of contact, but it can be sorted by, is summed
    // and is shown only when `withPaid` is set.
    if (withPaid)
        order.insert(2, {QStringLiteral("paid"), QStringLiteral("COALESCE(dx.paid, 0)")});
    statement.order = ReportQueries::order(filters, order, QStringLiteral("due"), QStringLiteral("c.id"));
    statement.oneStatement = true;
    statement.aggSums = withPaid ? QStringList{"total", "paid", "due"} : QStringList{"total", "due"};
    statement.map = [nameField, withPaid](const SqlRow &row) {
        return pick(row, {nameField, "phone", "mobile"}, {}, withPaid ? QStringList{"total", "paid", "due"} : QStringList{"total", "due"});
    };
    return statement;
}

// The sort key and tie as columns of their own, for an order applied again outside.
QString sortColumns(const ReportStatement &statement)
{
    // Without an order there are no such columns; the outer ORDER BY is left out by the same test.
    return statement.order.isEmpty()
               ? QString()
               : QStringLiteral(", %1 AS _sort_key, %2 AS _sort_tie").arg(statement.order.expression, statement.order.tie);
}

// The page's rows with the columns joined to them alone (ReportStatement::pageCols), in the
// page's order.
QString withPageColumns(const ReportStatement &statement, const QString &page)
{
    if (statement.pageJoin.isEmpty())
        return page;
    // The join comes after the limit, so a page of 50 looks up names for 50 rows. It must match at
    // most one row for each page row, or the page would grow, and neither pageCols nor pageJoin
    // may hold markers, as no values are bound for them.
    QString sql = QStringLiteral("SELECT report_page.*, %1 FROM (%2) report_page %3").arg(statement.pageCols, page, statement.pageJoin);
    // SQL does not promise that the order of a sub-query survives in the query around it, so the
    // page is ordered again by the key and tie it carries.
    if (!statement.order.isEmpty())
        sql += QStringLiteral(" ORDER BY report_page._sort_key %1, report_page._sort_tie %1").arg(statement.order.dir);
    return sql;
}

} // namespace

QString SqlReports::pageSql(const ReportStatement &statement, const ReportPageRequest &request)
{
    QString sql = QStringLiteral("SELECT ") + statement.cols;
    // The key and tie are needed as columns only when the page is wrapped for pageJoin; otherwise
    // ORDER BY uses their expressions directly.
    if (!statement.pageJoin.isEmpty())
        sql += sortColumns(statement);
    sql += QLatin1Char(' ') + statement.from;
    for (const QString &piece : {statement.where, statement.group, statement.order.sql()})
        if (!piece.isEmpty())
            sql += QLatin1Char(' ') + piece;
    // These are the last markers of the query, also when it gets wrapped, and pagedReport appends
    // their values last to match. Without a limit the offset is not applied either.
    if (request.limit)
        sql += QStringLiteral(" LIMIT ? OFFSET ?");
    return withPageColumns(statement, sql);
}

QString SqlReports::aggregateSql(const ReportStatement &statement)
{
    // The report's finished rows become a sub-query, so for a grouped report COUNT(*) counts
    // groups: ten sales of three delivery contacts count 3. There is no order and no limit, hence
    // the statement's own params are all that is bound.
    QStringList sums{QStringLiteral("COUNT(*) AS _count")};
    // Multiplying by 1e0 makes the sum a floating-point value even where the column's type would
    // give a decimal.
    for (const QString &field : statement.aggSums)
        sums.append(QStringLiteral("SUM(%1) * 1e0 AS %1").arg(field));
    // When set, aggCols must still give the fields of aggSums under their aliases, and aggFrom
    // must supply the tables that `where` and `group` name as well as the markers of `from`.
    QString inner = QStringLiteral("SELECT ") + (statement.aggCols.isEmpty() ? statement.cols : statement.aggCols) +
                    QLatin1Char(' ') + (statement.aggFrom.isEmpty() ? statement.from : statement.aggFrom);
    for (const QString *piece : {&statement.where, &statement.group})
        if (!piece->isEmpty())
            inner += QLatin1Char(' ') + *piece;
    return QStringLiteral("SELECT ") + sums.join(QStringLiteral(", ")) + QStringLiteral(" FROM (") + inner +
           QStringLiteral(") report_rows");
}

// The rows' query is written into the text once, so the markers of `from` and `where` occur once
// and `params` can be bound as it is, although rows and totals are both read.
QString SqlReports::pageWithTotalsSql(const ReportStatement &statement, const ReportPageRequest &request)
{
    // The rows once, with their sort key and tie as columns of their own; the count and sums
    // over all of them ride on every row of the page.
    QString inner = QStringLiteral("SELECT ") + statement.cols + sortColumns(statement) + QLatin1Char(' ') + statement.from;
    for (const QString *piece : {&statement.where, &statement.group})
        if (!piece->isEmpty())
            inner += QLatin1Char(' ') + *piece;
    QString sql;
    if (dbDialect() == SqlDialect::Sqlite) {
        // SQLite builds a table named twice once. Summed in a pass of their own, the rows are
        // then sorted for the page alone, a sort that keeps only the rows the page returns,
        // where window sums hold every row and sort them all.
        QStringList totals{QStringLiteral("COUNT(*) AS _count")};
        // The _sum_ prefix keeps a field's total apart from the row's own column of that name, as
        // both stand in one result row.
        for (const QString &field : statement.aggSums)
            totals.append(QStringLiteral("SUM(%1) * 1e0 AS _sum_%1").arg(field));
        // The totals are sums without a grouping, hence exactly one row, so this join adds their
        // columns to the rows without multiplying them.
        sql = QStringLiteral("WITH report_rows AS (") + inner +
              QStringLiteral(") SELECT report_rows.*, report_totals.* FROM report_rows, (SELECT ") +
              totals.join(QStringLiteral(", ")) + QStringLiteral(" FROM report_rows) report_totals");
    } else {
        // A server may build a table named twice twice: the sums ride as window sums instead.
        QStringList totals{QStringLiteral("COUNT(*) OVER () AS _count")};
        for (const QString &field : statement.aggSums)
            totals.append(QStringLiteral("SUM(report_rows.%1) OVER () * 1e0 AS _sum_%1").arg(field));
        // Window sums are computed before LIMIT cuts the result, so _count is the row count of the
        // whole report and not of the page.
        sql = QStringLiteral("SELECT report_rows.*, ") + totals.join(QStringLiteral(", ")) + QStringLiteral(" FROM (") +
              inner + QStringLiteral(") report_rows");
    }
    // The order uses the selected key and tie because the tables behind them are out of reach
    // outside the sub-query.
    if (!statement.order.isEmpty())
        sql += QStringLiteral(" ORDER BY _sort_key %1, _sort_tie %1").arg(statement.order.dir);
    if (request.limit)
        sql += QStringLiteral(" LIMIT ? OFFSET ?");
    return withPageColumns(statement, sql);
}

// The total comes in one of three ways: carried on the page's own rows, read by a second query or,
// when no aggregates are asked for, simply the number of rows returned, which is the page's count
// and not the report's.
ReportResult SqlReports::pagedReport(const ReportStatement &statement, const ReportPageRequest &request)
{
    ReportResult result;
    SqlValues values = statement.params;
    // Both values are raised to at least 0; SQLite would take a negative LIMIT as no limit at all.
    if (request.limit)
        values << QVariant(qMax<qint64>(0, *request.limit)) << QVariant(qMax<qint64>(0, request.offset));
    const bool together = request.withAggregates && statement.oneStatement;
    const SqlRows rows =
        QueryBuilder::open()->select(together ? pageWithTotalsSql(statement, request) : pageSql(statement, request), values);
    result.data.reserve(rows.size());
    for (const SqlRow &row : rows)
        result.data.append(statement.map ? statement.map(row) : row.toMap());
    if (together && rows.isEmpty() && request.offset <= 0) {
        result.total = 0; // no rows at all: nothing to count or sum
    } else if (together && !rows.isEmpty()) {
        // The rows all carry the same totals, so the first one will do. The totals are summed
        // before the mapper rounds, so they can differ from the sum of the shown rows: three
        // amounts of 0.004 total 0.012, although each row shows 0.
        const SqlRow &row = rows.first();
        result.aggregates.count = qint64(num::fromValue(row.value("_count")));
        for (const QString &field : statement.aggSums)
            result.aggregates.sums.insert(field, num::fromValue(row.value(QStringLiteral("_sum_") + field)));
        result.total = result.aggregates.count;
    } else if (request.withAggregates) {
        // A page past the last row carries no totals: they are read on their own.
        const SqlRows totals = QueryBuilder::open()->select(aggregateSql(statement), statement.params);
        if (!totals.isEmpty()) {
            const SqlRow &row = totals.first();
            result.aggregates.count = qint64(num::fromValue(row.value("_count")));
            for (const QString &field : statement.aggSums)
                result.aggregates.sums.insert(field, num::fromValue(row.value(field)));
        }
        result.total = result.aggregates.count;
    } else {
        result.total = result.data.size();
    }
    return result;
}

// Sums per product come first (`sl`), and the names join as late as the filters allow. Net is
// sales less returns and cost is sold cost less returned cost: sales 100, returns 20, cost 60 and
// returned cost 12 give net 80, cost 48 and profit 32.
ReportStatement SqlReports::productSales(const ReportFilters &filters)
{
    ReportStatement statement;
    const std::optional<qint64> branch = ReportQueries::branchId(filters);
    // The kept per-day summary: a row per product and day instead of every line. A product
    // is listed when it had a sale line in the period, as with the documents.
    const ReportQueries::SummaryRead days = ReportQueries::productDays(filters, QStringLiteral("ps"));
    ReportClause sold{QStringLiteral("(SELECT ps.product_id AS pid, SUM(ps.sold_qty) AS qty, SUM(ps.sold_total) AS sales, "
                                     "SUM(ps.sold_cost) AS cost, SUM(ps.returned_total) AS rtn, SUM(ps.returned_cost) AS rcost "
                                     "FROM %1 WHERE 1 = 1")
                          .arg(days.table),
                      {}};
    sold += ReportQueries::dateClause(days.day, filters);
    sold += ReportQueries::branchClause(QStringLiteral("ps.branch_id"), branch);
    // HAVING drops a product that had returns but no sale line in the period, so those returns
    // show in no row and in no total of this report.
    sold.sql += QStringLiteral(" GROUP BY ps.product_id HAVING SUM(ps.sold_lines) > 0) sl");
    const QString returns = QStringLiteral("sl.rtn");
    const QString returnedCost = QStringLiteral("sl.rcost");
    const ReportClause where = ReportQueries::searchClause({QStringLiteral("p.name"), QStringLiteral("p.sku"),
                                                            QStringLiteral("p.barcode")},
                                                           filters.search);
    const QString cost = QStringLiteral("(sl.cost - %1)").arg(returnedCost);
    const QString net = QStringLiteral("(sl.sales - %1)").arg(returns);
    const QString profit = QStringLiteral("(%1 - %2)").arg(net, cost);
    const QString byName = QStringLiteral("p.name");
    // Worked out before the columns, because whether the sort is by name decides below where the
    // products table is joined.
    statement.order = ReportQueries::order(filters,
                                             {{"product", byName}, {"qty", "sl.qty"}, {"sales", "sl.sales"},
                                              {"returns", returns}, {"cost", cost}, {"net", net}, {"profit", profit}},
                                             QStringLiteral("sales"), QStringLiteral("sl.pid"));
    const QString names = QStringLiteral("p.name AS product, p.sku AS sku, p.barcode AS barcode");
    const QString numbers = QStringLiteral("sl.qty AS qty, sl.sales AS sales, %1 AS returns, %2 AS cost, %3 AS net, %4 AS profit")
                                .arg(returns, cost, net, profit);
    // Every product a line names exists (its lines hold it back from deletion), so unless the
    // names are searched or sorted the groups are cut to the page before they are named.
    if (where.sql.isEmpty() && statement.order.expression != byName) {
        // The product id goes out as `id`, by which pageJoin finds the names afterwards. Key and
        // tie come from `sl` alone in this branch, so the page can be ordered and cut without
        // products.
        statement.cols = QStringLiteral("sl.pid AS id, ") + numbers;
        statement.pageCols = names;
        statement.pageJoin = QStringLiteral("LEFT JOIN products p ON p.id = report_page.id");
    } else {
        // A search tests the product's name, sku and barcode in WHERE, and a sort by name needs it
        // before the cut, so here products joins the main FROM. This must be added before setFrom
        // copies the text of `sold`.
        sold.sql += QStringLiteral(" JOIN products p ON p.id = sl.pid");
        statement.cols = QStringLiteral("sl.pid AS id, %1, %2").arg(names, numbers);
    }
    setFrom(statement, sold, where);
    statement.oneStatement = true;
    statement.aggSums = {"qty", "sales", "returns", "cost", "net", "profit"};
    statement.map = [](const SqlRow &row) {
        return pick(row, {"product", "sku", "barcode"}, {"qty"}, {"sales", "returns", "cost", "net", "profit"});
    };
    return statement;
}

// Quantity, ledger value and base cost become plain columns of `cs`, so the expressions for cost
// and value can name them several times without repeating the SQL behind them. The report adds no
// date condition. Variations are left out by the test on parent_id, as their parent's row stands
// for them.
ReportStatement SqlReports::currentStock(const ReportFilters &filters)
{
    ReportStatement statement;
    const QVariant branch = ReportQueries::stockBranch(filters);
    // The ledger summed once, grouped by product (ReportQueries::ledgerJoin): a per-product
    // sum inside the columns would run again for every expression that names the column.
    ReportClause inner{QStringLiteral("(SELECT p.id AS id, p.name AS product, p.sku AS sku, p.barcode AS barcode, c.name AS "
                                      "category, p.product_type AS kind, %1 AS base_cost, %2 AS qty, %3 AS ledger_value FROM "
                                      "products p LEFT JOIN categories c ON c.id = p.category_id%4 WHERE p.parent_id IS NULL AND "
                                      "p.is_active = 1 AND p.allow_stock = 1%5")
                           .arg(StockQuantities::unitCostSql(branch), ReportQueries::onHandSql(branch),
                                ReportQueries::stockValueSql(branch), ReportQueries::ledgerJoin(branch),
                                StockQuantities::productBranchCondition(branch)),
                       {}};
    // The search sits inside the sub-query, so its values belong to `from` and setFrom gets an
    // empty where. The stock texts put in above bring no values along, so they must hold no
    // markers, or the search values would land in the wrong places.
    inner += ReportQueries::searchClause({QStringLiteral("p.name"), QStringLiteral("p.sku"), QStringLiteral("p.barcode")},
                                         filters.search);
    inner.sql += QStringLiteral(") cs");
    setFrom(statement, inner, {});
    statement.oneStatement = true;
    // The ledger's value is used when quantity and value are both above 0: 4 pieces worth 50 cost
    // 12.5 each. Otherwise the base cost steps in: at a base cost of 10, 3 pieces without a ledger
    // value are worth 30 and -2 pieces are worth -20. The same test keeps the division away from a
    // zero quantity.
    const QString ledger = QStringLiteral("cs.qty > 0 AND cs.ledger_value > 0");
    const QString cost = QStringLiteral("(CASE WHEN %1 THEN cs.ledger_value / cs.qty ELSE COALESCE(cs.base_cost, 0) END)").arg(ledger);
    // A combo holds no stock of its own: its sets are its components' stock, valued on their
    // own rows, so its value is 0 rather than its sets priced again.
    const QString value = QStringLiteral("(CASE WHEN cs.kind = 'combo' THEN 0 WHEN %1 THEN cs.ledger_value ELSE cs.qty * "
                                         "COALESCE(cs.base_cost, 0) END)")
                              .arg(ledger);
    statement.cols = QStringLiteral("cs.id AS id, cs.product AS product, cs.sku AS sku, cs.barcode AS barcode, cs.category AS "
                                    "category, cs.qty AS qty, %1 AS cost, %2 AS value")
                         .arg(cost, value);
    statement.order = ReportQueries::order(
        filters, {{"product", "cs.product"}, {"category", "cs.category"}, {"qty", "cs.qty"}, {"cost", cost}, {"value", value}},
        QStringLiteral("product"), QStringLiteral("cs.id"));
    statement.aggSums = {"qty", "cost", "value"};
    statement.map = [](const SqlRow &row) {
        ReportRow out = pick(row, {"product", "sku", "barcode", "category"}, {"qty"}, {"value"});
        // The unit cost keeps four decimals, where pick would round it to cents: a value of 10 for
        // 3 pieces gives 3.3333.
        out.insert(QStringLiteral("cost"), num::roundHalfUp(number(row, QStringLiteral("cost")), 4));
        return out;
    };
    return statement;
}

// The five texts fill DueSource by position: type, documents, status, returns, contact column. All
// are strings, so a swapped pair would still compile and build the wrong query.
ReportStatement SqlReports::customerDue(const ReportFilters &filters)
{
    return dueReport(filters,
                     {QStringLiteral("customer"), QStringLiteral("sales"), QStringLiteral("completed"),
                      QStringLiteral("sale_returns"), QStringLiteral("customer_id")},
                     QStringLiteral("customer"), true);
}

// Purchases count when `received`, as sales do when `completed`. The false at the end leaves the
// paid amount out of the shown fields, the sums and the sort keys.
ReportStatement SqlReports::supplierDue(const ReportFilters &filters)
{
    return dueReport(filters,
                     {QStringLiteral("supplier"), QStringLiteral("purchases"), QStringLiteral("received"),
                      QStringLiteral("purchase_returns"), QStringLiteral("supplier_id")},
                     QStringLiteral("supplier"), false);
}

// One row per shift, dated by its start, so a shift that runs over midnight belongs to the day it
// began. The search text is not used here.
ReportStatement SqlReports::cashRegister(const ReportFilters &filters)
{
    ReportStatement statement;
    ReportClause where = ReportQueries::dateClause(QStringLiteral("sh.start_time"), filters);
    where += ReportQueries::branchClause(QStringLiteral("sh.branch_id"), ReportQueries::branchId(filters));
    setFrom(statement, {QStringLiteral("shifts sh LEFT JOIN users u ON u.id = sh.user_id"), {}}, where);
    // The closing amount is worked out and not read from a column: opening 100, cash sales 250, in
    // 20 and out 30 give 340. Each part has its own COALESCE, since a single NULL would make the
    // whole sum NULL.
    const QString closing = QStringLiteral("(COALESCE(sh.opening_balance, 0) + COALESCE(sh.cash_sales_total, 0) + "
                                           "COALESCE(sh.cash_in, 0) - COALESCE(sh.cash_out, 0))");
    statement.cols = QStringLiteral("sh.id AS id, DATE(sh.start_time) AS date, COALESCE(u.name, '-') AS cashier, "
                                    "COALESCE(sh.opening_balance, 0) AS opening, COALESCE(sh.cash_sales_total, 0) AS cash_sales, "
                                    "COALESCE(sh.cash_in, 0) AS cash_in, COALESCE(sh.cash_out, 0) AS cash_out, %1 AS closing")
                         .arg(closing);
    // The date key sorts by the full start time and not by the day shown, so shifts of one day
    // stay in time order; the id settles equal times.
    statement.order = ReportQueries::order(filters,
                                             {{"date", "sh.start_time"}, {"cashier", "COALESCE(u.name, '-')"},
                                              {"opening", "COALESCE(sh.opening_balance, 0)"},
                                              {"cash_sales", "COALESCE(sh.cash_sales_total, 0)"},
                                              {"cash_in", "COALESCE(sh.cash_in, 0)"}, {"cash_out", "COALESCE(sh.cash_out, 0)"},
                                              {"closing", closing}},
                                             QStringLiteral("date"), QStringLiteral("sh.id"));
    // oneStatement stays unset, so the totals are read by a second query built by aggregateSql.
    // The rows are single shifts and not groups, so there is no grouping that would run twice.
    statement.aggSums = {"opening", "cash_sales", "cash_in", "cash_out", "closing"};
    statement.map = [](const SqlRow &row) {
        return pick(row, {"date", "cashier"}, {}, {"opening", "cash_sales", "cash_in", "cash_out", "closing"});
    };
    return statement;
}

ReportStatement SqlReports::expense(const ReportFilters &filters)
{
    ReportStatement statement;
    ReportClause where = ReportQueries::dateClause(QStringLiteral("e.expense_date"), filters);
    where += ReportQueries::searchClause({QStringLiteral("e.title")}, filters.search);
    where += ReportQueries::branchClause(QStringLiteral("e.branch_id"), ReportQueries::branchId(filters));
    // The join is LEFT so that an expense without a category is still listed and summed; the
    // mapper shows its category as "-".
    setFrom(statement, {QStringLiteral("expenses e LEFT JOIN expense_categories ec ON ec.id = e.category_id"), {}}, where);
    statement.cols = QStringLiteral("e.id AS id, DATE(e.expense_date) AS date, e.expense_number AS expense_number, e.title AS "
                                    "title, ec.name AS category, NULLIF(e.payment_method, '') AS payment_method, "
                                    "COALESCE(e.amount, 0) AS amount");
    statement.order = ReportQueries::order(filters,
                                             {{"date", "e.expense_date"}, {"title", "e.title"}, {"category", "ec.name"},
                                              {"amount", "COALESCE(e.amount, 0)"}},
                                             QStringLiteral("date"), QStringLiteral("e.id"));
    statement.aggSums = {"amount"};
    statement.map = [](const SqlRow &row) {
        // The expense number, category and payment method are not given to pick, because they need
        // a text of their own when missing; the number also goes out under the shorter name
        // `number`.
        ReportRow out = pick(row, {"date", "title"}, {}, {"amount"});
        out.insert(QStringLiteral("number"),
                   row.isNull("expense_number") ? QStringLiteral("-") : numbering::formatExpenseNumber(row.value("expense_number")));
        out.insert(QStringLiteral("category"), orDash(row.text("category")));
        // The first letter is raised before the translation is looked up, so a stored "cash" is
        // looked up as "Cash".
        const QString method = row.text("payment_method");
        out.insert(QStringLiteral("payment_method"),
                   method.isEmpty() ? QStringLiteral("-") : t(method.left(1).toUpper() + method.mid(1)));
        return out;
    };
    return statement;
}

ReportStatement SqlReports::purchase(const ReportFilters &filters)
{
    ReportStatement statement;
    ReportClause where{QStringLiteral(" AND pu.status = 'received'"), {}};
    where += ReportQueries::dateClause(QStringLiteral("pu.purchase_date"), filters);
    where += ReportQueries::searchClause({QStringLiteral("sup.name")}, filters.search);
    where += ReportQueries::branchClause(QStringLiteral("pu.branch_id"), ReportQueries::branchId(filters));
    // Returns are summed per purchase before the join, so a purchase with two returns stays one
    // row: 200 bought with 30 and 20 returned gives returns 50 and net 150. The sub-query has no
    // date condition, so a return made after the period still lowers the net of its purchase.
    setFrom(statement,
            {QStringLiteral("purchases pu LEFT JOIN contacts sup ON sup.id = pu.supplier_id LEFT JOIN (SELECT purchase_id, "
                            "SUM(COALESCE(grand_total, 0)) AS rtn FROM purchase_returns WHERE purchase_id IS NOT NULL GROUP BY "
                            "purchase_id) pr ON pr.purchase_id = pu.id"),
             {}},
            where);
    // The name, else the business name, else "-"; NULLIF turns an empty text into NULL so that
    // COALESCE passes over it. The same expression is the sort key, so the order follows what is
    // shown.
    const QString supplier = QStringLiteral("COALESCE(NULLIF(sup.name, ''), NULLIF(sup.business_name, ''), '-')");
    const QString net = QStringLiteral("(COALESCE(pu.grand_total, 0) - COALESCE(pr.rtn, 0))");
    statement.cols = QStringLiteral("pu.id AS id, DATE(pu.purchase_date) AS date, pu.purchase_number AS purchase_number, %1 AS "
                                    "supplier, COALESCE(pu.subtotal, 0) AS subtotal, COALESCE(pu.tax_total, 0) AS tax, "
                                    "COALESCE(pu.grand_total, 0) AS total, COALESCE(pr.rtn, 0) AS returns, %2 AS net")
                         .arg(supplier, net);
    statement.order = ReportQueries::order(filters,
                                             {{"date", "pu.purchase_date"}, {"supplier", supplier},
                                              {"subtotal", "COALESCE(pu.subtotal, 0)"}, {"tax", "COALESCE(pu.tax_total, 0)"},
                                              {"total", "COALESCE(pu.grand_total, 0)"}, {"returns", "COALESCE(pr.rtn, 0)"},
                                              {"net", net}},
                                             QStringLiteral("date"), QStringLiteral("pu.id"));
    statement.aggSums = {"subtotal", "tax", "total", "returns", "net"};
    statement.map = [](const SqlRow &row) {
        ReportRow out = pick(row, {"date", "supplier"}, {}, {"subtotal", "tax", "total", "returns", "net"});
        // A purchase without a number is shown by its id, unlike expenses and sales returns, which
        // show "-".
        out.insert(QStringLiteral("number"),
                   numbering::formatPurchaseNumber(row.isNull("purchase_number") ? row.value("id") : row.value("purchase_number")));
        return out;
    };
    return statement;
}

ReportStatement SqlReports::salesReturn(const ReportFilters &filters)
{
    ReportStatement statement;
    ReportClause where = ReportQueries::dateClause(QStringLiteral("sr.return_date"), filters);
    where += ReportQueries::branchClause(QStringLiteral("sr.branch_id"), ReportQueries::branchId(filters));
    // Another value of this filter adds no condition, so returns with and without a sale are then
    // listed together.
    if (filters.returns == ReturnInvoice::Invoiced)
        where.sql += QStringLiteral(" AND sr.sale_id IS NOT NULL");
    else if (filters.returns == ReturnInvoice::WithoutInvoice)
        where.sql += QStringLiteral(" AND sr.sale_id IS NULL");
    if (where.sql.isEmpty())
        where.sql = QStringLiteral(" AND 1 = 1");
    // Both joins are LEFT because a return may have no customer or no sale; the mapper supplies a
    // text for either case.
    setFrom(statement,
            {QStringLiteral("sale_returns sr LEFT JOIN contacts c ON c.id = sr.customer_id LEFT JOIN sales s ON s.id = sr.sale_id"),
             {}},
            where);
    const QString customer = QStringLiteral("COALESCE(NULLIF(c.name, ''), NULLIF(c.business_name, ''))");
    // Counts the lines of a return and not the quantities on them. As a sub-select it leaves one
    // row per return, so the refund is not repeated for each line.
    const QString items = QStringLiteral("(SELECT COUNT(*) FROM sale_return_items x WHERE x.sale_return_id = sr.id)");
    statement.cols = QStringLiteral("sr.id AS id, DATE(sr.return_date) AS date, sr.return_number AS return_number, sr.sale_id AS "
                                    "sale_id, s.invoice_number AS invoice_number, %1 AS customer, %2 AS items, "
                                    "COALESCE(sr.grand_total, 0) AS refund")
                         .arg(customer, items);
    statement.order = ReportQueries::order(filters,
                                             {{"date", "sr.return_date"}, {"customer", customer}, {"items", items},
                                              {"refund", "COALESCE(sr.grand_total, 0)"}},
                                             QStringLiteral("date"), QStringLiteral("sr.id"));
    // The totals build just the fields they sum. Since aggFrom holds `sr` alone, the conditions
    // above must name columns of `sr`; one on `c` or `s` would work for the page and fail for the
    // totals.
    statement.aggCols = QStringLiteral("%1 AS items, COALESCE(sr.grand_total, 0) AS refund").arg(items);
    // The totals need neither the customer nor the sale: a year's returns would look each up.
    statement.aggFrom = QStringLiteral("FROM sale_returns sr");
    statement.aggSums = {"items", "refund"};
    statement.map = [](const SqlRow &row) {
        ReportRow out = pick(row, {"date"}, {"items"}, {"refund"});
        out.insert(QStringLiteral("number"),
                   row.isNull("return_number") ? QStringLiteral("-") : numbering::formatSaleReturnNumber(row.value("return_number")));
        // A return whose sale is absent and one whose sale has no invoice number read the same.
        out.insert(QStringLiteral("sale"), row.isNull("sale_id") || row.isNull("invoice_number")
                                               ? t(QStringLiteral("Without Invoice"))
                                               : numbering::formatInvoiceNumber(row.value("invoice_number")));
        const QString name = row.text("customer");
        out.insert(QStringLiteral("customer"), name.isEmpty() ? t(QStringLiteral("Walk-in customer")) : name);
        return out;
    };
    return statement;
}

// Adds up completed sales per delivery contact. Three sales of 100, 50 and 50 with 100, 0 and 20
// paid give orders 3, total 200, collected 120 and due 80.
ReportStatement SqlReports::deliveries(const ReportFilters &filters)
{
    ReportStatement statement;
    ReportClause where{QStringLiteral(" AND s.status = 'completed' AND s.delivery_id IS NOT NULL"), {}};
    where += ReportQueries::dateClause(QStringLiteral("s.invoice_date"), filters);
    where += ReportQueries::searchClause({QStringLiteral("d.name")}, filters.search);
    where += ReportQueries::branchClause(QStringLiteral("s.branch_id"), ReportQueries::branchId(filters));
    setFrom(statement, {QStringLiteral("sales s JOIN contacts d ON d.id = s.delivery_id"), {}}, where);
    const QString total = QStringLiteral("SUM(COALESCE(s.grand_total, 0))");
    const QString collected = QStringLiteral("SUM(COALESCE(s.paid_amount, 0))");
    statement.cols = QStringLiteral("d.id AS id, d.name AS delivery, d.mobile AS mobile, COUNT(*) AS orders, %1 AS total, %2 AS "
                                    "collected, %1 - %2 AS due")
                         .arg(total, collected);
    // Name and mobile are grouped as well, since a strict server refuses a selected column that is
    // neither grouped nor summed. With the contact's id among them they split no group further.
    statement.group = QStringLiteral("GROUP BY d.id, d.name, d.mobile");
    statement.order = ReportQueries::order(filters,
                                             {{"delivery", "d.name"}, {"orders", "COUNT(*)"}, {"total", total},
                                              {"collected", collected}, {"due", total + " - " + collected}},
                                             QStringLiteral("total"), QStringLiteral("d.id"));
    statement.oneStatement = true;
    // Summed over the groups: contacts with 3 and 2 orders give a total of 5 orders, while the
    // report's row count is 2.
    statement.aggSums = {"orders", "total", "collected", "due"};
    statement.map = [](const SqlRow &row) {
        ReportRow out = pick(row, {"delivery"}, {"orders"}, {"total", "collected", "due"});
        out.insert(QStringLiteral("mobile"), orDash(row.text("mobile")));
        return out;
    };
    return statement;
}

ReportStatement SqlReports::marketers(const ReportFilters &filters)
{
    ReportStatement statement;
    ReportClause from = commissionSales(filters, QStringLiteral("marketer_id"), QStringLiteral("marketer_commission"),
                                        QStringLiteral("paid_marketer_commission"), false);
    from.sql += QStringLiteral(" JOIN contacts m ON m.id = ps.person_id");
    // The search tests the contact's name, which is joined outside the derived table, so it
    // belongs to the outer WHERE and its value follows the date and branch values.
    ReportClause where = ReportQueries::searchClause({QStringLiteral("m.name")}, filters.search);
    setFrom(statement, from, where);
    // Total is the full amount of the sales, while profit already leaves out what was returned
    // (saleProfitSql). Sales of 1000 with a commission of 50, of which 20 is paid, give revenue
    // 950 and unpaid 30.
    statement.cols = QStringLiteral("m.id AS id, m.name AS marketer, m.mobile AS mobile, m.commission_type AS commission_type, "
                                    "m.commission_value AS commission_value, COUNT(*) AS orders, SUM(ps.total) AS total, "
                                    "SUM(ps.profit) AS profit, SUM(ps.commission) AS commission, SUM(ps.paid) AS paid, "
                                    "SUM(ps.commission) - SUM(ps.paid) AS unpaid, SUM(ps.total) - SUM(ps.commission) AS revenue");
    // The commission type and value are grouped so that the mapper can read them. They are the
    // contact's present settings, whereas the commission itself is summed from the sales, so the
    // shown rate need not explain the shown amount.
    statement.group = QStringLiteral("GROUP BY m.id, m.name, m.mobile, m.commission_type, m.commission_value");
    statement.order = ReportQueries::order(
        filters,
        {{"marketer", "m.name"}, {"orders", "COUNT(*)"}, {"total", "SUM(ps.total)"}, {"profit", "SUM(ps.profit)"},
         {"commission", "SUM(ps.commission)"}, {"paid", "SUM(ps.paid)"}, {"unpaid", "SUM(ps.commission) - SUM(ps.paid)"},
         {"revenue", "SUM(ps.total) - SUM(ps.commission)"}},
        QStringLiteral("commission"), QStringLiteral("m.id"));
    statement.oneStatement = true;
    statement.aggSums = {"orders", "total", "profit", "commission", "paid", "unpaid", "revenue"};
    statement.map = [](const SqlRow &row) {
        ReportRow out = pick(row, {"marketer"}, {"orders"}, {"total", "profit", "commission", "paid", "unpaid", "revenue"});
        out.insert(QStringLiteral("mobile"), orDash(row.text("mobile")));
        // With false, a contact whose type is not "amount" gets a percentage, also when no type is
        // set.
        out.insert(QStringLiteral("rate"), rateText(row, false));
        return out;
    };
    return statement;
}

ReportStatement SqlReports::partners(const ReportFilters &filters)
{
    ReportStatement statement;
    // The commission sits on the partner's share in sale_partners and not on the sale, so
    // commissionSales does not fit and a `ps` of the same columns is built here. A share's row
    // carries the total and profit of the whole sale; commission and paid are the partner's own.
    ReportClause from{QStringLiteral("(SELECT sp.partner_id AS person_id, s.id AS sale_id, COALESCE(s.grand_total, 0) AS total, "
                                     "COALESCE(sp.commission, 0) AS commission, COALESCE(sp.paid_commission, 0) AS paid, %1 AS "
                                     "profit FROM sale_partners sp JOIN sales s ON s.id = sp.sale_id WHERE s.status = "
                                     "'completed'")
                          .arg(saleProfitSql(QStringLiteral("s"))),
                      {}};
    // As in commissionSales, date and branch go inside the derived table, before its bracket
    // closes and ahead of the search on the partner's name.
    from += ReportQueries::dateClause(QStringLiteral("s.invoice_date"), filters);
    from += ReportQueries::branchClause(QStringLiteral("s.branch_id"), ReportQueries::branchId(filters));
    from.sql += QStringLiteral(") ps JOIN contacts pt ON pt.id = ps.person_id");
    setFrom(statement, from, ReportQueries::searchClause({QStringLiteral("pt.name")}, filters.search));
    // DISTINCT makes `orders` count sales and not share rows, which matters if a partner has two
    // shares in one sale.
    statement.cols = QStringLiteral("pt.id AS id, pt.name AS partner, pt.mobile AS mobile, pt.commission_type AS commission_type, "
                                    "pt.commission_value AS commission_value, COUNT(DISTINCT ps.sale_id) AS orders, "
                                    "SUM(ps.total) AS total, SUM(ps.profit) AS profit, SUM(ps.commission) AS commission, "
                                    "SUM(ps.paid) AS paid, SUM(ps.commission) - SUM(ps.paid) AS unpaid");
    statement.group = QStringLiteral("GROUP BY pt.id, pt.name, pt.mobile, pt.commission_type, pt.commission_value");
    statement.order = ReportQueries::order(
        filters,
        {{"partner", "pt.name"}, {"orders", "COUNT(DISTINCT ps.sale_id)"}, {"total", "SUM(ps.total)"},
         {"profit", "SUM(ps.profit)"}, {"commission", "SUM(ps.commission)"}, {"paid", "SUM(ps.paid)"},
         {"unpaid", "SUM(ps.commission) - SUM(ps.paid)"}},
        QStringLiteral("commission"), QStringLiteral("pt.id"));
    statement.oneStatement = true;
    statement.aggSums = {"orders", "total", "profit", "commission", "paid", "unpaid"};
    statement.map = [](const SqlRow &row) {
        ReportRow out = pick(row, {"partner"}, {"orders"}, {"total", "profit", "commission", "paid", "unpaid"});
        out.insert(QStringLiteral("mobile"), orDash(row.text("mobile")));
        out.insert(QStringLiteral("rate"), rateText(row, false));
        return out;
    };
    return statement;
}

ReportStatement SqlReports::representatives(const ReportFilters &filters)
{
    ReportStatement statement;
    // The true at the end adds the `returns` column to `ps`, which the sums for returns and net
    // below read; without it the query would fail. Representatives are users and not contacts,
    // hence the join to another table than for marketers.
    ReportClause from = commissionSales(filters, QStringLiteral("representative_id"), QStringLiteral("representative_commission"),
                                        QStringLiteral("paid_representative_commission"), true);
    from.sql += QStringLiteral(" JOIN users u ON u.id = ps.person_id");
    setFrom(statement, from, ReportQueries::searchClause({QStringLiteral("u.name")}, filters.search));
    // Sales of 1000 with 100 returned give net 900. Profit has the returns taken off already, so
    // they must not be subtracted from it a second time.
    statement.cols = QStringLiteral("u.id AS id, u.name AS representative, u.mobile AS mobile, u.commission_type AS "
                                    "commission_type, u.commission_value AS commission_value, COUNT(*) AS orders, "
                                    "SUM(ps.total) AS total, SUM(ps.returns) AS returns, SUM(ps.total) - SUM(ps.returns) AS net, "
                                    "SUM(ps.profit) AS profit, SUM(ps.commission) AS commission, SUM(ps.paid) AS paid, "
                                    "SUM(ps.commission) - SUM(ps.paid) AS unpaid");
    statement.group = QStringLiteral("GROUP BY u.id, u.name, u.mobile, u.commission_type, u.commission_value");
    // Without a usable sort key the order is by net, where marketers and partners go by
    // commission.
    statement.order = ReportQueries::order(
        filters,
        {{"representative", "u.name"}, {"orders", "COUNT(*)"}, {"total", "SUM(ps.total)"}, {"returns", "SUM(ps.returns)"},
         {"net", "SUM(ps.total) - SUM(ps.returns)"}, {"profit", "SUM(ps.profit)"}, {"commission", "SUM(ps.commission)"},
         {"paid", "SUM(ps.paid)"}, {"unpaid", "SUM(ps.commission) - SUM(ps.paid)"}},
        QStringLiteral("net"), QStringLiteral("u.id"));
    statement.oneStatement = true;
    statement.aggSums = {"orders", "total", "returns", "net", "profit", "commission", "paid", "unpaid"};
    statement.map = [](const SqlRow &row) {
        ReportRow out = pick(row, {"representative"}, {"orders"},
                             {"total", "returns", "net", "profit", "commission", "paid", "unpaid"});
        out.insert(QStringLiteral("mobile"), orDash(row.text("mobile")));
        // With true, a user whose type is neither "amount" nor "percent" shows "-" in place of a
        // percentage.
        out.insert(QStringLiteral("rate"), rateText(row, true));
        return out;
    };
    return statement;
}

ReportStatement SqlReports::offers(const ReportFilters &filters, QDateTime now)
{
    // An invalid time stands for the present. The mapper below captures the value, so the status
    // of all rows is judged at the same moment.
    if (!now.isValid())
        now = Clock::current().now();
    ReportStatement statement;
    const std::optional<qint64> branch = ReportQueries::branchId(filters);
    // The figures cover every completed sale (of the branch) whatever its date; each is
    // summed in its own derived table, so a sale with several lines of an offer counts once.
    ReportClause from{QStringLiteral("offers o LEFT JOIN (SELECT si.offer_id AS offer_id, SUM(si.quantity * "
                                     "COALESCE(si.unit_factor, 1)) AS qty, SUM(COALESCE(si.line_total, 0)) AS revenue FROM "
                                     "sale_items si JOIN sales s ON s.id = si.sale_id AND s.status = 'completed'%1 WHERE "
                                     "si.offer_id IS NOT NULL GROUP BY si.offer_id) li ON li.offer_id = o.id LEFT JOIN (SELECT "
                                     "so.offer_id AS offer_id, COUNT(DISTINCT so.sale_id) AS orders, "
                                     "SUM(COALESCE(so.discount_amount, 0)) AS discount FROM sale_offers so JOIN sales s ON s.id = "
                                     "so.sale_id AND s.status = 'completed'%1 GROUP BY so.offer_id) sx ON sx.offer_id = o.id")
                          .arg(branch ? QStringLiteral(" AND s.branch_id = ?") : QString()),
                      {}};
    // arg() fills both %1 places, so the branch condition stands twice in the text and its value
    // must be bound twice.
    if (branch)
        from.values << *branch << *branch;
    ReportClause where;
    // The period picks offers whose run touches it, a missing start or end counting as no bound;
    // it does not limit the figures. For 1 to 31 March an offer that ran from 20 February to 5
    // March is listed, and one that ended on 28 February is not.
    if (filters.from.isValid()) {
        where.sql += QStringLiteral(" AND (o.ends_at IS NULL OR o.ends_at >= ?)");
        where.values.append(filters.fromDay());
    }
    // The last day counts whole: the bound is the day after it, so an offer that starts on 31
    // March at 18:00 is still within a period ending that day.
    if (filters.to.isValid()) {
        where.sql += QStringLiteral(" AND (o.starts_at IS NULL OR o.starts_at < ?)");
        where.values.append(filters.to.addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
    }
    where += ReportQueries::searchClause({QStringLiteral("o.name")}, filters.search);
    setFrom(statement, from, where);
    // A sub-select, since joining the links would repeat the offer's row for each linked product.
    const QString products = QStringLiteral("(SELECT COUNT(*) FROM product_offers po WHERE po.offer_id = o.id)");
    // Offers without a completed sale stay in the list through the LEFT joins, and COALESCE gives
    // them 0. The quantity was multiplied by the line's unit_factor, a missing one counting as 1:
    // 2 sold at a factor of 12 count as 24.
    statement.cols = QStringLiteral("o.id AS id, o.name AS offer, o.offer_type AS offer_type, o.value AS value, o.coupon_code AS "
                                    "coupon_code, o.starts_at AS starts_at, o.ends_at AS ends_at, o.is_active AS is_active, %1 AS "
                                    "products, COALESCE(li.qty, 0) AS qty, COALESCE(sx.orders, 0) AS orders, "
                                    "COALESCE(li.revenue, 0) AS revenue, COALESCE(sx.discount, 0) AS discount")
                         .arg(products);
    statement.order = ReportQueries::order(filters,
                                             {{"offer", "o.name"}, {"products", products}, {"qty", "COALESCE(li.qty, 0)"},
                                              {"orders", "COALESCE(sx.orders, 0)"}, {"revenue", "COALESCE(li.revenue, 0)"},
                                              {"discount", "COALESCE(sx.discount, 0)"}},
                                             QStringLiteral("discount"), QStringLiteral("o.id"));
    statement.oneStatement = true;
    statement.aggSums = {"products", "qty", "orders", "revenue", "discount"};
    statement.map = [now](const SqlRow &row) {
        ReportRow out = pick(row, {"offer"}, {"products", "qty", "orders"}, {"revenue", "discount"});
        const QVariantMap offer{{"offer_type", row.value("offer_type")}, {"coupon_code", row.value("coupon_code")}};
        out.insert(QStringLiteral("type"), offers::offerLabel(offer, [](const QString &key) { return t(key); }));
        const QString kind = offers::normalizeOfferType(row.text("offer_type"));
        const double value = number(row, QStringLiteral("value"));
        // The long dash remains for kinds not named below. A percentage of 10 reads "10%", a fixed
        // discount of 5 reads "- 5", and the three kinds of the last branch give the bare number.
        QString valueText = QStringLiteral("—");
        if (kind == QLatin1String("percentage_discount"))
            valueText = num::shortest(num::roundCents(value)) + QLatin1Char('%');
        else if (kind == QLatin1String("fixed_discount"))
            valueText = QStringLiteral("- ") + num::shortest(value);
        else if (kind == QLatin1String("fixed_price") || kind == QLatin1String("spend_x_get_discount") ||
                 kind == QLatin1String("coupon"))
            valueText = num::shortest(value);
        out.insert(QStringLiteral("value"), valueText);
        // An invalid time is shown as an empty text and skipped by the status tests below, so an
        // offer without an end does not expire.
        const QDateTime starts = parseDateTime(row.text("starts_at"));
        const QDateTime ends = parseDateTime(row.text("ends_at"));
        const QString stamp = QStringLiteral("yyyy-MM-dd HH:mm");
        out.insert(QStringLiteral("start"), starts.isValid() ? starts.toString(stamp) : QString());
        out.insert(QStringLiteral("end"), ends.isValid() ? ends.toString(stamp) : QString());
        QString status = tr_key("Live");
        QString severity = QStringLiteral("success");
        // The order of the tests decides: an inactive offer stays Inactive even past its end, and
        // Expired and Scheduled are left to the others. The comparisons are strict, so an offer
        // that ends exactly at `now` is still Live.
        if (number(row, QStringLiteral("is_active")) == 0) {
            status = tr_key("Inactive");
            severity = QStringLiteral("secondary");
        } else if (ends.isValid() && ends < now) {
            status = tr_key("Expired");
            severity = QStringLiteral("danger");
        } else if (starts.isValid() && starts > now) {
            status = tr_key("Scheduled");
            severity = QStringLiteral("info");
        }
        // The status is held as its untranslated key up to here and translated once; the severity
        // goes out as it is.
        out.insert(QStringLiteral("status"), t(status));
        out.insert(QStringLiteral("severity"), severity);
        return out;
    };
    return statement;
}
