#pragma once

#include "app/reports/xlsx/XlsxColumn.h"

#include <QList>
#include <QString>
#include <QVariantMap>

// A list written as a workbook: a bold, frozen header row and one row per record.
struct XlsxListSheet
{
    QList<XlsxColumn> columns;
    QList<QVariantMap> rows; // keyed by field
    QString sheetTitle = QStringLiteral("Sheet1");
    bool rtl = false;
};
