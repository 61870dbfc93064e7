#pragma once

#include "app/xlsx/XlsxColumn.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringView>
#include <QVariant>

#include <charconv>
#include <cstring>
#include <functional>
#include <vector>

// The sheetData of a worksheet written piece by piece: rows in order, cells in column order,
// each value converted and escaped straight into the output. The text goes to `sink` in
// pieces of a few hundred KiB, so a sheet of any length never sits in memory twice.
class XlsxSheetXml
{
public:
    using Sink = std::function<void(QByteArrayView piece)>;

    XlsxSheetXml(const QList<XlsxColumn> &columns, Sink sink);
    ~XlsxSheetXml();
    XlsxSheetXml(const XlsxSheetXml &) = delete;
    XlsxSheetXml &operator=(const XlsxSheetXml &) = delete;

    // Markup around the rows, passed through as it is.
    void raw(QByteArrayView markup);
    void beginRow();
    // A number cell, or none for a value that is not a finite number.
    void numberCell(int column, const QVariant &value, bool styled = false);
    // An inline-string cell, or none for a missing or empty value.
    void textCell(int column, const QVariant &value, bool styled = false);
    // By the column's type: numbers for the numeric types, text for every other.
    void cell(int column, const QVariant &value);
    void endRow();
    // Hands what is left to the sink.
    void flush();

    int rowCount() const { return m_row; }

    // The value as a finite number (numbers, booleans, numeric texts); false otherwise.
    static bool toNumber(const QVariant &value, double &out);
    // The text as UTF-8 with &, <, > and " escaped; characters XML cannot carry (control
    // characters other than tab and line breaks, unpaired surrogates, U+FFFE and U+FFFF)
    // are left out.
    static void appendEscaped(QByteArray &out, QStringView text);
    // The number in its shortest round-trip form ("0.1", "1e-7", "1e+21").
    static void appendNumber(QByteArray &out, double value);

private:
    // Room for `n` more bytes at the end of the buffer; `commit` then counts what was used.
    char *room(qsizetype n);
    void commit(char *end) { m_used = end - m_buffer.data(); }
    void put(const char *text, qsizetype n) { std::memcpy(room(n), text, size_t(n)), m_used += n; }
    void put(const QByteArray &text) { put(text.constData(), text.size()); }
    template <std::size_t N>
    void put(const char (&literal)[N])
    {
        put(literal, qsizetype(N - 1));
    }
    template <typename Integer>
    void putInteger(Integer value)
    {
        char *at = room(24);
        commit(std::to_chars(at, at + 24, value).ptr);
    }
    void openCell(int column, bool styled);
    // Writes the value's text; false when it has none.
    bool putText(const QVariant &value);

    QList<QByteArray> m_letters;
    QList<bool> m_numeric;
    Sink m_sink;
    std::vector<char> m_buffer;
    qsizetype m_used = 0;
    QByteArray m_rowText;
    int m_row = 0;
};
