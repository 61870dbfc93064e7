#pragma once

#include "app/xlsx/XlsxColumn.h"

#include <QList>
#include <QString>
#include <QVariantMap>

// A report written as a workbook: a merged, centred title (and subtitle), the headers, the
// rows and an optional totals row.
struct XlsxReportSheet
{
    QString title;
    QString subtitle;
    QList<XlsxColumn> columns;
    QList<QVariantMap> rows;
    QVariantMap totals; // keyed by field
    QString totalsLabel = QStringLiteral("Total");
    bool rtl = false;
};
