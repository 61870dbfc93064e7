#pragma once

#include "app/reports/ReportData.h"
#include "app/reports/ReportFilters.h"

#include "app/printing/PrintLayout.h"

#include <QDate>
#include <QFuture>

#include <optional>

class PageSession;

// A report's print document, built off the window's thread.
struct ReportPrintJob
{
    QString html;
    PrintLayout layout;
};

// The whole report gathered for the spreadsheet and the print, and the two outputs.
class ReportOutput
{
public:
    // "From <first> To <last>", "All Dates" without a range, "As of <today>" for snapshots.
    static QString periodLine(const ReportDefinition &definition, const ReportFilters &filters, const QDate &today);
    // "<title> - <first> - <last>", "<title> - All Dates", "<title> - <today>" for snapshots.
    static QString fileName(const QString &title, const ReportDefinition &definition, const ReportFilters &filters,
                            const QDate &today);
    // Every row of the report with the same filters, the summary and the totals of the
    // money, qty and number columns from `aggregates`, and the shop's details.
    static ReportData collect(PageSession &session, const QString &reportId, const ReportDefinition &definition,
                              const ReportFilters &filters, const ReportAggregates &aggregates);
    // collect without the rows: what the session knows (titles, period, shop details), so
    // that the rows can be read and the workbook built on a worker.
    static ReportData describe(PageSession &session, const QString &reportId, const ReportDefinition &definition,
                               const ReportFilters &filters, const ReportAggregates &aggregates);
    // Writes the workbook and saves it under the file name (else the title, else "report");
    // the saved location. Throws when the file cannot be written.
    static std::optional<QString> exportXlsx(const ReportData &data);
    // The two steps of exportXlsx: the workbook's bytes (no session, no window: any thread)
    // and saving them.
    static QByteArray workbook(const ReportData &data);
    static std::optional<QString> saveWorkbook(const ReportData &data, const QByteArray &bytes);
    // The A4 document through the print dialog with its page layout.
    static void print(PageSession &session, const ReportData &data);
    // On a worker: every row of the report read into `described` and the A4 document built; a
    // year's rows take seconds. Fails with the reading's error.
    static QFuture<ReportPrintJob> preparePrint(ReportData described, const QString &reportId, const ReportFilters &filters, bool pageRtl);
    // A prepared document through the print dialog.
    static void print(PageSession &session, const ReportPrintJob &job);
};
