#pragma once

#include "app/xlsx/XlsxColumn.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

// A list written as a workbook: a bold, frozen header row and one row per record.
struct XlsxListSheet
{
    QList<XlsxColumn> columns;
    QList<QVariantMap> rows; // keyed by field
    // Large lists skip the maps: `rowCount` rows whose cells `cellAt` gives (used when set).
    qsizetype rowCount = 0;
    std::function<QVariant(qsizetype row, int column)> cellAt;
    QString sheetTitle = QStringLiteral("Sheet1");
    bool rtl = false;
};
