#pragma once

#include "app/reports/ReportRow.h"
#include "host/sql/SqlRow.h"

#include <QStringList>

#include <functional>

// The pieces of one report statement. Values are bound only in `from` and `where` (in that
// order), so the page and the aggregate statement share `params`.
struct ReportStatement
{
    QString cols;
    QString from;
    QString where;
    QString group;
    QString order;
    SqlValues params;
    QString aggCols;         // the per-row columns summed; `cols` when empty
    QStringList aggSums;     // fields summed over the rows
    std::function<ReportRow(const SqlRow &)> map; // none: the row as the database gave it
};
