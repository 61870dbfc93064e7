/*
 * Checks what the printed documents say. Several tests take a sample receipt, change its settings,
 * options or lines, build the HTML and read it back as plain text, where a caption and its amount
 * stand on lines that follow each other. The HTML itself is searched where the text would not show
 * the answer, as with page rules, titles, escaping and the logo. Captions are expected in English,
 * so the shared translator is set once before the first test.
 */
#include "app/data/DocumentKind.h"
#include "app/i18n/Translator.h"
#include "app/printing/KitchenTicketDocument.h"
#include "app/printing/PrintFormat.h"
#include "app/printing/ReceiptDocument.h"
#include "app/printing/ShiftReportDocument.h"
#include "DocumentSamples.h"

#include <QTextDocument>
#include <QtTest>

// The printed documents as text: what a receipt, a shift report and a ticket say.
class tst_ReceiptDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Translator::instance().setLocale("en"); }
    void helpers_data();
    void helpers();
    void lineFigures_data();
    void lineFigures();
    void captions_data();
    void captions();
    void previousBalance_data();
    void previousBalance();
    void footer_data();
    void footer();
    void units_data();
    void units();
    void designs_data();
    void designs();
    void shopTextIsEscapedAndLogoChecked();
    void installmentSchedule();
    void shiftStatus_data();
    void shiftStatus();
    void ticketHasNoPrices();
};

namespace {

QString plain(const QString &html)
{
    // Cells of a table become separate lines here, which is why expected rows read as "Total", a
    // line break and "115.00 SAR".
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

} // namespace

void tst_ReceiptDocument::helpers_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");

    // 0.125 and 2.5 are exact in binary, so both are true halves; they go up to 0.13 and 3, where
    // rounding to the even digit would give 0.12 and 2.
    QTest::newRow("amount rounds like JavaScript") << printfmt::formatAmount(0.125, {}, 2) << "0.13";
    QTest::newRow("half at zero digits") << printfmt::formatAmount(2.5, {}, 0) << "3";
    QTest::newRow("with currency") << printfmt::formatAmount(115, "SAR", 2) << "115.00 SAR";
    QTest::newRow("not a number") << printfmt::formatAmount("abc", {}, 2) << "0.00";
    QTest::newRow("escape") << printfmt::escapeHtml(R"(<a href="x">Tom & 'Jerry'</a>)")
                            << "&lt;a href=&quot;x&quot;&gt;Tom &amp; &#39;Jerry&#39;&lt;/a&gt;";
    QTest::newRow("escape null") << printfmt::escapeHtml(QVariant()) << "";
    QTest::newRow("date") << printfmt::formatPrintDate("2026-12-15 19:05:00") << "2026-12-15";
    QTest::newRow("date empty") << printfmt::formatPrintDate("") << "";
    QTest::newRow("time pm") << printfmt::formatPrintTime("2026-12-15 19:05:00", "en") << "07:05 PM";
    // Hour 0 is shown as 12 on the twelve-hour clock. The locale is passed in, so this row is
    // Arabic although the translator is set to English.
    QTest::newRow("time midnight arabic") << printfmt::formatPrintTime("2026-12-15 00:30:00", "ar") << "12:30 ص";
    QTest::newRow("modifiers from text") << printfmt::modifierNames(printfmt::parseModifiers(
                                                R"([{"id":1,"name":"Cheese","price":2},{"id":2,"name":"Spicy","price":0}])"))
                                         << "Cheese + Spicy";
    QTest::newRow("modifiers invalid") << printfmt::modifierNames(printfmt::parseModifiers("{oops")) << "";
    QTest::newRow("quantity") << printfmt::formatQuantity(1.23456) << "1.2346";
}

void tst_ReceiptDocument::helpers()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void tst_ReceiptDocument::lineFigures_data()
{
    // An empty variant means that no total is stored and the line has to work it out.
    QTest::addColumn<QVariant>("lineTotal");
    QTest::addColumn<double>("interest");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("tax");

    // Prices include tax: 2 × 57.50 = 115, of which 115 - 115 / 1.15 = 15 is tax.
    QTest::newRow("2 x 57.50 at 15 %") << QVariant() << 0.0 << 15.0 << 115.0 << 15.0;
    // A stored total is taken as it is; the interest of 20 is not added a second time.
    QTest::newRow("stored total with interest, no tax") << QVariant(120) << 20.0 << 0.0 << 120.0 << 0.0;
    // 115 + 10 = 125, while the tax stays 15 because it is taken from the 115 before interest.
    QTest::newRow("computed total adds interest, tax on the base") << QVariant() << 10.0 << 15.0 << 125.0 << 15.0;
}

void tst_ReceiptDocument::lineFigures()
{
    QFETCH(QVariant, lineTotal);
    QFETCH(double, interest);
    QFETCH(double, rate);
    QFETCH(double, total);
    QFETCH(double, tax);
    PrintedLine line = samples::line("Item", 2, 57.5, rate);
    line.lineTotal = lineTotal;
    // Without interest the line gets no contract at all, so the first row also covers a line that
    // has none.
    if (interest > 0) {
        InstallmentContract contract;
        contract.interestAmount = interest;
        line.installmentContract = contract;
    }
    // Compared as formatted amounts, so that tiny floating-point differences beyond the second
    // decimal do not count.
    QCOMPARE(printfmt::formatAmount(line.total(), {}, 2), printfmt::formatAmount(total, {}, 2));
    QCOMPARE(printfmt::formatAmount(line.tax(), {}, 2), printfmt::formatAmount(tax, {}, 2));
}

void tst_ReceiptDocument::captions_data()
{
    // A variant, because the type matters: the number 3 gives three decimals, while the text "3"
    // is not accepted as a count and gives two.
    QTest::addColumn<QVariant>("digits");
    QTest::addColumn<QString>("totalCaption");
    QTest::addColumn<QString>("expectedTotalRow");

    QTest::newRow("default caption") << QVariant(2) << QString() << "Total\n115.00 SAR";
    QTest::newRow("own caption trimmed") << QVariant(2) << "  Due  " << "Due\n115.00 SAR";
    QTest::newRow("blank caption") << QVariant(2) << "   " << "Total\n115.00 SAR";
    QTest::newRow("digits as text use two") << QVariant("3") << QString() << "Total\n115.00 SAR";
    QTest::newRow("three digits") << QVariant(3) << QString() << "Total\n115.000 SAR";
}

void tst_ReceiptDocument::captions()
{
    QFETCH(QVariant, digits);
    QFETCH(QString, totalCaption);
    QFETCH(QString, expectedTotalRow);
    ReceiptDocument::Input input = samples::receipt();
    input.settings.digits = digits;
    QJsonObject labels;
    // A null caption leaves the label out, while a blank one is stored, so both ways to the
    // default caption are tried.
    if (!totalCaption.isNull())
        labels.insert("Total", totalCaption);
    input.settings.options.insert("labels", labels);
    const QString text = plain(ReceiptDocument::build(input));
    QVERIFY2(text.contains(expectedTotalRow), qPrintable(text));
}

void tst_ReceiptDocument::previousBalance_data()
{
    QTest::addColumn<QVariant>("customer");
    QTest::addColumn<QVariant>("balance"); // "not read": the row has no balance column
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");

    // Grand total 115, paid 105: 10 due.
    QTest::newRow("return adds the due back") << QVariant(3) << QVariant(50) << "sale_return" << "Previous Balance\n60.00 SAR";
    // The kind decides which way the due moves the stored balance: 50 + 10 = 60 for a return, 50 -
    // 10 = 40 for a sale.
    QTest::newRow("sale takes the due off") << QVariant(3) << QVariant(50) << "sale" << "Previous Balance\n40.00 SAR";
    QTest::newRow("no customer") << QVariant() << QVariant(50) << "sale" << QString();
    // The column was read but is empty, so it counts as 0 and the due alone is shown: 0 + 10 = 10.
    QTest::newRow("an empty balance counts as 0") << QVariant(3) << QVariant() << "sale_return"
                                                  << "Previous Balance\n10.00 SAR";
    QTest::newRow("balance not read") << QVariant(3) << QVariant("not read") << "sale" << QString();
}

void tst_ReceiptDocument::previousBalance()
{
    QFETCH(QVariant, customer);
    QFETCH(QVariant, balance);
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    // The columns the sale loader selects, the balance only when the receipt asked for it.
    QStringList columns{"invoice_number", "invoice_date", "shift_number", "customer_name", "customer_business_name",
                        "cashier_name", "table_name", "delivery_name", "payment_method", "subtotal", "tax_total",
                        "discount", "grand_total", "paid_amount", "customer_id"};
    // Values are matched to columns by position. Of the 15 columns the first 12 stay null, so 115,
    // 105 and the customer land under grand_total, paid_amount and customer_id. A column added
    // before those three shifts nothing, but one added after them would.
    QVector<QVariant> values(columns.size() - 3);
    values << 115.0 << 105.0 << customer;
    // The marker text leaves out the column itself. That is a different case from a null balance,
    // where the column is there without a value and the row is still printed.
    if (balance != QVariant("not read")) {
        columns << "customer_balance";
        values << balance;
    }
    ReceiptDocument::Input input = samples::receipt();
    input.sale = PrintedSale::fromRow(SqlRow(std::make_shared<SqlRowShape>(columns), values));
    input.kind = documentKindOf(kind).value();
    QJsonObject totals = input.settings.options.value("totals").toObject();
    totals.insert("previous_balance", true);
    input.settings.options.insert("totals", totals);
    const QString text = plain(ReceiptDocument::build(input));
    if (expected.isEmpty())
        QVERIFY2(!text.contains("Previous Balance"), qPrintable(text));
    else
        QVERIFY2(text.contains(expected), qPrintable(text));
}

void tst_ReceiptDocument::footer_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("empty") << QString() << QStringList{"Thank you"};
    QTest::newRow("blank middle line dropped") << " Welcome back \n\n  See you " << QStringList{"Welcome back", "See you"};
    QTest::newRow("windows line ends") << "One\r\nTwo" << QStringList{"One", "Two"};
}

void tst_ReceiptDocument::footer()
{
    QFETCH(QString, message);
    QFETCH(QStringList, lines);
    ReceiptDocument::Input input = samples::receipt();
    input.settings.options.insert("footer_message", message);
    const QString text = plain(ReceiptDocument::build(input));
    const QStringList all = text.split('\n');
    // Finds the first expected line by exact match and compares the ones that follow as a block,
    // so a blank line kept in between would fail.
    const qsizetype at = all.indexOf(lines.first());
    QVERIFY2(at >= 0, qPrintable(text));
    QCOMPARE(all.mid(at, lines.size()), lines);
    if (!message.isEmpty())
        QVERIFY(!text.contains("Thank you"));
}

void tst_ReceiptDocument::units_data()
{
    QTest::addColumn<QString>("shortName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QString>("shown");

    // A factor of 1 is left out, while 6, 12 and 2.5 follow the name in brackets.
    QTest::newRow("factor 1") << "" << "Box" << 1.0 << "Box";
    QTest::newRow("pack of 6") << "" << "Box" << 6.0 << "Box (×6)";
    QTest::newRow("short name first") << "bx" << "Box" << 12.0 << "bx (×12)";
    QTest::newRow("fraction") << "kg" << "Kilo" << 2.5 << "kg (×2.5)";
}

void tst_ReceiptDocument::units()
{
    QFETCH(QString, shortName);
    QFETCH(QString, name);
    QFETCH(double, factor);
    QFETCH(QString, shown);
    PrintedLine line = samples::line("Juice", 1, 10);
    line.unitShortName = shortName;
    line.unitName = name;
    line.unitFactor = factor;
    QCOMPARE(line.unitText(), shown);
    ReceiptDocument::Input input = samples::receipt();
    input.items = {line};
    QJsonObject columns = input.settings.options.value("columns").toObject();
    columns.insert("unit", true);
    input.settings.options.insert("columns", columns);
    QVERIFY(plain(ReceiptDocument::build(input)).contains(shown));
}

void tst_ReceiptDocument::designs_data()
{
    QTest::addColumn<QString>("design");
    QTest::addColumn<QString>("pageRule");
    QTest::addColumn<QString>("width");

    // A design that is empty or not known falls back to the 80 mm receipt. The content is 74 mm
    // wide there, narrower than the paper, as 54 mm is on 58 mm paper.
    QTest::newRow("empty prints as 80 mm") << "" << "size:80mm auto" << "width:74mm";
    QTest::newRow("unknown prints as 80 mm") << "wide" << "size:80mm auto" << "width:74mm";
    QTest::newRow("58 mm") << "thermal_58" << "size:58mm auto" << "width:54mm";
    QTest::newRow("A4") << "a4" << "size:A4" << "max-width:760px";
}

void tst_ReceiptDocument::designs()
{
    QFETCH(QString, design);
    QFETCH(QString, pageRule);
    QFETCH(QString, width);
    const QString html = ReceiptDocument::build(samples::receipt(design));
    QVERIFY(html.contains(pageRule));
    QVERIFY(html.contains(width));
    QVERIFY(html.contains("<title>INV-00042</title>"));
}

void tst_ReceiptDocument::shopTextIsEscapedAndLogoChecked()
{
    ReceiptDocument::Input input = samples::receipt();
    input.settings.storeName = "<script>alert('x')</script>";
    input.items.first().productName = "Tea \"special\" & <b>bold</b>";
    // A path is not an image data URL, so the receipt is built without an image element.
    input.settings.logo = "file:///etc/passwd";
    const QString html = ReceiptDocument::build(input);
    QVERIFY(!html.contains("<script>"));
    // The name must still be printed, as entities, and not just dropped.
    QVERIFY(html.contains("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"));
    QVERIFY(html.contains("Tea &quot;special&quot; &amp; &lt;b&gt;bold&lt;/b&gt;"));
    QVERIFY(!html.contains("<img"));
    // SVG is refused as an image type, and PNG data is refused when it holds a quote, which would
    // end the attribute it is put in.
    QVERIFY(!printfmt::isPrintableLogo("data:image/svg+xml;base64,PHN2Zz4="));
    QVERIFY(!printfmt::isPrintableLogo("data:image/png;base64,AAA\" onerror=\"x"));
    QVERIFY(printfmt::isPrintableLogo("data:image/png;base64,iVBORw0KGgo="));
}

void tst_ReceiptDocument::installmentSchedule()
{
    ReceiptDocument::Input input = samples::receipt();
    InstallmentContract contract;
    contract.planName = "Six months";
    contract.downPayment = 20;
    contract.downPaymentPercent = 20;
    contract.interestAmount = 6;
    contract.interestPercent = 5;
    contract.total = 121;
    // The down payment and the two installments make up the plan total, 20 + 50.50 + 50.50 = 121.
    // The empty label of the first one brings out the default caption "Installment".
    contract.items = {{"", "2027-01-15", 50.5}, {"Last", "2027-02-15", 50.5}};
    input.items.first().installmentContract = contract;
    const QString text = plain(ReceiptDocument::build(input));
    QVERIFY2(text.contains("Installment Schedule"), qPrintable(text));
    QVERIFY(text.contains("Falafel Wrap — Six months"));
    QVERIFY(text.contains("Down Payment (20%)"));
    QVERIFY(text.contains("1\nInstallment\n2027-01-15\n50.50 SAR"));
    QVERIFY(text.contains("2\nLast"));
    QVERIFY(text.contains("Interest (5%)\n6.00 SAR"));
    QVERIFY(text.contains("Plan Total\n121.00 SAR"));

    // The line keeps its contract; only the kind changes, and a return prints no schedule.
    input.kind = DocumentKind::SaleReturn;
    QVERIFY(!plain(ReceiptDocument::build(input)).contains("Installment Schedule"));
}

void tst_ReceiptDocument::shiftStatus_data()
{
    QTest::addColumn<double>("difference");
    QTest::addColumn<QString>("row");

    // The status agrees with the amount as printed: 0.004 rounds to 0.00 and counts as balanced,
    // while -0.01 is a visible shortage.
    QTest::newRow("within half a cent") << 0.004 << "Cash Difference (Balanced)\n0.00 SAR";
    QTest::newRow("a cent short") << -0.01 << "Cash Difference (Shortage)\n- 0.01 SAR";
    QTest::newRow("surplus") << 2.5 << "Cash Difference (Surplus)\n2.50 SAR";
}

void tst_ReceiptDocument::shiftStatus()
{
    QFETCH(double, difference);
    QFETCH(QString, row);
    ShiftReport shift = samples::shift();
    shift.cashDifference = difference;
    const QString text = plain(ShiftReportDocument::build(shift, samples::settings()));
    QVERIFY2(text.contains(row), qPrintable(text));
    QVERIFY(text.contains("Total Sales Refunds\n- 50.00 SAR"));
    QVERIFY(text.contains("Cash Out\n- 30.00 SAR"));
    QVERIFY(!text.contains("Total Expenses"));
}

void tst_ReceiptDocument::ticketHasNoPrices()
{
    ReceiptDocument::Input input = samples::receipt();
    PrintedLine line = input.items.first();
    line.modifiers = printfmt::parseModifiers(R"([{"id":1,"name":"No onion","price":0}])");
    const QString html = KitchenTicketDocument::build(input.sale, {{4, "Grill", {line}}}, "", "Corner Shop");
    const QString text = plain(html);
    QVERIFY(text.contains("Order Ticket"));
    QVERIFY(text.contains("INV-00042"));
    QVERIFY(text.contains("Grill"));
    QVERIFY(text.contains("No onion"));
    // The ticket gets the same line as the receipt, whose total is 115, so leaving the figures out
    // is up to the ticket builder.
    QVERIFY(!text.contains("57.5"));
    QVERIFY(!text.contains("115"));
    QVERIFY(html.contains("<title>Order Ticket INV-00042</title>"));
}

// The class with Q_OBJECT is declared in this source file, so the moc code has to be included here
// or the link fails.
QTEST_MAIN(tst_ReceiptDocument)
#include "tst_ReceiptDocument.moc"
