#pragma once

#include "app/reports/ReportRow.h"
#include "host/sql/SqlRow.h"

#include <QStringList>

#include <functional>

// The pieces of one report statement. Values are bound only in `from` and `where` (in that
// order), so the page and the aggregate statement share `params`.
// The order of a report's rows: the sort expression, then the tie column, both one way.
struct ReportOrder
{
    QString expression;
    QString tie;
    QString dir;

    bool isEmpty() const { return expression.isEmpty(); }
    QString sql() const { return isEmpty() ? QString() : QStringLiteral("ORDER BY %1 %2, %3 %2").arg(expression, dir, tie); }
};

struct ReportStatement
{
    QString cols;
    QString from;
    QString where;
    QString group;
    ReportOrder order;
    SqlValues params;
    QString aggCols;         // the per-row columns summed; `cols` when empty
    // The rows' FROM for the totals, without joins that only add shown columns (binding what
    // `from` binds); `from` when empty.
    QString aggFrom;
    QStringList aggSums;     // fields summed over the rows
    // Columns only the page shows, read after the page is cut: `pageJoin` joins their table
    // to the page's rows (named `report_page`), so a long grouping carries no names it never sorts by.
    QString pageCols;
    QString pageJoin;
    std::function<ReportRow(const SqlRow &)> map; // none: the row as the database gave it
    // The page and the totals read in one statement (the totals as window sums over the
    // rows): for reports whose rows are groups, built once instead of twice.
    bool oneStatement = false;
};
