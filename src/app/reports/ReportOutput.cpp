/*
 * Gathers a report's headings, period, totals, shop details and rows into one ReportData, then
 * turns that into a spreadsheet or a printed document. describe does the part that needs the
 * session and leaves the rows empty; collect adds them in the same call, while preparePrint adds
 * them on a worker from its own copies of the data and filters. Both ways of printing build their
 * document through printJob and end in the print overload that takes a job. Totals come from the
 * aggregates handed in and are not summed again from the rows.
 */
#include "app/reports/ReportOutput.h"

#include "app/core/Clock.h"
#include "app/core/Numbers.h"
#include "app/i18n/Translator.h"
#include "app/printing/PrintDispatch.h"
#include "app/printing/PrintSettings.h"
#include "app/reports/ReportCatalog.h"
#include "app/reports/ReportPrintDocument.h"
#include "app/reports/ReportRunner.h"
#include "app/xlsx/XlsxFile.h"
#include "app/xlsx/XlsxWriter.h"
#include "app/shell/BranchStore.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ToolStore.h"

#include <QtConcurrent/QtConcurrentRun>

namespace {

QString day(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// A sum of stored amounts carries what the rows were rounded away from (a return's share of
// its purchase's discount, 0.1 + 0.2): the totals are rounded as the cells above them are,
// so that a sheet's totals row reads what its column adds up to.
double totalOf(const ReportColumn &column, double sum)
{
    // The adding of 0.1 and 0.2 gives 0.30000000000000004 as a double; a money total turns that
    // back into 0.3. Quantities keep four decimals, and the other column types pass through as
    // summed.
    switch (column.type) {
    case ReportColumnType::Money:
        return num::roundCents(sum);
    case ReportColumnType::Qty:
        return num::roundHalfUp(sum, 4);
    default:
        return sum;
    }
}

} // namespace

QString ReportOutput::periodLine(const ReportDefinition &definition, const ReportFilters &filters, const QDate &today)
{
    // A snapshot has no period of its own, so the filters' days are not looked at and today stands
    // in the line.
    if (!definition.isRange())
        return t(QStringLiteral("As of")) + QLatin1Char(' ') + day(today);
    const QString from = filters.fromDay();
    const QString to = filters.toDay();
    if (from.isEmpty())
        return t(QStringLiteral("All Dates"));
    return t(QStringLiteral("From")) + QLatin1Char(' ') + from + QLatin1Char(' ') + t(QStringLiteral("To")) + QLatin1Char(' ') +
           (to.isEmpty() ? from : to);
}

QString ReportOutput::fileName(const QString &title, const ReportDefinition &definition, const ReportFilters &filters,
                               const QDate &today)
{
    QString period;
    if (!definition.isRange()) {
        period = day(today);
    } else {
        const QString from = filters.fromDay();
        const QString to = filters.toDay();
        period = from.isEmpty() ? t(QStringLiteral("All Dates")) : from + QStringLiteral(" - ") + (to.isEmpty() ? from : to);
    }
    // An untitled report gets an empty name rather than one that opens with a dash, which lets
    // saveWorkbook and the print layout see that they must fall back.
    return title.isEmpty() ? QString() : title + QStringLiteral(" - ") + period;
}

ReportData ReportOutput::collect(PageSession &session, const QString &reportId, const ReportDefinition &definition,
                                 const ReportFilters &filters, const ReportAggregates &aggregates)
{
    ReportData data = describe(session, reportId, definition, filters, aggregates);
    // The rows are read on the calling thread, so the call lasts as long as the query does.
    data.rows = ReportRunner::runReport(reportId, filters);
    return data;
}

ReportData ReportOutput::describe(PageSession &session, const QString &reportId, const ReportDefinition &definition,
                                  const ReportFilters &filters, const ReportAggregates &aggregates)
{
    const ReportDescriptor *report = ReportCatalog::find(reportId);
    // The clock is read once, so that the period line, the file name and the printed time agree
    // even when the call runs across midnight.
    const QDateTime now = Clock::current().now();
    ReportData data;
    // An id the catalog does not know leaves the title empty, and with it the file name built
    // below.
    data.title = report ? t(report->title) : QString();
    QStringList subtitle{periodLine(definition, filters, now.date())};
    // The branch is named only when branches are allowed, one is scoped and its name is not empty;
    // otherwise the subtitle is the period line alone.
    if (session.settings().allowBranches() && session.branches().scopedBranchId()) {
        const QString branch = session.branches().activeName();
        if (!branch.isEmpty())
            subtitle.append(branch);
    }
    data.subtitle = subtitle.join(QStringLiteral(" • "));
    data.columns = definition.columns;
    data.summary = ReportCatalog::summary(aggregates, definition.summary);
    // Totals are stored under the column's field, the key the print document looks them up by, and
    // only for columns that say they are totalled.
    for (const ReportColumn &column : definition.columns)
        if (column.isTotalled())
            data.totals.insert(column.field, totalOf(column, aggregates.sums.value(column.field)));
    data.totalsLabel = t(QStringLiteral("Total"));
    data.fileName = fileName(data.title, definition, filters, now.date());
    const SettingStore &settings = session.settings();
    data.meta.storeName = settings.storeName();
    data.meta.logo = settings.logo();
    data.meta.address = settings.address();
    data.meta.phone = settings.phone();
    data.meta.currency = settings.currency();
    data.meta.digits = settings.roundingDigits();
    data.meta.printedAt = now.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    data.meta.rtl = session.tool().isRtl();
    // The language follows the direction alone: right to left is marked "ar", everything else
    // "en".
    data.meta.lang = session.tool().isRtl() ? QStringLiteral("ar") : QStringLiteral("en");
    return data;
}

std::optional<QString> ReportOutput::exportXlsx(const ReportData &data)
{
    return saveWorkbook(data, workbook(data));
}

QByteArray ReportOutput::workbook(const ReportData &data)
{
    XlsxReportSheet sheet;
    sheet.title = data.title;
    sheet.subtitle = data.subtitle;
    for (const ReportColumn &column : data.columns)
        sheet.columns.append({column.header, column.field, columnTypeName(column.type)});
    sheet.rows = data.rows;
    sheet.totals = data.totals;
    sheet.totalsLabel = data.totalsLabel;
    // A report that states no direction is written left to right here, whereas the print document
    // takes the page's direction in that case.
    sheet.rtl = data.meta.rtl.value_or(false);
    return XlsxWriter::buildReportXlsx(sheet);
}

std::optional<QString> ReportOutput::saveWorkbook(const ReportData &data, const QByteArray &bytes)
{
    QString name = data.fileName;
    // Blank names count as missing, so a name of spaces falls through to the title, and a blank
    // title to "report".
    if (name.trimmed().isEmpty())
        name = data.title.trimmed().isEmpty() ? QStringLiteral("report") : data.title;
    return XlsxFile::saveXlsx(bytes, name);
}

namespace {

ReportPrintJob printJob(ReportData data, bool pageRtl)
{
    ReportPrintJob job;
    // The layout is taken first because the next line gives the report up: html empties the rows
    // as it writes them.
    job.layout = ReportPrintDocument::layout(data);
    job.html = ReportPrintDocument::html(std::move(data), pageRtl, pageRtl ? QStringLiteral("ar") : QStringLiteral("en"));
    return job;
}

} // namespace

void ReportOutput::print(PageSession &session, const ReportData &data)
{
    // printJob takes its report by value, so the rows let go during writing belong to a copy and
    // the caller's data stays whole.
    print(session, printJob(data, session.tool().isRtl()));
}

QFuture<ReportPrintJob> ReportOutput::preparePrint(ReportData described, const QString &reportId, const ReportFilters &filters, bool pageRtl)
{
    // The lambda holds copies and no session, which belongs to the window. It is mutable because
    // the captured report receives the rows and is then moved into the job.
    return QtConcurrent::run([data = std::move(described), reportId, filters, pageRtl]() mutable {
        data.rows = ReportRunner::runReport(reportId, filters);
        return printJob(std::move(data), pageRtl);
    });
}

void ReportOutput::print(PageSession &session, const ReportPrintJob &job)
{
    PrintDispatch dispatch(session);
    // The print settings are read at this point, after the document was built, while the layout is
    // the one computed along with the HTML.
    dispatch.printDocument(job.html, PrintSettings::fromStore(session.settings()), QStringLiteral("preview"), job.layout);
}
