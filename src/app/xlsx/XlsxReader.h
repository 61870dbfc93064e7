#pragma once

#include "app/xlsx/XlsxTable.h"

#include <QByteArrayView>

#include <functional>

// Reads the first worksheet of an .xlsx file written by any spreadsheet program. The file
// is outside input: the archive is walked through its checked central directory, only the
// shared strings and the sheet are inflated (each at most `entryLimit` bytes), document type
// declarations are refused (no entity expansion) and columns past XFD are ignored. Every
// failure is an AppError whose message is a translatable key; nothing crashes.
class XlsxReader
{
public:
    static constexpr qint64 DefaultEntryLimit = 512LL * 1024 * 1024;

    // Whether a header's column is held (the columns a list knows).
    using ColumnFilter = std::function<bool(const QString &header)>;

    // Every row keeps only its filled cells; a row filled only elsewhere is kept empty. More
    // than a million filled rows, or more than forty million held cells, refuse the file.
    static XlsxTable read(QByteArrayView file, qint64 entryLimit = DefaultEntryLimit);
    // The same, holding only the columns whose header `keep` accepts.
    static XlsxTable read(QByteArrayView file, const ColumnFilter &keep, qint64 entryLimit = DefaultEntryLimit);

    // One slice of a sheet's rows, under its headers; `total` is the rows the sheet holds.
    using SliceReader =
        std::function<void(const QStringList &headers, const QList<XlsxRecord> &slice, qsizetype total)>;
    // The rows read() holds, never more than `sliceRows` at a time: the sheet is checked whole
    // first, holding none of its rows, so that a file read() refuses throws before the first
    // slice; then each pass reads it again, handing its rows on in order, slice by slice.
    // Returns the rows the sheet holds.
    static qsizetype readInSlices(QByteArrayView file, const ColumnFilter &keep, qsizetype sliceRows,
                                  const QList<SliceReader> &passes, qint64 entryLimit = DefaultEntryLimit);

    // The name of the first worksheet entry in plain text order ("xl/worksheets/<name>.xml"),
    // empty when there is none.
    static QString firstSheetName(const QStringList &entryNames);
};
