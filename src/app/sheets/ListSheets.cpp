#include "app/sheets/ListSheets.h"

#include "app/i18n/Translator.h"
#include "app/reports/xlsx/XlsxFile.h"
#include "app/reports/xlsx/XlsxReader.h"
#include "app/reports/xlsx/XlsxWriter.h"
#include "app/sheets/SheetExportRows.h"
#include "app/sheets/SheetImportConverter.h"

namespace {

QList<XlsxColumn> sheetColumns(const SheetEntity &entity)
{
    QList<XlsxColumn> columns;
    for (const SheetColumn &column : entity.columns)
        columns.append({t(column.header), column.exportField(),
                        column.type == SheetColumn::Type::Number ? QStringLiteral("number") : QStringLiteral("text")});
    return columns;
}

// Booleans as 1 or 0; the rest as stored (missing values stay empty).
QList<QVariantMap> exportedRows(const SheetEntity &entity, const QList<QVariantMap> &rows)
{
    QList<QVariantMap> out;
    out.reserve(rows.size());
    for (const QVariantMap &row : rows) {
        QVariantMap shown;
        for (const SheetColumn &column : entity.columns) {
            const QString field = column.exportField();
            QVariant value = row.value(field);
            if (column.type == SheetColumn::Type::Bool && value.isValid() && !value.isNull())
                value = value.toString() == QLatin1String("1") || value.toString() == QLatin1String("true") ? 1 : 0;
            shown.insert(field, value);
        }
        out.append(std::move(shown));
    }
    return out;
}

QByteArray workbook(const SheetEntity &entity, const QList<QVariantMap> &rows)
{
    XlsxListSheet sheet;
    sheet.columns = sheetColumns(entity);
    sheet.rows = rows;
    sheet.sheetTitle = t(entity.label);
    sheet.rtl = Translator::instance().isRtl();
    return XlsxWriter::buildXlsx(sheet);
}

} // namespace

QString ListSheets::exportName(const SheetEntity &entity) { return t(entity.label); }

QString ListSheets::templateName(const SheetEntity &entity)
{
    return t(entity.label) + QStringLiteral(" - ") + t(QStringLiteral("Template"));
}

QByteArray ListSheets::exportBytes(const SheetEntity &entity, const SheetListQuery &query)
{
    return workbook(entity, exportedRows(entity, SheetExportRows::rows(entity, query)));
}

QByteArray ListSheets::templateBytes(const SheetEntity &entity) { return workbook(entity, {}); }

std::optional<QString> ListSheets::exportList(const SheetEntity &entity, const SheetListQuery &query)
{
    return XlsxFile::saveXlsx(exportBytes(entity, query), exportName(entity));
}

std::optional<QString> ListSheets::downloadTemplate(const SheetEntity &entity)
{
    return XlsxFile::saveXlsx(templateBytes(entity), templateName(entity));
}

SheetImportSummary ListSheets::importFile(const SheetEntity &entity, const QByteArray &file,
                                          const SheetBulkImport &bulkImport, const Progress &progress)
{
    const QString reading = tr_key("Reading the file");
    const QString checking = tr_key("Checking rows");
    const QString saving = tr_key("Saving records");
    if (progress)
        progress(reading, 0, 0);
    const XlsxTable table = XlsxReader::read(file);
    const SheetConversion conversion = SheetImportConverter::convert(entity, table, [&](int done, int total) {
        if (progress)
            progress(checking, done, total);
    });
    SheetImportSummary summary;
    summary.skipped = conversion.issues;
    summary.created = conversion.created;
    summary.warnings = conversion.warnings;
    if (!conversion.records.isEmpty() && bulkImport) {
        if (progress)
            progress(saving, 0, int(conversion.records.size()));
        const SheetBulkResult saved = bulkImport(conversion.records);
        summary.inserted = saved.inserted;
        summary.skipped.append(saved.skipped);
    }
    return summary;
}

QString ListSheets::summaryText(const SheetImportSummary &summary)
{
    QStringList parts{t(QStringLiteral("Imported {count} records successfully"), {{"count", summary.inserted}})};
    if (!summary.skipped.isEmpty())
        parts << t(QStringLiteral("{count} rows were skipped"), {{"count", summary.skipped.size()}});
    if (!summary.created.isEmpty())
        parts << t(QStringLiteral("{count} new links were created"), {{"count", summary.created.size()}});
    if (!summary.warnings.isEmpty())
        parts << t(QStringLiteral("{count} links were not found and left empty"), {{"count", summary.warnings.size()}});
    return parts.join(QStringLiteral(" • "));
}

QStringList ListSheets::diagnostics(const SheetImportSummary &summary)
{
    QStringList lines;
    for (const SheetRowIssue &issue : summary.skipped)
        lines << QStringLiteral("skipped row %1: %2").arg(issue.rowNumber).arg(issue.reason);
    for (const SheetCreatedLink &link : summary.created)
        lines << QStringLiteral("created %1: %2").arg(link.table, link.name);
    for (const SheetRowWarning &warning : summary.warnings)
        lines << QStringLiteral("row %1: %2").arg(warning.rowNumber).arg(warning.message);
    return lines;
}
