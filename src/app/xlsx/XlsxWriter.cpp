/*
 * Builds the bytes of a one-sheet workbook, either a list with a frozen header or a report with
 * title rows and totals. Both builders pick the sheet name, the styles and the view, then give
 * package() a callback that writes the rows. package() adds the small parts first and streams the
 * sheet through XlsxSheetXml into the open ZIP entry. It opens sheetData but the callback closes
 * it, so that a report can put its merged ranges behind. The parts find one another by path and
 * relationship id, so a change to either must be made wherever it is named.
 */
#include "app/xlsx/XlsxWriter.h"

#include "app/archive/ZipWriter.h"
#include "app/xlsx/XlsxCellRef.h"
#include "app/xlsx/XlsxSheetXml.h"

#include <QDateTime>

namespace {

constexpr const char *Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr const char *MainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char *RelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// For parts built as a whole; the streamed sheet writes the declaration itself.
QByteArray part(const QByteArray &body) { return QByteArray(Declaration) + body; }

// Part names start with a slash here, while the ZIP entries of the same parts in package() have
// none. A part without an Override takes the type of its extension.
QByteArray contentTypes()
{
    return part("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                "<Override PartName=\"/xl/workbook.xml\" "
                "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
                "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                "<Override PartName=\"/xl/styles.xml\" "
                "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
                "</Types>");
}

// Where a reader starts: this leads from the package to the workbook part. The target is relative
// to the package root.
QByteArray packageRels()
{
    return part("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" "
                "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                "Target=\"xl/workbook.xml\"/></Relationships>");
}

QByteArray workbook(const QString &sheetName)
{
    QByteArray body = QByteArray("<workbook xmlns=\"") + MainNs + "\" xmlns:r=\"" + RelNs + "\"><sheets><sheet name=\"";
    // The name lands in an attribute, so it is escaped: "A & B" becomes "A &amp; B". The r:id
    // after it must match the worksheet's id in workbookRels().
    XlsxSheetXml::appendEscaped(body, sheetName);
    body += "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    return part(body);
}

// Targets are relative to xl/, so "worksheets/sheet1.xml" means xl/worksheets/sheet1.xml. Ids
// count within one relationships part, so rId1 here does not clash with the one in packageRels().
QByteArray workbookRels()
{
    return part("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" "
                "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                "Target=\"worksheets/sheet1.xml\"/>"
                "<Relationship Id=\"rId2\" "
                "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
                "Target=\"styles.xml\"/></Relationships>");
}

// List sheets: a bold font for the header row. Report sheets: a centred format for the title.
QByteArray styles(bool report)
{
    const QByteArray font = "<font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>";
    QByteArray body = QByteArray("<styleSheet xmlns=\"") + MainNs + "\">";
    // The count has to match the fonts listed. Only list sheets have font 1, the bold one.
    body += report ? "<fonts count=\"1\">" + font + "</fonts>"
                   : "<fonts count=\"2\">" + font + "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>";
    // Spreadsheet programs reserve the first two fills for "none" and "gray125", so both are
    // listed although the formats here use only fill 0.
    body += "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
            "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
            "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
            "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
            "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";
    // This is format 1, the one a cell written with `styled` refers to: centred in a report, bold
    // in a list. Cells without a style get format 0 above, so the order of the two matters.
    body += report ? "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyAlignment=\"1\">"
                     "<alignment horizontal=\"center\"/></xf>"
                   : "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>";
    body += "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
            "</styleSheet>";
    return part(body);
}

// The workbook's six parts. The sheet is the last one: `writeRows` writes its rows (and what
// follows the sheet data) through the sheet XML, which streams into the stored entry.
template <typename WriteRows>
QByteArray package(const QString &sheetName, bool report, const QList<XlsxColumn> &columns, const QByteArray &views,
                   WriteRows &&writeRows)
{
    // Stamped 1 January 1980, 00:00 (time 0, date 33): the file is the same for the same data.
    ZipWriter zip(QDateTime(QDate(1980, 1, 1), QTime(0, 0)));
    zip.add(QStringLiteral("[Content_Types].xml"), contentTypes(), ZipWriter::Compression::Store);
    zip.add(QStringLiteral("_rels/.rels"), packageRels(), ZipWriter::Compression::Store);
    zip.add(QStringLiteral("xl/workbook.xml"), workbook(sheetName), ZipWriter::Compression::Store);
    zip.add(QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRels(), ZipWriter::Compression::Store);
    zip.add(QStringLiteral("xl/styles.xml"), styles(report), ZipWriter::Compression::Store);
    zip.beginEntry(QStringLiteral("xl/worksheets/sheet1.xml"), ZipWriter::Compression::Store);
    // The sink writes to the entry opened just above, so nothing may reach it after endEntry().
    XlsxSheetXml xml(columns, [&zip](QByteArrayView piece) { zip.write(piece); });
    xml.raw(Declaration);
    xml.raw(QByteArray("<worksheet xmlns=\"") + MainNs + "\" xmlns:r=\"" + RelNs + "\">");
    // The format fixes the order of a worksheet's children: views come before sheetData, merged
    // ranges after it.
    xml.raw(views);
    xml.raw("<sheetData>");
    writeRows(xml);
    xml.raw("</worksheet>");
    // XlsxSheetXml does not flush when destroyed; without this call the last piece, or the whole
    // of a small sheet, would be missing from the entry.
    xml.flush();
    zip.endEntry();
    return zip.finish();
}

QByteArray sheetView(bool rtl, bool frozenHeader)
{
    QByteArray view = "<sheetViews><sheetView";
    if (rtl)
        view += " rightToLeft=\"1\"";
    view += " workbookViewId=\"0\"";
    if (!frozenHeader)
        return view + "/></sheetViews>";
    // ySplit="1" holds one row in place, and A2 is the first cell of the part that scrolls below
    // it.
    return view + "><pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"
                  "</sheetView></sheetViews>";
}

} // namespace

QString XlsxWriter::sheetName(const QString &title)
{
    QString name = title;
    for (QChar &c : name)
        if (c == u'\\' || c == u'/' || c == u'?' || c == u'*' || c == u'[' || c == u']' || c == u':')
            c = u' ';
    // Trimmed before cutting, so that leading spaces do not use up the length. A title such as
    // "///" is empty by now and ends as "Report".
    name = name.trimmed();
    if (name.size() > 31)
        name.truncate(name.at(30).isHighSurrogate() ? 30 : 31);
    return name.isEmpty() ? QStringLiteral("Report") : name;
}

QByteArray XlsxWriter::buildXlsx(const XlsxListSheet &sheet)
{
    const int columns = int(sheet.columns.size());
    // package() runs the callback before it returns, so capturing by reference is enough.
    return package(sheetName(sheet.sheetTitle), false, sheet.columns, sheetView(sheet.rtl, true), [&](XlsxSheetXml &xml) {
        xml.beginRow();
        for (int c = 0; c < columns; ++c)
            xml.textCell(c, sheet.columns.at(c).header, true);
        xml.endRow();
        // When cellAt is set it supplies the cells for rowCount rows and `rows` is not looked at.
        // Values are then asked for one by one, in row and column order.
        if (sheet.cellAt) {
            for (qsizetype r = 0; r < sheet.rowCount; ++r) {
                xml.beginRow();
                for (int c = 0; c < columns; ++c)
                    xml.cell(c, sheet.cellAt(r, c));
                xml.endRow();
            }
        } else {
            for (const QVariantMap &row : sheet.rows) {
                xml.beginRow();
                for (int c = 0; c < columns; ++c) {
                    // A missing field just leaves its cell out. The others keep their places
                    // because a cell carries its own reference, and a row with no cells still
                    // takes up a row number.
                    const auto it = row.constFind(sheet.columns.at(c).field);
                    if (it != row.constEnd())
                        xml.cell(c, *it);
                }
                xml.endRow();
            }
        }
        xml.raw("</sheetData>");
    });
}

QByteArray XlsxWriter::buildReportXlsx(const XlsxReportSheet &sheet)
{
    const int columns = int(sheet.columns.size());
    // Three columns give "C". The lower bound keeps the index valid for an empty column list, for
    // which no range is recorded anyway.
    const QByteArray lastColumn = XlsxCellRef::columnLetters(qMax(0, columns - 1)).toLatin1();
    return package(sheetName(sheet.title), true, sheet.columns, sheetView(sheet.rtl, false), [&](XlsxSheetXml &xml) {
        // Gathered while the title rows are written, because the ranges can only be output after
        // sheetData is closed.
        QByteArray merges;
        int mergeCount = 0;
        auto titleRow = [&](const QString &text) {
            xml.beginRow();
            xml.textCell(0, text, true);
            xml.endRow();
            if (columns > 0) {
                // rowCount() is the number of the row just written: with three columns the title
                // in row 1 gives the range A1:C1.
                const QByteArray row = QByteArray::number(xml.rowCount());
                merges += "<mergeCell ref=\"A" + row + ':' + lastColumn + row + "\"/>";
                ++mergeCount;
            }
        };
        // The title row is written even without a title, so the headers stand in row 2, or in row
        // 3 below a subtitle.
        titleRow(sheet.title.isEmpty() ? QStringLiteral("Report") : sheet.title);
        if (!sheet.subtitle.isEmpty())
            titleRow(sheet.subtitle);
        xml.beginRow();
        for (int c = 0; c < columns; ++c)
            xml.textCell(c, sheet.columns.at(c).header);
        xml.endRow();
        for (const QVariantMap &row : sheet.rows) {
            xml.beginRow();
            for (int c = 0; c < columns; ++c) {
                const auto it = row.constFind(sheet.columns.at(c).field);
                if (it != row.constEnd())
                    xml.cell(c, *it);
            }
            xml.endRow();
        }
        // A report without rows gets no totals row, even when totals are given.
        if (!sheet.rows.isEmpty() && !sheet.totals.isEmpty()) {
            xml.beginRow();
            xml.textCell(0, sheet.totalsLabel);
            // Column 0 holds the label, so a total keyed by the first column's field is not shown.
            for (int c = 1; c < columns; ++c) {
                const auto it = sheet.totals.constFind(sheet.columns.at(c).field);
                if (it != sheet.totals.constEnd())
                    xml.cell(c, *it);
            }
            xml.endRow();
        }
        xml.raw("</sheetData>");
        // Left out when there are no ranges, since the element may not be empty.
        if (mergeCount > 0)
            xml.raw("<mergeCells count=\"" + QByteArray::number(mergeCount) + "\">" + merges + "</mergeCells>");
    });
}
