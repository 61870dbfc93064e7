#pragma once

#include "app/reports/ReportResult.h"
#include "app/reports/ReportStatement.h"

#include <QDateTime>
#include <QVariantMap>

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

    static ReportStatement productSales(const QVariantMap &filters);
    static ReportStatement currentStock(const QVariantMap &filters);
    static ReportStatement customerDue(const QVariantMap &filters);
    static ReportStatement supplierDue(const QVariantMap &filters);
    static ReportStatement cashRegister(const QVariantMap &filters);
    static ReportStatement expense(const QVariantMap &filters);
    static ReportStatement purchase(const QVariantMap &filters);
    static ReportStatement salesReturn(const QVariantMap &filters);
    static ReportStatement deliveries(const QVariantMap &filters);
    static ReportStatement marketers(const QVariantMap &filters);
    static ReportStatement partners(const QVariantMap &filters);
    static ReportStatement representatives(const QVariantMap &filters);
    // `now` decides the offers' status (the clock's time unless given).
    static ReportStatement offers(const QVariantMap &filters, QDateTime now = {});
};
