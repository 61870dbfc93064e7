#include "../DocumentSamples.h"
#include "../HostPrinting.h"
#include "../LabelPages.h"
#include "support/TestPrinter.h"

#include "app/i18n/Translator.h"
#include "app/printing/BarcodeSymbology.h"
#include "app/printing/KitchenTicketDocument.h"
#include "app/printing/LabelPrinter.h"
#include "app/printing/PrintDispatch.h"
#include "app/printing/ui/PrintDialogRoute.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QSignalSpy>
#include <QtTest>


// Every print route puts a document on its own paper: a receipt on its roll, a label on its
// sticker, an A4 document on A4, whether it is previewed, printed through the system dialog,
// printed silently or falls back from a silent print to the dialog. Printed for real on a
// queue of this test's own, read back with pdfinfo.
namespace {

const QString Queue = QStringLiteral("Quvenda_Paper");
constexpr double PtPerMm = 72 / 25.4;

// What the screens' dialog route prints once the user presses Print: the route's printer set
// up for the document on this queue; through the system print dialog too, taken as it stands.
void installDialogRoute(bool systemDialog)
{
    PrintDispatch::setDialogRoute([systemDialog](const QString &html, const PrintSettings &, const PrintLayout &layout) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(Queue);
        PrintDialogRoute::applyLayout(printer, html, layout);
        if (systemDialog) {
            QPrintDialog dialog(&printer);
            dialog.accept();
        }
        PrintDialogRoute::paint(printer, html, layout);
    });
}

QString ean13(int n)
{
    const QString body = QStringLiteral("62810042%1").arg(n, 4, 10, QLatin1Char('0'));
    return body + QString::number(barcode::gs1CheckDigit(body));
}

// Eighteen labels whose Arabic names run far past two lines of a sticker, with EAN-13 and
// Code 128 codes.
QList<LabelRow> arabicLabels()
{
    const QStringList names = {
        QString::fromUtf8("زيت زيتون بكر ممتاز معصور على البارد عبوة زجاجية كبيرة"),
        QString::fromUtf8("حليب كامل الدسم طويل الأجل معزز بفيتامين د عبوة عائلية"),
        QString::fromUtf8("أرز بسمتي هندي فاخر طويل الحبة منقى ومعبأ بعناية فائقة"),
        QString::fromUtf8("شوكولاتة داكنة بالبندق المحمص والكراميل المملح قطعة كبيرة"),
        QString::fromUtf8("مسحوق غسيل أوتوماتيك برائحة الياسمين والورد للغسالات الأمامية"),
        QString::fromUtf8("عصير برتقال طبيعي طازج بدون سكر مضاف مع اللب عبوة كرتون"),
    };
    QList<LabelRow> rows;
    for (int i = 0; i < 18; ++i) {
        LabelRow row;
        row.name = names.at(i % names.size()) + QString::fromUtf8(" صنف %1").arg(i + 1);
        // Every third a shop's own numeric code: Code 128 in digit pairs.
        row.barcode = i % 3 == 2 ? QStringLiteral("20260001%1").arg(i, 2, 10, QLatin1Char('0')) : ean13(i);
        row.key = QStringLiteral("p-%1").arg(i);
        row.salePrice = 10 + i;
        row.price = QStringLiteral("%1.50").arg(10 + i);
        row.qty = 1;
        rows.append(row);
    }
    return rows;
}

QJsonObject labelOptions(const QString &preset)
{
    return {{"preset", preset},     {"show_store_name", true}, {"show_name", true},          {"show_price", true},
            {"show_code", true},    {"store_name", QString::fromUtf8("سوق الحي")}, {"show_packing_date", false},
            {"show_expiry_date", false}, {"show_expire_after", false}};
}


} // namespace

class tst_PrintRoutes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void everyRoutePrintsOnTheDocumentsPaper_data();
    void everyRoutePrintsOnTheDocumentsPaper();

private:
    HostPrinting m_host;
};

void tst_PrintRoutes::initTestCase()
{
    QVERIFY2(TestPrinter::ensureQueue(Queue), "the CUPS test queue could not be set up: run scripts/print-queue.sh");
}

void tst_PrintRoutes::cleanup()
{
    PrintDispatch::setDialogRoute({});
    Translator::instance().setLocale("en");
}

void tst_PrintRoutes::everyRoutePrintsOnTheDocumentsPaper_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("route");
    QTest::addColumn<double>("widthMm");
    QTest::addColumn<double>("heightMm"); // 0: a roll, as long as its content
    QTest::addColumn<int>("pages");
    const struct
    {
        const char *kind;
        double widthMm;
        double heightMm;
        int pages;
    } kinds[] = {
        {"receipt 58 mm", 58, 0, 1},
        {"receipt 58 mm in Arabic", 58, 0, 1},
        {"receipt 80 mm", 80, 0, 1},
        {"A4 invoice", 210, 297, 1},
        {"shift report 58 mm", 58, 0, 1},
        {"kitchen ticket 80 mm", 80, 0, 1},
        {"labels 38 x 25 mm", 38, 25, 18},
        {"labels 50 x 25 mm", 50, 25, 18},
        {"labels 58 x 40 mm", 58, 40, 18},
        {"A4 label sheet", 210, 297, 1},
        {"A4 document", 210, 297, 1},
    };
    for (const auto &kind : kinds) {
        for (const char *route : {"preview", "dialog", "silent", "silent without a printer", "silent to a printer that is gone"})
            QTest::addRow("%s, %s", kind.kind, route) << kind.kind << route << kind.widthMm << kind.heightMm << kind.pages;
    }
}

void tst_PrintRoutes::everyRoutePrintsOnTheDocumentsPaper()
{
    QFETCH(QString, kind);
    QFETCH(QString, route);
    QFETCH(double, widthMm);
    QFETCH(double, heightMm);
    QFETCH(int, pages);

    installDialogRoute(route == "dialog");
    const bool silent = route.startsWith("silent");
    const QString mode = silent ? "silent" : "preview";
    const QString printer = route == "silent" ? Queue : route == "silent without a printer" ? QString() : QStringLiteral("Gone Printer");
    const bool arabic = kind.contains("Arabic") || kind.startsWith("labels");
    Translator::instance().setLocale(arabic ? "ar" : "en");
    const QString design = kind.contains("58") ? "thermal_58" : kind.startsWith("A4 invoice") ? "a4" : "thermal_80";
    PrintSettings settings = samples::settings(design);
    settings.options.insert("print_mode", mode);
    settings.options.insert("printer_name", printer);

    PrintDispatch dispatch;
    QSignalSpy notices(&dispatch, &PrintDispatch::noticed);
    QSignalSpy queued(&dispatch, &PrintDispatch::queued);
    QSignalSpy dialog(&dispatch, &PrintDispatch::dialogRequested);
    const int before = TestPrinter::lastJobId(Queue);
    if (kind.startsWith("receipt") || kind == "A4 invoice") {
        ReceiptDocument::Input input = samples::receipt(design);
        input.settings = settings;
        dispatch.printReceipt(input);
    } else if (kind.startsWith("shift report")) {
        dispatch.printShiftReport(samples::shift(), settings, mode);
    } else if (kind.startsWith("kitchen ticket")) {
        const ReceiptDocument::Input input = samples::receipt(design);
        dispatch.printDocument(KitchenTicketDocument::build(input.sale, {{1, "Grill", input.items}}, design, "Corner Shop"), settings, mode);
    } else if (kind.startsWith("labels")) {
        LabelPrinter::printLabels(arabicLabels(), labelOptions(kind.contains("38")   ? "roll_38x25"
                                                                  : kind.contains("50") ? "roll_50x25"
                                                                                        : "roll_58x40"), settings, dispatch, {});
    } else if (kind == "A4 label sheet") {
        LabelPrinter::printLabels(arabicLabels(), labelOptions("a4_24"), settings, dispatch, {});
    } else {
        PrintLayout layout;
        layout.page = PageSetup{210, 297};
        layout.marginMm = 14;
        dispatch.printDocument("<html><body><h1>Receipt Voucher</h1><p>Paid in full.</p></body></html>", settings, mode, layout);
    }

    // The silent answers (and the fall-backs after them) arrive on the event loop.
    QTRY_COMPARE_WITH_TIMEOUT(queued.size() + dialog.size(), 1, 20000);
    const QStringList jobs = TestPrinter::jobFilesAfter(Queue, before, 1, 20000);
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(notices.size(), 0);
    const QList<QSizeF> sizes = TestPrinter::pageSizesPt(jobs.first());
    QCOMPARE(sizes.size(), pages);
    for (const QSizeF &size : sizes) {
        const QString shown = QString("%1 x %2 mm").arg(size.width() / PtPerMm, 0, 'f', 1).arg(size.height() / PtPerMm, 0, 'f', 1);
        QVERIFY2(qAbs(size.width() - widthMm * PtPerMm) < 0.5, qPrintable(shown));
        if (heightMm > 0)
            QVERIFY2(qAbs(size.height() - heightMm * PtPerMm) < 0.5, qPrintable(shown));
        else // a few centimetres of roll, never a sheet
            QVERIFY2(size.height() > 25 * PtPerMm && size.height() < 250 * PtPerMm, qPrintable(shown));
    }

    // A narrow roll's column headers keep their words whole.
    if (kind.startsWith("receipt 58"))
        QVERIFY2(TestPrinter::text(jobs.first()).contains(arabic ? QString::fromUtf8("الكمية") : QString("Quantity")),
                 qPrintable(TestPrinter::text(jobs.first())));
    if (!kind.startsWith("labels"))
        return;
    // One label a page, each whole: its price on its own sticker, its bars reading back as a
    // 203-dpi label printer prints them.
    const QList<LabelRow> rows = arabicLabels();
    for (int page = 1; page <= pages; ++page) {
        const LabelRow &row = rows.at(page - 1);
        QVERIFY2(labelpages::pageText(jobs.first(), page).contains(row.price), qPrintable(QString("page %1").arg(page)));
        QCOMPARE(labelpages::decode(labelpages::pagePicture(jobs.first(), page, 203)), row.barcode);
    }
}

QTEST_MAIN(tst_PrintRoutes)
#include "tst_PrintRoutes.moc"
