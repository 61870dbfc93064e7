/*
 * Checks what `XlsxWriter` produces at two levels: the bytes of the package and its XML, and the
 * workbook as openpyxl reads it. For the first, `localEntries` takes the ZIP apart from its local
 * headers and `sheetXml` picks the sheet out of it, so the reader's code plays no part.
 * `productSheet` supplies the mixed values that several tests share, and their expected cells
 * depend on its rows. Column letters, sheet names and file names are checked directly on the
 * functions that make them. The openpyxl tests are skipped where the library cannot be imported.
 */
#include "XlsxPython.h"

#include "app/archive/ZipFormat.h"
#include "app/xlsx/XlsxCellRef.h"
#include "app/xlsx/XlsxFile.h"
#include "app/xlsx/XlsxWriter.h"

#include <QtTest>

namespace {

// One part of the package with its header fields as stored. Time and date stay in the packed DOS
// form.
struct LocalEntry
{
    QString name;
    quint16 version, flags, method, time, date;
    quint32 crc;
    QByteArray data;
};

// Walks the local headers as the layout lays them out (stored entries only).
QList<LocalEntry> localEntries(const QByteArray &zip)
{
    QList<LocalEntry> entries;
    qsizetype pos = 0;
    // The parts stand one after another from byte 0, and the loop ends at the central directory,
    // which has a different signature.
    while (zip::readU32(zip.constData() + pos) == zip::LocalHeaderSignature) {
        const char *h = zip.constData() + pos;
        // The values must follow the order of the struct's fields. Name and data start empty, as
        // they need the lengths read below.
        LocalEntry entry{{}, zip::readU16(h + 4), zip::readU16(h + 6), zip::readU16(h + 8), zip::readU16(h + 10),
                         zip::readU16(h + 12), zip::readU32(h + 14), {}};
        // The length is taken from the local header, so this works when the writer records it
        // there and not behind the data.
        const quint32 size = zip::readU32(h + 18);
        const quint16 nameLength = zip::readU16(h + 26);
        entry.name = QString::fromUtf8(h + 30, nameLength);
        entry.data = zip.mid(pos + 30 + nameLength + zip::readU16(h + 28), size);
        entries.append(entry);
        pos += 30 + nameLength + size;
    }
    return entries;
}

// Gives an empty array when the package has no such part, which makes the checks for expected XML
// fail.
QByteArray sheetXml(const QByteArray &zip)
{
    for (const LocalEntry &entry : localEntries(zip))
        if (entry.name == QLatin1String("xl/worksheets/sheet1.xml"))
            return entry.data;
    return {};
}

// Each row has its own purpose: escaping and a price given as text, then a numeric barcode, a tiny
// price and a quantity that is no number, then a row with nothing to write.
XlsxListSheet productSheet()
{
    XlsxListSheet sheet;
    sheet.columns = {{"Name", "name", "text"}, {"Barcode", "barcode", "text"}, {"Price", "price", "money"},
                     {"Stock", "qty", "qty"}};
    sheet.rows = {{{"name", "Tea <green> & \"mint\" it's"}, {"barcode", "0012"}, {"price", "12.5"}, {"qty", 3}},
                  {{"name", QStringLiteral("شاي أخضر")}, {"barcode", 6281234567890.0}, {"price", 1e-7}, {"qty", "n/a"}},
                  {{"name", ""}, {"price", QVariant()}}};
    sheet.sheetTitle = "Products";
    return sheet;
}

} // namespace

class TestXlsxWriter : public QObject
{
    Q_OBJECT

private slots:
    void columnLetters_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("letters");
        // Columns count from 0. One and two letters cover 26 + 676 = 702 columns, so 701 is the
        // last with two letters and 702 the first with three.
        QTest::newRow("first") << 0 << "A";
        QTest::newRow("26th") << 25 << "Z";
        QTest::newRow("27th") << 26 << "AA";
        QTest::newRow("53rd") << 52 << "BA";
        QTest::newRow("ZZ") << 701 << "ZZ";
        QTest::newRow("AAA") << 702 << "AAA";
        QTest::newRow("last") << XlsxCellRef::MaxColumn << "XFD";
    }
    void columnLetters()
    {
        QFETCH(int, column);
        QFETCH(QString, letters);
        QCOMPARE(XlsxCellRef::columnLetters(column), letters);
        // The way back ignores the row digits, and works with lower case and without a row number.
        QCOMPARE(XlsxCellRef::columnOf(letters + "12"), column);
        QCOMPARE(XlsxCellRef::columnOf(letters.toLower()), column);
    }

    void refusedReferences()
    {
        QCOMPARE(XlsxCellRef::columnOf(u""), -1);
        QCOMPARE(XlsxCellRef::columnOf(u"12"), -1);
        QCOMPARE(XlsxCellRef::columnOf(u"XFE1"), -1);
        // Fourteen letters stand for more than 26 to the power of 14, about 6.5e19, which no
        // 64-bit integer holds. Reading must therefore stop early instead of letting the sum wrap
        // round to a valid column.
        QCOMPARE(XlsxCellRef::columnOf(u"ZZZZZZZZZZZZZZ1"), -1);
    }

    void sheetNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        // Each character a sheet name cannot hold becomes one space, and neighbouring spaces are
        // not merged: the colon and the space after it give two.
        QTest::newRow("slash and colon, runs kept") << "Sales/Returns: Q1" << "Sales Returns  Q1";
        QTest::newRow("brackets and stars") << "[a]*b?c\\d" << "a  b c d";
        QTest::newRow("cut to 31") << QString(40, 'x') << QString(31, 'x');
        QTest::newRow("nothing left") << " /:[] " << "Report";
        QTest::newRow("empty") << "" << "Report";
        // The emoji takes two UTF-16 units, so the title has 32. A cut at 31 would keep half of
        // the pair, so the name ends at 30.
        QTest::newRow("no pair split") << QString(30, 'x') + QStringLiteral("😀") << QString(30, 'x');
    }
    void sheetNames()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        QCOMPARE(XlsxWriter::sheetName(title), name);
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("clean");
        // Unlike a sheet name, a file name has its runs merged: the colon and the space after it
        // give one space.
        QTest::newRow("colon space and slash") << "Report: sales/returns" << "Report sales returns";
        QTest::newRow("reserved runs") << "a<>|\"b**c" << "a b c";
        QTest::newRow("white space") << "  a \t b  " << "a b";
        // A name with nothing usable in it falls back to a fixed word, so the result is not empty.
        QTest::newRow("nothing left") << " ?*: " << "export";
        QTest::newRow("arabic kept") << QStringLiteral("المنتجات - قالب") << QStringLiteral("المنتجات - قالب");
    }
    void fileNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, clean);
        QCOMPARE(XlsxFile::cleanName(name), clean);
    }

    // Six stored parts in order, stamped 1 January 1980, each with its CRC-32 and the XML
    // declaration.
    void packageLayout()
    {
        const QByteArray zip = XlsxWriter::buildXlsx(productSheet());
        const QList<LocalEntry> entries = localEntries(zip);
        QStringList names;
        for (const LocalEntry &entry : entries) {
            names << entry.name;
            QCOMPARE(entry.version, quint16(20));
            QCOMPARE(entry.flags, quint16(0));
            QCOMPARE(entry.method, quint16(0));
            QCOMPARE(entry.time, quint16(0));
            // The packed date holds the years since 1980 times 512, the month times 32 and the
            // day: 0 + 32 + 1 = 33.
            QCOMPARE(entry.date, quint16(33));
            // The checksum is worked out again from the extracted data, so a wrong length or
            // offset would show here too.
            QCOMPARE(entry.crc, zip::crc32(entry.data));
            QVERIFY(entry.data.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"));
        }
        QCOMPARE(names, QStringList({"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml",
                                     "xl/_rels/workbook.xml.rels", "xl/styles.xml", "xl/worksheets/sheet1.xml"}));
        // The end record takes the last 22 bytes, which means that the archive has no comment.
        QCOMPARE(zip::readU32(zip.constData() + zip.size() - 22), zip::EndRecordSignature);
        QCOMPARE(XlsxWriter::buildXlsx(productSheet()), zip); // the same data gives the same file
    }

    void cellsAsWritten()
    {
        const QByteArray xml = sheetXml(XlsxWriter::buildXlsx(productSheet()));
        // The header cells carry style 1, while the data cells below have no style attribute.
        QVERIFY(xml.contains("<c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">Name</t></is></c>"));
        QVERIFY(xml.contains("Tea &lt;green&gt; &amp; &quot;mint&quot; it's"));
        QVERIFY(xml.contains("<c r=\"C2\"><v>12.5</v></c>"));   // money given as text
        QVERIFY(xml.contains("<c r=\"C3\"><v>1e-7</v></c>"));   // shortest form
        // The column's type decides, not the value's: a double in a text column is written as
        // text, in plain digits.
        QVERIFY(xml.contains("<c r=\"B3\" t=\"inlineStr\"><is><t xml:space=\"preserve\">6281234567890</t>"));
        QVERIFY(!xml.contains("r=\"D3\""));                     // a quantity that is no number
        QVERIFY(xml.contains("<row r=\"4\"></row>"));           // a row of empty values
        QVERIFY(xml.contains("<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"));
    }

    void controlCharactersLeftOut()
    {
        XlsxListSheet sheet;
        sheet.columns = {{"Name", "name", "text"}};
        // The literal is split after \x01 because b is a hexadecimal digit and would otherwise
        // become part of the escape. The control character and the lone surrogate disappear, and
        // the tab, which XML allows, stays.
        sheet.rows = {{{"name", QString("a\x01" "b\tc") + QChar(0xD800)}}};
        QVERIFY(sheetXml(XlsxWriter::buildXlsx(sheet)).contains("<t xml:space=\"preserve\">ab\tc</t>"));
    }

    // Each value's cell as written: UTF-8 of every width, escapes, what XML cannot carry left
    // out (a cell of nothing else writes none), and numbers in their shortest form.
    void cellValues_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("cell"); // empty: no cell
        // The cell is A2 because row 1 holds the header.
        const QByteArray text = "<c r=\"A2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">";
        QTest::newRow("arabic") << "text" << QVariant(QStringLiteral("شاي")) << text + "\xd8\xb4\xd8\xa7\xd9\x8a</t></is></c>";
        QTest::newRow("three-byte") << "text" << QVariant(QStringLiteral("€ ✓")) << text + "\xe2\x82\xac \xe2\x9c\x93</t></is></c>";
        QTest::newRow("pair") << "text" << QVariant(QStringLiteral("😀")) << text + "\xf0\x9f\x98\x80</t></is></c>";
        // Half a pair is dropped and the text around it is kept, whether the half stands at the
        // start or at the end.
        QTest::newRow("lone low surrogate") << "text" << QVariant(QString(QChar(0xDC00)) + "x") << text + "x</t></is></c>";
        QTest::newRow("high surrogate at the end") << "text" << QVariant(QString("x") + QChar(0xD83D)) << text + "x</t></is></c>";
        QTest::newRow("noncharacters") << "text" << QVariant(QString(QChar(0xFFFE)) + QChar(0xFFFF) + "y") << text + "y</t></is></c>";
        QTest::newRow("only control characters") << "text" << QVariant(QString("\x01\x02")) << QByteArray();
        QTest::newRow("spaces kept") << "text" << QVariant(QString("  ")) << text + "  </t></is></c>";
        QTest::newRow("line breaks kept") << "text" << QVariant(QString("a\r\nb")) << text + "a\r\nb</t></is></c>";
        // This is 2^53 + 1 with a minus sign, which a double cannot hold. It comes out exact only
        // if the integer is not converted to a double on the way.
        QTest::newRow("integer as text") << "text" << QVariant(qint64(-9007199254740993)) << text + "-9007199254740993</t></is></c>";
        QTest::newRow("double as text") << "text" << QVariant(0.1 + 0.2) << text + "0.30000000000000004</t></is></c>";
        QTest::newRow("bool as text") << "text" << QVariant(true) << text + "true</t></is></c>";
        QTest::newRow("bytes as text") << "text" << QVariant(QByteArray("a&b")) << text + "a&amp;b</t></is></c>";
        QTest::newRow("number") << "number" << QVariant(-12.5) << QByteArray("<c r=\"A2\"><v>-12.5</v></c>");
        QTest::newRow("negative zero") << "money" << QVariant(-0.0) << QByteArray("<c r=\"A2\"><v>0</v></c>");
        // The exponent form begins at 1e21. The case after it stays below and is written out in
        // digits.
        QTest::newRow("large") << "qty" << QVariant(1e21) << QByteArray("<c r=\"A2\"><v>1e+21</v></c>");
        QTest::newRow("below 1e21") << "qty" << QVariant(123456789012345680000.0) << QByteArray("<c r=\"A2\"><v>123456789012345680000</v></c>");
        QTest::newRow("2^53 + 2") << "qty" << QVariant(9007199254740994.0) << QByteArray("<c r=\"A2\"><v>9007199254740994</v></c>");
        QTest::newRow("negative, large") << "qty" << QVariant(-4.5e18) << QByteArray("<c r=\"A2\"><v>-4500000000000000000</v></c>");
        QTest::newRow("tiny") << "percent" << QVariant(-2.5e-8) << QByteArray("<c r=\"A2\"><v>-2.5e-8</v></c>");
        QTest::newRow("integer") << "number" << QVariant(qint64(6281234567890)) << QByteArray("<c r=\"A2\"><v>6281234567890</v></c>");
        // Outer spaces do not keep a text from being read as a number.
        QTest::newRow("numeric text") << "money" << QVariant(" 7.25 ") << QByteArray("<c r=\"A2\"><v>7.25</v></c>");
        QTest::newRow("infinity") << "number" << QVariant(qInf()) << QByteArray();
    }
    void cellValues()
    {
        QFETCH(QString, type);
        QFETCH(QVariant, value);
        QFETCH(QByteArray, cell);
        XlsxListSheet sheet;
        sheet.columns = {{"Value", "value", type}};
        sheet.rows = {{{"value", value}}};
        const QByteArray xml = sheetXml(XlsxWriter::buildXlsx(sheet));
        // The 11 is the length of the row's opening tag, so the text between the tags is compared.
        // It is empty when no cell was written.
        const qsizetype from = xml.indexOf("<row r=\"2\">") + 11;
        QCOMPARE(xml.mid(from, xml.indexOf("</row>", from) - from), cell);
    }

    // A sheet far larger than one piece of the stream: whole, in order, with a correct CRC.
    void longSheetStreamsWhole()
    {
        XlsxListSheet sheet;
        sheet.columns = {{"Name", "name", "text"}, {"Price", "price", "number"}};
        sheet.rowCount = 40000;
        // Gives the values on demand in place of `rows`, so the test holds no list of 40,000 rows.
        // Rows count from 0 here and do not include the header.
        sheet.cellAt = [](qsizetype row, int column) {
            return column == 0 ? QVariant(QStringLiteral("صنف %1").arg(row)) : QVariant(row * 0.25);
        };
        const QByteArray zip = XlsxWriter::buildXlsx(sheet);
        const QList<LocalEntry> entries = localEntries(zip);
        QCOMPARE(entries.size(), 6);
        const LocalEntry &sheetEntry = entries.last();
        QCOMPARE(sheetEntry.crc, zip::crc32(sheetEntry.data));
        QVERIFY(sheetEntry.data.size() > 2 * 1024 * 1024);
        QVERIFY(sheetEntry.data.endsWith("</sheetData></worksheet>"));
        // The 40,000 data rows and the header row.
        QCOMPARE(sheetEntry.data.count("<row "), 40001);
        // The last data row has index 39999. It stands in sheet row 40001, below the header, and
        // its price is 39999 * 0.25 = 9999.75.
        QVERIFY(sheetEntry.data.contains(QStringLiteral("<c r=\"A40001\" t=\"inlineStr\"><is><t xml:space=\"preserve\">صنف 39999</t>"
                                                        "</is></c><c r=\"B40001\"><v>9999.75</v></c></row>").toUtf8()));
    }

    void openpyxlReadsTheList_data()
    {
        QTest::addColumn<bool>("rtl");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }
    void openpyxlReadsTheList()
    {
        QString why;
        if (!XlsxPython::available(&why))
            QSKIP(qPrintable(why));
        QFETCH(bool, rtl);
        XlsxListSheet sheet = productSheet();
        sheet.rtl = rtl;
        // The colon becomes a space beside the one already there, hence the two spaces expected
        // below.
        sheet.sheetTitle = QStringLiteral("المنتجات: 2026");
        const QJsonObject book = XlsxPython::read(XlsxWriter::buildXlsx(sheet));
        QCOMPARE(book["sheets"].toArray().first().toString(), QStringLiteral("المنتجات  2026"));
        QCOMPARE(book["rtl"].toBool(), rtl);
        QCOMPARE(book["freeze"].toString(), QStringLiteral("A2"));
        QVERIFY(book["testzip"].isNull());
        const QJsonArray rows = book["rows"].toArray();
        QCOMPARE(rows.size(), 3); // the row of empty values holds no cell
        QCOMPARE(rows[0].toArray(), QJsonArray({"Name", "Barcode", "Price", "Stock"}));
        QCOMPARE(book["bold"].toArray()[0].toArray(), QJsonArray({true, true, true, true}));
        // The price was given as the text "12.5" and must arrive as a number, while the barcode
        // must stay text.
        QCOMPARE(rows[1].toArray(), QJsonArray({"Tea <green> & \"mint\" it's", "0012", 12.5, 3}));
        // The quantity "n/a" has no cell in the sheet, so openpyxl reports a null there.
        QCOMPARE(rows[2].toArray(), QJsonArray({QStringLiteral("شاي أخضر"), "6281234567890", 1e-7, QJsonValue()}));
        for (const QJsonValue entry : book["entries"].toArray())
            QCOMPARE(entry.toArray()[1].toInt(), 0); // ZIP_STORED
    }

    void openpyxlReadsAnEmptyList()
    {
        QString why;
        if (!XlsxPython::available(&why))
            QSKIP(qPrintable(why));
        XlsxListSheet sheet;
        sheet.columns = {{"Name", "name", "text"}, {"Price", "price", "number"}};
        const QJsonArray rows = XlsxPython::read(XlsxWriter::buildXlsx(sheet))["rows"].toArray();
        // The header row as one element: a braced list of one array would copy that array.
        QJsonArray expected;
        expected.append(QJsonArray{"Name", "Price"});
        QCOMPARE(rows, expected);
    }

    void openpyxlReadsTheReport_data()
    {
        QTest::addColumn<bool>("withRows");
        QTest::newRow("rows and totals") << true;
        QTest::newRow("no rows, no totals row") << false;
    }
    void openpyxlReadsTheReport()
    {
        QString why;
        if (!XlsxPython::available(&why))
            QSKIP(qPrintable(why));
        QFETCH(bool, withRows);
        XlsxReportSheet report;
        report.title = "Sales / Daily";
        report.subtitle = "2026-12-01 - 2026-12-15";
        report.columns = {{"Day", "day", "date"}, {"Invoices", "count", "qty"}, {"Total", "total", "money"}};
        // The totals below are set in both cases, which shows that a report without rows leaves
        // its totals row out even when totals are given.
        if (withRows)
            report.rows = {{{"day", "2026-12-01"}, {"count", 4}, {"total", 120.5}},
                           {{"day", "2026-12-02"}, {"count", 1}, {"total", "7.25"}}};
        report.totals = {{"count", 5}, {"total", 127.75}};
        report.rtl = true;
        const QByteArray bytes = XlsxWriter::buildReportXlsx(report);
        const QJsonObject book = XlsxPython::read(bytes);
        // The slash becomes a space between two others, which makes three. The title cell checked
        // below keeps the slash, as the restriction applies to sheet names.
        QCOMPARE(book["sheets"].toArray().first().toString(), QStringLiteral("Sales   Daily"));
        // Title and subtitle each span the report's three columns, A to C.
        QCOMPARE(book["merged"].toArray(), QJsonArray({"A1:C1", "A2:C2"}));
        QVERIFY(book["freeze"].isNull());
        QVERIFY(book["rtl"].toBool());
        const QJsonArray rows = book["rows"].toArray();
        QCOMPARE(rows[0].toArray().first().toString(), QStringLiteral("Sales / Daily"));
        // Title and subtitle take rows 0 and 1, so the column headers are row 2.
        QCOMPARE(rows[2].toArray(), QJsonArray({"Day", "Invoices", "Total"}));
        QCOMPARE(book["bold"].toArray()[2].toArray(), QJsonArray({false, false, false}));
        QVERIFY(sheetXml(bytes).contains("<c r=\"A1\" s=\"1\" t=\"inlineStr\">"));
        if (withRows) {
            // Title, subtitle and headers make three rows, then come two of data and one of
            // totals.
            QCOMPARE(rows.size(), 6);
            QCOMPARE(rows[4].toArray(), QJsonArray({"2026-12-02", 1, 7.25}));
            // The first column has no total of its own and holds the label instead.
            QCOMPARE(rows[5].toArray(), QJsonArray({"Total", 5, 127.75}));
        } else {
            QCOMPARE(rows.size(), 3);
        }
    }
};

QTEST_GUILESS_MAIN(TestXlsxWriter)
#include "tst_XlsxWriter.moc"
