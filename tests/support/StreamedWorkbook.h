#pragma once

#include "app/archive/ZipWriter.h"

#include <QByteArray>
#include <QIODevice>

// Large workbooks written a row at a time into a device (a file, a buffer), never held as a
// sheet: for the tests and benchmarks of what an import of a long sheet holds.
namespace StreamedWorkbook {

inline QByteArray columnLetters(int column)
{
    QByteArray letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(char('A' + (c - 1) % 26));
    return letters;
}

inline QByteArray textCell(int column, int row, const QByteArray &text)
{
    return "<c r=\"" + columnLetters(column) + QByteArray::number(row) + "\" t=\"inlineStr\"><is><t>" + text +
           "</t></is></c>";
}

inline QByteArray numberCell(int column, int row, qint64 value)
{
    return "<c r=\"" + columnLetters(column) + QByteArray::number(row) + "\"><v>" + QByteArray::number(value) +
           "</v></c>";
}

inline QByteArray sharedCell(int column, int row, int index)
{
    return "<c r=\"" + columnLetters(column) + QByteArray::number(row) + "\" t=\"s\"><v>" + QByteArray::number(index) +
           "</v></c>";
}

// The shared strings entry of these texts.
inline QByteArray sharedStrings(const QList<QByteArray> &texts)
{
    QByteArray entry =
        "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    for (const QByteArray &text : texts)
        entry += "<si><t>" + text + "</t></si>";
    return entry + "</sst>";
}

// The 21 column titles of a product sheet, in English.
inline const QList<QByteArray> &productHeaders()
{
    static const QList<QByteArray> headers{"Name",
                                           "SKU",
                                           "Barcode",
                                           "Description",
                                           "Category",
                                           "Unit",
                                           "Tax Rate",
                                           "Brand",
                                           "Warranty",
                                           "Cost Price",
                                           "Sale Price",
                                           "Wholesale Price",
                                           "price_includes_tax",
                                           "Min Stock Level",
                                           "Allow Stock",
                                           "Opening Stock",
                                           "Allow Expiry",
                                           "Expire After Value",
                                           "Expire After Type",
                                           "Min Expiry Level",
                                           "Is Active"};
    return headers;
}

inline QByteArray productHeaderRow()
{
    QByteArray cells;
    for (int c = 0; c < productHeaders().size(); ++c)
        cells += textCell(c, 1, productHeaders().at(c));
    return cells;
}

// Row n of a dense product sheet: 21 one-digit cells, the most rows a file of its size holds.
inline QByteArray denseProductRow(int n)
{
    if (n == 1)
        return productHeaderRow();
    QByteArray cells;
    for (int c = 0; c < productHeaders().size(); ++c)
        cells += numberCell(c, n, (n + c) % 10);
    return cells;
}

// A workbook of `rows` rows under a header row: `row(n)` gives the cells of sheet row n (the
// header is row 1, the last row `rows + 1`); `shared` is the shared strings entry, if any.
// `numbered`: each row names its number (a row without one follows the row before it).
template <class Row> void write(QIODevice *device, int rows, const QByteArray &shared, Row row, bool numbered = true)
{
    ZipWriter zip(device);
    zip.add(QStringLiteral("[Content_Types].xml"), QByteArray("<Types/>"));
    if (!shared.isEmpty())
        zip.add(QStringLiteral("xl/sharedStrings.xml"), shared);
    zip.beginEntry(QStringLiteral("xl/worksheets/sheet1.xml"));
    zip.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
              "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>");
    QByteArray piece;
    for (int n = 1; n <= rows + 1; ++n) {
        piece += (numbered ? "<row r=\"" + QByteArray::number(n) + "\">" : QByteArray("<row>")) + row(n) + "</row>";
        if (piece.size() > (1 << 20)) {
            zip.write(piece);
            piece.clear();
        }
    }
    zip.write(piece);
    zip.write("</sheetData></worksheet>");
    zip.endEntry();
    zip.finish();
}

} // namespace StreamedWorkbook
