/*
 * Feeds `XlsxReader` with workbooks from several sources and checks the table or the `AppError`
 * that comes back. Sound files come from hand-made XML, from `XlsxWriter` and from openpyxl, and
 * show how cells turn into headers and records. Damaged files start from a sound one with single
 * fields patched, or with random mutations, and must end in a refusal or a normal read. The long
 * cell cases also watch peak memory, so their input is streamed into the archive instead of being
 * built as one string. The openpyxl cases are skipped where that library cannot be imported.
 */
#include "XlsxPython.h"
#include "XlsxSamples.h"

#include "app/archive/ZipMutations.h"
#include "app/core/AppError.h"
#include "app/xlsx/XlsxReader.h"
#include "app/xlsx/XlsxWriter.h"

#include "app/archive/ZipWriter.h"
#include "app/i18n/Translator.h"
#include "support/PeakMemory.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// `brokenFiles` compares these texts whole, so a change of wording in the reader has to be
// repeated here.
const QString NoEndRecord = QStringLiteral("Not a valid .xlsx file (no ZIP end record).");
const QString NoSheet = QStringLiteral("Workbook has no worksheets.");
const QString BadOffset = QStringLiteral("This .xlsx file is damaged (an offset or size points outside the file).");
const QString BadMethod = QStringLiteral("This .xlsx file uses a compression method that cannot be read.");
const QString Encrypted = QStringLiteral("This .xlsx file is encrypted and cannot be read.");
const QString TooLarge = QStringLiteral("This .xlsx file holds a part that is too large to import.");
const QString Damaged = QStringLiteral("This .xlsx file is damaged (invalid compressed data).");
const QString BadXml = QStringLiteral("This .xlsx file is damaged (its sheet cannot be read).");

QByteArray simpleSheet()
{
    return samples::worksheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Name</t></is></c>"
                              "<c r=\"B1\" t=\"inlineStr\"><is><t>Price</t></is></c></row>"
                              "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>Tea</t></is></c><c r=\"B2\"><v>5</v></c></row>");
}

// Returns the message of the refusal, or an empty string when the file was read. An exception of
// another type passes through and fails the test.
QString failureOf(const QByteArray &file, qint64 limit = XlsxReader::DefaultEntryLimit)
{
    try {
        XlsxReader::read(file, limit);
    } catch (const AppError &error) {
        return error.message();
    }
    return {};
}

// A workbook whose one cell (B3, through the shared strings or inline) holds `length`
// letters, written piece by piece so the test itself never holds them.
QByteArray longCellWorkbook(qint64 length, bool shared)
{
    ZipWriter zip;
    const QByteArray head = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Name</t></is></c>"
                            "<c r=\"B1\" t=\"inlineStr\"><is><t>Notes</t></is></c></row>"
                            "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>Tea</t></is></c></row>"
                            "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>Coffee</t></is></c>";
    // Writes pieces of 1 MiB and cuts the last one to what is left: 32,767 letters make one short
    // piece, 128 MiB makes 128 full ones.
    const auto letters = [&zip, length] {
        const QByteArray piece(1 << 20, 'a');
        for (qint64 left = length; left > 0; left -= piece.size())
            zip.write(QByteArrayView(piece).first(qMin<qint64>(left, piece.size())));
    };
    if (shared) {
        zip.beginEntry("xl/sharedStrings.xml");
        // The short string takes index 0, so the long one is index 1, which B3 refers to with its
        // value 1.
        zip.write("<sst><si><t>x</t></si><si><t>");
        letters();
        zip.write("</t></si></sst>");
        zip.endEntry();
        zip.add("xl/worksheets/sheet1.xml", samples::worksheet(head + "<c r=\"B3\" t=\"s\"><v>1</v></c></row>"));
    } else {
        zip.beginEntry("xl/worksheets/sheet1.xml");
        // The @ marks the place of the letters. It must not occur elsewhere in the sheet, since
        // the first one found is where the XML is split.
        const QByteArray sheet = samples::worksheet(head + "<c r=\"B3\" t=\"inlineStr\"><is><t>@</t></is></c></row>");
        const qsizetype at = sheet.indexOf('@');
        zip.write(sheet.left(at));
        letters();
        zip.write(sheet.mid(at + 1));
        zip.endEntry();
    }
    return zip.finish();
}

} // namespace

class TestXlsxReader : public QObject
{
    Q_OBJECT

private slots:
    // The names are compared as text, so sheet10 comes before sheet2, although sheet2 stands first
    // in the list. The file under `_rels` does not count as a sheet.
    void firstSheetByName()
    {
        QCOMPARE(XlsxReader::firstSheetName({"xl/worksheets/sheet2.xml", "xl/worksheets/_rels/sheet1.xml",
                                             "xl/worksheets/sheet10.xml", "xl/styles.xml"}),
                 QStringLiteral("xl/worksheets/sheet10.xml"));
        // A deeper folder and a path outside `xl/worksheets` both fail to match, which leaves an
        // empty name.
        QCOMPARE(XlsxReader::firstSheetName({"xl/worksheets/a/b.xml", "xl/sheet1.xml"}), QString());
    }

    // What the sheet holds, whatever wrote it: shared strings, inline strings, numbers, gaps
    // filled with empty texts, wholly empty rows dropped, the sheet's own row numbers kept.
    void cellsAndRows()
    {
        // String 1 is split into two formatted runs that must be joined to "Price". String 2 has
        // outer spaces that must survive.
        const QByteArray shared = samples::sharedStrings(
            "<si><t>Name</t></si><si><r><t>Pri</t></r><r><t>ce</t></r></si><si><t xml:space=\"preserve\"> Tea </t></si>");
        // Row 3 points at shared string 99, which does not exist, and its other cell is an empty
        // text. Both count as empty, so the row is dropped and three records remain: rows 2, 7 and
        // 8.
        const QByteArray sheet = samples::worksheet(
            "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
            "<c r=\"C1\" t=\"inlineStr\"><is><t>Code</t></is></c><c r=\"D1\"><v>2026</v></c></row>"
            "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c r=\"B2\"><v>5.25</v></c><c r=\"C2\"><v>6281234567890</v></c></row>"
            "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>99</v></c><c r=\"B3\" t=\"inlineStr\"><is><t></t></is></c></row>"
            "<row r=\"7\"><c r=\"B7\" t=\"str\"><v>1,000</v></c><c r=\"D7\" t=\"b\"><v>1</v></c></row>"
            "<row><c t=\"inlineStr\"><is><t>after</t></is></c><c><v>3</v></c></row>");
        // The same sheet is read stored and compressed, and the expected table does not depend on
        // which.
        for (bool deflate : {false, true}) {
            const XlsxTable table = XlsxReader::read(samples::workbook(sheet, shared, deflate));
            // The numeric header cell 2026 becomes the text "2026", since headers are strings.
            QCOMPARE(table.headers, QStringList({"Name", "Price", "Code", "2026"}));
            QCOMPARE(table.records.size(), 3);
            QCOMPARE(table.records[0].rowNumber, 2);
            QCOMPARE(table.records[0].values["Name"], QVariant(" Tea "));
            QCOMPARE(table.records[0].values["Price"], QVariant(5.25));
            QCOMPARE(table.records[0].values["Code"], QVariant(6281234567890.0));
            QVERIFY(!table.records[0].values.contains("2026")); // an empty cell is not held
            QCOMPARE(table.records[1].rowNumber, 7);
            // A cell of type `str` stays text: "1,000" is not turned into a number.
            QCOMPARE(table.records[1].values["Price"], QVariant("1,000"));
            QCOMPARE(table.records[1].values["2026"], QVariant(1.0));
            // No row number: the one after the previous row; no reference: the next column.
            QCOMPARE(table.records[2].rowNumber, 8);
            QCOMPARE(table.records[2].values["Name"], QVariant("after"));
            QCOMPARE(table.records[2].values["Price"], QVariant(3.0));
        }
    }

    // A sheet without rows is a valid, empty table rather than an error, and a header row alone
    // gives headers without records.
    void headerOnlyAndEmptySheets()
    {
        QCOMPARE(XlsxReader::read(samples::workbook(samples::worksheet(""))).headers, QStringList());
        const XlsxTable headerOnly = XlsxReader::read(
            samples::workbook(samples::worksheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Name</t></is></c></row>")));
        QCOMPARE(headerOnly.headers, QStringList({"Name"}));
        QVERIFY(headerOnly.records.isEmpty());
    }

    // Cells far to the right are not kept (a reference past XFD, or beyond the headers).
    void wideRowsStayBounded()
    {
        // XFD is the last column a sheet can have, so XFE1 is one past it and adds no header. XFD2
        // is a valid reference, but no header stands above it, so its value is dropped.
        const XlsxTable table = XlsxReader::read(samples::workbook(samples::worksheet(
            "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Name</t></is></c><c r=\"XFE1\"><v>1</v></c></row>"
            "<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"XFD2\"><v>2</v></c></row>")));
        QCOMPARE(table.headers, QStringList({"Name"}));
        QCOMPARE(table.records.size(), 1);
        QCOMPARE(table.records[0].values.size(), 1);
    }

    void ownWorkbookReadsBack()
    {
        XlsxListSheet sheet;
        sheet.columns = {{"Name", "name", "text"}, {"Price", "price", "number"}};
        sheet.rows = {{{"name", QStringLiteral("قهوة & <شاي>")}, {"price", 7.5}}, {{"name", "Tea"}}};
        // The Arabic text, the ampersand and the angle brackets must survive escaping by the
        // writer and unescaping by the reader.
        const XlsxTable table = XlsxReader::read(XlsxWriter::buildXlsx(sheet));
        QCOMPARE(table.headers, QStringList({"Name", "Price"}));
        QCOMPARE(table.records.size(), 2);
        QCOMPARE(table.records[0].values["Name"], QVariant(QStringLiteral("قهوة & <شاي>")));
        QCOMPARE(table.records[0].values["Price"], QVariant(7.5));
        // A value missing from a row comes back as a missing key, not as an empty text.
        QVERIFY(!table.records[1].values.contains("Price"));
        // Only the columns a list knows are held; a row filled elsewhere only is kept empty.
        sheet.columns.append({"Remarks", "remarks", "text"});
        sheet.rows.append({{"remarks", "only here"}});
        // The second argument decides by header text which columns are held. With "Name" alone
        // accepted, the third row has nothing to hold, yet it still counts as a record because its
        // Remarks cell is filled.
        const XlsxTable known = XlsxReader::read(XlsxWriter::buildXlsx(sheet), [](const QString &header) { return header == "Name"; });
        QCOMPARE(known.records.size(), 3);
        QCOMPARE(known.records[0].values.keys(), QStringList({"Name"}));
        QVERIFY(known.records[2].values.isEmpty());
    }

    void openpyxlWorkbooks_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("deflated") << "deflated";
        QTest::newRow("stored") << "stored";
    }
    void openpyxlWorkbooks()
    {
        QString why;
        if (!XlsxPython::available(&why))
            QSKIP(qPrintable(why));
        QFETCH(QString, mode);
        // The row of nulls takes row 3 of the sheet. It gives no record, but the row after it
        // keeps its own number, 4.
        const QJsonArray rows{QJsonArray{"Name", "Price", "Barcode", "Active"},
                              QJsonArray{"Tea", 5, "0012", "yes"},
                              QJsonArray{QJsonValue(), QJsonValue(), QJsonValue(), QJsonValue()},
                              QJsonArray{QStringLiteral("قهوة"), 7.5, 6281234567890.0, QStringLiteral("نعم")}};
        const XlsxTable table = XlsxReader::read(XlsxPython::write(rows, mode));
        QCOMPARE(table.headers, QStringList({"Name", "Price", "Barcode", "Active"}));
        QCOMPARE(table.records.size(), 2);
        // The text "0012" keeps its zeros, while the numeric barcode further down comes back as a
        // double.
        QCOMPARE(table.records[0].values["Barcode"], QVariant("0012"));
        QCOMPARE(table.records[0].values["Price"], QVariant(5.0));
        QCOMPARE(table.records[1].rowNumber, 4);
        QCOMPARE(table.records[1].values["Name"], QVariant(QStringLiteral("قهوة")));
        QCOMPARE(table.records[1].values["Barcode"], QVariant(6281234567890.0));
        QCOMPARE(table.records[1].values["Active"], QVariant(QStringLiteral("نعم")));
    }

    // No cell may hold more than the common spreadsheet programs allow: the file is refused,
    // naming the cell, and a crafted file of a few hundred KiB never costs the memory of
    // what it would inflate to.
    void longCells_data()
    {
        QTest::addColumn<qint64>("length");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<bool>("refused");
        // The lengths stand on both sides of the limit: 32,767 letters are still read and 32,768
        // are refused, for inline and shared strings alike.
        QTest::newRow("32,767 letters inline") << qint64(32767) << false << false;
        QTest::newRow("32,767 letters shared") << qint64(32767) << true << false;
        QTest::newRow("32,768 letters inline") << qint64(32768) << false << true;
        QTest::newRow("32,768 letters shared") << qint64(32768) << true << true;
        QTest::newRow("128 MiB inline") << (qint64(128) << 20) << false << true;
        QTest::newRow("128 MiB shared") << (qint64(128) << 20) << true << true;
    }
    void longCells()
    {
        QFETCH(qint64, length);
        QFETCH(bool, shared);
        QFETCH(bool, refused);
        const QByteArray file = longCellWorkbook(length, shared);
        // Repeated letters compress so well that even the 128 MiB cases stay below 1 MiB, which
        // makes the memory check below meaningful.
        QVERIFY(file.size() < 1 << 20);
        // The peak is reset after the file is built, so that building it does not count. Where the
        // reset does not work, the memory check is left out.
        const bool measured = PeakMemory::reset();
        const qint64 before = PeakMemory::mib();
        // The message is compared in English below, so the locale has to be set before the reader
        // runs.
        Translator::instance().setLocale("en");
        QString message;
        QString code;
        try {
            const XlsxTable table = XlsxReader::read(file);
            // Reached when the file is read. For a case that should be refused, the code then
            // stays empty and the comparison after the block fails.
            QCOMPARE(table.records.last().values.value("Notes").toString().size(), length);
        } catch (const AppError &error) {
            message = error.message();
            code = error.code();
        }
        // Switched before the comparisons, because a failing QCOMPARE returns from the function at
        // once and would leave English set for the tests that follow.
        Translator::instance().setLocale("ar");
        QCOMPARE(code, refused ? QString("XLSX_CELL_TOO_LONG") : QString());
        if (refused)
            QCOMPARE(message, QString("Row 3, column B of the sheet holds more than 32,767 characters, more than a "
                                      "spreadsheet cell can hold. Nothing was imported."));
        if (measured)
            QVERIFY2(PeakMemory::mib() - before < 200, qPrintable(QString::number(PeakMemory::mib() - before) + " MiB"));
    }

    void brokenFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("error");
        const qint64 normal = XlsxReader::DefaultEntryLimit;
        // A stored workbook is the base of the patched cases. The offsets below belong to this
        // file and hold for its copies, since patching does not change the length.
        const QByteArray good = samples::workbook(simpleSheet());
        const qsizetype central = samples::lastCentralHeader(good);
        const qsizetype end = samples::endRecord(good);
        QTest::newRow("empty file") << QByteArray() << normal << NoEndRecord;
        QTest::newRow("not a ZIP, named .xlsx") << QByteArray("name,price\nTea,5\n") << normal << NoEndRecord;
        // Two thirds of the file contain no end record, as that stands at the very end.
        QTest::newRow("truncated") << good.left(good.size() * 2 / 3) << normal << NoEndRecord;
        // Bytes 40 to 139 are cut out. The end record is still found, but the offsets it and the
        // directory hold are now 100 bytes too high.
        QTest::newRow("bytes missing in the middle") << good.left(40) + good.mid(140) << normal << BadOffset;
        QTest::newRow("directory offset past the end") << samples::patched32(good, end + 16, 0xFFFFFF00u) << normal << BadOffset;
        QTest::newRow("local header past the end") << samples::patched32(good, central + 42, 0x7FFFFFF0u) << normal << BadOffset;
        // Offset 3 lies inside the file but within the first local header, so a range check alone
        // would accept it. The signature has to be checked as well.
        QTest::newRow("local header offset not at a header") << samples::patched32(good, central + 42, 3) << normal << BadOffset;
        QTest::newRow("entry size past the end") << samples::patched32(good, central + 20, 0xFFFFFFF0u) << normal << BadOffset;
        QTest::newRow("name length past the end") << samples::patched16(good, central + 28, 0xFFFF) << normal << BadOffset;
        QTest::newRow("unsupported method") << samples::patched16(good, central + 10, 12) << normal << BadMethod;
        // Bit 0 of the flags marks an encrypted entry.
        QTest::newRow("encrypted entry") << samples::patched16(good, central + 8, 1) << normal << Encrypted;
        // This patches the uncompressed size at 24, while the case "entry size past the end"
        // patches the compressed size at 20. The first is a matter of the limit, the second of the
        // file's bounds.
        QTest::newRow("declared oversize") << samples::patched32(good, central + 24, 0xFFFFFFF0u) << normal << TooLarge;
        // The recorded 1 KiB passes a check of the declared size, and the 48 MiB of real output
        // then run into the limit of 16 MiB.
        QTest::newRow("decompression bomb") << samples::bomb(48) << qint64(16 << 20) << TooLarge;
        // Repeating the sheet makes it worth compressing, so that the entry is really deflated and
        // there is a stream to spoil.
        QByteArray garbage = samples::workbook(simpleSheet().repeated(20), {}, true);
        const qsizetype local = zip::readU32(garbage.constData() + samples::lastCentralHeader(garbage) + 42);
        // The data begins after 30 header bytes and the 24 letters of `xl/worksheets/sheet1.xml`.
        // Six bytes of the stream are left as they are and the next eight are overwritten.
        for (int i = 0; i < 8; ++i)
            garbage[local + 30 + 24 + 6 + i] = char(0xFF);
        QTest::newRow("invalid compressed data") << garbage << normal << Damaged;
        QTest::newRow("no worksheet") << [] {
            ZipWriter zip;
            zip.add("xl/workbook.xml", QByteArray("<workbook/>"));
            return zip.finish();
        }() << normal << NoSheet;
        QTest::newRow("unclosed XML") << samples::workbook("<worksheet><sheetData><row>") << normal << BadXml;
        // Here b would expand to only 60 letters, six times ten, so the refusal is about the use
        // of entities and not about the size they reach.
        QTest::newRow("entity expansion") << samples::workbook(
            "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
            "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>&b;</t></is></c></row></sheetData></worksheet>")
                                          << normal << BadXml;
        // The shared strings are held to the same rule as the sheet, even for an entity of one
        // letter.
        QTest::newRow("entity in shared strings") << samples::workbook(
            simpleSheet(), "<?xml version=\"1.0\"?><!DOCTYPE s [<!ENTITY a \"x\">]><sst><si><t>&a;</t></si></sst>")
                                                  << normal << BadXml;
    }
    void brokenFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(qint64, limit);
        QFETCH(QString, error);
        // The limit is the normal one except for the bomb, which gets a smaller one to keep the
        // test quick.
        QCOMPARE(failureOf(file, limit), error);
    }

    // Thousands of damaged variants of real workbooks: each is read or refused with an
    // AppError, never a crash (also run in a QUVENDA_SANITIZE build).
    void mutatedFiles()
    {
        XlsxListSheet list;
        list.columns = {{"Name", "name", "text"}, {"Price", "price", "number"}};
        for (int i = 0; i < 20; ++i)
            list.rows.append({{"name", QStringLiteral("Item %1").arg(i)}, {"price", i * 1.5}});
        const QByteArray shared = samples::sharedStrings("<si><t>Name</t></si><si><t>Tea</t></si>");
        const QByteArray sheet = samples::worksheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
                                                    "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c></row>")
                                     .repeated(1);
        // The seeds cover the writer's own package and two compressed ones, so that mutations can
        // hit headers, XML and deflate streams.
        const QList<QByteArray> seeds{XlsxWriter::buildXlsx(list), samples::workbook(sheet, shared, true),
                                      samples::workbook(sheet.repeated(30), shared.repeated(2), true)};
        // The fixed seed gives the same mutations on each run, so a failing round can be repeated.
        QRandomGenerator random(20261216);
        int read = 0, refused = 0;
        for (int round = 0; round < 3000; ++round) {
            // The rounds take the seeds in turn, 1,000 for each of the three.
            const QByteArray file = zipmutations::mutated(seeds.at(round % seeds.size()), random);
            try {
                XlsxReader::read(file, 8 << 20);
                ++read;
            } catch (const AppError &) {
                ++refused;
            }
        }
        // An exception other than `AppError` would leave the loop before this point, so reaching
        // it means that each round ended in one of the two expected ways.
        QCOMPARE(read + refused, 3000);
        // Guards the test itself: if nothing were refused, the mutations would not be damaging the
        // files.
        QVERIFY(refused > 0);
        qInfo("mutated files: %d read, %d refused", read, refused);
    }
};

QTEST_GUILESS_MAIN(TestXlsxReader)
#include "tst_XlsxReader.moc"
