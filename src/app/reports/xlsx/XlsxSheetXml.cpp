/*
 * Builds the rows of a worksheet in one growing byte buffer. The caller brackets the cells of a
 * row with beginRow() and endRow(), and each cell takes its row number from the text beginRow()
 * left behind. A value first goes through toNumber() or toText(); one that converts to nothing
 * writes no cell, so a row may have gaps, which the explicit cell references account for. The
 * order of calls and of columns is left to the caller.
 */
#include "app/reports/xlsx/XlsxSheetXml.h"

#include "app/core/Numbers.h"
#include "app/reports/xlsx/XlsxCellRef.h"

#include <cmath>

XlsxSheetXml::XlsxSheetXml(int columns, qsizetype expectedBytes)
{
    // The letters are worked out once per column here, since openCell() needs them again for each
    // cell it writes.
    for (int i = 0; i < columns; ++i)
        m_letters.append(XlsxCellRef::columnLetters(i).toLatin1());
    m_xml.reserve(expectedBytes);
}

void XlsxSheetXml::beginRow()
{
    // Raised before use, so the first row is numbered 1 and rowCount() equals the rows begun so
    // far.
    ++m_row;
    m_rowText = QByteArray::number(m_row);
    m_xml += "<row r=\"";
    m_xml += m_rowText;
    m_xml += "\">";
}

void XlsxSheetXml::endRow() { m_xml += "</row>"; }

void XlsxSheetXml::openCell(int column, bool styled)
{
    m_xml += "<c r=\"";
    // A column beyond the count given to the constructor still gets its letters, computed on the
    // spot.
    m_xml += column < m_letters.size() ? m_letters.at(column) : XlsxCellRef::columnLetters(column).toLatin1();
    m_xml += m_rowText;
    // The tag stays open: numberCell() closes it at once, while textCell() adds its type attribute
    // first.
    m_xml += styled ? "\" s=\"1\"" : "\"";
}

bool XlsxSheetXml::toNumber(const QVariant &value, double &out)
{
    if (!value.isValid() || value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::Bool:
        out = value.toBool() ? 1 : 0;
        break;
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return false;
        // NaN is passed as the fallback so that unreadable text fails the finite test at the end
        // instead of passing as 0.
        out = num::fromText(text, std::nan(""));
        break;
    }
    default: {
        bool ok = false;
        out = value.toDouble(&ok);
        if (!ok)
            return false;
    }
    }
    // On false, out may already hold a NaN or an infinity, so it is to be read only after true.
    return std::isfinite(out);
}

QString XlsxSheetXml::toText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    QString text;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        text = num::shortest(value.toDouble());
        break;
    case QMetaType::Bool:
        text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        break;
    default:
        text = value.toString();
    }
    // Control characters other than tab and line breaks (and unpaired surrogates) make the
    // part unreadable to every spreadsheet program: they are left out.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const bool pairedHigh = QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        if (pairedHigh) {
            ++i;
            continue;
        }
        if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || QChar::isSurrogate(c) || c == 0xFFFE ||
            c == 0xFFFF) {
            text.remove(i, 1);
            // The next character has moved into position i, so the index steps back to have it
            // examined as well.
            --i;
        }
    }
    return text;
}

void XlsxSheetXml::appendEscaped(QByteArray &out, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    qsizetype from = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char *entity = nullptr;
        switch (utf8.at(i)) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '"': entity = "&quot;"; break;
        default: continue;
        }
        // Copies the plain run before the special character. For "a&b" this appends "a", then
        // "&amp;", from becomes 2, and the append after the loop brings "b".
        out.append(utf8.constData() + from, i - from);
        out += entity;
        from = i + 1;
    }
    out.append(utf8.constData() + from, utf8.size() - from);
}

void XlsxSheetXml::numberCell(int column, const QVariant &value, bool styled)
{
    double number = 0;
    if (!toNumber(value, number))
        return;
    openCell(column, styled);
    m_xml += "><v>";
    m_xml += num::shortest(number).toLatin1();
    m_xml += "</v></c>";
}

void XlsxSheetXml::textCell(int column, const QVariant &value, bool styled)
{
    const QString text = toText(value);
    if (text.isEmpty())
        return;
    openCell(column, styled);
    m_xml += " t=\"inlineStr\"><is><t xml:space=\"preserve\">";
    appendEscaped(m_xml, text);
    m_xml += "</t></is></c>";
}

void XlsxSheetXml::cell(int column, const XlsxColumn &type, const QVariant &value, bool styled)
{
    if (type.isNumeric())
        numberCell(column, value, styled);
    else
        textCell(column, value, styled);
}
