#pragma once

#include "app/reports/ReportFilters.h"
#include "app/reports/ReportResult.h"
#include "app/reports/ReportStatement.h"

#include <QDateTime>

// The thirteen reports whose rows can be many (one per product, contact, shift, document,
// person or offer): each a builder of one statement, paged and summed by the database.
// ReportCatalog's registry names the builder of each report.
class SqlReports
{
public:
    // The page (LIMIT/OFFSET when a limit is given) and, when asked, the row count and sums
    // over the whole report.
    static ReportResult pagedReport(const ReportStatement &statement, const ReportPageRequest &request);
    // The page statement's text, as pagedReport runs it (for the benchmark's bare run).
    static QString pageSql(const ReportStatement &statement, const ReportPageRequest &request);
    static QString aggregateSql(const ReportStatement &statement);
    // The page and the count and sums over every row in one statement (oneStatement).
    static QString pageWithTotalsSql(const ReportStatement &statement, const ReportPageRequest &request);

    static ReportStatement productSales(const ReportFilters &filters);
    static ReportStatement currentStock(const ReportFilters &filters);
    static ReportStatement customerDue(const ReportFilters &filters);
    static ReportStatement supplierDue(const ReportFilters &filters);
    static ReportStatement cashRegister(const ReportFilters &filters);
    static ReportStatement expense(const ReportFilters &filters);
    static ReportStatement purchase(const ReportFilters &filters);
    static ReportStatement salesReturn(const ReportFilters &filters);
    static ReportStatement deliveries(const ReportFilters &filters);
    static ReportStatement marketers(const ReportFilters &filters);
    static ReportStatement partners(const ReportFilters &filters);
    static ReportStatement representatives(const ReportFilters &filters);
    // `now` decides the offers' status (the clock's time unless given).
    static ReportStatement offers(const ReportFilters &filters, QDateTime now = {});
};
