#pragma once

#include <QString>
#include <QStringView>

// Cell references of a sheet: columns as letters (A = 0 ... Z = 25, AA = 26 ...), rows from 1.
class XlsxCellRef
{
public:
    // The largest column a sheet can hold (XFD).
    static constexpr int MaxColumn = 16383;

    static QString columnLetters(int column);
    static QString reference(int column, int row) { return columnLetters(column) + QString::number(row); }
    // The column of a reference such as "AB12" (its leading letters), or -1 when it has no
    // letters or names a column past XFD.
    static int columnOf(QStringView reference);
};
