#pragma once

#include "app/xlsx/XlsxListSheet.h"
#include "app/xlsx/XlsxReportSheet.h"

#include <QByteArray>
#include <QString>

// Builds a one-sheet Office Open XML workbook in memory, its six parts stored (not
// compressed) in a ZIP archive, so any spreadsheet program and any ZIP tool opens it.
// Numbers are written in their shortest round-trip form, every other value as an inline
// string; empty values write no cell. Writing cannot fail for well-formed input.
class XlsxWriter
{
public:
    static QByteArray buildXlsx(const XlsxListSheet &sheet);
    static QByteArray buildReportXlsx(const XlsxReportSheet &sheet);

    // The sheet's name from a title: \ / ? * [ ] : each become a space, trimmed, at most 31
    // characters; "Report" when nothing is left.
    static QString sheetName(const QString &title);
};
