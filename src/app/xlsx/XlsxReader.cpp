#include "app/xlsx/XlsxReader.h"

#include "app/archive/ZipDirectory.h"
#include "app/archive/ZipEntryStream.h"
#include "app/core/AppError.h"
#include "app/core/Numbers.h"
#include "app/i18n/ErrorWithValues.h"
#include "app/i18n/Translator.h"
#include "app/xlsx/XlsxCellRef.h"
#include "app/xlsx/ZipEntryDevice.h"

#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace {

[[noreturn]] void fail(const char *key, const QString &code)
{
    throw AppError(QString::fromUtf8(key), code);
}

[[noreturn]] void unreadablePart()
{
    fail(tr_key("This .xlsx file is damaged (its sheet cannot be read)."), QStringLiteral("XLSX_BAD_XML"));
}

// The archive's failures in the words of a spreadsheet file.
[[noreturn]] void rethrowForWorkbook(const AppError &error)
{
    const QString &code = error.code();
    if (code == QLatin1String("ARCHIVE_NO_END_RECORD"))
        fail(tr_key("Not a valid .xlsx file (no ZIP end record)."), QStringLiteral("XLSX_NOT_ZIP"));
    if (code == QLatin1String("ARCHIVE_BAD_OFFSET"))
        fail(tr_key("This .xlsx file is damaged (an offset or size points outside the file)."),
             QStringLiteral("XLSX_BAD_OFFSET"));
    if (code == QLatin1String("ARCHIVE_METHOD"))
        fail(tr_key("This .xlsx file uses a compression method that cannot be read."), QStringLiteral("XLSX_METHOD"));
    if (code == QLatin1String("ARCHIVE_ENCRYPTED"))
        fail(tr_key("This .xlsx file is encrypted and cannot be read."), QStringLiteral("XLSX_ENCRYPTED"));
    if (code == QLatin1String("ARCHIVE_TOO_LARGE"))
        fail(tr_key("This .xlsx file holds a part that is too large to import."), QStringLiteral("XLSX_TOO_LARGE"));
    if (code == QLatin1String("ARCHIVE_INFLATE"))
        fail(tr_key("This file is compressed and cannot be read on this platform. Re-save it as an uncompressed .xlsx "
                    "or use the desktop app."),
             QStringLiteral("XLSX_INFLATE"));
    fail(tr_key("This .xlsx file is damaged (invalid compressed data)."), QStringLiteral("XLSX_DAMAGED"));
}

// What the common spreadsheet programs let a cell hold. A longer text refuses the file before
// anything is imported: such a name or note can only be a crafted file, and it would slow
// every screen that shows it.
constexpr qsizetype MaxCellCharacters = 32767;
// The XML a cell of that size can take at most (every character a numeric entity): a cell
// with more text bytes is refused from the compressed stream, before the part is inflated
// whole, so a small file cannot make the reader hold gigabytes.
constexpr qint64 MaxCellTextBytes = MaxCellCharacters * 10;
// A tag longer than this is no tag a spreadsheet writes.
constexpr qsizetype MaxTagBytes = 1 << 20;

[[noreturn]] void refuseLongCell(qint64 row, const QString &column)
{
    throw errorWithValues(
        tr_key("Row {row}, column {column} of the sheet holds more than 32,767 characters, more than a "
               "spreadsheet cell can hold. Nothing was imported."),
        {{"row", row}, {"column", column}}, QStringLiteral("XLSX_CELL_TOO_LONG"));
}

[[noreturn]] void refuseLargePart()
{
    fail(tr_key("This .xlsx file holds a part that is too large to import."), QStringLiteral("XLSX_TOO_LARGE"));
}

// Where the first cell (`c` of a sheet, `si` of the shared strings) with more text than a
// cell may take stands: its position among those elements, and in a sheet its reference
// and row. Read from the entry's stream in small pieces, the text never held.
struct LongCell
{
    qint64 index = -1; // -1: none
    QString reference;
    qint64 row = 0;
    bool pastLastRow = false; // a row past the last one a sheet can have
};

// The rows a sheet of the format can have.
constexpr qint64 MaxSheetRows = 1048576;

QByteArrayView localName(QByteArrayView name)
{
    const qsizetype colon = name.indexOf(':');
    return colon < 0 ? name : name.sliced(colon + 1);
}

QByteArray attribute(QByteArrayView tag, QByteArrayView name)
{
    for (qsizetype at = tag.indexOf(name); at > 0; at = tag.indexOf(name, at + 1)) {
        const qsizetype quote = at + name.size() + 1;
        if (!QChar::isSpace(uchar(tag.at(at - 1))) || quote >= tag.size() || tag.at(quote - 1) != '=')
            continue;
        const char mark = tag.at(quote);
        const qsizetype end = tag.indexOf(mark, quote + 1);
        if ((mark == '"' || mark == '\'') && end > quote)
            return tag.sliced(quote + 1, end - quote - 1).toByteArray();
    }
    return {};
}

LongCell findLongCell(QByteArrayView archive, const ZipEntryInfo &entry, qint64 limit, QByteArrayView cellName)
{
    ZipEntryStream stream(archive, entry, limit);
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    QByteArray tag;
    bool inTag = false;
    bool inCell = false;
    qint64 textBytes = 0;
    LongCell cell;
    qint64 row = 0;
    qint64 column = -1;
    const auto handleTag = [&] {
        if (tag.startsWith('?') || tag.startsWith('!'))
            return;
        const bool closing = tag.startsWith('/');
        QByteArrayView name(tag);
        if (closing)
            name = name.sliced(1);
        qsizetype end = 0;
        while (end < name.size() && !QChar::isSpace(uchar(name.at(end))) && name.at(end) != '/')
            ++end;
        const QByteArrayView local = localName(name.first(end));
        if (closing) {
            if (local == cellName)
                inCell = false;
            return;
        }
        if (local == "row") {
            bool ok = false;
            const qint64 r = attribute(tag, "r").toLongLong(&ok);
            row = ok && r > 0 ? r : row + 1;
            column = -1;
            if (row > MaxSheetRows)
                cell.pastLastRow = true;
        } else if (local == cellName) {
            ++cell.index;
            const QString reference = QString::fromLatin1(attribute(tag, "r"));
            const int named = reference.isEmpty() ? -1 : XlsxCellRef::columnOf(reference);
            column = named >= 0 ? named : column + 1;
            cell.reference = XlsxCellRef::columnLetters(int(qMin<qint64>(column, XlsxCellRef::MaxColumn)));
            inCell = !tag.endsWith('/');
            textBytes = 0;
        }
    };
    for (qint64 read; (read = stream.read(buffer.data(), buffer.size())) > 0;) {
        for (qint64 i = 0; i < read; ++i) {
            const char c = buffer.at(i);
            if (inTag) {
                if (c == '>') {
                    inTag = false;
                    handleTag();
                    tag.clear();
                    if (cell.pastLastRow)
                        return cell;
                } else if (tag.size() < MaxTagBytes) {
                    tag.append(c);
                } else if (inCell) {
                    cell.row = row;
                    return cell; // a cell's text hidden in a "tag" (a CDATA section) of that size
                } else {
                    refuseLargePart();
                }
            } else if (c == '<') {
                inTag = true;
            } else if (inCell && ++textBytes > MaxCellTextBytes) {
                cell.row = row;
                return cell;
            }
        }
    }
    return {};
}

void refuseDtd(const QXmlStreamReader &xml)
{
    if (xml.tokenType() == QXmlStreamReader::DTD || xml.tokenType() == QXmlStreamReader::EntityReference)
        unreadablePart();
}

void finish(const QXmlStreamReader &xml)
{
    if (xml.hasError())
        unreadablePart();
}

// The text of every `t` inside the current element (an `si` or an inline-string cell).
QString textsInside(QXmlStreamReader &xml)
{
    QString text;
    int depth = 1;
    bool inT = false;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            inT = xml.name() == QLatin1String("t");
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            inT = false;
            break;
        case QXmlStreamReader::Characters:
            if (inT)
                text += xml.text();
            break;
        default:
            refuseDtd(xml);
        }
    }
    return text;
}

// The shared strings; `tooLong` receives the positions of those longer than a cell may hold
// (kept empty in the list), so that the cell using one is named.
QStringList sharedStrings(ZipEntryDevice &part, QSet<qint64> &tooLong)
{
    QStringList strings;
    QXmlStreamReader xml(&part);
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        refuseDtd(xml);
        if (token == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si")) {
            QString text = textsInside(xml);
            if (text.size() > MaxCellCharacters) {
                tooLong.insert(strings.size());
                text.clear();
            }
            strings.append(text);
        }
    }
    part.rethrow();
    finish(xml);
    return strings;
}

QVariant plainValue(const QString &text)
{
    if (text.isEmpty())
        return QString();
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (ok && std::isfinite(number))
        return number;
    return text;
}

// The value of the cell element the reader stands on; reads up to its end. `sharedIndex`
// receives the shared string's position for a shared-string cell, else -1.
QVariant cellValue(QXmlStreamReader &xml, const QStringList &strings, qint64 &sharedIndex)
{
    sharedIndex = -1;
    const QStringView type = xml.attributes().value(QLatin1String("t"));
    if (type == QLatin1String("inlineStr"))
        return textsInside(xml);
    QString v;
    bool seenV = false;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (!seenV && xml.name() == QLatin1String("v")) {
                seenV = true;
                v = xml.readElementText(QXmlStreamReader::SkipChildElements);
                --depth;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            refuseDtd(xml);
        }
    }
    if (type == QLatin1String("s")) {
        bool ok = false;
        const qlonglong index = v.trimmed().toLongLong(&ok);
        if (!ok || index < 0)
            return QString();
        sharedIndex = index;
        return index < strings.size() ? strings.at(index) : QString();
    }
    return plainValue(v);
}

QString headerText(const QVariant &value)
{
    return value.typeId() == QMetaType::Double ? num::shortest(value.toDouble()) : value.toString().trimmed();
}

bool emptyCell(const QVariant &value)
{
    return value.typeId() != QMetaType::Double && value.toString().isEmpty();
}

// What one import may hold: the rows a sheet of the format can have (past a catalogue of a
// million products), and the cells held for the list's columns. A sheet past them is refused
// before it can take the memory of the till's process.
constexpr qsizetype MaxRows = 1000000;
constexpr qsizetype MaxCells = 40000000;

[[noreturn]] void refuseTooManyRows()
{
    throw errorWithValues(
        tr_key("The sheet has more than {count} rows, more than one import can take. Split it into smaller files. "
               "Nothing was imported."),
        {{"count", QStringLiteral("1,000,000")}}, QStringLiteral("XLSX_TOO_MANY_ROWS"));
}

[[noreturn]] void refuseTooManyCells()
{
    throw errorWithValues(
        tr_key("The sheet holds more than {count} filled cells, more than one import can take. Split it into smaller "
               "files. Nothing was imported."),
        {{"count", QStringLiteral("40,000,000")}}, QStringLiteral("XLSX_TOO_MANY_CELLS"));
}

// Where the rows of a sheet go as they are read: the headers once, after the first row, then
// each row that is not wholly empty. A row is handed over to be taken (moved from).
struct RowSink
{
    std::function<void(const QStringList &headers)> headers;
    std::function<void(XlsxRecord &record)> row; // none: the rows are only checked
};

// `tooLong`: the shared strings longer than a cell may hold; a cell using one is refused.
// `keep`: the headers whose columns are held (every non-empty one when not given); a row
// holds only its filled cells of those columns. Returns the rows handed on.
qsizetype sheetRows(ZipEntryDevice &part, const QStringList &strings, const QSet<qint64> &tooLong,
                    const XlsxReader::ColumnFilter &keep, const RowSink &sink)
{
    QXmlStreamReader xml(&part);
    QStringList headers;
    bool headerRead = false;
    int previousRow = 0;
    QList<QVariant> headerCells;
    std::vector<std::pair<int, QVariant>> cells; // the row's filled cells: held column, value
    std::vector<int> held;                       // by sheet column: its header's place, or -1
    bool filled = false; // the row has a filled cell in any column
    qsizetype rowCount = 0;
    qsizetype cellCount = 0;
    int rowNumber = 0;
    int lastColumn = -1;
    XlsxRecord record;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        refuseDtd(xml);
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("row")) {
                bool ok = false;
                const int r = xml.attributes().value(QLatin1String("r")).toInt(&ok);
                rowNumber = ok && r > 0 ? r : previousRow + 1;
                cells.clear();
                filled = false;
                lastColumn = -1;
            } else if (xml.name() == QLatin1String("c")) {
                const QStringView ref = xml.attributes().value(QLatin1String("r"));
                // A cell without a reference follows the one before it; one whose reference
                // names no column a sheet can have (past XFD) is left out.
                const int column = ref.isEmpty() ? lastColumn + 1 : XlsxCellRef::columnOf(ref);
                qint64 sharedIndex = -1;
                const QVariant value = cellValue(xml, strings, sharedIndex);
                if (column < 0 || column > XlsxCellRef::MaxColumn)
                    continue;
                if ((sharedIndex >= 0 && tooLong.contains(sharedIndex))
                    || (value.typeId() == QMetaType::QString && value.toString().size() > MaxCellCharacters))
                    refuseLongCell(rowNumber, XlsxCellRef::columnLetters(column));
                lastColumn = column;
                if (!headerRead) {
                    // the header row may use every column
                    if (headerCells.size() <= column)
                        headerCells.resize(column + 1, QString());
                    headerCells[column] = value;
                } else if (!emptyCell(value)) {
                    filled = true;
                    if (column < int(held.size()) && held[size_t(column)] >= 0)
                        cells.emplace_back(column, value);
                }
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("row")) {
            previousRow = rowNumber;
            if (!headerRead) {
                headerRead = true;
                held.assign(size_t(headerCells.size()), -1);
                for (qsizetype i = 0; i < headerCells.size(); ++i) {
                    const QString header = headerText(headerCells.at(i));
                    headers.append(header);
                    if (!header.isEmpty() && (!keep || keep(header)))
                        held[size_t(i)] = int(i);
                }
                headerCells.clear();
                if (sink.headers)
                    sink.headers(headers);
                continue;
            }
            // A row filled only outside the list's columns still counts (the import reports it).
            if (!filled)
                continue;
            if (rowCount == MaxRows)
                refuseTooManyRows();
            ++rowCount;
            cellCount += qsizetype(cells.size());
            if (cellCount > MaxCells)
                refuseTooManyCells();
            if (!sink.row)
                continue;
            record.rowNumber = rowNumber;
            record.values.clear();
            for (auto &[column, value] : cells)
                record.values.insert(headers.at(column), std::move(value));
            sink.row(record);
        }
    }
    part.rethrow();
    finish(xml);
    return rowCount;
}

// The first sheet of a workbook with its shared strings, checked for what would refuse it
// before a cell is held: its entry, the rows past the last a sheet can have, and a cell or a
// shared string longer than a cell may hold.
class CheckedSheet
{
public:
    CheckedSheet(QByteArrayView file, const XlsxReader::ColumnFilter &keep, qint64 entryLimit)
        : m_file(file), m_archive(file), m_keep(keep), m_limit(entryLimit)
    {
        QStringList names;
        for (const ZipEntryInfo &entry : m_archive.entries())
            names.append(entry.name);
        const QString sheet = XlsxReader::firstSheetName(names);
        if (sheet.isEmpty())
            fail(tr_key("Workbook has no worksheets."), QStringLiteral("XLSX_NO_SHEET"));
        m_sheet = m_archive.find(sheet);
        const LongCell inSheet = findLongCell(file, *m_sheet, entryLimit, "c");
        if (inSheet.pastLastRow) // counted from the compressed stream, before anything is held
            refuseTooManyRows();
        if (inSheet.index >= 0)
            refuseLongCell(inSheet.row, inSheet.reference);
        if (const ZipEntryInfo *shared = m_archive.find(QStringLiteral("xl/sharedStrings.xml"))) {
            const LongCell inStrings = findLongCell(file, *shared, entryLimit, "si");
            if (inStrings.index >= 0) {
                // The sheet is small enough to read: it names the cell that uses the string.
                m_tooLong.insert(inStrings.index);
                rows({});
                refuseLargePart(); // no cell uses it
            }
            ZipEntryDevice stringsPart(file, *shared, entryLimit);
            m_strings = sharedStrings(stringsPart, m_tooLong);
        }
    }

    // One read of the sheet's rows into `sink`; the rows it holds.
    qsizetype rows(const RowSink &sink) const
    {
        ZipEntryDevice sheetPart(m_file, *m_sheet, m_limit);
        return sheetRows(sheetPart, m_strings, m_tooLong, m_keep, sink);
    }

private:
    QByteArrayView m_file;
    ZipDirectory m_archive;
    const XlsxReader::ColumnFilter &m_keep;
    qint64 m_limit;
    const ZipEntryInfo *m_sheet = nullptr;
    QStringList m_strings;
    QSet<qint64> m_tooLong;
};

// The archive's and the parts' failures as the reader's own.
template <class Read>
auto readingWorkbook(Read &&read) -> decltype(read())
{
    try {
        return read();
    } catch (const AppError &error) {
        if (error.code().startsWith(QLatin1String("XLSX_")))
            throw;
        rethrowForWorkbook(error);
    }
}

} // namespace

QString XlsxReader::firstSheetName(const QStringList &entryNames)
{
    static const QString prefix = QStringLiteral("xl/worksheets/");
    QString first;
    for (const QString &name : entryNames) {
        if (!name.startsWith(prefix) || !name.endsWith(QLatin1String(".xml")))
            continue;
        const QStringView rest = QStringView(name).mid(prefix.size());
        if (rest.contains(u'/') || rest.size() <= 4)
            continue;
        if (first.isEmpty() || name < first)
            first = name;
    }
    return first;
}

XlsxTable XlsxReader::read(QByteArrayView file, qint64 entryLimit)
{
    return read(file, {}, entryLimit);
}

XlsxTable XlsxReader::read(QByteArrayView file, const ColumnFilter &keep, qint64 entryLimit)
{
    return readingWorkbook([&] {
        XlsxTable table;
        const CheckedSheet sheet(file, keep, entryLimit);
        sheet.rows({[&table](const QStringList &headers) { table.headers = headers; },
                    [&table](XlsxRecord &record) { table.records.append(std::move(record)); }});
        return table;
    });
}

qsizetype XlsxReader::readInSlices(QByteArrayView file, const ColumnFilter &keep, qsizetype sliceRows,
                                   const QList<SliceReader> &passes, qint64 entryLimit)
{
    return readingWorkbook([&] {
        const CheckedSheet sheet(file, keep, entryLimit);
        // Checked whole first, holding no row: what would refuse the file refuses it here.
        const qsizetype total = sheet.rows({});
        for (const SliceReader &pass : passes) {
            QStringList headers;
            QList<XlsxRecord> slice;
            slice.reserve(sliceRows);
            const auto handOn = [&] {
                pass(headers, slice, total);
                slice.clear();
            };
            sheet.rows({[&headers](const QStringList &read) { headers = read; },
                        [&](XlsxRecord &record) {
                            slice.append(std::move(record));
                            if (slice.size() >= sliceRows)
                                handOn();
                        }});
            if (!slice.isEmpty())
                handOn();
        }
        return total;
    });
}
