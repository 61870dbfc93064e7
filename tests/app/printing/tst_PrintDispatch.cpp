/*
 * Checks where PrintDispatch sends a document for each print mode: to the printer, to the print
 * dialog, to a notice, or nowhere. The tests take sample documents, set the mode and printer in
 * their options, and watch the signals queued, dialogRequested and noticed with spies connected
 * before the call. Tests that print also read the spooled job back from the CUPS test queue and
 * check its text or page size. The last job id must be read before printing, because new jobs are
 * found by comparing with it.
 */
#include "app/i18n/Translator.h"
#include "app/printing/PrintDispatch.h"
#include "DocumentSamples.h"
#include "HostPrinting.h"
#include "support/TestPrinter.h"

#include <QSignalSpy>
#include <QtTest>

// Where documents go by print mode, on the real print system.
class tst_PrintDispatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void receiptByMode_data();
    void receiptByMode();
    void receiptTextOnPaper();
    void rollDocumentsSpoolAtTheirPaper_data();
    void rollDocumentsSpoolAtTheirPaper();
    void shiftReportGoesToTheDialog();
    void bluetoothWithoutAddressWarnsOnce();

private:
    HostPrinting m_host;
};

// If this fails, QtTest runs none of the test functions, so a missing queue is reported once.
void tst_PrintDispatch::initTestCase()
{
    Translator::instance().setLocale("en");
    if (!TestPrinter::available())
        QFAIL("the CUPS test queue is missing: run scripts/print-queue.sh");
}

void tst_PrintDispatch::receiptByMode_data()
{
    QTest::addColumn<QString>("optionMode");
    // An invalid QVariant stands for a call without its own mode, where the mode in the options
    // decides.
    QTest::addColumn<QVariant>("explicitMode");
    QTest::addColumn<QString>("printer");
    QTest::addColumn<int>("jobs");
    QTest::addColumn<int>("dialogs");

    QTest::newRow("stop prints nothing") << "stop" << QVariant() << TestPrinter::queue() << 0 << 0;
    // The mode passed with the call wins over the one in the options: "stop" alone prints nothing,
    // but a reprint as "preview" opens the dialog.
    QTest::newRow("reprint of stop as preview") << "stop" << QVariant("preview") << TestPrinter::queue() << 0 << 1;
    QTest::newRow("preview opens the dialog") << "preview" << QVariant() << TestPrinter::queue() << 0 << 1;
    QTest::newRow("empty mode is preview") << "" << QVariant() << TestPrinter::queue() << 0 << 1;
    QTest::newRow("silent to the named printer") << "silent" << QVariant() << TestPrinter::queue() << 1 << 0;
    QTest::newRow("silent without printer opens the dialog") << "silent" << QVariant() << "" << 0 << 1;
    // A printer that cannot be found leads to the dialog, so the receipt is not lost. The test
    // also expects no notice in this case.
    QTest::newRow("silent to a missing printer falls back") << "silent" << QVariant() << "Gone Printer" << 0 << 1;
}

void tst_PrintDispatch::receiptByMode()
{
    QFETCH(QString, optionMode);
    QFETCH(QVariant, explicitMode);
    QFETCH(QString, printer);
    QFETCH(int, jobs);
    QFETCH(int, dialogs);

    PrintDispatch dispatch;
    QSignalSpy dialog(&dispatch, &PrintDispatch::dialogRequested);
    QSignalSpy queued(&dispatch, &PrintDispatch::queued);
    QSignalSpy notices(&dispatch, &PrintDispatch::noticed);
    ReceiptDocument::Input input = samples::receipt();
    input.settings.options.insert("print_mode", optionMode);
    input.settings.options.insert("printer_name", printer);
    const int before = TestPrinter::lastJobId();
    // Turns the invalid QVariant of the data table into nullopt, so printReceipt() falls back to
    // the mode in the options.
    dispatch.printReceipt(input, explicitMode.isValid() ? std::optional<QString>(explicitMode.toString()) : std::nullopt);
    // Nothing is awaited by the caller: the answers arrive on the event loop.
    QTRY_COMPARE_WITH_TIMEOUT(queued.size() + dialog.size(), jobs + dialogs, 15000);
    // Gives a surplus signal time to arrive. In the "stop" row the expected sum is 0 and the wait
    // above ends at once, so this pause is what would reveal an unwanted job or dialog.
    QTest::qWait(200);
    QCOMPARE(queued.size(), jobs);
    QCOMPARE(dialog.size(), dialogs);
    QCOMPARE(notices.size(), 0);
    // Compares the signals with the print system itself: a queued signal without a job in the
    // spooler would fail here.
    QCOMPARE(TestPrinter::jobFilesAfter(before, jobs, 2000).size(), jobs);
}

void tst_PrintDispatch::receiptTextOnPaper()
{
    PrintDispatch dispatch;
    QSignalSpy queued(&dispatch, &PrintDispatch::queued);
    ReceiptDocument::Input input = samples::receipt();
    input.settings.options.insert("print_mode", "silent");
    input.settings.options.insert("printer_name", TestPrinter::queue());
    const int before = TestPrinter::lastJobId();
    dispatch.printReceipt(input);
    QTRY_COMPARE_WITH_TIMEOUT(queued.size(), 1, 15000);
    const QStringList jobs = TestPrinter::jobFilesAfter(before, 1);
    QCOMPARE(jobs.size(), 1);
    // simplified() turns runs of spaces and line breaks into one space, so a label and its amount
    // match however far apart they are printed.
    const QString text = TestPrinter::text(jobs.first()).simplified();
    QVERIFY2(text.contains("Total 115.00 SAR"), qPrintable(text));
    QVERIFY2(text.contains("Tax 15.00 SAR"), qPrintable(text));
    QVERIFY(text.contains("Falafel Wrap"));
    QVERIFY(text.contains("INV-00042"));
}

void tst_PrintDispatch::rollDocumentsSpoolAtTheirPaper_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("design");
    // Millimetres to points, at 25.4 mm and 72 points to the inch: 58 mm gives 164.4 and 80 mm
    // gives 226.8.
    QTest::addColumn<double>("widthPt");
    // Taken by value because each QString is made from a plain string literal as the loop runs.
    // Two documents on two designs make four rows.
    for (const QString document : {"receipt", "shift report"}) {
        QTest::addRow("%s 58 mm", qPrintable(document)) << document << "thermal_58" << 58 / 25.4 * 72;
        QTest::addRow("%s 80 mm", qPrintable(document)) << document << "thermal_80" << 80 / 25.4 * 72;
    }
}

// A receipt roll is as wide as its paper and as long as what is printed on it, not an A4
// sheet with a strip of text.
void tst_PrintDispatch::rollDocumentsSpoolAtTheirPaper()
{
    QFETCH(QString, document);
    QFETCH(QString, design);
    QFETCH(double, widthPt);
    PrintDispatch dispatch;
    QSignalSpy queued(&dispatch, &PrintDispatch::queued);
    // One set of settings serves both kinds of document, so they differ in content but not in
    // paper or printer.
    PrintSettings settings = samples::settings(design);
    settings.options.insert("print_mode", "silent");
    settings.options.insert("printer_name", TestPrinter::queue());
    const int before = TestPrinter::lastJobId();
    if (document == "receipt") {
        ReceiptDocument::Input input = samples::receipt(design);
        // Replaces the sample's own settings, which lack the silent mode and the test printer set
        // above.
        input.settings = settings;
        dispatch.printReceipt(input);
    } else {
        // The shift report is given its mode as an argument, unlike the receipt, which takes it
        // from the options.
        dispatch.printShiftReport(samples::shift(), settings, "silent");
    }
    QTRY_COMPARE_WITH_TIMEOUT(queued.size(), 1, 15000);
    const QStringList jobs = TestPrinter::jobFilesAfter(before, 1);
    QCOMPARE(jobs.size(), 1);
    const QList<QSizeF> sizes = TestPrinter::pageSizesPt(jobs.first());
    // One page: the roll grows with the content instead of breaking it over several sheets.
    QCOMPARE(sizes.size(), 1);
    const QSizeF page = sizes.first();
    QVERIFY2(qAbs(page.width() - widthPt) <= 0.5, qPrintable(QString("page %1 x %2 pt").arg(page.width()).arg(page.height())));
    // The content's length: a few centimetres of roll, far from a sheet of paper.
    QVERIFY2(page.height() > 100 && page.height() < 700, qPrintable(QString("page height %1 pt").arg(page.height())));
    // A page of the right size could still be blank, so some text must be on it.
    QVERIFY(!TestPrinter::text(jobs.first()).trimmed().isEmpty());
}

void tst_PrintDispatch::shiftReportGoesToTheDialog()
{
    PrintDispatch dispatch;
    QSignalSpy dialog(&dispatch, &PrintDispatch::dialogRequested);
    dispatch.printShiftReport(samples::shift(), samples::settings(), "preview");
    // Checked without waiting, so the preview request must be sent before printShiftReport()
    // returns.
    QCOMPARE(dialog.size(), 1);
    // The signal's first argument carries the document's content, in which the report's title must
    // appear.
    QVERIFY(dialog.first().first().toString().contains("Shift Report"));
}

// Once means once per document: the receipt and the voucher are two calls, so two notices are
// expected.
void tst_PrintDispatch::bluetoothWithoutAddressWarnsOnce()
{
    PrintDispatch dispatch;
    QSignalSpy dialog(&dispatch, &PrintDispatch::dialogRequested);
    QSignalSpy notices(&dispatch, &PrintDispatch::noticed);
    ReceiptDocument::Input input = samples::receipt();
    input.settings.options.insert("print_mode", "silent_bt");
    input.settings.options.insert("bt_address", "");
    dispatch.printReceipt(input);
    // A second way in, with the mode passed as an argument, must give the same warning as the
    // receipt.
    dispatch.printDocument("<p>voucher</p>", input.settings, "silent_bt");
    // Both warnings must be there as soon as the calls return, as nothing runs the event loop in
    // between.
    QCOMPARE(notices.size(), 2);
    for (const QList<QVariant> &notice : notices) {
        const PrintNotice shown = notice.first().value<PrintNotice>();
        QCOMPARE(shown.severity, PrintNotice::Severity::Warn);
        QCOMPARE(shown.summary, QString("Bluetooth Printer"));
        QCOMPARE(shown.detail, QString("No Bluetooth printer configured"));
        QCOMPARE(shown.lifeMs, 10000);
    }
    // Unlike a missing printer in silent mode, a missing Bluetooth printer does not fall back to
    // the dialog; the notice is the whole answer.
    QCOMPARE(dialog.size(), 0);
}

QTEST_MAIN(tst_PrintDispatch)
#include "tst_PrintDispatch.moc"
