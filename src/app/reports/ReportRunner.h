#pragma once

#include "app/reports/ReportFilters.h"
#include "app/reports/ReportResult.h"

// The one entry the report page, the export and the print use: any report by id, paged in
// SQL or computed in memory.
class ReportRunner
{
public:
    // Every row of the report, unpaged; none for an unknown id.
    static ReportRows runReport(const QString &id, const ReportFilters &filters);
    // One page: from the database for the reports paged in SQL; for the others every row is
    // computed, the page sliced, and `cached` holds them all.
    static ReportResult loadReportPage(const QString &id, const ReportFilters &filters, const ReportPageRequest &request);
    // The page of `rows` from `offset` of `limit` (all when none).
    static ReportRows slice(const ReportRows &rows, qint64 offset, std::optional<qint64> limit);
};
