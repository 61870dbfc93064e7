#pragma once

#include "app/reports/xlsx/XlsxColumn.h"

#include <QByteArray>
#include <QList>
#include <QVariant>

// The sheetData of a worksheet written piece by piece: rows in order, cells in column order,
// values converted and escaped once.
class XlsxSheetXml
{
public:
    explicit XlsxSheetXml(int columns, qsizetype expectedBytes = 0);

    void beginRow();
    // A number cell, or none for a value that is not a finite number.
    void numberCell(int column, const QVariant &value, bool styled = false);
    // An inline-string cell, or none for a missing or empty value.
    void textCell(int column, const QVariant &value, bool styled = false);
    void cell(int column, const XlsxColumn &type, const QVariant &value, bool styled = false);
    void endRow();

    int rowCount() const { return m_row; }
    const QByteArray &xml() const { return m_xml; }

    // The value as a finite number (numbers, booleans, numeric texts); false otherwise.
    static bool toNumber(const QVariant &value, double &out);
    // The value as text: numbers in their shortest form, characters XML cannot carry dropped.
    static QString toText(const QVariant &value);
    static void appendEscaped(QByteArray &out, const QString &text);

private:
    void openCell(int column, bool styled);

    QList<QByteArray> m_letters;
    QByteArray m_xml;
    QByteArray m_rowText;
    int m_row = 0;
};
