#pragma once

#include <QList>
#include <QStringList>
#include <QVariantMap>

// One row of a read sheet under its headers: each non-empty header to its filled cell (a text
// or a number; a header whose cell is empty is absent), with the sheet's own row number.
struct XlsxRecord
{
    int rowNumber = 0;
    QVariantMap values;
};

// The first sheet of a workbook as a table: the first row's texts as headers, then every
// row that is not wholly empty.
struct XlsxTable
{
    QStringList headers;
    QList<XlsxRecord> records;
};
