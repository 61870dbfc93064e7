/*
 * Builds a three-column list with `XlsxWriter`, has LibreOffice convert it to CSV in a temporary
 * folder, and compares the CSV lines with the values put in. The rows mix text, numbers, Arabic
 * and missing values, so the check covers types and encoding as well as whether the file opens.
 * The test is skipped where `soffice` is not on the PATH.
 */
#include "app/xlsx/XlsxWriter.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// A written workbook converted by LibreOffice Calc (soffice --headless --convert-to csv):
// the second spreadsheet program the files must open in.
class TestXlsxLibreOffice : public QObject
{
    Q_OBJECT

private slots:
    void convertsToTheSameCells()
    {
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            QSKIP("LibreOffice (soffice) is not installed; scripts/setup.sh installs libreoffice-calc-nogui");
        XlsxListSheet sheet;
        sheet.columns = {{"Name", "name", "text"}, {"Barcode", "barcode", "text"}, {"Price", "price", "number"}};
        sheet.rows = {{{"name", "Tea, green"}, {"barcode", "0012"}, {"price", 12.5}},
                      {{"name", QStringLiteral("قهوة")}, {"barcode", 6281234567890.0}, {"price", "3"}},
                      {{"name", "Empty price"}}};
        sheet.rtl = true;
        QTemporaryDir dir;
        const QString book = dir.filePath(QStringLiteral("list.xlsx"));
        QFile file(book);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(XlsxWriter::buildXlsx(sheet));
        // Closed before the converter starts, so that buffered bytes are on disk when it reads the
        // file.
        file.close();

        QProcess office;
        // A profile of its own: no clash with another LibreOffice run on the machine.
        office.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                               QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                               QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("--outdir"),
                               dir.path(), book});
        QVERIFY(office.waitForFinished(50000));
        QCOMPARE(office.exitCode(), 0);
        QFile csv(dir.filePath(QStringLiteral("list.csv")));
        QVERIFY2(csv.open(QIODevice::ReadOnly), office.readAllStandardError().constData());
        const QStringList lines = QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0).trimmed(), QStringLiteral("Name,Barcode,Price"));
        // The quotes come from the CSV format, because the name holds a comma. The zeros of 0012
        // show that the barcode stayed text.
        QCOMPARE(lines.value(1).trimmed(), QStringLiteral("\"Tea, green\",0012,12.5"));
        // A barcode given as a double comes out as plain digits without an exponent.
        QCOMPARE(lines.value(2).trimmed(), QStringLiteral("قهوة,6281234567890,3"));
        // Columns missing from the row still leave their separators.
        QCOMPARE(lines.value(3).trimmed(), QStringLiteral("Empty price,,"));
    }
};

QTEST_GUILESS_MAIN(TestXlsxLibreOffice)
#include "tst_XlsxLibreOffice.moc"
