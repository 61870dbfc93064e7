#pragma once

#include "app/printing/PrintLayout.h"
#include "app/reports/ReportData.h"

// The A4 table document of a report: landscape above six columns, the type size and cell
// padding shrinking with the column count, columns weighted by their type.
class ReportPrintDocument
{
public:
    struct Look
    {
        bool landscape = false;
        int fontPx = 12;
        QString padding;
    };
    static Look lookFor(int columns);
    // A4 in the look's orientation, 12 mm margins, the document named after the file
    // (else the title).
    static PrintLayout layout(const ReportData &data);
    // `pageRtl` and `pageLang` stand in where the meta names no direction or language.
    static QString html(const ReportData &data, bool pageRtl, const QString &pageLang);
    // The same from a report given up to it: each row is let go once written, so that a
    // year's rows and their document are not held twice over.
    static QString html(ReportData &&data, bool pageRtl, const QString &pageLang);
    // A cell as printed: money with the shop's digits and currency, qty trimmed, numbers
    // whole, percents with "%", empty values empty.
    static QString cellText(const ReportColumn &column, const QVariant &value, const ReportMeta &meta);
    // Each column's share of the width in percent (two decimals) by its type's weight.
    static QStringList columnWidths(const QList<ReportColumn> &columns);

private:
    static QString build(const ReportData &data, ReportRows *release, bool pageRtl, const QString &pageLang);
};
