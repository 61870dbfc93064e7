#pragma once

#include "app/sheets/SheetBulkImport.h"
#include "app/sheets/SheetEntity.h"
#include "app/sheets/SheetImportSummary.h"
#include "app/sheets/SheetListQuery.h"

#include <QByteArray>

#include <functional>
#include <optional>

// The three commands of a list's spreadsheet menu, without any screen: export the filtered
// list, write an empty template, import a file. Headers and labels are in the language in
// use; the sheet is right-to-left in Arabic.
class ListSheets
{
public:
    // The rows an import reads, converts and hands to the store at a time: what it holds is
    // bounded by these, not by the sheet.
    static constexpr qsizetype ImportSliceRows = 2000;

    // Stage of a running import and how far it is, for a progress indicator.
    using Progress = std::function<void(const QString &stage, int done, int total)>;

    static QByteArray exportBytes(const SheetEntity &entity, const SheetListQuery &query);
    static QByteArray templateBytes(const SheetEntity &entity);
    // Saved through the export files; the location for exportedMessage.
    static std::optional<QString> exportList(const SheetEntity &entity, const SheetListQuery &query);
    static std::optional<QString> downloadTemplate(const SheetEntity &entity);
    // "<label>" and "<label> - Template", translated.
    static QString exportName(const SheetEntity &entity);
    static QString templateName(const SheetEntity &entity);

    // Reads and converts the file, hands the records to `bulkImport` a slice at a time (not
    // called for a slice without records) and sums up. A file that cannot be read, or a
    // failed lookup insert, throws before any record is stored.
    static SheetImportSummary importFile(const SheetEntity &entity, const QByteArray &file,
                                         const SheetBulkImport &bulkImport, const Progress &progress = {});

    // The toast's detail: "Imported {count} records successfully" and, when above 0, the
    // skipped rows, created links and links left empty, joined by " • ".
    static QString summaryText(const SheetImportSummary &summary);
    // The rows behind the summary for the diagnostic console.
    static QStringList diagnostics(const SheetImportSummary &summary);
    // The same lines one at a time, never all held at once.
    static void eachDiagnostic(const SheetImportSummary &summary, const std::function<void(const QString &line)> &line);
};
