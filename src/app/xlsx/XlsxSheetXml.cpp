/*
 * Turns rows of variant values into worksheet markup in one growing buffer and hands that buffer
 * to the sink. A value is converted or escaped right at the buffer's end: room() makes space, a
 * writer fills it, and commit() or put() moves m_used past it. beginRow() sets the row number that
 * openCell() puts into cell references, so cells belong between beginRow() and endRow(). endRow()
 * passes the text on once enough has gathered, and the caller finishes with flush() for the rest.
 */
#include "app/xlsx/XlsxSheetXml.h"

#include "app/core/Numbers.h"
#include "app/xlsx/XlsxCellRef.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr qsizetype FlushBytes = 256 * 1024;
// The longest text of a number: a qint64, or a double in its shortest form.
constexpr qsizetype NumberRoom = 64;

// The text of `value` at `p` (room for NumberRoom bytes); the end of what was written.
char *writeNumber(char *p, double value)
{
    const double magnitude = std::fabs(value);
    // The exponent forms and the words for infinities keep to the one formatter of numbers.
    if (!std::isfinite(value) || magnitude >= 1e21 || (magnitude < 1e-6 && value != 0.0)) {
        const QByteArray text = num::shortest(value).toLatin1();
        std::memcpy(p, text.constData(), size_t(text.size()));
        return p + text.size();
    }
    // std::to_chars would keep the sign of a negative zero and write "-0".
    if (value == 0.0) { // -0 too
        *p = '0';
        return p + 1;
    }
    // From 1e-6 up to 1e16 the shortest fixed form takes at most 25 characters (sign, "0.", five
    // zeros, 17 digits), well within NumberRoom.
    if (magnitude < 1e16)
        return std::to_chars(p, p + NumberRoom, value, std::chars_format::fixed).ptr;
    // Whole numbers this large: the shortest digits then zeros (123456789012345680000), not
    // every digit of the binary value (123456789012345683968), which is no shorter form.
    char digits[32];
    // 123456789012345680000 comes out as "1.2345678901234568e+20"; the code below takes the digits
    // and the exponent apart. The shortest form has at most 17 digits and the exponent is at least
    // 16 here, so no digit falls behind the decimal point and the point can be dropped.
    const char *const end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::scientific).ptr;
    const char *e = std::find(static_cast<const char *>(digits), end, 'e');
    int exponent = 0;
    // std::from_chars accepts a minus sign but no plus, so the plus is stepped over.
    std::from_chars(e + 1 + (e[1] == '+'), end, exponent);
    const char *d = digits;
    if (*d == '-')
        *p++ = *d++;
    int written = 0;
    for (; d < e; ++d)
        if (*d != '.')
            *p++ = *d, ++written;
    // A whole number has exponent + 1 digits, hence <=. In the example 17 digits are written and
    // the exponent is 20, so four zeros follow.
    for (; written <= exponent; ++written)
        *p++ = '0';
    return p;
}

// UTF-16 to UTF-8 at `p` (room for 6 bytes a unit), escaped, without what XML cannot carry.
char *writeEscaped(char *p, QStringView text)
{
    const qsizetype n = text.size();
    const char16_t *s = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c < 0x80) {
            // The `continue` in these cases goes on with the outer loop, past the plain copy
            // below. &quot; is the longest result for one unit and sets the 6 bytes a unit that
            // callers reserve.
            switch (c) {
            case u'&': std::memcpy(p, "&amp;", 5); p += 5; continue;
            case u'<': std::memcpy(p, "&lt;", 4); p += 4; continue;
            case u'>': std::memcpy(p, "&gt;", 4); p += 4; continue;
            case u'"': std::memcpy(p, "&quot;", 6); p += 6; continue;
            default: break;
            }
            if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
                continue;
            *p++ = char(c);
        } else if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isSurrogate(c)) {
            if (!QChar::isHighSurrogate(c) || i + 1 >= n || !QChar::isLowSurrogate(s[i + 1]))
                continue; // unpaired
            // ++i consumes the low half too. D83D DE00 becomes U+1F600 and is written as F0 9F 98
            // 80: four bytes for two units.
            const char32_t u = QChar::surrogateToUcs4(c, s[++i]);
            *p++ = char(0xF0 | (u >> 18));
            *p++ = char(0x80 | ((u >> 12) & 0x3F));
            *p++ = char(0x80 | ((u >> 6) & 0x3F));
            *p++ = char(0x80 | (u & 0x3F));
        } else if (c == 0xFFFE || c == 0xFFFF) {
            continue;
        } else {
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        }
    }
    return p;
}

} // namespace

XlsxSheetXml::XlsxSheetXml(const QList<XlsxColumn> &columns, Sink sink) : m_sink(std::move(sink))
{
    // Letters and types are worked out once for the columns, so that writing a cell only looks
    // them up.
    for (qsizetype i = 0; i < columns.size(); ++i) {
        m_letters.append(XlsxCellRef::columnLetters(int(i)).toLatin1());
        m_numeric.append(columns.at(i).isNumeric());
    }
    // Flushing waits for the end of a row, so the extra 64 KiB lets a row run past the threshold
    // without the buffer having to grow.
    m_buffer.resize(size_t(FlushBytes + 64 * 1024));
}

XlsxSheetXml::~XlsxSheetXml() = default;

// Does not move m_used itself. The pointer holds only until the next call, because growing may
// move the buffer; at least doubling it keeps such moves rare.
char *XlsxSheetXml::room(qsizetype n)
{
    if (m_used + n > qsizetype(m_buffer.size()))
        m_buffer.resize(size_t(qMax(m_used + n, qsizetype(m_buffer.size()) * 2)));
    return m_buffer.data() + m_used;
}

void XlsxSheetXml::raw(QByteArrayView markup) { put(markup.data(), markup.size()); }

void XlsxSheetXml::beginRow()
{
    ++m_row;
    m_rowText = QByteArray::number(m_row);
    put("<row r=\"");
    put(m_rowText);
    put("\">");
}

// Flushes between rows, never inside a cell: textCell() may set m_used back to where its cell
// began, and that text must still be in the buffer.
void XlsxSheetXml::endRow()
{
    put("</row>");
    if (m_used >= FlushBytes)
        flush();
}

void XlsxSheetXml::flush()
{
    if (m_used == 0)
        return;
    // The sink has to use or copy the bytes before it returns, as the next row overwrites them.
    m_sink(QByteArrayView(m_buffer.data(), m_used));
    m_used = 0;
}

// Leaves the tag open so that the caller can add its type attribute or close it. Style 1 is the
// second entry of cellXfs in the workbook's styles.
void XlsxSheetXml::openCell(int column, bool styled)
{
    put("<c r=\"");
    if (column < m_letters.size())
        put(m_letters.at(column));
    else
        put(XlsxCellRef::columnLetters(column).toLatin1());
    put(m_rowText);
    if (styled)
        put("\" s=\"1\"");
    else
        put("\"");
}

// Read `out` only after true: a NaN or an infinity is stored there before the last check refuses
// it.
bool XlsxSheetXml::toNumber(const QVariant &value, double &out)
{
    if (!value.isValid() || value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::Double:
        out = *static_cast<const double *>(value.constData());
        break;
    case QMetaType::LongLong:
        out = double(*static_cast<const qlonglong *>(value.constData()));
        break;
    case QMetaType::Bool:
        out = value.toBool() ? 1 : 0;
        break;
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return false;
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
    return std::isfinite(out);
}

void XlsxSheetXml::appendNumber(QByteArray &out, double value)
{
    char buffer[NumberRoom];
    out.append(buffer, writeNumber(buffer, value) - buffer);
}

// Grows to the worst case first, then cuts back to what was written: "a&b" reserves 18 bytes and
// keeps 7.
void XlsxSheetXml::appendEscaped(QByteArray &out, QStringView text)
{
    const qsizetype at = out.size();
    out.resize(at + text.size() * 6);
    out.truncate(writeEscaped(out.data() + at, text) - out.constData());
}

bool XlsxSheetXml::putText(const QVariant &value)
{
    const qsizetype before = m_used;
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QString &text = *static_cast<const QString *>(value.constData());
        commit(writeEscaped(room(text.size() * 6), text));
        break;
    }
    case QMetaType::LongLong:
        putInteger(*static_cast<const qlonglong *>(value.constData()));
        break;
    case QMetaType::Int:
        putInteger(*static_cast<const int *>(value.constData()));
        break;
    case QMetaType::Double:
        commit(writeNumber(room(NumberRoom), *static_cast<const double *>(value.constData())));
        break;
    case QMetaType::Float:
        commit(writeNumber(room(NumberRoom), double(*static_cast<const float *>(value.constData()))));
        break;
    case QMetaType::Bool:
        if (value.toBool())
            put("true");
        else
            put("false");
        break;
    default: {
        const QString text = value.toString();
        commit(writeEscaped(room(text.size() * 6), text));
    }
    }
    // Compares lengths rather than looking at the value, so a text made up only of characters that
    // writeEscaped() drops counts as empty too.
    return m_used > before;
}

void XlsxSheetXml::numberCell(int column, const QVariant &value, bool styled)
{
    double number = 0;
    if (!toNumber(value, number))
        return;
    openCell(column, styled);
    put("><v>");
    commit(writeNumber(room(NumberRoom), number));
    put("</v></c>");
}

void XlsxSheetXml::textCell(int column, const QVariant &value, bool styled)
{
    if (!value.isValid() || value.isNull())
        return;
    // An offset, not a pointer, since room() may move the buffer. Going back to it removes the
    // opened cell.
    const qsizetype mark = m_used;
    openCell(column, styled);
    // An inline string sits in the cell itself, so the workbook needs no shared strings part;
    // xml:space keeps leading and trailing spaces.
    put(" t=\"inlineStr\"><is><t xml:space=\"preserve\">");
    if (!putText(value)) {
        m_used = mark; // nothing a cell could show
        return;
    }
    put("</t></is></c>");
}

void XlsxSheetXml::cell(int column, const QVariant &value)
{
    // A column beyond the list given to the constructor is written as text.
    if (column < m_numeric.size() && m_numeric.at(column))
        numberCell(column, value);
    else
        textCell(column, value);
}
