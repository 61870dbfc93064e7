#pragma once

#include "app/reports/ReportClause.h"
#include "app/reports/ReportDefinition.h"
#include "app/reports/ReportFilters.h"
#include "app/reports/ReportRow.h"
#include "app/reports/ReportStatement.h"
#include "host/sql/SqlRow.h"

#include <QPair>

#include <functional>
#include <optional>

// The pieces every report statement is made of. Outside values (dates, search text, the
// branch) are always bound; column names and SQL expressions come from the reports
// themselves, never from the filters.
class ReportQueries
{
public:
    // " AND column >= ?" for `from`, " AND column < ?" (the day after `to`) for `to`: the same
    // rows as DATE(column) between them, but an index on the column still serves.
    static ReportClause dateClause(const QString &column, const ReportFilters &filters);
    // The kept per-day summary named `alias` for a read grouped by product, and its day
    // column to give dateClause. A long period is read in product order through the index
    // that leads with the product (the grouping then needs no temporary table and the day
    // only filters), a short one by day.
    struct SummaryRead
    {
        QString table; // "summary_product_days <alias>", with the server's index hint
        QString day;
    };
    static SummaryRead productDays(const ReportFilters &filters, const QString &alias);
    static constexpr int SummaryByDayLimit = 62;
    // Nothing for a blank text, else " AND (c1 LIKE ? ESCAPE .. OR c2 ...)", the pattern bound
    // once per column. A text the lists would refuse throws as there (SearchText::check).
    static ReportClause searchClause(const QStringList &columns, const QString &text);
    // Nothing without a usable branch, else " AND column = ?" with its number.
    static ReportClause branchClause(const QString &column, std::optional<qint64> branch);
    // The filters' branch when it is one (a positive number), else none: every branch.
    static std::optional<qint64> branchId(const ReportFilters &filters);
    // The branch argument of the stock pieces: the branch, or "all".
    static QVariant stockBranch(const ReportFilters &filters);

    using Whitelist = QList<QPair<QString, QString>>; // sort key -> SQL expression
    static QString orderBy(const ReportFilters &filters, const Whitelist &whitelist, const QString &defaultKey,
                           const QString &tieColumn);
    // The same order as its pieces.
    static ReportOrder order(const ReportFilters &filters, const Whitelist &whitelist, const QString &defaultKey,
                             const QString &tieColumn);

    // Numbers numerically, texts in natural number order regardless of case and accents.
    static void sortRows(ReportRows &rows, const ReportFilters &filters, const QStringList &allowed,
                         const QString &defaultKey);
    static int compareValues(const QVariant &a, const QVariant &b);

    static QString saleLinkedReturns(const QString &alias = {});

    // "LEFT JOIN (the ledger summed per product) own ON own.product_id = <alias>.id", its
    // columns qty and val; the branch as StockQuantities reads it.
    static QString ledgerJoin(const QVariant &branch, const QString &productAlias = QStringLiteral("p"));
    // The on-hand quantity and the stock value of the product of ledgerJoin, by the rules of
    // StockQuantities: the joined sums for products that keep their own stock, the per-product
    // sums for variation parents and combos.
    static QString onHandSql(const QVariant &branch, const QString &productAlias = QStringLiteral("p"));
    static QString stockValueSql(const QVariant &branch, const QString &productAlias = QStringLiteral("p"));

    // Rows of several queries grouped by day (`d`) merged into one record a day, by day.
    static ReportRows mergeByDay(const QList<SqlRows> &parts, const std::function<ReportRow(const ReportRow &)> &mapper);
    // Row count and the sum of every numeric field.
    static ReportAggregates aggregateRows(const ReportRows &rows);
};
