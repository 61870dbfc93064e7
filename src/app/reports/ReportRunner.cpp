/*
 * Answers a report by id from one of two sources: an id that has an SQL statement is read and
 * paged by the database, and an id without one is computed whole in memory and cut to the page
 * here.
 */
#include "app/reports/ReportRunner.h"

#include "app/reports/ReportCatalog.h"
#include "app/reports/ReportQueries.h"
#include "app/reports/SqlReports.h"

ReportRows ReportRunner::runReport(const QString &id, const ReportFilters &filters)
{
    if (const std::optional<ReportStatement> statement = ReportCatalog::statement(id, filters))
        return SqlReports::pagedReport(*statement, {}).data;
    return ReportCatalog::memoryRows(id, filters);
}

ReportRows ReportRunner::slice(const ReportRows &rows, qint64 offset, std::optional<qint64> limit)
{
    // Both ends are clamped, so a page past the end is empty: of 25 rows, offset 20 with limit 10
    // gives start 20 and count 5.
    const qint64 start = qBound<qint64>(0, offset, rows.size());
    const qint64 count = limit ? qBound<qint64>(0, *limit, rows.size() - start) : rows.size() - start;
    return rows.mid(start, count);
}

ReportResult ReportRunner::loadReportPage(const QString &id, const ReportFilters &filters, const ReportPageRequest &request)
{
    if (const std::optional<ReportStatement> statement = ReportCatalog::statement(id, filters))
        return SqlReports::pagedReport(*statement, request);
    ReportResult result;
    if (!ReportCatalog::isInMemory(id))
        return result;
    ReportRows rows = ReportCatalog::memoryRows(id, filters);
    result.data = slice(rows, request.offset, request.limit);
    if (request.withAggregates) {
        result.total = rows.size();
        result.aggregates = ReportQueries::aggregateRows(rows);
    }
    // Moved last, since the page and the sums above are still taken from `rows`.
    result.cached = std::move(rows);
    return result;
}
