/*
 * Sends single good and bad values through SaleReturnStore::create and compares the outcome with a
 * table. An exception is turned into its text and success into an empty text, so one comparison
 * covers both. A refused return must leave the table checksums as they were before the call; an
 * accepted one is read back from the database. Each row builds its own fixture, so the first
 * stored return is the one just made. The locale is set to English because the messages are
 * compared word for word.
 */
#include "ReturnFixture.h"

#include "app/core/AppError.h"
#include "app/i18n/Translator.h"
#include "support/TableChecksums.h"

#include <QtTest>

#include <limits>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// NaN needs rows of its own: every ordered comparison with it is false, so a check such as value <
// 0 does not catch it.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Gives the message of what the call throws, or an empty text when it returns normally.
QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const std::exception &error) {
        return errorText(error);
    }
    return {};
}

} // namespace

// What the sales-return writer accepts, through the real store: against a sale of 10 at
// 1,000 each paid by transfer, and without one. Refused: its message and nothing written;
// accepted: stored exactly.
class TestSaleReturnRefusals : public QObject
{
    Q_OBJECT
private slots:
    void againstSale_data();
    void againstSale();
    void withoutSale_data();
    void withoutSale();
};

void TestSaleReturnRefusals::againstSale_data()
{
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("notes");
    QTest::addColumn<QString>("error");
    // Read only when error is empty; the 0.0 in refused rows is a filler.
    QTest::addColumn<double>("grandTotal");
    const QString positive = QStringLiteral("Line 1: Quantity must be a number greater than zero.");
    QTest::newRow("two") << 2.0 << "cash" << 0 << "" << 2000.0;
    // The smallest quantity accepted: 0.0001 * 1000 = 0.1.
    QTest::newRow("the rounding unit") << 0.0001 << "cash" << 0 << "" << 0.1;
    // Not zero as typed, but nothing remains at the unit above, so the line itself is at fault. An
    // exact 0 below means instead that the line was not chosen, and the message is about the
    // selection.
    QTest::newRow("below the unit") << 0.0000001 << "cash" << 0 << positive << 0.0;
    QTest::newRow("0 returns nothing") << 0.0 << "cash" << 0 << "Select at least one item to return" << 0.0;
    // Negative zero equals zero, so it must not fall under the negative quantities.
    QTest::newRow("-0 returns nothing") << -0.0 << "cash" << 0 << "Select at least one item to return" << 0.0;
    QTest::newRow("-5") << -5.0 << "cash" << 0 << positive << 0.0;
    QTest::newRow("NaN") << kNaN << "cash" << 0 << "Line 1: Quantity must be a number." << 0.0;
    // Infinity is stopped by the upper limit, with the same message as any number that is too
    // large.
    QTest::newRow("infinity") << kInf << "cash" << 0
                              << "Line 1: The Quantity field may not be greater than 1,000,000,000." << 0.0;
    QTest::newRow("method bitcoin") << 1.0 << "bitcoin" << 0 << "The payment method Bitcoin is not enabled" << 0.0;
    // The sale's own method, switched off since, is still the refund's.
    QTest::newRow("the sale's switched-off method") << 1.0 << "transfer" << 0 << "" << 1000.0;
    // The limit is inclusive: 500 characters pass.
    QTest::newRow("notes at 500") << 1.0 << "cash" << 500 << "" << 1000.0;
    QTest::newRow("notes of 100000") << 1.0 << "cash" << 100000 << "Notes may not be longer than 500 characters." << 0.0;
}

void TestSaleReturnRefusals::againstSale()
{
    QFETCH(double, quantity);
    QFETCH(QString, method);
    QFETCH(int, notes);
    QFETCH(QString, error);
    QFETCH(double, grandTotal);
    ReturnFixture fx;
    Translator::instance().setLocale(QStringLiteral("en"));
    // The product keeps no stock, so none has to be entered first.
    const qint64 tea = fx.addProduct("Tea", 1000, 0);
    const qint64 sale = fx.addSale({{tea, 10, 1000}}, 0, {}, -1, "transfer");
    // Switched off only after the sale exists, so the sale keeps a method that new documents may
    // not use.
    fx.session->settings().set("allow_payment_transfer", false);
    SaleReturnInput input = ReturnFixture::against(sale, {quantity}, method);
    input.notes = QString(notes, QLatin1Char('n'));
    // Taken last, after all set-up, so that only the writes of create can make a difference.
    const TableChecksums before = TableChecksums::take();
    QCOMPARE(errorOf([&] { fx.store().create(input); }), error);
    if (!error.isEmpty()) {
        // Compares the tables as a whole, so a stray row in one unrelated to returns would show as
        // well.
        QCOMPARE(TableChecksums::take().changedSince(before), QStringList());
        return;
    }
    const SqlRow stored = QueryBuilder::table("sale_returns").first().first();
    // QCOMPARE allows doubles a tiny relative difference, so 0.1 need not match to the last bit.
    QCOMPARE(stored.toDouble("grand_total"), grandTotal);
    QCOMPARE(stored.text("payment_method"), method);
    QCOMPARE(QueryBuilder::table("sale_return_items").first().first().toDouble("quantity"), quantity);
}

void TestSaleReturnRefusals::withoutSale_data()
{
    QTest::addColumn<double>("unitPrice");
    QTest::addColumn<double>("discount");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("error");
    QTest::addColumn<double>("grandTotal");
    const QString maxPrice = QStringLiteral("Line 1: The Unit Price field may not be greater than 1,000,000,000,000.");
    // One unit at 40 less 5 gives 35.
    QTest::newRow("plain") << 40.0 << 5.0 << "cash" << "" << 35.0;
    // The limit itself is accepted; 1e300 below is finite and still refused.
    QTest::newRow("price at the limit") << 1e12 << 0.0 << "cash" << "" << 1e12;
    QTest::newRow("price 1e300") << 1e300 << 0.0 << "cash" << maxPrice << 0.0;
    QTest::newRow("price infinity") << kInf << 0.0 << "cash" << maxPrice << 0.0;
    QTest::newRow("price NaN") << kNaN << 0.0 << "cash" << "Line 1: Unit Price must be a number." << 0.0;
    QTest::newRow("price -5") << -5.0 << 0.0 << "cash" << "Line 1: Unit Price must be a valid non-negative number." << 0.0;
    QTest::newRow("discount NaN") << 40.0 << kNaN << "cash" << "Line 1: Discount must be a number." << 0.0;
    // With no sale to take the method from, a switched-off one is refused, unlike in againstSale.
    QTest::newRow("switched-off method") << 40.0 << 0.0 << "transfer" << "The payment method Transfer is not enabled" << 0.0;
}

void TestSaleReturnRefusals::withoutSale()
{
    QFETCH(double, unitPrice);
    QFETCH(double, discount);
    QFETCH(QString, method);
    QFETCH(QString, error);
    QFETCH(double, grandTotal);
    ReturnFixture fx;
    Translator::instance().setLocale(QStringLiteral("en"));
    const qint64 tea = fx.addProduct("Tea", 40, 0);
    fx.session->settings().set("allow_payment_transfer", false);
    SaleReturnInput input;
    input.paymentMethod = method;
    SaleReturnItemInput item;
    // No sale line is named, so the price comes from the input; the product's own price of 40 does
    // not replace it.
    item.productId = tea;
    item.quantity = 1;
    item.unitPrice = unitPrice;
    item.discount = discount;
    SaleReturnItemInput blank; // a row naming no product is left out
    input.items = {item, blank};
    const TableChecksums before = TableChecksums::take();
    QCOMPARE(errorOf([&] { fx.store().create(input); }), error);
    if (!error.isEmpty()) {
        QCOMPARE(TableChecksums::take().changedSince(before), QStringList());
        return;
    }
    QCOMPARE(QueryBuilder::table("sale_returns").first().first().toDouble("grand_total"), grandTotal);
    // One stored line shows that the blank row was dropped, not saved as an empty item.
    QCOMPARE(QueryBuilder::table("sale_return_items").count(), 1);
}

QTEST_GUILESS_MAIN(TestSaleReturnRefusals)
#include "tst_SaleReturnRefusals.moc"
