#pragma once

#include "app/xlsx/XlsxTable.h"

#include <QStringList>
#include <QVariantList>

// A read sheet written out by hand: headers, then rows of cells numbered from 2.
inline XlsxTable sheetOf(const QStringList &headers, const QList<QVariantList> &rows)
{
    XlsxTable table;
    table.headers = headers;
    int number = 1;
    for (const QVariantList &cells : rows) {
        XlsxRecord record;
        record.rowNumber = ++number;
        for (int i = 0; i < headers.size(); ++i)
            record.values.insert(headers.at(i), i < cells.size() ? cells.at(i) : QVariant(QString()));
        table.records.append(record);
    }
    return table;
}
