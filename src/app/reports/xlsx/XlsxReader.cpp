/*
 * Turns the bytes of an .xlsx file into headers and records. read() opens the ZIP, picks one
 * worksheet, loads the shared strings first because cells refer to them by index, then streams the
 * sheet's XML once, row by row. The first row element gives the headers and fixes how many columns
 * later rows keep. An AppError whose code does not start with XLSX_ is reworded for a workbook
 * before it leaves read().
 */
#include "app/reports/xlsx/XlsxReader.h"

#include "app/archive/ZipDirectory.h"
#include "app/core/AppError.h"
#include "app/core/Numbers.h"
#include "app/i18n/Translator.h"
#include "app/reports/xlsx/XlsxCellRef.h"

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

// Document types and unresolved entity references end the import, so no cell text depends on
// entities declared in the file. The loops call this for tokens they do not handle themselves.
void refuseDtd(const QXmlStreamReader &xml)
{
    if (xml.tokenType() == QXmlStreamReader::DTD || xml.tokenType() == QXmlStreamReader::EntityReference)
        unreadablePart();
}

// atEnd() is also true after a parse error, so the loops stop the same way for a complete part and
// a broken one. Without this check a truncated sheet would pass as a shorter one.
void finish(const QXmlStreamReader &xml)
{
    if (xml.hasError())
        unreadablePart();
}

// The text of every `t` inside the current element (an `si` or an inline-string cell).
QString textsInside(QXmlStreamReader &xml)
{
    QString text;
    // Starts at 1 for the element the reader already stands on; its end tag brings the depth to 0.
    // Rich text is joined: runs holding "Ab" and "c" give "Abc", and whitespace between the runs
    // is skipped.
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

QStringList sharedStrings(const QByteArray &bytes)
{
    QStringList strings;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        refuseDtd(xml);
        // Each si adds one entry, even an empty one, because cells address this list by position.
        if (token == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
            strings.append(textsInside(xml));
    }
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

// The value of the cell element the reader stands on; reads up to its end.
QVariant cellValue(QXmlStreamReader &xml, const QStringList &strings)
{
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
                // readElementText has already consumed the end tag of v, so the level added above
                // is taken back here. Otherwise the loop would run on past the end of the cell.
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
        // An index that is not a number or lies outside the list gives an empty text instead of
        // failing the import.
        return ok && index >= 0 && index < strings.size() ? strings.at(index) : QString();
    }
    return plainValue(v);
}

// Headers become record keys, so a numeric header is turned into text and any other loses its
// surrounding spaces.
QString headerText(const QVariant &value)
{
    return value.typeId() == QMetaType::Double ? num::shortest(value.toDouble()) : value.toString().trimmed();
}

// A number is never empty, so a row holding only 0 is kept. Text made of spaces also counts as
// content.
bool emptyCell(const QVariant &value)
{
    return value.typeId() != QMetaType::Double && value.toString().isEmpty();
}

XlsxTable sheetTable(const QByteArray &bytes, const QStringList &strings)
{
    XlsxTable table;
    QXmlStreamReader xml(bytes);
    bool headerRead = false;
    int previousRow = 0;
    QList<QVariant> cells;
    int rowNumber = 0;
    int lastColumn = -1;
    int width = XlsxCellRef::MaxColumn + 1; // the header row may use every column
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        refuseDtd(xml);
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("row")) {
                bool ok = false;
                const int r = xml.attributes().value(QLatin1String("r")).toInt(&ok);
                // A row without a usable number follows the one before it: after row 5 it becomes
                // row 6.
                rowNumber = ok && r > 0 ? r : previousRow + 1;
                cells.clear();
                lastColumn = -1;
            } else if (xml.name() == QLatin1String("c")) {
                const QStringView ref = xml.attributes().value(QLatin1String("r"));
                // A cell without a reference follows the one before it; one whose reference
                // names no column a sheet can have (past XFD) is left out.
                const int column = ref.isEmpty() ? lastColumn + 1 : XlsxCellRef::columnOf(ref);
                // Read before the column is checked, because this also moves the reader past the
                // cell even when its value is dropped.
                const QVariant value = cellValue(xml, strings);
                if (column < 0)
                    continue;
                lastColumn = column;
                if (column < width) {
                    // Gaps are filled with empty text: with only A and C present, the list has
                    // three items and the middle one is empty.
                    if (cells.size() <= column)
                        cells.resize(column + 1, QString());
                    cells[column] = value;
                }
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("row")) {
            // Set before blank rows are skipped, so they still count in the numbering of later
            // rows.
            previousRow = rowNumber;
            if (!headerRead) {
                headerRead = true;
                for (const QVariant &cell : std::as_const(cells))
                    table.headers.append(headerText(cell));
                // From here on, cells to the right of the last header cell are dropped. A first
                // row without cells makes the width 0, and then no records come out.
                width = int(table.headers.size());
                continue;
            }
            // Also true for a row without any cells, so blank rows give no record.
            if (std::all_of(cells.cbegin(), cells.cend(), emptyCell))
                continue;
            XlsxRecord record;
            record.rowNumber = rowNumber;
            for (int i = 0; i < width; ++i) {
                const QString &header = table.headers.at(i);
                // A column with a blank header has no key and is left out; a row shorter than the
                // header gets empty text for the rest.
                if (!header.isEmpty())
                    record.values.insert(header, i < cells.size() ? cells.at(i) : QVariant(QString()));
            }
            table.records.append(std::move(record));
        }
    }
    finish(xml);
    return table;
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
        // Only files directly in the worksheets folder count, and a bare ".xml" (4 characters) has
        // no name.
        if (rest.contains(u'/') || rest.size() <= 4)
            continue;
        // The smallest name in text order wins, whatever the order in the archive: sheet1.xml is
        // taken before sheet2.xml.
        if (first.isEmpty() || name < first)
            first = name;
    }
    return first;
}

XlsxTable XlsxReader::read(QByteArrayView file, qint64 entryLimit)
{
    try {
        const ZipDirectory archive(file);
        QStringList names;
        for (const ZipEntryInfo &entry : archive.entries())
            names.append(entry.name);
        const QString sheet = firstSheetName(names);
        if (sheet.isEmpty())
            fail(tr_key("Workbook has no worksheets."), QStringLiteral("XLSX_NO_SHEET"));
        QStringList strings;
        // The shared strings part is optional; without it the list stays empty and cells that
        // point into it read as empty text.
        if (const ZipEntryInfo *shared = archive.find(QStringLiteral("xl/sharedStrings.xml")))
            strings = sharedStrings(archive.read(*shared, entryLimit));
        return sheetTable(archive.read(*archive.find(sheet), entryLimit), strings);
    } catch (const AppError &error) {
        // Failures raised by the helpers above already carry workbook wording and pass unchanged;
        // the archive's own codes are translated below.
        if (error.code().startsWith(QLatin1String("XLSX_")))
            throw;
        rethrowForWorkbook(error);
    }
}
