/*
 * Checks the printed review copies of a purchase and its return by sending them through a print
 * queue and reading page size and text back from the resulting jobs. The route installed in
 * initTestCase() takes the place of the print dialog and has to be set before anything is printed.
 * A second test looks at the generated HTML directly, where escaping is visible and no printer is
 * needed.
 */
#include "PurchaseFixture.h"

#include "app/i18n/Translator.h"
#include "app/printing/PrintDispatch.h"
#include "app/printing/ui/PrintDialogRoute.h"
#include "app/purchases/PurchaseDocument.h"
#include "app/purchases/ui/PurchasePrint.h"
#include "host/print/engine/DocumentRenderer.h"
#include "support/TestPrinter.h"

#include <QApplication>
#include <QPrinter>
#include <QtTest>

// The A4 review copies of a purchase and of its return, printed for real on the test queue.
class TestPurchasePrint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Translator::instance().setLocale("en");
        // A failure in initTestCase() keeps the other tests from running, so a missing queue shows
        // as one clear failure.
        if (!TestPrinter::available())
            QFAIL("the CUPS test queue is missing: run scripts/print-queue.sh");
        // What the print dialog would do once the user presses Print on the test queue.
        PrintDispatch::setDialogRoute([](const QString &html, const PrintSettings &, const PrintLayout &layout) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setPrinterName(TestPrinter::queue());
            // The layout must be on the printer before the pages are rendered to it.
            PrintDialogRoute::applyLayout(printer, layout);
            DocumentRenderer::renderPages(html, printer);
        });
    }

    void documentsOnA4()
    {
        PurchaseFixture fx;
        // The angle brackets must reach the paper as text; left unescaped, they would be read as a
        // tag and vanish.
        const qint64 supplier = fx.addContact("supplier", 0, 0, "Nile <Traders>");
        const qint64 tea = fx.addProduct("Green tea");
        const qint64 vat = fx.addTaxRate("VAT", 15);
        // 10 at 10 is 100, less a discount of 10, plus 15% tax on the full 100: 105 in total, of
        // which 50 is paid and 55 remains.
        PurchaseForm form = fx.form({fx.line(tea, 10, 10, 0, 1, vat)}, "received", 50, "cash", supplier, 10);
        form.notes = "Deliver <fast>";
        const SqlRow purchase = fx.purchases().createOrUpdate(form);
        PurchaseReturnRequest request;
        request.purchaseId = purchase.value("id");
        // Half of the purchase goes back, and the discount and tax are halved with it: 50 less 5
        // plus 7.50 is 52.50.
        request.items = {{PurchaseStore::findItems(purchase.value("id")).first().value("id").toLongLong(), 5}};
        const SqlRow returned = fx.returns().create(request);

        // Noted before printing, so that jobs already on the queue are not taken for these two.
        const int before = TestPrinter::lastJobId();
        PurchasePrint::print(*fx.session, DocumentKind::Purchase, purchase, "Purchase");
        PurchasePrint::print(*fx.session, DocumentKind::PurchaseReturn, returned, "Purchase Return");
        const QStringList jobs = TestPrinter::jobFilesAfter(before, 2);
        QCOMPARE(jobs.size(), 2);
        for (const QString &job : jobs) {
            const QList<QSizeF> pages = TestPrinter::pageSizesPt(job);
            QCOMPARE(pages.size(), 1);
            // A4 in points, with 2 points of tolerance for rounding.
            QVERIFY(qAbs(pages.first().width() - 595.3) < 2 && qAbs(pages.first().height() - 841.9) < 2);
        }
        // Whitespace is collapsed, so a line break or wide gap on the page doesn't split a phrase
        // being searched for. The first job is the purchase because it was printed first.
        const QString bought = TestPrinter::text(jobs.at(0)).simplified();
        for (const QString &part : {QStringLiteral("Purchase"), QStringLiteral("For reference / review only"),
                                    QStringLiteral("PUR-00001"), QStringLiteral("Nile <Traders>"), QStringLiteral("Subtotal"),
                                    QStringLiteral("100.00"), QStringLiteral("- 10.00"), QStringLiteral("105.00"),
                                    QStringLiteral("Remaining"), QStringLiteral("Deliver <fast>")})
            QVERIFY2(bought.contains(part), qPrintable(part + " in: " + bought));
        const QString back = TestPrinter::text(jobs.at(1)).simplified();
        for (const QString &part : {QStringLiteral("Purchase Return"), QStringLiteral("PRN-00001"), QStringLiteral("50.00"),
                                    QStringLiteral("- 5.00"), QStringLiteral("52.50")})
            QVERIFY2(back.contains(part), qPrintable(part + " in: " + back));
    }

    void htmlEscapesAndLabels()
    {
        PurchaseFixture fx;
        const qint64 supplier = fx.addContact("supplier", 0, 0, "<b>x</b>");
        // One unit at 10 with 10 paid leaves nothing owed, which the last check relies on.
        PurchaseForm form = fx.form({fx.line(fx.addProduct("Tea"), 1, 10)}, "received", 10, "cash", supplier);
        form.notes = "a & b";
        const SqlRow purchase = fx.purchases().createOrUpdate(form);
        const QString html = PurchaseDocument::purchaseDocumentHtml(
            {DocumentKind::Purchase, {}, purchase, PurchaseStore::findItems(purchase.value("id"))}, PrintSettings());
        QVERIFY(html.contains("&lt;b&gt;x&lt;/b&gt;"));
        QVERIFY(html.contains("a &amp; b"));
        QVERIFY(html.contains("<title>PUR-00001</title>"));
        QVERIFY(!html.contains("Remaining")); // paid in full
    }
};

// Printing and laying out text need a full application object, so this test can't use the guiless
// main.
QTEST_MAIN(TestPurchasePrint)
#include "tst_PurchasePrint.moc"
