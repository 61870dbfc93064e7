#include "app/sheets/ListSheets.h"

#include "app/contacts/ContactRules.h"
#include "app/i18n/Translator.h"
#include "app/xlsx/XlsxFile.h"
#include "app/xlsx/XlsxReader.h"
#include "app/xlsx/XlsxWriter.h"
#include "app/sheets/SheetExportRows.h"
#include "app/sheets/SheetImportConverter.h"
#include "app/shell/StoreRights.h"

#include <QSet>

#include <memory>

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
QVariant exportedValue(const SheetColumn &column, const QVariant &value)
{
    if (column.type != SheetColumn::Type::Bool || !value.isValid() || value.isNull())
        return value;
    switch (value.typeId()) { // flags are stored as integers: no text needed for them
    case QMetaType::LongLong:
        return value.toLongLong() == 1 ? 1 : 0;
    case QMetaType::Double:
        return value.toDouble() == 1.0 ? 1 : 0;
    default: {
        const QString text = value.toString();
        return text == QLatin1String("1") || text == QLatin1String("true") ? 1 : 0;
    }
    }
}

// Rows refused for one reason share its text: a sheet of a million rows refused alike holds
// that text once, not a million times. Only the first texts met are shared.
class SharedReasons
{
public:
    void append(QList<SheetRowIssue> &to, const QList<SheetRowIssue> &from)
    {
        for (const SheetRowIssue &issue : from) {
            auto known = m_texts.constFind(issue.reason);
            if (known == m_texts.cend() && m_texts.size() < kMostTexts)
                known = m_texts.insert(issue.reason);
            to.append({issue.rowNumber, known != m_texts.cend() ? *known : issue.reason});
        }
    }

private:
    static constexpr qsizetype kMostTexts = 4096;
    QSet<QString> m_texts;
};

XlsxListSheet listSheet(const SheetEntity &entity)
{
    XlsxListSheet sheet;
    sheet.columns = sheetColumns(entity);
    sheet.sheetTitle = t(entity.label);
    sheet.rtl = Translator::instance().isRtl();
    return sheet;
}

} // namespace

QString ListSheets::exportName(const SheetEntity &entity) { return t(entity.label); }

QString ListSheets::templateName(const SheetEntity &entity)
{
    return t(entity.label) + QStringLiteral(" - ") + t(QStringLiteral("Template"));
}

QByteArray ListSheets::exportBytes(const SheetEntity &entity, const SheetListQuery &query)
{
    const SqlRows rows = SheetExportRows::rows(entity, query);
    // Each column's place in the rows, found once (a repeated name: its last column).
    QList<int> places;
    const QStringList names = rows.isEmpty() ? QStringList() : rows.first().columns();
    for (const SheetColumn &column : entity.columns)
        places.append(int(names.lastIndexOf(column.exportField())));
    XlsxListSheet sheet = listSheet(entity);
    sheet.rowCount = rows.size();
    sheet.cellAt = [&](qsizetype row, int column) {
        const int place = places.at(column);
        return place < 0 ? QVariant() : exportedValue(entity.columns.at(column), rows.at(row).value(place));
    };
    return XlsxWriter::buildXlsx(sheet);
}

QByteArray ListSheets::templateBytes(const SheetEntity &entity) { return XlsxWriter::buildXlsx(listSheet(entity)); }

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
    // Checked before the file is read: converting it may already add categories and brands.
    StoreRights::require(entity.isProducts() ? QStringLiteral("products.create")
                                             : contactrules::permissionPrefix(entity.contactType) + QStringLiteral(".create"));
    const QString reading = tr_key("Reading the file");
    const QString checking = tr_key("Checking rows");
    const QString saving = tr_key("Saving records");
    const auto report = [&progress](const QString &stage, qsizetype done, qsizetype total) {
        if (progress)
            progress(stage, int(done), int(total));
    };
    report(reading, 0, 0);
    // The sheet is read in slices, so that what one import holds is bounded by a slice, not
    // by the sheet. The reader checks the whole file before the first slice; the first pass
    // converts every row, so that a failed look-up insert stops the import before any record
    // is stored; the second converts them again (the links now found) and stores them.
    SheetImportSummary summary;
    QList<SheetRowIssue> storeSkipped;
    SharedReasons reasons;
    // One converter a pass, made on its first slice (the headers come with it).
    struct Pass
    {
        std::unique_ptr<SheetImportConverter> converter;
        qsizetype done = 0;
    };
    Pass checked, saved;
    const auto converted = [&entity](Pass &pass, const QStringList &headers, const QList<XlsxRecord> &slice) {
        if (!pass.converter)
            pass.converter = std::make_unique<SheetImportConverter>(entity, headers);
        pass.done += slice.size();
        return pass.converter->convertSlice(slice);
    };
    const auto checkRows = [&](const QStringList &headers, const QList<XlsxRecord> &slice, qsizetype total) {
        summary.created.append(converted(checked, headers, slice).created);
        report(checking, checked.done, total);
    };
    const auto saveRows = [&](const QStringList &headers, const QList<XlsxRecord> &slice, qsizetype total) {
        const SheetConversion conversion = converted(saved, headers, slice);
        // Links gone since the first pass (another user's delete) were created again.
        summary.created.append(conversion.created);
        reasons.append(summary.skipped, conversion.issues);
        summary.warnings.append(conversion.warnings);
        if (!conversion.records.isEmpty() && bulkImport) {
            report(saving, saved.done - slice.size(), total);
            const SheetBulkResult stored = bulkImport(conversion.records);
            summary.inserted += stored.inserted;
            reasons.append(storeSkipped, stored.skipped);
        }
        report(saving, saved.done, total);
    };
    XlsxReader::readInSlices(file, SheetImportConverter::knownHeaders(entity), ImportSliceRows, {checkRows, saveRows});
    summary.skipped.append(storeSkipped);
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
    eachDiagnostic(summary, [&lines](const QString &line) { lines << line; });
    return lines;
}

void ListSheets::eachDiagnostic(const SheetImportSummary &summary, const std::function<void(const QString &line)> &line)
{
    for (const SheetRowIssue &issue : summary.skipped)
        line(QStringLiteral("skipped row %1: %2").arg(issue.rowNumber).arg(issue.reason));
    for (const SheetCreatedLink &link : summary.created)
        line(QStringLiteral("created %1: %2").arg(link.table, link.name));
    for (const SheetRowWarning &warning : summary.warnings)
        line(QStringLiteral("row %1: %2").arg(warning.rowNumber).arg(warning.message));
}
