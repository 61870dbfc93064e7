/*
 * Runs purchases and purchase returns with ordinary, limiting and impossible values against the
 * stores and compares the message and the stored rows with what the data table expects. Both
 * table-driven tests share one pattern: build a fixture, take checksums of the tables, call the
 * store, then either require that no table changed or read the new rows back. The last test
 * instead changes the shop's payment settings between two documents. The fixture is built anew for
 * each data row, so a row doesn't lean on an earlier one.
 */
#include "PurchaseFixture.h"

#include "support/TableChecksums.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
// The money limit as the messages print it; the rows below pass the same figure as 1e12.
const QString kMaxMoney = QStringLiteral("1,000,000,000,000");

} // namespace

// What the purchase writers accept, through the real stores: each figure, method, date and
// text either refused with its message and nothing written, or stored exactly.
class TestPurchaseFigures : public QObject
{
    Q_OBJECT
private slots:
    void purchases_data();
    void purchases();
    void returns_data();
    void returns();
    void switchedOffMethods();
};

// An empty error means the purchase must be accepted. The last two columns are read just for such
// rows, so the 0.0 in a refused row is filler and not an expectation.
void TestPurchaseFigures::purchases_data()
{
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("unitCost");
    QTest::addColumn<QVariant>("paid");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("notes");   // characters
    QTest::addColumn<int>("invoice"); // characters
    QTest::addColumn<QString>("error");
    QTest::addColumn<double>("grandTotal");
    QTest::addColumn<double>("storedPaid");
    const QString cash = QStringLiteral("cash");
    // Shared by negative numbers, both zeros, minus infinity and amounts that round to zero: for
    // the message they are all simply not above zero.
    const QString positive = QStringLiteral("Line 1: Quantity must be a number greater than zero.");
    const QString maxQuantity = QStringLiteral("Line 1: The Quantity field may not be greater than 1,000,000,000.");
    const QString maxCost = QStringLiteral("Line 1: The Unit Cost field may not be greater than ") + kMaxMoney + '.';
    const QString negativeCost = QStringLiteral("Line 1: Unit Cost must be a valid non-negative number.");
    const QString costNaN = QStringLiteral("Line 1: Unit Cost must be a number.");
    const QString paidNaN = QStringLiteral("Paid must be a number.");
    const QString badDate = QStringLiteral("Purchase Date must be a real date from 2000-01-01 to 2099-12-31.");

    // 2 at 5 makes 10; with 4 paid, the supplier's balance must come to 6.
    QTest::newRow("plain") << 2.0 << 5.0 << QVariant(4) << cash << "" << 0 << 0 << "" << 10.0 << 4.0;
    QTest::newRow("quantity 1e300") << 1e300 << 1.0 << QVariant() << cash << "" << 0 << 0 << maxQuantity << 0.0 << 0.0;
    // The limit itself is allowed and one more is refused. Both 1e9 and 1e9 + 1 are exact in a
    // double, so the pair really tests the boundary.
    QTest::newRow("quantity at the limit") << 1e9 << 1.0 << QVariant() << cash << "" << 0 << 0 << "" << 1e9 << 0.0;
    QTest::newRow("quantity past the limit") << 1e9 + 1 << 1.0 << QVariant() << cash << "" << 0 << 0 << maxQuantity << 0.0 << 0.0;
    QTest::newRow("quantity -5") << -5.0 << 1.0 << QVariant() << cash << "" << 0 << 0 << positive << 0.0 << 0.0;
    QTest::newRow("quantity 0") << 0.0 << 1.0 << QVariant() << cash << "" << 0 << 0 << positive << 0.0 << 0.0;
    // Minus zero compares equal to zero, so it must be refused in the same way.
    QTest::newRow("quantity -0") << -0.0 << 1.0 << QVariant() << cash << "" << 0 << 0 << positive << 0.0 << 0.0;
    // NaN has a message of its own. Comparisons such as less than or greater than are false for
    // it, so a range check written with them would not catch it.
    QTest::newRow("quantity NaN") << kNaN << 1.0 << QVariant() << cash << "" << 0 << 0
                                  << "Line 1: Quantity must be a number." << 0.0 << 0.0;
    // The infinities need no separate message: the positive one exceeds the upper limit and the
    // negative one is below zero.
    QTest::newRow("quantity infinity") << kInf << 1.0 << QVariant() << cash << "" << 0 << 0 << maxQuantity << 0.0 << 0.0;
    QTest::newRow("quantity minus infinity") << -kInf << 1.0 << QVariant() << cash << "" << 0 << 0 << positive << 0.0 << 0.0;
    // The smallest quantity that survives rounding to four decimals: 0.0001 at 100 gives a total
    // of 0.01. The next row, 0.00001, rounds to 0 and is refused as not positive.
    QTest::newRow("quantity the rounding unit") << 0.0001 << 100.0 << QVariant() << cash << "" << 0 << 0 << "" << 0.01 << 0.0;
    QTest::newRow("quantity below the unit") << 0.00001 << 100.0 << QVariant() << cash << "" << 0 << 0 << positive << 0.0 << 0.0;
    QTest::newRow("cost 1e300") << 1.0 << 1e300 << QVariant() << cash << "" << 0 << 0 << maxCost << 0.0 << 0.0;
    QTest::newRow("cost at the limit") << 1.0 << 1e12 << QVariant() << cash << "" << 0 << 0 << "" << 1e12 << 0.0;
    // Quantity and cost are each within their limits, but 2 times 1e12 is 2e12. The total has its
    // own check, and its message names no line.
    QTest::newRow("total past the limit") << 2.0 << 1e12 << QVariant() << cash << "" << 0 << 0
                                          << "The Grand Total field may not be greater than " + kMaxMoney + '.' << 0.0 << 0.0;
    QTest::newRow("cost -5") << 1.0 << -5.0 << QVariant() << cash << "" << 0 << 0 << negativeCost << 0.0 << 0.0;
    // Unlike a quantity, a cost may be zero, so minus zero passes here. It must be stored without
    // its sign, which purchases() checks separately.
    QTest::newRow("cost -0") << 1.0 << -0.0 << QVariant() << cash << "" << 0 << 0 << "" << 0.0 << 0.0;
    QTest::newRow("cost NaN") << 1.0 << kNaN << QVariant() << cash << "" << 0 << 0 << costNaN << 0.0 << 0.0;
    QTest::newRow("cost infinity") << 1.0 << kInf << QVariant() << cash << "" << 0 << 0 << maxCost << 0.0 << 0.0;
    // Neither the cost nor the total is rounded to cents: 0.001 has to come back as 0.001.
    QTest::newRow("cost below a cent") << 1.0 << 0.001 << QVariant() << cash << "" << 0 << 0 << "" << 0.001 << 0.0;
    // The paid amount is a QVariant, so these rows can pass it as text as well as a number.
    QTest::newRow("paid abc") << 1.0 << 10.0 << QVariant("abc") << cash << "" << 0 << 0 << paidNaN << 0.0 << 0.0;
    QTest::newRow("paid NaN") << 1.0 << 10.0 << QVariant(kNaN) << cash << "" << 0 << 0 << paidNaN << 0.0 << 0.0;
    QTest::newRow("paid infinity") << 1.0 << 10.0 << QVariant(kInf) << cash << "" << 0 << 0
                                   << "The Paid field may not be greater than " + kMaxMoney + '.' << 0.0 << 0.0;
    // The text is beyond the range of a double. It must be reported as too large, like infinity,
    // and not as something that isn't a number.
    QTest::newRow("paid 1e999") << 1.0 << 10.0 << QVariant("1e999") << cash << "" << 0 << 0
                                << "The Paid field may not be greater than " + kMaxMoney + '.' << 0.0 << 0.0;
    QTest::newRow("paid -5") << 1.0 << 10.0 << QVariant(-5) << cash << "" << 0 << 0
                             << "Paid must be a valid non-negative number." << 0.0 << 0.0;
    // A blank text means nothing was paid and is no error: the total of 10 stays owed in full.
    QTest::newRow("paid blank") << 1.0 << 10.0 << QVariant("") << cash << "" << 0 << 0 << "" << 10.0 << 0.0;
    // 25 offered for a total of 10 is stored as 10, so the supplier's balance ends at 0 and
    // doesn't go negative.
    QTest::newRow("overpaid is cut") << 1.0 << 10.0 << QVariant("25") << cash << "" << 0 << 0 << "" << 10.0 << 10.0;
    QTest::newRow("method bitcoin") << 1.0 << 10.0 << QVariant() << "bitcoin" << "" << 0 << 0
                                    << "The payment method Bitcoin is not enabled" << 0.0 << 0.0;
    // The text has the shape of a date but no such month or day exists, so a check of the pattern
    // alone would let it through.
    QTest::newRow("date 9999-99-99") << 1.0 << 10.0 << QVariant() << cash << "9999-99-99" << 0 << 0 << badDate << 0.0 << 0.0;
    QTest::newRow("date a real day") << 1.0 << 10.0 << QVariant() << cash << "2026-02-28 10:00:00" << 0 << 0 << "" << 10.0 << 0.0;
    // The longest note allowed, followed by one character more and by a very long one; the two
    // refused lengths must give the same message.
    QTest::newRow("notes at 500") << 1.0 << 10.0 << QVariant() << cash << "" << 500 << 0 << "" << 10.0 << 0.0;
    QTest::newRow("notes of 501") << 1.0 << 10.0 << QVariant() << cash << "" << 501 << 0
                                  << "Notes may not be longer than 500 characters." << 0.0 << 0.0;
    QTest::newRow("notes of 100000") << 1.0 << 10.0 << QVariant() << cash << "" << 100000 << 0
                                     << "Notes may not be longer than 500 characters." << 0.0 << 0.0;
    QTest::newRow("invoice at 191") << 1.0 << 10.0 << QVariant() << cash << "" << 0 << 191 << "" << 10.0 << 0.0;
    QTest::newRow("invoice of 192") << 1.0 << 10.0 << QVariant() << cash << "" << 0 << 192
                                    << "Invoice Number may not be longer than 191 characters." << 0.0 << 0.0;
}

void TestPurchaseFigures::purchases()
{
    QFETCH(double, quantity);
    QFETCH(double, unitCost);
    QFETCH(QVariant, paid);
    QFETCH(QString, method);
    QFETCH(QString, date);
    QFETCH(int, notes);
    QFETCH(int, invoice);
    QFETCH(QString, error);
    QFETCH(double, grandTotal);
    QFETCH(double, storedPaid);
    PurchaseFixture fx;
    fx.openShift();
    const qint64 supplier = fx.addContact("supplier");
    const qint64 tea = fx.addProduct("Tea");
    PurchaseForm form = fx.form({fx.line(tea, quantity, unitCost), fx.line(0, 0, 0)}, "received", paid, method, supplier);
    form.purchaseDate = date;
    form.notes = QString(notes, QLatin1Char('n'));
    form.invoiceNumber = QString(invoice, QLatin1Char('7'));
    // Taken after the shift, supplier and product are in place, so a difference found later comes
    // from the store call alone.
    const TableChecksums before = TableChecksums::take();
    const QString message = fx.errorOf([&] { fx.purchases().createOrUpdate(form); });
    // Compared before the branch, so a wrong refusal or a wrong acceptance stops the test here.
    // Past the return below, a purchase is known to exist.
    QCOMPARE(message, error);
    if (!error.isEmpty()) {
        QCOMPARE(TableChecksums::take().changedSince(before), QStringList());
        return;
    }
    const SqlRow stored = QueryBuilder::table("purchases").orderByDesc("id").first().first();
    QCOMPARE(stored.toDouble("grand_total"), grandTotal);
    QCOMPARE(stored.toDouble("paid_amount"), storedPaid);
    // What is left unpaid must land on the supplier: for the plain row, 10 less 4 is 6.
    QCOMPARE(fx.balanceOf(supplier), grandTotal - storedPaid);
    const SqlRow line = QueryBuilder::table("purchase_items").where("purchase_id", stored.value("id")).first().first();
    QCOMPARE(line.toDouble("quantity"), quantity);
    QCOMPARE(line.toDouble("unit_cost"), unitCost);
    // QCOMPARE takes 0.0 and -0.0 as equal, so the sign needs a check of its own.
    QVERIFY(!std::signbit(line.toDouble("unit_cost")));
    // The text is one repeated character, so its length is enough to show that nothing was cut
    // off.
    QCOMPARE(stored.text("notes").size(), notes);
    QCOMPARE(stored.text("invoice_number").size(), invoice);
    if (!date.isEmpty())
        QCOMPARE(stored.text("purchase_date"), date);
}

// The purchase behind these rows is 10 units at 10 each, so an accepted total is ten times the
// quantity: 0.0001 returned gives 0.001.
void TestPurchaseFigures::returns_data()
{
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("notes");
    QTest::addColumn<QString>("error");
    QTest::addColumn<double>("grandTotal");
    const QString positive = QStringLiteral("Line 1: Quantity must be a number greater than zero.");
    const QString nothing = QStringLiteral("Select at least one item to return");
    QTest::newRow("all of it") << 10.0 << "cash" << 0 << "" << 100.0;
    QTest::newRow("the rounding unit") << 0.0001 << "cash" << 0 << "" << 0.001;
    // Not zero, so the line counts as chosen, yet it rounds to zero and is refused by line number.
    // An exact 0 in the next row means the line is left out, and the message is then that nothing
    // was selected.
    QTest::newRow("below the unit") << 0.0000001 << "cash" << 0 << positive << 0.0;
    QTest::newRow("0 is not returned") << 0.0 << "cash" << 0 << nothing << 0.0;
    QTest::newRow("-5") << -5.0 << "cash" << 0 << positive << 0.0;
    QTest::newRow("NaN") << kNaN << "cash" << 0 << "Line 1: Quantity must be a number." << 0.0;
    QTest::newRow("infinity") << kInf << "cash" << 0
                              << "Line 1: The Quantity field may not be greater than 1,000,000,000." << 0.0;
    // One rounding unit more than the 10 bought, the smallest excess that rounding doesn't remove.
    QTest::newRow("one past what was bought") << 10.0001 << "cash" << 0 << "At most 10 of Tea can be returned" << 0.0;
    QTest::newRow("method bitcoin") << 1.0 << "bitcoin" << 0 << "The payment method Bitcoin is not enabled" << 0.0;
    // An empty method stands for a return on account.
    QTest::newRow("on account") << 1.0 << "" << 0 << "" << 10.0;
    QTest::newRow("notes of 501") << 1.0 << "cash" << 501 << "Notes may not be longer than 500 characters." << 0.0;
}

void TestPurchaseFigures::returns()
{
    QFETCH(double, quantity);
    QFETCH(QString, method);
    QFETCH(int, notes);
    QFETCH(QString, error);
    QFETCH(double, grandTotal);
    PurchaseFixture fx;
    fx.openShift();
    const qint64 supplier = fx.addContact("supplier");
    const qint64 tea = fx.addProduct("Tea");
    // Bought on account with nothing paid, leaving 100 owed to the supplier before the return.
    const SqlRow purchase = fx.purchases().createOrUpdate(fx.form({fx.line(tea, 10, 10)}, "received", 0, "", supplier));
    // A return refers to the line of the purchase and not to the product, so the id is read from
    // the stored item.
    const qint64 itemId = QueryBuilder::table("purchase_items").where("purchase_id", purchase.value("id")).first().first().toInt("id");
    PurchaseReturnRequest request;
    request.purchaseId = purchase.value("id");
    request.paymentMethod = method;
    request.notes = QString(notes, QLatin1Char('n'));
    request.items = {{itemId, quantity}};
    const TableChecksums before = TableChecksums::take();
    QCOMPARE(fx.errorOf([&] { fx.returns().create(request); }), error);
    if (!error.isEmpty()) {
        QCOMPARE(TableChecksums::take().changedSince(before), QStringList());
        return;
    }
    const SqlRow stored = QueryBuilder::table("purchase_returns").first().first();
    QCOMPARE(stored.toDouble("grand_total"), grandTotal);
    QCOMPARE(QueryBuilder::table("purchase_return_items").first().first().toDouble("quantity"), quantity);
}

// A method the shop has switched off is refused for new documents, but the return of a
// purchase made under it still takes it.
void TestPurchaseFigures::switchedOffMethods()
{
    PurchaseFixture fx;
    fx.openShift();
    const qint64 supplier = fx.addContact("supplier");
    const qint64 tea = fx.addProduct("Tea");
    // Saved while transfer is still enabled and paid in full, 10 times 10. The settings must
    // change after this, or this purchase would be refused as well.
    const SqlRow purchase = fx.purchases().createOrUpdate(fx.form({fx.line(tea, 10, 10)}, "received", 100, "transfer", supplier));
    fx.session->settings().set("allow_payment_transfer", false);
    fx.session->settings().set("allow_payment_deferred", false);
    QCOMPARE(fx.errorOf([&] { fx.purchases().createOrUpdate(fx.form({fx.line(tea, 1, 1)}, "received", 0, "transfer")); }),
             QStringLiteral("The payment method Transfer is not enabled"));
    // The empty method is taken as deferred, which is why the message names Deferred though the
    // form doesn't.
    QCOMPARE(fx.errorOf([&] { fx.purchases().createOrUpdate(fx.form({fx.line(tea, 1, 1)}, "received", 0, "")); }),
             QStringLiteral("The payment method Deferred is not enabled"));
    const qint64 itemId = QueryBuilder::table("purchase_items").where("purchase_id", purchase.value("id")).first().first().toInt("id");
    PurchaseReturnRequest request;
    request.purchaseId = purchase.value("id");
    request.paymentMethod = QStringLiteral("transfer");
    request.items = {{itemId, 1}};
    // One of the ten units goes back by the purchase's own method, which is accepted although new
    // purchases can no longer use it.
    QCOMPARE(fx.returns().create(request).text("payment_method"), QStringLiteral("transfer"));
    // The exception covers the method of the purchase and no other. Nine units can still be
    // returned, so the refusal comes from the method and not from the quantity.
    request.paymentMethod = QStringLiteral("deferred");
    QCOMPARE(fx.errorOf([&] { fx.returns().create(request); }), QStringLiteral("The payment method Deferred is not enabled"));
}

// The stores need no windows, so the test runs on a plain QCoreApplication without a display.
QTEST_GUILESS_MAIN(TestPurchaseFigures)
#include "tst_PurchaseFigures.moc"
