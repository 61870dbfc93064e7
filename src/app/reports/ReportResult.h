#pragma once

#include "app/reports/ReportDefinition.h"
#include "app/reports/ReportRow.h"

#include <optional>

// What a page load of a report answers: the page's rows, the whole report's row count and
// sums, and for reports computed in memory every row (paged from there without the database).
struct ReportResult
{
    ReportRows data;
    qint64 total = 0;
    ReportAggregates aggregates;
    std::optional<ReportRows> cached;
};

struct ReportPageRequest
{
    std::optional<qint64> limit; // none: every row
    qint64 offset = 0;
    bool withAggregates = false;
};
