/*
 * Builds a receipt from fixed names and figures, prints it silently to a CUPS test queue and
 * compares the text of the resulting PDF with what should be on it. Each data row sets the locale,
 * lets receipt() assemble the input and hands it to printed(), which returns the page's lines, or
 * an empty list when no single job arrived. The locale lives in the shared Translator and has to
 * be set before receipt() runs, since the unit name is chosen there. Lines come back in visual
 * order, so expected texts go through fribidiVisual before they are compared.
 */
#include "DocumentSamples.h"
#include "HostPrinting.h"
#include "support/Screenshots.h"
#include "support/TestPrinter.h"

#include "app/i18n/Translator.h"
#include "app/printing/PrintDispatch.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

// Receipts on their paper, printed for real and read back from the printed page's glyphs: on
// every design each word of every name, heading and total whole on one line, the blanks
// around the figures in a name kept, every total the options switch on printed beside its
// amount, none of the others.
namespace {

const QString Queue = QStringLiteral("Quvenda_Receipts");

// The order matters in both name lists: the first entry is the longest and is measured for
// wrapping, and the second and third are the short names with figures that must stay on one line.
// Add new names at the end.
const QStringList ArabicNames = {
    QString::fromUtf8("مسحوق غسيل أوتوماتيك متعدد الاستخدامات برائحة الياسمين والورد"),
    QString::fromUtf8("كريستال 80 جم"),
    QString::fromUtf8("الوادي 1 لتر"),
    QString::fromUtf8("Nestlé Pure Life 600 ml"),
    QString::fromUtf8("شوكولاتة داكنة بالبندق المحمص والكراميل المملح"),
};
const QStringList EnglishNames = {
    QStringLiteral("Automatic washing powder, multipurpose, jasmine and rose scent"),
    QStringLiteral("Crystal 80 g"),
    QStringLiteral("Al Wadi 1 litre"),
    QStringLiteral("Dark chocolate with roasted hazelnuts"),
};

// These keys must match those in Totals: totalsOn() switches on only what is listed here, so a
// total missing from this list would never be expected or asked for.
const char *const TotalKeys[] = {"subtotal", "tax", "line_discount", "invoice_discount", "total", "paid", "remaining", "previous_balance"};

// What each total prints: its label key and its amount with the currency.
struct Printed
{
    const char *key;
    const char *label;
    const char *amount;
};
const Printed Totals[] = {
    {"subtotal", "Subtotal", "130.00 SAR"},       {"tax", "Tax", "19.50 SAR"},
    {"line_discount", "Total Line Discount", "- 5.00 SAR"}, {"invoice_discount", "Invoice Discount", "- 10.00 SAR"},
    {"total", "Total", "134.50 SAR"},             {"paid", "Amount Paid", "60.00 SAR"},
    {"remaining", "Remaining", "74.50 SAR"},      {"previous_balance", "Previous Balance", "25.50 SAR"},
};

SqlRow saleRow()
{
    // Names and values pair up by position, so both lists have to keep the same order and length.
    // The last two values repeat the sale's grand total and paid amount.
    auto shape = std::make_shared<SqlRowShape>(QStringList{"customer_id", "customer_balance", "grand_total", "paid_amount"});
    return SqlRow(shape, {7, 100.0, 134.5, 60.0});
}

ReceiptDocument::Input receipt(const QString &design, const QStringList &names, bool allColumns, const QJsonObject &totals)
{
    ReceiptDocument::Input input = samples::receipt(design);
    // The sale's figures are set by hand and are not summed from the lines below, so the number of
    // names passed in does not alter the expected totals.
    input.sale.customerName = QStringLiteral("Owner Admin");
    input.sale.subtotal = 130;
    input.sale.taxTotal = 19.5;
    input.sale.discount = 10;
    input.sale.grandTotal = 134.5;
    input.sale.paidAmount = 60;
    input.sale.row = saleRow();
    input.items.clear();
    for (qsizetype i = 0; i < names.size(); ++i) {
        PrintedLine line = samples::line(names.at(i), double(i + 1), 12.5 + double(i), 15);
        // Read from the current locale at this moment, which is why callers switch the language
        // first.
        line.unitShortName = Translator::instance().isRtl() ? QString::fromUtf8("قطعة") : QStringLiteral("pc");
        // Only the first line has a discount, the 5 that the line discount total is expected to
        // show. A receipt with no names would have none.
        line.discount = i == 0 ? 5 : 0;
        input.items.append(line);
    }
    // A QJsonObject taken out of the options is a copy, so it is edited here and has to be
    // inserted again below. Without allColumns the design's own choice of columns stays as it was.
    QJsonObject columns = input.settings.options.value("columns").toObject();
    if (allColumns) {
        for (const char *key : {"idx", "qty", "unit", "unit_price", "tax", "discount", "total"})
            columns.insert(key, true);
    }
    input.settings.options.insert("columns", columns);
    input.settings.options.insert("totals", totals);
    input.settings.options.insert("print_mode", "silent");
    input.settings.options.insert("printer_name", Queue);
    return input;
}

QJsonObject totalsOn(const QStringList &on)
{
    QJsonObject totals;
    // Every key is written, the unwanted ones as false, so that no total is left to a default of
    // the design.
    for (const char *key : TotalKeys)
        totals.insert(key, on.contains(QLatin1String(key)));
    return totals;
}

QStringList allTotals()
{
    QStringList keys;
    for (const char *key : TotalKeys)
        keys.append(QLatin1String(key));
    return keys;
}

// The visual lines of the printed receipt, its PDF kept for a look.
QStringList printed(const ReceiptDocument::Input &input, const QString &name)
{
    PrintDispatch dispatch;
    // The spy and the last job number both have to be taken before printReceipt(): a signal sent
    // earlier would be missed, and an older job on the queue could be mistaken for this one.
    QSignalSpy queued(&dispatch, &PrintDispatch::queued);
    const int before = TestPrinter::lastJobId(Queue);
    dispatch.printReceipt(input);
    if (!QTest::qWaitFor([&] { return queued.size() == 1; }, 20000))
        return {};
    const QStringList jobs = TestPrinter::jobFilesAfter(Queue, before, 1, 20000);
    if (jobs.size() != 1)
        return {};
    const QString kept = Screenshots::dir() + QLatin1Char('/') + name + QStringLiteral(".pdf");
    // QFile::copy does not overwrite, so a PDF kept from an earlier run under the same name has to
    // go first.
    QFile::remove(kept);
    QFile::copy(jobs.first(), kept);
    QProcess render;
    render.start("pdftoppm", {"-r", "150", "-png", "-singlefile", jobs.first(), Screenshots::dir() + QLatin1Char('/') + name});
    render.waitForFinished(30000);
    return TestPrinter::visualLines(jobs.first());
}

// The leading line break puts the receipt under the failure message, with its first line aligned
// to the rest.
QString shown(const QStringList &lines)
{
    return QStringLiteral("\n") + lines.join(QLatin1Char('\n'));
}

} // namespace

class tst_ReceiptPaper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void everyWordWholeOnItsPaper_data();
    void everyWordWholeOnItsPaper();
    void chosenTotalsPrinted_data();
    void chosenTotalsPrinted();

private:
    // A member, so it is constructed before initTestCase() and lasts until every test has run.
    HostPrinting m_host;
};

void tst_ReceiptPaper::initTestCase()
{
    QVERIFY2(TestPrinter::ensureQueue(Queue), "the CUPS test queue could not be set up: run scripts/print-queue.sh");
}

void tst_ReceiptPaper::cleanup()
{
    // The translator is shared by the whole process, so the language of one row would otherwise
    // carry over to the next.
    Translator::instance().setLocale("en");
}

void tst_ReceiptPaper::everyWordWholeOnItsPaper_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("design");
    QTest::addColumn<bool>("allColumns");
    for (const char *locale : {"ar", "en"}) {
        for (const char *design : {"thermal_58", "thermal_80", "a4"}) {
            QTest::addRow("%s %s, default columns", locale, design) << locale << design << false;
            QTest::addRow("%s %s, every column", locale, design) << locale << design << true;
        }
    }
}

void tst_ReceiptPaper::everyWordWholeOnItsPaper()
{
    QFETCH(QString, locale);
    QFETCH(QString, design);
    QFETCH(bool, allColumns);
    Translator::instance().setLocale(locale);
    const bool rtl = locale == "ar";
    const QStringList names = rtl ? ArabicNames : EnglishNames;
    const ReceiptDocument::Input input = receipt(design, names, allColumns, totalsOn(allTotals()));
    const QStringList lines = printed(input, QStringLiteral("receipt-%1-%2-%3").arg(locale, design, allColumns ? "all" : "default"));
    QVERIFY2(!lines.isEmpty(), "the receipt did not print");
    // The page is cut at blanks only, so a word broken across two lines leaves two fragments here
    // and its whole form is not found. A heading such as "Unit Price" may still wrap between its
    // words.
    QStringList tokens;
    for (const QString &line : lines)
        tokens += line.split(QLatin1Char(' '), Qt::SkipEmptyParts);

    // Every word whole, wherever its line breaks: the names, the headings, the totals' labels.
    QStringList texts = names;
    const QStringList headings = allColumns ? QStringList{"Item", "Quantity", "Unit", "Unit Price", "Tax", "Discount", "Total"}
                                            : QStringList{"Item", "Quantity", "Unit Price", "Total"};
    for (const QString &heading : headings)
        texts.append(input.settings.label(heading));
    for (const Printed &total : Totals)
        texts.append(input.settings.label(QLatin1String(total.label)));
    for (const QString &text : texts) {
        for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString drawn = TestPrinter::fribidiVisual(word, rtl);
            QVERIFY2(tokens.contains(drawn), qPrintable(QStringLiteral("\"%1\" is broken or missing:").arg(word) + shown(lines)));
        }
    }
    // A short name on one line, its blanks around the figures where they are.
    for (const QString &name : names.mid(1, 2)) {
        const QString drawn = TestPrinter::fribidiVisual(name, rtl);
        QVERIFY2(TestPrinter::showsOnALine(lines, drawn), qPrintable(QStringLiteral("\"%1\" is not printed as it is stored:").arg(name) + shown(lines)));
    }
    // No name takes a line a word: the longest holds two words a line at least.
    const QString longest = names.first();
    int nameLines = 0;
    for (const QString &line : lines) {
        // A line counts once however many words of the name it holds, hence the break at the first
        // match.
        for (const QString &word : longest.split(QLatin1Char(' '))) {
            if (line.split(QLatin1Char(' ')).contains(TestPrinter::fribidiVisual(word, rtl))) {
                ++nameLines;
                break;
            }
        }
    }
    // This is half the number of words, rounded up: eight words have seven blanks, and (7 + 2) / 2
    // allows four lines.
    QVERIFY2(nameLines <= (longest.count(QLatin1Char(' ')) + 2) / 2, qPrintable(QStringLiteral("the longest name takes %1 lines:").arg(nameLines) + shown(lines)));
}

void tst_ReceiptPaper::chosenTotalsPrinted_data()
{
    QTest::addColumn<QString>("design");
    QTest::addColumn<QStringList>("on");
    for (const char *design : {"thermal_58", "thermal_80", "a4"}) {
        QTest::addRow("%s, every total", design) << design << allTotals();
        QTest::addRow("%s, no total", design) << design << QStringList();
    }
    // Each key is tried alone and then left out alone, which shows a switch that acts on another
    // total's row as well as one that does nothing.
    for (const char *key : TotalKeys) {
        QTest::addRow("%s alone", key) << "thermal_80" << QStringList{QLatin1String(key)};
        QStringList others = allTotals();
        others.removeAll(QLatin1String(key));
        QTest::addRow("all but %s", key) << "thermal_80" << others;
    }
}

void tst_ReceiptPaper::chosenTotalsPrinted()
{
    QFETCH(QString, design);
    QFETCH(QStringList, on);
    Translator::instance().setLocale("ar");
    const ReceiptDocument::Input input = receipt(design, ArabicNames.mid(1, 2), false, totalsOn(on));
    const QStringList lines = printed(input, QStringLiteral("receipt-totals-%1-%2").arg(design).arg(on.size()));
    QVERIFY2(!lines.isEmpty(), "the receipt did not print");
    for (const Printed &total : Totals) {
        // The label is matched together with its amount because "Total" is also a column heading
        // and would be found without the total's row. U+2066 and U+2069 isolate the amount as
        // left-to-right text, so its minus sign and currency keep their places inside the Arabic
        // row.
        const QString row = input.settings.label(QLatin1String(total.label)) + QLatin1Char(' ') + QChar(0x2066)
                            + QString::fromUtf8(total.amount) + QChar(0x2069);
        const bool printedRow = TestPrinter::showsOnALine(lines, TestPrinter::fribidiVisual(row, true));
        // Checks both directions: a row that is switched on but absent fails, and so does one that
        // is printed though switched off.
        QVERIFY2(printedRow == on.contains(QLatin1String(total.key)),
                 qPrintable(QStringLiteral("%1 %2:").arg(QLatin1String(total.key), printedRow ? "printed" : "missing") + shown(lines)));
    }
}

QTEST_MAIN(tst_ReceiptPaper)
#include "tst_ReceiptPaper.moc"
