#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// How a receipt's item table fits its paper with every word whole: each figure column as wide
// as the longest word of its heading and its widest figure, the name column the room the others
// leave. When that room cannot hold the names' longest word (or is too narrow to read), the
// names go on a row of their own across the table, over their figures, and the name heading
// over the figures' headings; when even the figures' headings cannot all stand whole side by
// side, the table's type steps down a pixel at a time.
class ItemTableFit
{
public:
    struct Column
    {
        QString heading;
        QStringList cells;    // the texts under the heading
        bool wraps = false;   // cells that wrap between words (the unit); figures never wrap
        bool isName = false;  // the product column
    };

    struct Plan
    {
        int fontPx = 0;
        bool namesOnOwnRow = false;
        QList<int> widths; // per column, in CSS pixels with the cell's padding; 0 for the name
    };

    // `widthPx` the table's width, `paddingPx` a cell's inner spacing left and right together.
    static Plan plan(const QList<Column> &columns, double widthPx, int fontPx, int paddingPx, bool rightToLeft);

    // The width of `text` in the print face at `fontPx`, on one line.
    static double textWidth(const QString &text, int fontPx, bool bold, bool rightToLeft);
    // The width of the widest word of `text`.
    static double widestWord(const QString &text, int fontPx, bool bold, bool rightToLeft);
};
