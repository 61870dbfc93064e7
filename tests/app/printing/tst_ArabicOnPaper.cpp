/*
 * Sends one document per data row through PrintDispatch, without a dialog, to a print queue and
 * checks the job file that comes out. The row's name picks the branch that builds the document and
 * lists the texts expected on it. From there the rows share one path: wait for the queued signal,
 * fetch the job file, save a picture of its first page, then look for each expected text, laid out
 * by FriBidi, on the printed lines. The helpers reuse the same four product names, so each kind
 * that lists items meets the same mixes of script and figures. Labels are translated as they are
 * built, so the Arabic locale must be set before any expected text is put together.
 */
#include "DocumentSamples.h"
#include "HostPrinting.h"
#include "support/Screenshots.h"
#include "support/TestPrinter.h"

#include "app/contacts/ui/AccountStatementPrint.h"
#include "app/data/DocumentKind.h"
#include "app/i18n/Translator.h"
#include "app/printing/KitchenTicketDocument.h"
#include "app/printing/PrintDispatch.h"
#include "app/printing/ShiftReportDocument.h"
#include "app/purchases/PurchaseDocument.h"
#include "app/reports/ReportPrintDocument.h"
#include "app/vouchers/VoucherDocument.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

// Every kind of printed document in Arabic, printed for real, its lines read from the printed
// glyphs and held against GNU FriBidi's layout of the texts as stored: the order of Arabic,
// figures and Latin names on a line, the joined letter forms, the blanks between them, and
// each label with its colon before its value.
namespace {

// Used both to set up the queue and as the printer_name option, so jobs land where the test looks
// for them.
const QString Queue = QStringLiteral("Quvenda_Arabic");
// A figure between Arabic words: the words run right to left while 80 keeps its digits left to
// right.
const QString WithFigures = QString::fromUtf8("كريستال 80 جم");
const QString WithFigure = QString::fromUtf8("الوادي 1 لتر");
const QString Latin = QStringLiteral("Nestlé 600 ml");
// An Arabic name with a Latin brand in it: the blank between the two scripts stays.
const QString Mixed = QString::fromUtf8("تونة Lipton 2kg");
// Stands in as customer, supplier, account holder, so a figure inside a name is also tested behind
// a label.
const QString Party = QString::fromUtf8("شركة الوادي 1 للتجارة");
const QString Cashier = QStringLiteral("Owner Admin");
// A Latin name that starts with figures: kept in its own order only when isolated from the
// Arabic label before it.
const QString NightCashier = QStringLiteral("24/7 Admin");

// Wraps the value in FIRST STRONG ISOLATE and POP DIRECTIONAL ISOLATE. It then takes its direction
// from its own first strong letter and does not reorder with the text around it: in "24/7 Admin"
// that letter is the A, so the whole value runs left to right even on an Arabic line.
QString isolated(const QString &value)
{
    return QChar(0x2068) + value + QChar(0x2069);
}

// "label: value" as the documents write a pair.
QString pair(const char *labelKey, const QString &value)
{
    return t(QLatin1String(labelKey)) + QStringLiteral(": ") + isolated(value);
}

// QVariantMap keeps its keys sorted, and both the shape and the cells follow keys(). A cell's
// position is therefore alphabetical and not the order written in the braces, so read cells by
// name.
SqlRow row(const QVariantMap &values)
{
    auto shape = std::make_shared<SqlRowShape>(values.keys());
    QVector<QVariant> cells;
    for (const QString &key : values.keys())
        cells.append(values.value(key));
    return SqlRow(shape, cells);
}

// The silent mode and the printer name matter most to printReceipt(), which is called without a
// mode of its own; the other kinds pass "silent" as an argument as well.
PrintSettings settings(const QString &design)
{
    PrintSettings settings = samples::settings(design);
    settings.currency = QString::fromUtf8("ج.م");
    settings.storeName = QString::fromUtf8("سوق الحي");
    settings.options.insert("details_layout", "one");
    settings.options.insert("print_mode", "silent");
    settings.options.insert("printer_name", Queue);
    return settings;
}

// Puts four lines in place of the sample's one but leaves the sale's totals as the sample set
// them, because the receipt branches check texts and not amounts. A return also needs its own
// number label and heading.
ReceiptDocument::Input receipt(const QString &design, DocumentKind kind)
{
    ReceiptDocument::Input input = samples::receipt(design);
    input.settings = settings(design);
    input.kind = kind;
    input.sale.customerName = Party;
    input.sale.cashierName = Cashier;
    input.items = {samples::line(WithFigures, 1, 12.5), samples::line(WithFigure, 2, 4.25), samples::line(Latin, 3, 6),
                   samples::line(Mixed, 1, 38.05)};
    if (kind == DocumentKind::SaleReturn) {
        input.numberLabel = QStringLiteral("SRT-00003");
        input.heading = t("Sales Return");
    }
    return input;
}

SqlRows purchaseItems()
{
    SqlRows items;
    for (const QString &name : {WithFigures, WithFigure, Latin, Mixed})
        items << row({{"product_name", name}, {"unit_short_name", QString::fromUtf8("قطعة")}, {"unit_name", ""}, {"unit_factor", 1},
                      {"quantity", 2}, {"unit_cost", 10}, {"discount", 0}, {"tax_rate", 0}, {"line_total", 20}});
    return items;
}

// One row serves the purchase and its return, so it carries the number and date of both. The total
// of 60 less the 15 paid gives the 45.00 that the test looks for among the figures.
SqlRow purchase()
{
    return row({{"purchase_number", 7}, {"id", 7}, {"invoice_number", ""}, {"purchase_date", "2026-12-15"}, {"return_number", 2},
                {"return_date", "2026-12-16"}, {"supplier_name", Party}, {"supplier_business_name", ""}, {"subtotal", 60},
                {"tax_total", 0}, {"discount", 0}, {"grand_total", 60}, {"paid_amount", 15}, {"notes", QString::fromUtf8("يسلم 2 كرتونة")},
                {"status", "received"}});
}

} // namespace

class tst_ArabicOnPaper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void linesAgreeWithFribidi_data();
    void linesAgreeWithFribidi();

private:
    // A member rather than a local, so the print queue and the bridge exist before the first slot
    // runs and outlive the PrintDispatch of each row.
    HostPrinting m_host;
};

void tst_ArabicOnPaper::initTestCase()
{
    // A failure here keeps Qt Test from running the rows, which would otherwise each wait for a
    // job that cannot arrive.
    QVERIFY2(TestPrinter::ensureQueue(Queue), "the CUPS test queue could not be set up: run scripts/print-queue.sh");
    Translator::instance().setLocale("ar");
}

void tst_ArabicOnPaper::cleanupTestCase()
{
    // The translator is one object for the whole process, so the locale is put back.
    Translator::instance().setLocale("en");
}

// The names are more than titles: the test matches parts of them, such as "58", a leading "A4
// purchase" or a trailing "return", to choose what it builds. A name that matches no branch is
// printed as a report. The name also becomes the picture's file name, "A4 purchase" giving
// arabic-A4-purchase.
void tst_ArabicOnPaper::linesAgreeWithFribidi_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"sale receipt 80 mm", "sale receipt 58 mm", "return receipt", "A4 invoice", "shift report",
                             "kitchen ticket", "A4 purchase", "A4 purchase return", "receipt voucher", "account statement", "report"})
        QTest::newRow(kind) << kind;
}

void tst_ArabicOnPaper::linesAgreeWithFribidi()
{
    QFETCH(QString, kind);
    Translator::instance().setLocale("ar");
    PrintDispatch dispatch;
    // Both spies are attached before anything prints, so no signal can be missed.
    QSignalSpy queued(&dispatch, &PrintDispatch::queued);
    QSignalSpy notices(&dispatch, &PrintDispatch::noticed);
    // Taken before printing, so that jobFilesAfter() leaves out the jobs of earlier rows.
    const int before = TestPrinter::lastJobId(Queue);
    PrintLayout a4;
    a4.page = PageSetup{210, 297};
    a4.marginMm = 14;
    const QStringList names = {WithFigures, WithFigure, Latin, Mixed};
    QStringList expected;
    // "receipt voucher" also contains "receipt" and has to be kept out, while "A4 invoice" does
    // not and has to be let in.
    if ((kind.contains("receipt") && kind != "receipt voucher") || kind == "A4 invoice") {
        const QString design = kind.contains("58") ? "thermal_58" : kind == "A4 invoice" ? "a4" : "thermal_80";
        const ReceiptDocument::Input input = receipt(design, kind == "return receipt" ? DocumentKind::SaleReturn : DocumentKind::Sale);
        dispatch.printReceipt(input);
        expected = names;
        // The number comes from ReceiptDocument::number() and is not spelled out, so the same line
        // holds for a sale and for a return with its own label.
        expected << pair("Cashier", Cashier) << pair("Customer", Party) << pair("Invoice", ReceiptDocument::number(input));
    } else if (kind == "shift report") {
        ShiftReport shift = samples::shift();
        shift.cashierName = Cashier;
        dispatch.printShiftReport(shift, settings("thermal_80"), "silent");
        expected << pair("Cashier", Cashier);
    } else if (kind == "kitchen ticket") {
        const ReceiptDocument::Input input = receipt("thermal_80", DocumentKind::Sale);
        dispatch.printDocument(KitchenTicketDocument::build(input.sale, {{1, QString::fromUtf8("المشويات"), input.items}}, "thermal_80",
                                                            input.settings.storeName),
                               input.settings, "silent");
        expected = names;
    } else if (kind.startsWith("A4 purchase")) {
        const DocumentKind documentKind = kind.endsWith("return") ? DocumentKind::PurchaseReturn : DocumentKind::Purchase;
        const QString heading = t(documentKind == DocumentKind::Purchase ? "Purchase" : "Purchase Return");
        dispatch.printDocument(PurchaseDocument::purchaseDocumentHtml({documentKind, heading, purchase(), purchaseItems()}, settings("a4")),
                               settings("a4"), "silent", a4);
        expected = names;
        // The note is expected without isolates, so FriBidi lays it out as one text with its label
        // and colon, unlike the texts from pair().
        expected << pair("Supplier", Party) << t("Notes") + QString::fromUtf8(": يسلم 2 كرتونة");
    } else if (kind == "receipt voucher") {
        const SqlRow voucher = row({{"type", "receipt"}, {"voucher_number", 3}, {"voucher_date", "2026-12-15"}, {"amount", 1250.5},
                                    {"contact_name", WithFigures}, {"contact_business_name", ""}, {"payment_method", "cash"},
                                    {"reference", "REF 12"}, {"notes", QString::fromUtf8("دفعة 2 من 3")}, {"status", "active"},
                                    {"cashier_name", NightCashier}, {"unallocated_amount", 0}, {"cancel_reason", ""}});
        dispatch.printDocument(VoucherDocument::build({voucher, {}, settings("a4")}), settings("a4"), "silent", a4);
        // The second text is 1250.5 in words: one thousand two hundred and fifty of the currency
        // that settings() sets, and 50/100. Apart from the cashier, labels here are followed by a
        // blank and no colon.
        expected << t("Received from") + QLatin1Char(' ') + isolated(WithFigures)
                 << isolated(QString::fromUtf8("فقط ألف ومائتان وخمسون ج.م و50/100 لا غير"))
                 << t("Notes") + QLatin1Char(' ') + isolated(QString::fromUtf8("دفعة 2 من 3"))
                 << pair("Cashier", NightCashier);
    } else if (kind == "account statement") {
        AccountStatement statement;
        statement.contact = row({{"name", Party}, {"business_name", ""}, {"mobile", ""}, {"phone", ""}});
        statement.rows = {{"2026-12-15", "Sales Invoice", "INV-00042", 100, 0, 100}};
        statement.totalDebit = 100;
        statement.closingBalance = 100;
        dispatch.printDocument(AccountStatementPrint::html(statement, settings("a4"), {}, true), settings("a4"), "silent", a4);
        expected << Party;
    } else {
        ReportData data;
        data.title = QString::fromUtf8("مبيعات الأصناف");
        ReportColumn item;
        item.field = "name";
        item.header = QString::fromUtf8("الصنف");
        ReportColumn quantity;
        quantity.field = "qty";
        quantity.header = QString::fromUtf8("الكمية");
        quantity.type = ReportColumnType::Qty;
        data.columns = {item, quantity};
        for (const QString &product : names)
            data.rows.append({{"name", product}, {"qty", 2.0}});
        data.meta.storeName = QString::fromUtf8("سوق الحي");
        dispatch.printDocument(ReportPrintDocument::html(data, true, "ar"), settings("a4"), "silent", ReportPrintDocument::layout(data));
        expected = names;
    }
    // qWaitFor() keeps the event loop running while it waits, which a signal that arrives later
    // needs. A single notice fails the row, even when the job was queued.
    QVERIFY(QTest::qWaitFor([&] { return queued.size() == 1; }, 20000));
    QCOMPARE(notices.size(), 0);
    const QStringList jobs = TestPrinter::jobFilesAfter(Queue, before, 1, 20000);
    QCOMPARE(jobs.size(), 1);
    const QString name = QStringLiteral("arabic-") + QString(kind).replace(' ', '-');
    // The picture is for people to look at; the checks below read the job file itself.
    QProcess render;
    render.start("pdftoppm", {"-r", "110", "-png", "-f", "1", "-l", "1", "-singlefile", jobs.first(), Screenshots::dir() + QLatin1Char('/') + name});
    render.waitForFinished(30000);

    // The purchase's figures stand in one column at the end side of the page, under each other.
    if (kind.startsWith("A4 purchase")) {
        QList<QRectF> figures;
        for (const char *amount : {"60.00", "15.00", "45.00"})
            figures += TestPrinter::wordBoxes(jobs.first(), QLatin1String(amount));
        QCOMPARE(figures.size(), 4); // the subtotal and the total are both 60.00
        // On a right-to-left page the end side is the left one: figures must start within 150 pt
        // of the left edge, on a page 210 mm or about 595 pt wide, and within 2 pt of the first.
        for (const QRectF &figure : figures)
            QVERIFY2(qAbs(figure.left() - figures.first().left()) < 2 && figure.left() < 150,
                     qPrintable(QStringLiteral("a figure at %1 pt, the first at %2 pt").arg(figure.left()).arg(figures.first().left())));
    }

    const QStringList lines = TestPrinter::visualLines(jobs.first());
    // Each text is laid out on its own and then searched for among all printed lines, so neither
    // the order of the lines nor other words beside the text matter.
    for (const QString &text : expected) {
        const QString drawn = TestPrinter::fribidiVisual(text, true);
        QVERIFY2(!drawn.isEmpty(), "fribidi is missing: run scripts/setup.sh");
        QVERIFY2(TestPrinter::showsOnALine(lines, drawn),
                 qPrintable(QStringLiteral("\"%1\" should read \"%2\" on a line of:\n").arg(text, drawn) + lines.join(QLatin1Char('\n'))));
    }
}

QTEST_MAIN(tst_ArabicOnPaper)
#include "tst_ArabicOnPaper.moc"
