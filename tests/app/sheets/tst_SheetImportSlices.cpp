#include "app/core/AppError.h"
#include "app/data/QueryBuilder.h"
#include "app/i18n/Translator.h"
#include "app/sheets/ListSheets.h"
#include "app/sheets/SheetEntities.h"
#include "support/PeakMemory.h"
#include "support/ShellFixture.h"
#include "support/StreamedWorkbook.h"
#include "support/TableChecksums.h"

#include <QBuffer>
#include <QtTest>

using namespace StreamedWorkbook;

namespace {

template <class Row> QByteArray workbook(int rows, const QByteArray &shared, Row row)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    write(&buffer, rows, shared, row);
    return bytes;
}

// Every call the store gets: the row numbers it was handed.
struct StoreCalls
{
    QList<QList<int>> calls;

    SheetBulkImport bulkImport()
    {
        return [this](const QList<QVariantMap> &records) {
            QList<int> numbers;
            for (const QVariantMap &record : records)
                numbers.append(record.value(QStringLiteral("__rowNumber")).toInt());
            calls.append(numbers);
            return SheetBulkResult{int(records.size()), {}};
        };
    }
};

// Rows of 21 one-digit product cells: the densest sheet a file of a given size can hold.
QByteArray denseProducts(int rows)
{
    return workbook(rows, {}, denseProductRow);
}

// Customers of one name, through the shared strings.
QByteArray contactNames(int rows)
{
    return workbook(rows, sharedStrings({"Name", "Customer"}), [](int n) { return sharedCell(0, n, n == 1 ? 0 : 1); });
}

} // namespace

// A long sheet is imported a slice at a time: the store gets slices of bounded size, what
// the import holds is bounded by the slice, and a file refused anywhere stores nothing.
class TestSheetImportSlices : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Translator::instance().setLocale(QStringLiteral("ar")); }

    // The rows reach the store in order, each once, in slices of at most the slice's rows;
    // the rows the sheet refuses are reported with their own numbers, whatever their slice.
    void storeGetsBoundedSlices()
    {
        ShellFixture fx;
        fx.signInAdmin();
        Translator::instance().setLocale(QStringLiteral("en"));
        const int rows = int(2 * ListSheets::ImportSliceRows + 500);
        const auto emptyName = [](int n) { return n % 1000 == 7; }; // a phone, no name
        const QByteArray file = workbook(rows, {}, [&](int n) {
            if (n == 1)
                return textCell(0, n, "Name") + textCell(1, n, "Mobile");
            return emptyName(n) ? textCell(1, n, "0100") : textCell(0, n, "Customer " + QByteArray::number(n));
        });
        StoreCalls store;
        const SheetImportSummary summary =
            ListSheets::importFile(SheetEntities::find("customers"), file, store.bulkImport());
        QList<int> handed;
        QList<int> refused;
        for (int n = 2; n <= rows + 1; ++n)
            (emptyName(n) ? refused : handed).append(n);
        QVERIFY(store.calls.size() > 1);
        QList<int> all;
        for (const QList<int> &call : std::as_const(store.calls)) {
            QVERIFY(call.size() <= ListSheets::ImportSliceRows);
            all.append(call);
        }
        QCOMPARE(all, handed);
        QCOMPARE(summary.inserted, handed.size());
        QList<int> skipped;
        for (const SheetRowIssue &issue : summary.skipped) {
            skipped.append(issue.rowNumber);
            QCOMPARE(issue.reason, QStringLiteral("Name is required."));
        }
        QCOMPARE(skipped, refused);
    }

    // A fault near the end of a long sheet refuses the whole file with its own message
    // before any record is stored or any link created, as when the sheet was read whole.
    void aLateFaultStoresNothing_data()
    {
        QTest::addColumn<QByteArray>("lastRow"); // the cells of row 6001
        QTest::addColumn<QString>("message");
        QTest::newRow("a cell past 32,767 characters")
            << textCell(0, 6001, "Late") + textCell(1, 6001, QByteArray(40000, 'x'))
            << "Row 6001, column B of the sheet holds more than 32,767 characters, more than a spreadsheet cell can "
               "hold. Nothing was imported.";
        QTest::newRow("broken markup") << QByteArray("<c r=\"A6001\"><v>1</c>")
                                       << "This .xlsx file is damaged (its sheet cannot be read).";
    }
    void aLateFaultStoresNothing()
    {
        QFETCH(QByteArray, lastRow);
        QFETCH(QString, message);
        ShellFixture fx;
        fx.signInAdmin();
        Translator::instance().setLocale(QStringLiteral("en"));
        const int rows = 6000;
        const QByteArray file = workbook(rows, {}, [&](int n) {
            if (n == 1)
                return textCell(0, n, "Name") + textCell(1, n, "Description") + textCell(4, n, "Category");
            if (n == rows + 1)
                return lastRow;
            return textCell(0, n, "Tea " + QByteArray::number(n)) +
                   textCell(4, n, "Group " + QByteArray::number(n % 9));
        });
        const TableChecksums before = TableChecksums::take();
        StoreCalls store;
        QString refusal;
        try {
            ListSheets::importFile(SheetEntities::find("products"), file, store.bulkImport());
        } catch (const AppError &error) {
            refusal = error.message();
        }
        QCOMPARE(refusal, message);
        QVERIFY(store.calls.isEmpty());
        QCOMPARE(TableChecksums::take().changedSince(before), QStringList());
    }

    // What an import holds at its peak, measured in this process: bounded by the slice, not
    // by the sheet (the store here only counts what it is handed).
    void peakMemoryIsBoundedBySlice_data()
    {
        QTest::addColumn<QString>("entity");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("rows");
        QTest::newRow("30,000 dense product rows") << "products" << denseProducts(30000) << 30000;
        QTest::newRow("60,000 contact names") << "customers" << contactNames(60000) << 60000;
    }
    void peakMemoryIsBoundedBySlice()
    {
        QFETCH(QString, entity);
        QFETCH(QByteArray, file);
        QFETCH(int, rows);
        ShellFixture fx;
        fx.signInAdmin();
        Translator::instance().setLocale(QStringLiteral("en"));
        StoreCalls store;
        QVERIFY(PeakMemory::reset());
        const qint64 before = PeakMemory::mib();
        const SheetImportSummary summary =
            ListSheets::importFile(SheetEntities::find(entity), file, store.bulkImport());
        const qint64 grown = PeakMemory::mib() - before;
        QCOMPARE(summary.inserted, rows);
        QVERIFY2(grown < 32, qPrintable(QStringLiteral("the import's peak grew by %1 MiB").arg(grown)));
    }
};

QTEST_GUILESS_MAIN(TestSheetImportSlices)
#include "tst_SheetImportSlices.moc"
