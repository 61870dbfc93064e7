/*
 * Exercises the purchase and purchase-return stores against a real database, from saving a form
 * through stock rows, supplier balance and shift totals to sending goods back. Tests get their
 * stores, contacts, products and shifts from a PurchaseFixture, save a form, then read the stored
 * rows back instead of relying on the form. Refusals are checked by comparing the fixture's
 * footprint before and after, so a rejected save must leave it unchanged. The last tests go wider:
 * one makes single writes fail partway through an operation, the other runs a seeded random mix of
 * purchases, payments and returns and checks the ledger after each change.
 */
#include "PurchaseFixture.h"

#include "app/core/AppError.h"
#include "app/data/DbConfig.h"
#include "app/data/DocumentNumbers.h"
#include "app/operations/ShiftLedger.h"
#include "app/payments/ContactBalance.h"
#include "app/payments/CreditLimitError.h"
#include "app/payments/PaymentStore.h"
#include "app/purchases/PurchaseReturnTotals.h"
#include "app/purchases/PurchaseTotals.h"
#include "app/rules/FailureText.h"
#include "support/LedgerInvariants.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Items pair a purchase line's id, not a product id, with the quantity to send back in that line's
// own unit, so 1 of a line bought by the box of 12 means one box. An empty method means no refund
// is paid: the value comes off the supplier's balance instead, while "cash" leaves the balance
// alone and goes into the shift's cash_in.
PurchaseReturnRequest returnOf(const QVariant &purchaseId, const QList<QPair<qint64, double>> &items,
                               const QString &method = QStringLiteral("cash"))
{
    PurchaseReturnRequest request;
    request.purchaseId = purchaseId;
    request.paymentMethod = method;
    for (const auto &[id, quantity] : items)
        request.items.append({id, quantity});
    return request;
}

// A shift's ten running totals and its nets, as stored.
QList<double> figuresOf(const QVariant &shiftId)
{
    // The shift must exist, since first() is read without a check.
    const SqlRow row = QueryBuilder::table("shifts").findById(shiftId).first();
    const ShiftTotals totals = ShiftTotals::fromRow(row);
    QList<double> figures;
    for (int i = 0; i < ShiftTotals::columns().size(); ++i)
        figures << totals.value(i);
    // The nets are stored columns outside ShiftTotals, so they are appended by name. Comparing the
    // whole list then catches a change in either group.
    figures << row.toDouble("net_sales") << row.toDouble("net_purchases");
    return figures;
}

// Returns are addressed by line id, which the saved purchase row does not carry, so the lines are
// looked up. The purchase needs at least one stored line.
qint64 firstItemId(const QVariant &purchaseId)
{
    return PurchaseStore::findItems(purchaseId).first().value("id").toLongLong();
}

} // namespace

// Qt Test calls each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. Tests that use the stores build their own PurchaseFixture, and they count on it
// starting without documents: expected numbers such as PRN-00001 and a count of 3 purchases would
// shift if earlier tests left rows behind.
class TestPurchaseStore : public QObject
{
    Q_OBJECT

private slots:
    // Expected values follow one chain: quantity × unit cost − line discount is the subtotal, less
    // the document discount is the grand total; quantity × factor is the base quantity, and grand
    // total ÷ base quantity is the base cost that stock receives.
    void totals_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("unitCost");
        QTest::addColumn<double>("lineDiscount");
        QTest::addColumn<double>("documentDiscount");
        QTest::addColumn<double>("subtotal");
        QTest::addColumn<double>("grandTotal");
        QTest::addColumn<double>("baseQuantity");
        QTest::addColumn<double>("baseCost");

        // 2 × 60 − 20 = 100, less 10 is 90. Stock takes in 2 × 12 = 24 units at 90 / 24 = 3.75, so
        // both discounts lower the unit cost.
        QTest::newRow("2 boxes of 12, both discounts") << 2.0 << 12.0 << 60.0 << 20.0 << 10.0 << 100.0 << 90.0 << 24.0 << 3.75;
        QTest::newRow("plain units") << 10.0 << 1.0 << 10.0 << 0.0 << 0.0 << 100.0 << 100.0 << 10.0 << 10.0;
        QTest::newRow("a third of a unit") << 3.0 << 1.0 << 1.0 << 0.0 << 0.0 << 3.0 << 3.0 << 3.0 << 1.0;
        // Half a box costs 0.5 × 60 = 30 and holds 0.5 × 12 = 6 units, hence 5 each.
        QTest::newRow("fraction of a box") << 0.5 << 12.0 << 60.0 << 0.0 << 0.0 << 30.0 << 30.0 << 6.0 << 5.0;
    }
    void totals()
    {
        QFETCH(double, quantity);
        QFETCH(double, factor);
        QFETCH(double, unitCost);
        QFETCH(double, lineDiscount);
        QFETCH(double, documentDiscount);
        QFETCH(double, subtotal);
        QFETCH(double, grandTotal);
        QFETCH(double, baseQuantity);
        QFETCH(double, baseCost);

        // The id counter has to be set before the first purchase is inserted. The two databases
        // count differently: MySQL's AUTO_INCREMENT names the next id, so it gets 9, while
        // SQLite's sqlite_sequence holds the last id used, so it gets 8.
        PurchaseFixture fx;
        // The purchase takes id 9, so its stock rows carry the prefixed, padded id.
        QueryBuilder::open()->execute(isMysql() ? "ALTER TABLE purchases AUTO_INCREMENT = 9"
                                                : "INSERT INTO sqlite_sequence (name, seq) VALUES ('purchases', 8)",
                                      {});
        const qint64 product = fx.addProduct("Tea");
        const SqlRow saved = fx.purchases().createOrUpdate(
            fx.form({fx.line(product, quantity, unitCost, lineDiscount, factor)}, "received", 0, "cash", {}, documentDiscount));
        QCOMPARE(saved.toInt("id"), 9);
        QCOMPARE(saved.toDouble("subtotal"), subtotal);
        QCOMPARE(saved.toDouble("grand_total"), grandTotal);
        const SqlRows stock = fx.stockOf("purchase", saved.value("id"));
        // One purchase line gives one stock movement, in base units, whatever unit the line was
        // bought in.
        QCOMPARE(stock.size(), 1);
        QCOMPARE(stock.first().toDouble("quantity"), baseQuantity);
        QCOMPARE(stock.first().toDouble("unit_cost"), baseCost);
        QCOMPARE(stock.first().text("reference"), QStringLiteral("PUR-00009"));
        QCOMPARE(stock.first().text("type"), QStringLiteral("in"));
    }

    // Covers which rows of a form are dropped, which are refused, and which values the store
    // settles itself: the tax rate, a blank invoice number and a missing status.
    void taxAndDroppedLines()
    {
        PurchaseFixture fx;
        const qint64 tea = fx.addProduct("Tea");
        const qint64 vat = fx.addTaxRate("VAT", 15);
        // 2 × 50 = 100 taxed at the stored 15 % gives 15 of tax and a total of 115; the caller's
        // 99 would have given 99 of tax.
        PurchaseLine taxed = fx.line(tea, 2, 50, 0, 1, vat);
        taxed.taxRate = 99; // the stored rate counts, never the caller's
        // A row without a product is left out; a product's line of quantity 0 is refused.
        PurchaseForm form = fx.form({taxed, fx.line(0, 3, 1), fx.line(tea, 0, 5)});
        try {
            fx.purchases().createOrUpdate(form);
            QFAIL("a line of quantity 0 was accepted");
        } catch (const AppError &error) {
            QCOMPARE(error.message(), QStringLiteral("Line 3: Quantity must be a number greater than zero."));
        }
        form.lines.removeLast();
        // An invoice number of blanks only must be stored as null, not as spaces.
        form.invoiceNumber = "  ";
        const SqlRow saved = fx.purchases().createOrUpdate(form);
        QCOMPARE(saved.toDouble("subtotal"), 100.0);
        QCOMPARE(saved.toDouble("tax_total"), 15.0);
        QCOMPARE(saved.toDouble("grand_total"), 115.0);
        QVERIFY(saved.isNull("invoice_number"));
        QCOMPARE(saved.text("status"), QStringLiteral("received"));
        // The row without a product was still in the form for this save, yet it leaves no stored
        // line.
        QCOMPARE(PurchaseStore::findItems(saved.value("id")).size(), 1);
        QCOMPARE(PurchaseStore::findItems(saved.value("id")).first().toDouble("tax_rate"), 15.0);
        // The store's default status is a draft.
        PurchaseForm draft = fx.form({fx.line(tea, 1, 1)});
        draft.status.clear();
        QCOMPARE(fx.purchases().createOrUpdate(draft).text("status"), QStringLiteral("draft"));
    }

    // Follows three purchases through one shift: part paid by card, overpaid in cash, and a draft.
    // It separates what each one moves: supplier balance, stock, the shift's purchases and the
    // shift's cash.
    void supplierDueAndDrafts()
    {
        PurchaseFixture fx;
        const QVariant shift = fx.openShift();
        const qint64 supplier = fx.addContact("supplier");
        const qint64 tea = fx.addProduct("Tea");
        // 10 × 10 = 100 with 30 paid leaves 70 owed to the supplier.
        const SqlRow received = fx.purchases().createOrUpdate(fx.form({fx.line(tea, 10, 10)}, "received", 30, "card", supplier));
        QCOMPARE(fx.balanceOf(supplier), 70.0);
        QCOMPARE(balance::amountDue(received), 70.0);
        // The row returned by the save already shows the supplier's balance with this purchase's
        // own due added.
        QCOMPARE(received.toDouble("supplier_balance"), 70.0);
        QCOMPARE(received.value("shift_id"), shift);

        // 80 offered for a total of 50: only 50 counts as paid, so nothing is owed and the
        // supplier's balance stays at 70 instead of dropping by the extra 30.
        const SqlRow paidInFull = fx.purchases().createOrUpdate(fx.form({fx.line(tea, 1, 50)}, "received", 80, "cash", supplier));
        QCOMPARE(paidInFull.toDouble("paid_amount"), 50.0); // clamped to the total
        QCOMPARE(fx.balanceOf(supplier), 70.0);

        const SqlRow draft = fx.purchases().createOrUpdate(fx.form({fx.line(tea, 4, 5)}, "draft", 0, "deferred", supplier));
        QVERIFY(fx.stockOf("purchase", draft.value("id")).isEmpty());
        QCOMPARE(fx.balanceOf(supplier), 70.0);
        // The draft was sent with the method "deferred", which is stored as null.
        QVERIFY(draft.isNull("payment_method"));
        const SqlRow shiftRow = QueryBuilder::table("shifts").findById(shift).first();
        // The draft's 20 counts in the shift's purchases although it moved neither stock nor the
        // supplier's balance.
        QCOMPARE(shiftRow.toDouble("total_purchases"), 100.0 + 50.0 + 20.0);
        // Only cash leaves the drawer: the 30 paid by card is missing here, and the overpaid
        // purchase adds its clamped 50, not 80.
        QCOMPARE(shiftRow.toDouble("cash_out"), 50.0);
    }

    // The limit is measured against the balance the supplier would have after the purchase, and
    // the check has to come before the first write.
    void creditLimitRefusesBeforeAnyWrite()
    {
        PurchaseFixture fx;
        fx.openShift();
        // The supplier starts with a balance of 50 and a credit limit of 100, so there is room for
        // 50 more.
        const qint64 supplier = fx.addContact("supplier", 50, 100);
        const qint64 tea = fx.addProduct("Tea");
        const QList<qint64> before = fx.footprint();
        // 6 × 10 unpaid would bring the balance to 50 + 60 = 110, above 100. The 5 × 10 below
        // lands on exactly 100.
        QVERIFY_THROWS_EXCEPTION(CreditLimitError,
                                 fx.purchases().createOrUpdate(fx.form({fx.line(tea, 6, 10)}, "received", 0, "", supplier)));
        QCOMPARE(fx.footprint(), before);
        // Equal to the limit passes.
        fx.purchases().createOrUpdate(fx.form({fx.line(tea, 5, 10)}, "received", 0, "", supplier));
        QCOMPARE(fx.balanceOf(supplier), 100.0);
    }

    // Every row uses a line of 10 × 10, so both caps start from 100. An empty error text means the
    // form must be accepted.
    void discountCaps_data()
    {
        QTest::addColumn<double>("lineDiscount");
        QTest::addColumn<double>("documentDiscount");
        QTest::addColumn<QString>("error");
        QTest::newRow("document above subtotal") << 0.0 << 100.01 << "The discount cannot exceed the subtotal";
        QTest::newRow("line above qty x cost") << 100.5 << 0.0 << "Line 2: the discount cannot exceed quantity × unit cost";
        QTest::newRow("negative document") << 0.0 << -1.0 << "Discount must be a valid non-negative number.";
        // A line discount equal to the line's 100 is allowed and brings the subtotal down to 0,
        // which the document discount of 0 does not exceed.
        QTest::newRow("at the caps") << 100.0 << 0.0 << "";
    }
    void discountCaps()
    {
        QFETCH(double, lineDiscount);
        QFETCH(double, documentDiscount);
        QFETCH(QString, error);
        PurchaseFixture fx;
        const qint64 tea = fx.addProduct("Tea");
        const QList<qint64> before = fx.footprint();
        const PurchaseForm form =
            fx.form({fx.line(0, 0, 0), fx.line(tea, 10, 10, lineDiscount)}, "received", 0, "cash", {}, documentDiscount);
        // errorOf gives the message of what the call throws and an empty text when it succeeds, so
        // one comparison covers both the refused and the accepted rows.
        QCOMPARE(fx.errorOf([&] { fx.purchases().createOrUpdate(form); }), error);
        if (!error.isEmpty())
            QCOMPARE(fx.footprint(), before);
    }

    // What the user reads of a refusal is its table's text in their language, once: the store
    // throws the key and its values, the screen translates them (a field's name with them).
    void refusalsReadInTheUsersLanguage_data()
    {
        // Each refusal appears in both languages. "sold" is not an accepted purchase status, and
        // 101 is one more than the line's 10 × 10 allows.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("status");
        QTest::addColumn<double>("lineDiscount");
        QTest::addColumn<QString>("shown");
        QTest::newRow("status, Arabic") << "ar"
                                        << "sold" << 0.0 << QStringLiteral("الحقل الحالة مطلوب.");
        QTest::newRow("status, English") << "en"
                                         << "sold" << 0.0 << QStringLiteral("Status is required.");
        QTest::newRow("line discount, Arabic")
            << "ar"
            << "received" << 101.0 << QStringLiteral("السطر 1: لا يمكن أن يتجاوز الخصم الكمية × تكلفة الوحدة");
        QTest::newRow("line discount, English")
            << "en"
            << "received" << 101.0 << QStringLiteral("Line 1: the discount cannot exceed quantity × unit cost");
    }
    void refusalsReadInTheUsersLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QString, status);
        QFETCH(double, lineDiscount);
        QFETCH(QString, shown);
        PurchaseFixture fx;
        // The locale is set before the save, so the check on the error's own text below shows that
        // the active language does not leak into it.
        Translator::instance().setLocale(locale);
        const qint64 tea = fx.addProduct("Tea");
        try {
            fx.purchases().createOrUpdate(fx.form({fx.line(tea, 10, 10, lineDiscount)}, status));
            QFAIL("the purchase was not refused");
        } catch (const AppError &error) {
            // The log's text is the key, in English whatever the language of the screen.
            QVERIFY2(!error.message().contains(QRegularExpression(QStringLiteral("[\\x{0600}-\\x{06FF}]"))),
                     qPrintable(error.message()));
            // Translation happens here, when the stored key and its values are turned into text
            // for the user, under the locale still set above.
            QCOMPARE(FailureText::forUser(error), shown);
        }
        // The translator is one shared instance, so the language is put back for the tests that
        // follow.
        Translator::instance().setLocale(QStringLiteral("en"));
    }

    // Walks one draft through its life: edited while still a draft, refused over the credit limit,
    // received, then locked. Two shifts are used so that the shift in which the draft was made can
    // be told apart from the one in which it is received.
    void editRules()
    {
        PurchaseFixture fx;
        const QVariant firstShift = fx.openShift();
        const qint64 supplier = fx.addContact("supplier", 0, 100);
        const qint64 tea = fx.addProduct("Tea");
        const SqlRow draft = fx.purchases().createOrUpdate(fx.form({fx.line(tea, 4, 10)}, "draft", 0, "", supplier));
        // The figures are taken after closing, because the rest of the test requires that the
        // closed shift never changes again.
        fx.shifts().closeActive();
        const QList<double> closedFigures = figuresOf(firstShift);
        const QVariant secondShift = fx.openShift();

        // Still a draft: no shift hears of it, the closed one keeps its figures.
        fx.purchases().createOrUpdate(fx.form({fx.line(tea, 5, 10)}, "draft", 0, "", supplier), draft);
        QCOMPARE(figuresOf(firstShift), closedFigures);
        // The edit ran while the second shift was open, and still nothing is added there: a
        // draft's new total of 50 waits until it is received.
        QCOMPARE(QueryBuilder::table("shifts").findById(secondShift).first().toDouble("total_purchases"), 0.0);

        // Received above the credit limit: refused, nothing written.
        const QList<qint64> before = fx.footprint();
        // 11 × 10 = 110 with nothing paid is over the limit of 100. Receiving a draft goes through
        // the same credit check as a new purchase.
        QVERIFY_THROWS_EXCEPTION(CreditLimitError, fx.purchases().createOrUpdate(
                                                       fx.form({fx.line(tea, 11, 10)}, "received", 0, "", supplier), draft));
        QCOMPARE(fx.footprint(), before);

        // Received: stock, the supplier's due and the open shift's cash, as a new purchase.
        const SqlRow received = fx.purchases().createOrUpdate(
            fx.form({fx.line(tea, 8, 10)}, "received", 20, "cash", supplier), fx.purchases().findWithJoins(draft.value("id")));
        QCOMPARE(received.text("status"), QStringLiteral("received"));
        // Receiving moves the purchase to the shift that is open now, not the one in which the
        // draft was written.
        QCOMPARE(received.value("shift_id"), secondShift);
        QCOMPARE(fx.stockOf("purchase", draft.value("id")).first().toDouble("quantity"), 8.0);
        // 8 × 10 = 80 less the 20 paid in cash leaves 60. The second shift takes the full 80, not
        // the difference from the draft's earlier 50.
        QCOMPARE(fx.balanceOf(supplier), 60.0);
        const SqlRow open = QueryBuilder::table("shifts").findById(secondShift).first();
        QCOMPARE(open.toDouble("total_purchases"), 80.0);
        QCOMPARE(open.toDouble("cash_out"), 20.0);
        QCOMPARE(figuresOf(firstShift), closedFigures);
        QVERIFY(!PurchaseStore::isEditable(received));

        // A received purchase is final.
        const QList<qint64> after = fx.footprint();
        // The status stored on the purchase decides, not the one in the form: sending "draft" does
        // not reopen it.
        QCOMPARE(fx.errorOf([&] {
                     fx.purchases().createOrUpdate(fx.form({fx.line(tea, 1, 1)}, "draft", 0, "", supplier), received);
                 }),
                 QStringLiteral("A received purchase cannot be edited"));
        QCOMPARE(fx.footprint(), after);

        // So is a draft that has payments (written by another device meanwhile).
        const SqlRow other = fx.purchases().createOrUpdate(fx.form({fx.line(tea, 1, 10)}, "draft", 0, "", supplier));
        QVERIFY(PurchaseStore::isEditable(other));
        // The payment is inserted directly into the table, so the row held in "other" knows
        // nothing of it. The save must still refuse, which means it cannot judge by the caller's
        // row alone.
        QueryBuilder::table("payments").insert(
            {{"payable_type", "purchase"}, {"payable_id", other.value("id")}, {"direction", "out"}, {"amount", 1}});
        QVERIFY(!fx.errorOf([&] { fx.purchases().createOrUpdate(fx.form({fx.line(tea, 2, 10)}, "draft"), other); }).isEmpty());
    }

    // Cash must leave the drawer once and only for received purchases, and the stored shift
    // column, the ledger's summary and the closing summary have to agree on the figure.
    void shiftCash()
    {
        PurchaseFixture fx;
        const QVariant shift = fx.openShift();
        const qint64 tea = fx.addProduct("Tea");
        // Both forms claim 100 paid in cash, but neither a draft nor a cancelled purchase takes
        // money from the shift.
        fx.purchases().createOrUpdate(fx.form({fx.line(tea, 10, 10)}, "draft", 100, "cash"));
        fx.purchases().createOrUpdate(fx.form({fx.line(tea, 10, 10)}, "cancelled", 100, "cash"));
        QCOMPARE(QueryBuilder::table("shifts").findById(shift).first().toDouble("cash_out"), 0.0);
        const SqlRow received = fx.purchases().createOrUpdate(fx.form({fx.line(tea, 10, 10)}, "received", 30, "cash"));
        QCOMPARE(QueryBuilder::table("shifts").findById(shift).first().toDouble("cash_out"), 30.0);
        QCOMPARE(shiftledger::summarize(shift).cashOut, 30.0);
        QCOMPARE(fx.shifts().closingSummary()->totals.cashOut, 30.0);
        // A later cash payment counts once, as a payment.
        fx.session->store<PaymentStore>().create(DocumentKind::Purchase, received, 20, "cash", {});
        // 30 paid with the purchase plus 20 paid later is 50. Counting the later 20 both in the
        // purchase's paid amount and as a payment would give 70.
        QCOMPARE(QueryBuilder::table("shifts").findById(shift).first().toDouble("cash_out"), 50.0);
        QCOMPARE(shiftledger::summarize(shift).cashOut, 50.0);
        QCOMPARE(fx.shifts().closeActive()->toDouble("cash_out"), 50.0);
    }

    // A return takes its values from the purchase line: a proportional share of the line discount,
    // the line's tax rate, and the line's unit factor for stock.
    void returnsFollowTheLines()
    {
        PurchaseFixture fx;
        const QVariant shift = fx.openShift();
        const qint64 supplier = fx.addContact("supplier");
        const qint64 tea = fx.addProduct("Tea");
        const qint64 vat = fx.addTaxRate("VAT", 15);
        // The first line is 10 × 10 − 20 = 80 plus 15 % tax, so 92; the second is one box of 12 at
        // 60. Nothing is paid, so the supplier is owed 152.
        const SqlRow purchase = fx.purchases().createOrUpdate(
            fx.form({fx.line(tea, 10, 10, 20, 1, vat), fx.line(tea, 1, 60, 0, 12)}, "received", 0, "", supplier));
        const SqlRows lines = PurchaseStore::findItems(purchase.value("id"));
        const qint64 first = lines.at(0).value("id").toLongLong();
        const qint64 box = lines.at(1).value("id").toLongLong();

        // 5 of 10 with a line discount of 20: a share of 10; tax at 15 %.
        const SqlRow half = fx.returns().create(returnOf(purchase.value("id"), {{first, 5}}, ""));
        const SqlRow item = PurchaseReturnStore::findItems(half.value("id")).first();
        QCOMPARE(item.toDouble("discount"), 10.0);
        QCOMPARE(item.toDouble("line_total"), 40.0);
        QCOMPARE(half.toDouble("tax_total"), 6.0);
        QCOMPARE(half.toDouble("grand_total"), 46.0);
        QCOMPARE(half.toDouble("paid_amount"), 0.0);
        QCOMPARE(half.text("purchase_invoice_number"), QString());
        QCOMPARE(numbering::formatPurchaseReturnNumber(half.value("return_number")), QStringLiteral("PRN-00001"));
        QCOMPARE(fx.balanceOf(supplier), 92.0 + 60.0 - 46.0);

        // The box of 12 bought at 60 goes out as 12 at 5; a cash refund moves no balance.
        const SqlRow boxed = fx.returns().create(returnOf(purchase.value("id"), {{box, 1}}, "cash"));
        const SqlRow out = fx.stockOf("purchase_return", boxed.value("id")).first();
        QCOMPARE(out.text("type"), QStringLiteral("out"));
        QCOMPARE(out.toDouble("quantity"), 12.0);
        QCOMPARE(out.toDouble("unit_cost"), 5.0);
        QCOMPARE(fx.balanceOf(supplier), 92.0 + 60.0 - 46.0);
        const SqlRow shiftRow = QueryBuilder::table("shifts").findById(shift).first();
        // Both returns count as refunds, 106 together, but only the one refunded in cash brings
        // money into the drawer.
        QCOMPARE(shiftRow.toDouble("total_purchases_refunds"), 46.0 + 60.0);
        QCOMPARE(shiftRow.toDouble("cash_in"), 60.0);

        // 5 left of the first line: asked 4 offers... the items show what is left.
        const SqlRows left = PurchaseReturnStore::loadPurchaseItems(purchase.value("id"));
        QCOMPARE(left.at(0).toDouble("returned_quantity"), 5.0);
        QCOMPARE(left.at(1).toDouble("returned_quantity"), 1.0);
        QCOMPARE(left.at(0).text("product_name"), QStringLiteral("Tea"));
    }

    // A return may not exceed what is left of a line after earlier returns, may only name lines of
    // its own purchase, and needs a received purchase. Each refusal must leave the footprint
    // unchanged.
    void returnRefusals()
    {
        PurchaseFixture fx;
        const qint64 tea = fx.addProduct("Tea");
        const SqlRow purchase = fx.purchases().createOrUpdate(fx.form({fx.line(tea, 10, 10)}));
        const SqlRow other = fx.purchases().createOrUpdate(fx.form({fx.line(tea, 3, 10)}));
        const SqlRow draft = fx.purchases().createOrUpdate(fx.form({fx.line(tea, 3, 10)}, "draft"));
        const qint64 line = firstItemId(purchase.value("id"));
        fx.returns().create(returnOf(purchase.value("id"), {{line, 4}}));
        QCOMPARE(PurchaseReturnStore::loadPurchaseItems(purchase.value("id")).first().toDouble("returned_quantity"), 4.0);

        const QList<qint64> before = fx.footprint();
        // 10 bought and 4 returned leaves 6. The limit in the message is what is left, not what
        // was bought.
        QCOMPARE(fx.errorOf([&] { fx.returns().create(returnOf(purchase.value("id"), {{line, 6.5}})); }),
                 QStringLiteral("At most 6 of Tea can be returned"));
        // Each entry alone fits within the 6 left, but together they ask for 7. Entries for the
        // same line have to be added up before the check.
        QCOMPARE(fx.errorOf([&] { fx.returns().create(returnOf(purchase.value("id"), {{line, 4}, {line, 3}})); }),
                 QStringLiteral("At most 6 of Tea can be returned"));
        QCOMPARE(fx.errorOf([&] { fx.returns().create(returnOf(purchase.value("id"), {{firstItemId(other.value("id")), 1}})); }),
                 QStringLiteral("The item does not belong to this purchase"));
        QCOMPARE(fx.errorOf([&] { fx.returns().create(returnOf(draft.value("id"), {{firstItemId(draft.value("id")), 1}})); }),
                 QStringLiteral("Only a received purchase can be returned"));
        // An item with quantity 0 counts as not selected, so this request ends up with no items at
        // all.
        QCOMPARE(fx.errorOf([&] { fx.returns().create(returnOf(purchase.value("id"), {{line, 0}})); }),
                 QStringLiteral("Select at least one item to return"));
        QCOMPARE(fx.footprint(), before);
        // Exactly the remaining 6 is accepted, which brings the line to 10 of 10 returned.
        fx.returns().create(returnOf(purchase.value("id"), {{line, 6}}));
        QCOMPARE(PurchaseReturnStore::loadPurchaseItems(purchase.value("id")).first().toDouble("returned_quantity"), 10.0);
    }

    // A full return has to undo the purchase exactly, document discount included, or a remainder
    // would stay on the supplier's balance.
    void fullReturnShareTheDocumentDiscount()
    {
        PurchaseFixture fx;
        const qint64 supplier = fx.addContact("supplier");
        const qint64 tea = fx.addProduct("Tea");
        const SqlRow purchase = fx.purchases().createOrUpdate(fx.form({fx.line(tea, 10, 10)}, "received", 0, "", supplier, 10));
        QCOMPARE(fx.balanceOf(supplier), 90.0);
        // The document discount is spread into the stock cost: (100 − 10) / 10 = 9. The return
        // below takes the goods out at the same 9, not at the listed 10.
        QCOMPARE(fx.stockOf("purchase", purchase.value("id")).first().toDouble("unit_cost"), 9.0);
        const SqlRow full = fx.returns().create(returnOf(purchase.value("id"), {{firstItemId(purchase.value("id")), 10}}, ""));
        QCOMPARE(full.toDouble("discount"), 10.0);
        QCOMPARE(full.toDouble("grand_total"), 90.0);
        QCOMPARE(fx.stockOf("purchase_return", full.value("id")).first().toDouble("unit_cost"), 9.0);
        QCOMPARE(fx.balanceOf(supplier), 0.0);
    }

    // Checks the calculation alone, without a database. compute takes the returned lines, the
    // purchase's document discount and the purchase's subtotal.
    void returnTotalsModel()
    {
        // Three partial returns of one line add up to the purchase.
        PurchaseReturnLine line;
        line.purchasedQuantity = 3;
        line.unitCost = 10;
        line.lineDiscount = 3;
        line.taxRate = 15;
        line.quantity = 1;
        // One of three: 10 less a third of the line discount of 3 is 9. Its share of the document
        // discount is 2.7 × 9 / 27 = 0.9.
        const PurchaseReturnTotals one = PurchaseReturnTotals::compute({line}, 2.7, 27);
        QCOMPARE(one.subtotal, 9.0);
        QCOMPARE(one.discount, 0.9);
        // Tax is taken on the 9 before the document discount, 1.35, so one return is 9 + 1.35 −
        // 0.9 = 9.45. Three make 28.35, equal to 27 + 4.05 − 2.7. The tolerance absorbs
        // floating-point rounding.
        QVERIFY(qAbs(one.grandTotal * 3 - (27 + 27 * 0.15 - 2.7)) < 1e-9);
        QCOMPARE(PurchaseReturnTotals::compute({line}, 0, 27).discount, 0.0);
        // With a purchase subtotal of 0 there is nothing to divide the discount by, so the share
        // must come out as 0.
        QCOMPARE(PurchaseReturnTotals::compute({line}, 5, 0).discount, 0.0);
    }

    // Each row names one write that is made to fail and the operation it belongs to. The operation
    // has to perform that write, otherwise the trigger never fires and the row fails, so this list
    // must follow the stores when their writes change.
    void faultInjection_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("operation");
        const QStringList triggers{"INSERT ON purchases", "INSERT ON purchase_items", "INSERT ON stock_movements",
                                   "UPDATE ON contacts", "UPDATE ON shifts"};
        for (const QString &trigger : triggers)
            QTest::newRow(qPrintable("save: " + trigger)) << trigger << "save";
        // Editing a draft replaces its lines, deleting the old ones and inserting the new, so both
        // writes are listed. Receiving it also writes stock, supplier and shift.
        for (const QString &trigger : {QStringLiteral("UPDATE ON purchases"), QStringLiteral("DELETE ON purchase_items"),
                                       QStringLiteral("INSERT ON purchase_items"), QStringLiteral("INSERT ON stock_movements"),
                                       QStringLiteral("UPDATE ON contacts"), QStringLiteral("UPDATE ON shifts")})
            QTest::newRow(qPrintable("edit: " + trigger)) << trigger << "edit";
        for (const QString &trigger : {QStringLiteral("INSERT ON purchase_returns"),
                                       QStringLiteral("INSERT ON purchase_return_items"),
                                       QStringLiteral("INSERT ON stock_movements"), QStringLiteral("UPDATE ON contacts"),
                                       QStringLiteral("UPDATE ON shifts")})
            QTest::newRow(qPrintable("return: " + trigger)) << trigger << "return";
    }
    void faultInjection()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, operation);
        PurchaseFixture fx;
        fx.openShift();
        const qint64 supplier = fx.addContact("supplier");
        const qint64 tea = fx.addProduct("Tea");
        // The draft serves the edit rows and the received purchase serves the return rows. Both
        // are made before the trigger exists, so the injected failure hits only the operation
        // under test.
        const SqlRow draft = fx.purchases().createOrUpdate(fx.form({fx.line(tea, 2, 10)}, "draft", 0, "", supplier));
        const SqlRow received = fx.purchases().createOrUpdate(fx.form({fx.line(tea, 5, 10)}, "received", 10, "cash", supplier));
        // Kept as one callable because the same operation runs twice, first failing and then
        // succeeding. The amounts leave something owed (30 less 5 paid, or a return without a
        // refund), so the supplier's row is updated each time.
        const auto run = [&] {
            if (operation == QLatin1String("save"))
                fx.purchases().createOrUpdate(fx.form({fx.line(tea, 3, 10)}, "received", 5, "cash", supplier));
            else if (operation == QLatin1String("edit"))
                fx.purchases().createOrUpdate(fx.form({fx.line(tea, 3, 10)}, "received", 5, "cash", supplier),
                                              fx.purchases().findWithJoins(draft.value("id")));
            else
                fx.returns().create(returnOf(received.value("id"), {{firstItemId(received.value("id")), 2}}, ""));
        };
        // The trigger aborts the chosen statement with a recognisable text, which lets the test
        // tell the injected failure from an ordinary refusal.
        QueryBuilder::open()->execute(
            TestDataDir::triggerSql(QStringLiteral("CREATE TRIGGER fail_write BEFORE %1 BEGIN SELECT RAISE(ABORT, 'injected'); END").arg(trigger)), {});
        const QList<qint64> before = fx.footprint();
        QVERIFY(fx.errorOf(run).contains(QStringLiteral("injected")));
        // Writes made before the failing one must be rolled back too. When the shift update fails,
        // for example, the purchase and its stock rows may already have been inserted.
        QCOMPARE(fx.footprint(), before);
        QueryBuilder::open()->execute(QStringLiteral("DROP TRIGGER fail_write"), {});
        // The same operation must succeed once the trigger is gone, which shows that the failed
        // attempt left no state behind that blocks a retry.
        run();
        LedgerInvariants ledger;
        QVERIFY2(ledger.check(fx.shifts().activeId(), false).isEmpty(),
                 qPrintable(ledger.check(fx.shifts().activeId(), false).join('\n')));
        // Counts show that the operation took effect once: the two prepared purchases plus the
        // saved one make 3, one return exists, or the received draft has a single stock row.
        if (operation == QLatin1String("save"))
            QCOMPARE(fx.countOf("purchases"), 3);
        else if (operation == QLatin1String("return"))
            QCOMPARE(fx.countOf("purchase_returns"), 1);
        else
            QCOMPARE(fx.stockOf("purchase", draft.value("id")).size(), 1);
    }

    // Runs up to 60 random steps in one shift and checks the ledger after each one that wrote
    // something, so a failure names the step that broke it.
    void randomSequencesKeepTheLedger()
    {
        PurchaseFixture fx;
        const QVariant shift = fx.openShift();
        QList<qint64> suppliers{fx.addContact("supplier"), fx.addContact("supplier", 25)};
        // The second supplier starts with a balance of 25. Its opening balance is set to match, so
        // that the 25 has a source outside the documents made here.
        QueryBuilder::table("contacts").where("id", suppliers.at(1)).update({{"opening_balance", 25}});
        const QList<qint64> products{fx.addProduct("Tea"), fx.addProduct("Rice"), fx.addProduct("Salt")};
        const qint64 vat = fx.addTaxRate("VAT", 15);
        const QStringList methods{"cash", "card", "", "transfer"};
        // "received" is listed twice so that half of the draws give a purchase that can later be
        // paid or returned.
        const QStringList statuses{"received", "received", "draft", "cancelled"};
        // A fixed seed makes every run draw the same sequence, so a reported step can be
        // reproduced. Adding or removing a draw changes everything after it.
        QRandomGenerator random(20261216);
        LedgerInvariants ledger;
        QList<SqlRow> received;
        for (int step = 0; step < 60; ++step) {
            const int kind = random.bounded(3);
            // Payments and returns need a received purchase, so purchases are made until there is
            // one.
            if (kind == 0 || received.isEmpty()) {
                QList<PurchaseLine> lines;
                for (int i = 0, n = 1 + random.bounded(3); i < n; ++i)
                    lines << fx.line(products.at(random.bounded(3)), 1 + random.bounded(10), 1 + random.bounded(50),
                                     random.bounded(3), random.bounded(2) ? 1 : 12, random.bounded(2) ? QVariant(vat) : QVariant());
                const PurchaseForm form =
                    fx.form(lines, statuses.at(random.bounded(4)), random.bounded(200), methods.at(random.bounded(4)),
                            random.bounded(3) ? QVariant(suppliers.at(random.bounded(2))) : QVariant(), random.bounded(5));
                const SqlRow saved = fx.purchases().createOrUpdate(form);
                // The ledger is told the stored paid amount, not the form's: up to 199 may be
                // offered, and the store clamps it to the total.
                ledger.created("purchase", saved.value("id").toLongLong(), saved.toDouble("paid_amount"));
                if (saved.text("status") == QLatin1String("received"))
                    received << saved;
            } else if (kind == 1) {
                // The list keeps rows as they were when first saved. Earlier steps may have paid
                // part of this purchase since, so it is read again before working out what is due.
                const SqlRow purchase = *fx.purchases().findWithJoins(received.at(random.bounded(int(received.size()))).value("id"));
                const double due = PaymentStore::due(purchase);
                // Anything up to 0.01 is treated as settled. The payment is capped at the due
                // amount, so a payment never exceeds it.
                if (due > 0.01)
                    fx.session->store<PaymentStore>().create(DocumentKind::Purchase, purchase, std::min(due, 1.0 + random.bounded(40)),
                                                             methods.at(random.bounded(2)), {});
            } else {
                const SqlRow purchase = received.at(random.bounded(int(received.size())));
                QList<QPair<qint64, double>> items;
                for (const SqlRow &line : PurchaseReturnStore::loadPurchaseItems(purchase.value("id"))) {
                    // What is left is worked out from the stored lines, so repeated returns of one
                    // purchase stay within the bought quantity and are not refused.
                    const double left = line.toDouble("quantity") - line.toDouble("returned_quantity");
                    if (left > 0 && random.bounded(2))
                        items << QPair<qint64, double>{line.value("id").toLongLong(), std::min(left, 1.0 + random.bounded(4))};
                }
                // Nothing was picked or nothing is left: an empty return would be refused, and
                // with no write there is nothing new to check.
                if (items.isEmpty())
                    continue;
                const SqlRow saved = fx.returns().create(returnOf(purchase.value("id"), items, methods.at(random.bounded(4))));
                ledger.created("purchase_return", saved.value("id").toLongLong(), saved.toDouble("paid_amount"));
            }
            const QStringList faults = ledger.check(shift);
            QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("step %1:\n").arg(step) + faults.join('\n')));
        }
        // Guards against an empty success: without these, the run could pass without having made a
        // return or a payment.
        QVERIFY(fx.countOf("purchase_returns") > 0);
        QVERIFY(fx.countOf("payments") > 0);
    }
};

// Runs the tests without a GUI application. The class with Q_OBJECT is defined in a .cpp, so its
// generated moc code has to be included after it.
QTEST_GUILESS_MAIN(TestPurchaseStore)
#include "tst_PurchaseStore.moc"
