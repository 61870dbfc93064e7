/*
 * Saves sale returns through the store and checks what they leave behind: refund figures, stock
 * movements, the customer's balance, shift totals and the receipt input. A test builds its own
 * ReturnFixture, seeds products and sales, lets against() turn a sale and a list of quantities
 * into a return input, and passes that to create(). Results are read from the row create() gives
 * back and straight from the tables. Whatever a return should touch has to be there before
 * create(): an open shift for the shift figures, a customer for the balance, stock for the costs.
 */
#include "ReturnFixture.h"
#include "app/contacts/LocationTracker.h"
#include "app/contacts/TrackedLocation.h"

#include "app/core/AppError.h"
#include "app/data/DocumentNumbers.h"
#include "app/i18n/Translator.h"
#include "app/payments/PaymentStore.h"
#include "app/pos/Cart.h"
#include "app/pos/SaleCheckout.h"
#include "app/pos/SaleLookup.h"
#include "app/rules/FailureText.h"
#include "app/sales/SaleReturnPrint.h"
#include "app/sales/SaleReturnWriter.h"

#include <QtTest>

namespace {

// What the user reads of the failure of `call`, or empty when it succeeds.
QString errorOf(const std::function<void()> &call)
{
    // Only exceptions derived from std::exception become text; anything else escapes to the test
    // runner. Success gives an empty string, so a caller can compare the exact wording or just
    // check that some refusal came.
    try {
        call();
    } catch (const std::exception &error) {
        return FailureText::forUser(error);
    }
    return {};
}

} // namespace

// The class has no data members, so its slots share no state through it; what they need lives in a
// local fixture. Several slots expect the first return to get number 1, so a fixture has to start
// without returns.
class TestSaleReturns : public QObject
{
    Q_OBJECT

private slots:
    // The return's money from one sold line: its tax, its share of the line discount and of
    // the sale's cart discount.
    void figures_data()
    {
        // Inputs come first, then the expected return row. Prices include the tax, so "subtotal"
        // is the refund less its tax, and "discount" holds only the share of the cart discount,
        // not that of the line discount.
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("sold");
        QTest::addColumn<double>("lineDiscount");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("cartDiscount");
        QTest::addColumn<double>("returned");
        QTest::addColumn<double>("grand");
        QTest::addColumn<double>("tax");
        QTest::addColumn<double>("subtotal");
        QTest::addColumn<double>("discount");
        // 2 × 115 = 230 with the tax inside: 230 × 15 / 115 = 30 tax, which leaves 200.
        QTest::newRow("two at 115 with 15 %") << 115.0 << 2.0 << 0.0 << 15.0 << 0.0 << 2.0 << 230.0 << 30.0 << 200.0 << 0.0;
        // The discount comes off before the tax is worked out: 115 - 11.5 = 103.5, of which 103.5
        // × 15 / 115 = 13.5 is tax and 90 is net.
        QTest::newRow("10 % cart discount, fully returned")
            << 115.0 << 1.0 << 0.0 << 15.0 << 11.5 << 1.0 << 103.5 << 13.5 << 90.0 << 11.5;
        // The returned line is 100 of the sale's 200, so it bears half of the cart discount of 20:
        // 100 - 10 = 90.
        QTest::newRow("cart discount, half returned") << 100.0 << 2.0 << 0.0 << 0.0 << 20.0 << 1.0 << 90.0 << 0.0 << 90.0 << 10.0;
        // The 20 off the line belongs to both units, so one unit carries 10 of it. The "discount"
        // column stays 0 because the sale had no cart discount.
        QTest::newRow("line discount shared by quantity") << 100.0 << 2.0 << 20.0 << 0.0 << 0.0 << 1.0 << 90.0 << 0.0 << 90.0 << 0.0;
        // The refund comes to 50 - 50 = 0, and a return of zero money is still saved.
        QTest::newRow("cart discount takes the whole sale") << 50.0 << 1.0 << 0.0 << 0.0 << 50.0 << 1.0 << 0.0 << 0.0 << 0.0 << 50.0;
    }
    void figures()
    {
        QFETCH(double, price);
        QFETCH(double, sold);
        QFETCH(double, lineDiscount);
        QFETCH(double, rate);
        QFETCH(double, cartDiscount);
        QFETCH(double, returned);
        ReturnFixture fx;
        const qint64 product = fx.addProduct("Tea", price);
        // A rate of 0 means no tax at all: the line gets a null tax id and no tax rate row is
        // added.
        const QVariant tax = rate > 0 ? QVariant(fx.addTaxRate(rate)) : QVariant();
        // The last value, 4, is the unit cost recorded on the sold line; the return line must
        // carry the same cost further down.
        const qint64 sale = fx.addSale({{product, sold, price, lineDiscount, tax, 4}}, cartDiscount);
        const SqlRow created = fx.store().create(fx.against(sale, {returned}));
        QTEST(created.toDouble("grand_total"), "grand");
        QTEST(created.toDouble("tax_total"), "tax");
        QTEST(created.toDouble("subtotal"), "subtotal");
        QTEST(created.toDouble("discount"), "discount");
        // This return is paid out at once, so the whole refund counts as paid.
        QCOMPARE(created.toDouble("paid_amount"), created.toDouble("grand_total"));
        QCOMPARE(created.text("sale_invoice_number"), QStringLiteral("%1").arg(fx.row("sales", sale).toInt("invoice_number")));
        const SqlRow line = QueryBuilder::table("sale_return_items").get().first();
        // The line total takes off the line discount's share but not the cart discount's. With one
        // of two units at 100 and a cart discount of 20 the line stays at 100, while the return's
        // grand total is 90.
        QCOMPARE(line.toDouble("line_total"), returned * price - lineDiscount * returned / sold);
        QCOMPARE(line.toDouble("unit_cost"), 4.0);
        // The small margin absorbs floating point error when a full return equals the sale's
        // total.
        QVERIFY(created.toDouble("grand_total") <= fx.row("sales", sale).toDouble("grand_total") + 1e-9);
    }

    // Two returns of one sale never give back more than the sale took, and a full return
    // of a discounted sale gives back exactly its grand total.
    void refundsStayWithinTheSale()
    {
        // The numbers are picked so that the shares are not whole cents. The lines come to 3 ×
        // 33.33 + 10 = 109.99, and 102.22 after the discount; the first return's share is 7.77 ×
        // 33.33 / 109.99, about 2.3545. Whatever rounding does to one refund, the two must add up
        // to the sale's total.
        ReturnFixture fx;
        const qint64 a = fx.addProduct("A", 33.33);
        const qint64 b = fx.addProduct("B", 10);
        const qint64 sale = fx.addSale({{a, 3, 33.33, 0, {}, 0}, {b, 1, 10, 0, {}, 0}}, 7.77);
        // Quantities follow the order of the sale's lines, and 0 leaves a line out: one A goes
        // back now, the other two A and the B in the second return.
        fx.store().create(fx.against(sale, {1, 0}));
        fx.store().create(fx.against(sale, {2, 1}));
        const double refunded = QueryBuilder::table("sale_returns").get().value(0).toDouble("grand_total") +
                                QueryBuilder::table("sale_returns").get().value(1).toDouble("grand_total");
        QCOMPARE(refunded, fx.row("sales", sale).toDouble("grand_total"));
    }

    void stockComesBackAtTheSaleCost()
    {
        ReturnFixture fx;
        const qint64 box = fx.addProduct("Juice", 30);
        // A pack of six juices that is sold at its own price; the movement must come back in
        // single pieces.
        const qint64 unit = QueryBuilder::table("product_units").insert({{"product_id", box}, {"factor", 6}, {"sale_price", 30}}).lastInsertId;
        const qint64 part = fx.addProduct("Cup", 2);
        // The 0 in the third place sets this product apart from the others: no stock movement is
        // expected for it, whether it is returned by itself or as part of the combo.
        const qint64 service = fx.addProduct("Wrapping", 5, 0);
        const qint64 combo = fx.addProduct("Set", 20, 1, "combo");
        QueryBuilder::table("product_combo_items").insert({{"combo_product_id", combo}, {"component_product_id", part}, {"quantity", 2}});
        QueryBuilder::table("product_combo_items").insert({{"combo_product_id", combo}, {"component_product_id", service}, {"quantity", 1}});
        fx.stockIn(part, 10, 1.5);
        // One pack with a cost of 8 for the whole pack, a factor of 6, and the id of the unit it
        // was sold in.
        ReturnFixture::SoldLine pack{box, 1, 30, 0, {}, 8, 6, unit};
        const qint64 sale = fx.addSale({pack, {service, 1, 5, 0, {}, 0}, {combo, 2, 20, 0, {}, 3}});
        // One and a half of the two sets go back, so component quantities must scale with a
        // fraction as well.
        const SqlRow created = fx.store().create(fx.against(sale, {1, 1, 1.5}));

        const SqlRows in = QueryBuilder::table("stock_movements").where("source_type", "sale_return").orderByAsc().get();
        // Three lines give two movements: one for the juice and one for the cups in the set. The
        // wrapping has none, and the set itself is not booked, only its component.
        QCOMPARE(in.size(), 2);
        QCOMPARE(in[0].toInt("product_id"), box);
        // 1 pack × 6 = 6 pieces, at 8 / 6 = 1.3333 each, rounded to four decimals. The value of
        // the movement thus stays that of the pack, apart from the rounding.
        QCOMPARE(in[0].toDouble("quantity"), 6.0);
        QCOMPARE(in[0].toDouble("unit_cost"), 1.3333);
        QVERIFY(in[0].isNull("notes"));
        QCOMPARE(in[1].toInt("product_id"), part);
        // 1.5 sets × 2 cups = 3. The cost is that of one cup, 1.5; two of them make the 3 recorded
        // on the sold set.
        QCOMPARE(in[1].toDouble("quantity"), 3.0);
        QCOMPARE(in[1].toDouble("unit_cost"), 1.5);
        // The note ties a component's movement to the combo it came back with; a product returned
        // directly has a null note, as checked for the juice.
        QCOMPARE(in[1].text("notes"), QStringLiteral("combo:%1").arg(combo));
        for (const SqlRow &row : in) {
            QCOMPARE(row.text("reason"), QStringLiteral("sale_return"));
            QCOMPARE(row.text("reference"), numbering::formatSaleReturnNumber(1));
            QCOMPARE(row.toInt("source_id"), created.toInt("id"));
            QCOMPARE(row.text("type"), QStringLiteral("in"));
        }
        // Unlike the movements, the return's lines stay in the units of the sale: the pack keeps
        // its factor and unit id, and the set is one line at its full cost of 3.
        const SqlRows lines = SaleReturnStore::findItems(created.value("id"));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0].toDouble("unit_factor"), 6.0);
        QCOMPARE(lines[0].toInt("product_unit_id"), unit);
        QCOMPARE(lines[2].toDouble("unit_cost"), 3.0);
    }

    // Without a sale line the cost is the branch's first-in-first-out cost now; a combo's
    // is the sum of its components'.
    void withoutInvoiceCostsNow()
    {
        ReturnFixture fx;
        const qint64 tea = fx.addProduct("Tea", 12);
        const qint64 cup = fx.addProduct("Cup", 2);
        const qint64 combo = fx.addProduct("Set", 20, 1, "combo");
        QueryBuilder::table("product_combo_items").insert({{"combo_product_id", combo}, {"component_product_id", cup}, {"quantity", 2}});
        // The costs below come from these receipts, so the stock has to be in before the return is
        // created.
        fx.stockIn(tea, 5, 2.5);
        fx.stockIn(cup, 5, 1.25);
        const qint64 customer = fx.addCustomer("Nour", 100);
        SaleReturnInput input;
        input.customerId = customer;
        SaleReturnItemInput pack;
        pack.productId = tea;
        pack.productType = "single";
        // The quantity counts boxes of 4, so one box costs 4 × 2.5 = 10 and brings 4 pieces back
        // into stock.
        pack.unitFactor = 4;
        pack.unitName = "Box";
        pack.quantity = 1;
        pack.unitPrice = 40;
        pack.discount = 5;
        // No product type is given here, yet the line must be costed from its components: 2 × 1.25
        // = 2.5.
        SaleReturnItemInput set;
        set.productId = combo;
        set.quantity = 1;
        set.unitPrice = 20;
        input.items = {pack, set};
        const SqlRow created = fx.store().create(input);
        QVERIFY(created.isNull("sale_id"));
        // 40 - 5 + 20 = 55. No payment method was set, so the return is deferred: nothing is paid,
        // the method is stored as null, and the customer's balance falls from 100 to 45.
        QCOMPARE(created.toDouble("grand_total"), 55.0);
        QCOMPARE(created.toDouble("paid_amount"), 0.0);
        QVERIFY(created.isNull("payment_method"));
        QCOMPARE(fx.balanceOf(customer), 45.0);
        const SqlRows lines = SaleReturnStore::findItems(created.value("id"));
        QCOMPARE(lines[0].toDouble("unit_cost"), 10.0);
        QCOMPARE(lines[0].text("unit_name"), QStringLiteral("Box"));
        QCOMPARE(lines[1].toDouble("unit_cost"), 2.5);
        QCOMPARE(QueryBuilder::table("stock_movements").where("source_type", "sale_return").where("product_id", tea).get().first().toDouble("quantity"),
                 4.0);
    }

    void balanceAndShift_data()
    {
        // The last three columns are the figures after a return of 3 × 10 = 30, with the
        // customer's balance starting at 100.
        QTest::addColumn<bool>("withCustomer");
        QTest::addColumn<QString>("method");
        QTest::addColumn<double>("balance");
        QTest::addColumn<double>("cashOut");
        QTest::addColumn<double>("paid");
        // An empty method defers the refund, which comes off what the customer owes: 100 - 30 =
        // 70. Money handed back at once leaves the balance alone.
        QTest::newRow("deferred to a customer") << true << "" << 70.0 << 0.0 << 0.0;
        QTest::newRow("cash to a customer") << true << "cash" << 100.0 << 30.0 << 30.0;
        // A card refund counts as paid but takes nothing out of the drawer.
        QTest::newRow("card") << true << "card" << 100.0 << 0.0 << 30.0;
        // With no customer on the sale there is no balance to lower, so the customer named in the
        // input must stay at 100.
        QTest::newRow("deferred without a customer") << false << "" << 100.0 << 0.0 << 0.0;
    }
    void balanceAndShift()
    {
        QFETCH(bool, withCustomer);
        QFETCH(QString, method);
        ReturnFixture fx;
        // The shift is opened before the return, so that the return can be tied to it and counted
        // in its totals.
        fx.shift().start(100);
        const qint64 customer = fx.addCustomer("Nour", 100);
        const qint64 product = fx.addProduct("Tea", 10);
        const qint64 sale = fx.addSale({{product, 3, 10, 0, {}, 0}}, 0, withCustomer ? QVariant(customer) : QVariant());
        SaleReturnInput input = fx.against(sale, {3}, method);
        input.customerId = withCustomer ? QVariant() : QVariant(customer); // the sale's customer counts
        const SqlRow created = fx.store().create(input);
        QTEST(fx.balanceOf(customer), "balance");
        QTEST(created.toDouble("paid_amount"), "paid");
        QCOMPARE(created.isNull("customer_id"), !withCustomer);
        if (withCustomer)
            QCOMPARE(created.toInt("customer_id"), customer);
        const SqlRow shift = *fx.shift().loadActiveShift();
        QCOMPARE(created.toInt("shift_id"), shift.toInt("id"));
        // The refund total takes the full 30 whatever the method, while cash_out moves for cash
        // alone.
        QCOMPARE(shift.toDouble("total_sales_refunds"), 30.0);
        QTEST(shift.toDouble("cash_out"), "cashOut");
        // The signed-in user is an admin here, so the return has neither a location nor a
        // representative.
        QVERIFY(created.isNull("latitude"));
        QVERIFY(created.isNull("representative_id"));
        QCOMPARE(created.text("cashier_name"), QStringLiteral("admin name"));
    }

    // A representative's return carries where it was taken, as the representative's sales do.
    void representativeReturnIsStampedWithTheLocation()
    {
        ReturnFixture fx;
        fx.session->settings().set("allow_representatives", true);
        const qint64 rep = ReturnFixture::addUser("rep", "secret1", true);
        // The type is changed before the login, so the session starts with a user who is already a
        // representative, and the location is then saved under that same user id.
        QueryBuilder::table("users").where("id", rep).update({{"type", "representative"}});
        fx.session->auth().login("rep", "secret1");
        TrackedLocation here;
        here.latitude = 30.0444;
        here.longitude = 31.2357;
        here.accuracy = 12;
        here.source = QStringLiteral("gps");
        fx.session->store<LocationTracker>().saveLocation(rep, here);
        const qint64 product = fx.addProduct("Tea", 10);
        // The cart discount of 20 equals 2 × 10, so the return is worth nothing; the location must
        // be stamped on it all the same.
        const qint64 sale = fx.addSale({{product, 2, 10, 0, {}, 0}}, 20);
        const SqlRow created = fx.store().create(fx.against(sale, {1}));
        QCOMPARE(created.toDouble("latitude"), 30.0444);
        QCOMPARE(created.toDouble("longitude"), 31.2357);
        QCOMPARE(created.toDouble("location_accuracy"), 12.0);
        QCOMPARE(created.text("location_source"), QStringLiteral("gps"));
    }

    void refusals()
    {
        ReturnFixture fx;
        const qint64 product = fx.addProduct("Tea", 10);
        const qint64 sale = fx.addSale({{product, 3, 10, 0, {}, 0}});
        // Two of the three are taken back, which leaves one: the checks below work against this
        // remainder.
        fx.store().create(fx.against(sale, {2}));
        QCOMPARE(errorOf([&] { fx.store().create(fx.against(sale, {1.5})); }),
                 QStringLiteral("Tea — ") + t("Maximum return quantity reached") + QStringLiteral(" (1)"));
        // The same sale line twice, 0.75 each: either entry fits into the remaining 1, but
        // together they ask for 1.5. The limit therefore has to be checked on the sum per sale
        // line, not entry by entry.
        SaleReturnInput twice = fx.against(sale, {0.75});
        twice.items.append(twice.items.first());
        QVERIFY(errorOf([&] { fx.store().create(twice); }).contains(t("Maximum return quantity reached")));
        fx.store().create(fx.against(sale, {1}));
        // With nothing left the message changes from the maximum to "Already fully returned". A
        // return whose quantities are all zero is refused for having no item.
        QCOMPARE(errorOf([&] { fx.store().create(fx.against(sale, {1})); }), QStringLiteral("Tea — ") + t("Already fully returned"));
        QCOMPARE(errorOf([&] { fx.store().create(fx.against(sale, {0})); }), t("Select at least one item to return"));

        const qint64 cancelled = fx.addSale({{product, 1, 10, 0, {}, 0}}, 0, {}, -1, "cash", "cancelled");
        QCOMPARE(errorOf([&] { fx.store().create(fx.against(cancelled, {1})); }), t("Only a completed sale can be refunded"));
        // The line belongs to the cancelled sale but the input names the completed one, so the
        // refusal is about the line and not about the sale's status.
        SaleReturnInput foreign = fx.against(cancelled, {1});
        foreign.saleId = sale;
        QCOMPARE(errorOf([&] { fx.store().create(foreign); }), t("The line is not part of this sale"));
        // Only the returns of 2 and 1 were saved; none of the refused ones left a row.
        QCOMPARE(fx.count("sale_returns"), qint64(2));

        // The returned quantity adds up over both returns, 2 + 1 = 3.
        QCOMPARE(SaleReturnStore::loadSaleItems(sale).first().toDouble("returned_quantity"), 3.0);
        // Even the admin cannot delete a saved return: destroy() throws and the row stays.
        QVERIFY(!errorOf([&] { fx.store().destroy(1); }).isEmpty());
        QCOMPARE(fx.count("sale_returns"), qint64(2));
    }

    void rightsAreChecked()
    {
        ReturnFixture fx;
        const qint64 product = fx.addProduct("Tea", 10);
        // The sale is seeded while the fixture's first user is still signed in; the cashier who
        // follows may list returns but not create them.
        const qint64 sale = fx.addSale({{product, 1, 10, 0, {}, 0}});
        fx.session->auth().logout();
        fx.signInCashier({"sales_returns.list"});
        QVERIFY(!errorOf([&] { fx.store().create(fx.against(sale, {1})); }).isEmpty());
        QCOMPARE(fx.count("sale_returns"), qint64(0));
    }

    // A failure at any statement leaves nothing of the return; the same return then goes through.
    void faultLeavesNoTrace_data()
    {
        // Each row lets the return fail at a write to another table, so that rows written earlier
        // in the same return have to be undone too.
        QTest::addColumn<QString>("trigger");
        QTest::newRow("sale_returns") << "BEFORE INSERT ON sale_returns";
        QTest::newRow("sale_return_items") << "BEFORE INSERT ON sale_return_items";
        QTest::newRow("stock_movements") << "BEFORE INSERT ON stock_movements";
        QTest::newRow("shifts") << "BEFORE UPDATE ON shifts";
        QTest::newRow("contacts") << "BEFORE UPDATE ON contacts";
    }
    void faultLeavesNoTrace()
    {
        QFETCH(QString, trigger);
        ReturnFixture fx;
        // An open shift, a customer and a deferred refund are all needed: without them the updates
        // of shifts and contacts would not happen and those two triggers would not fire.
        fx.shift().start(0);
        const qint64 customer = fx.addCustomer("Nour", 50);
        const qint64 product = fx.addProduct("Tea", 10);
        const qint64 sale = fx.addSale({{product, 2, 10, 0, {}, 3}}, 0, customer, 0, "");
        const SaleReturnInput input = fx.against(sale, {2}, "");
        // In SQLite, RAISE(ABORT) undoes just the statement that failed and leaves the transaction
        // open. The earlier rows therefore disappear only if create() rolls the whole return back.
        QueryBuilder::open()->execute(TestDataDir::triggerSql("CREATE TRIGGER fault " + trigger + " BEGIN SELECT RAISE(ABORT, 'injected'); END"));
        QVERIFY(errorOf([&] { fx.store().create(input); }).contains(QStringLiteral("injected")));
        QCOMPARE(fx.count("sale_returns"), qint64(0));
        QCOMPARE(fx.count("sale_return_items"), qint64(0));
        QCOMPARE(QueryBuilder::table("stock_movements").where("source_type", "sale_return").count(), qint64(0));
        QCOMPARE(fx.shift().loadActiveShift()->toDouble("total_sales_refunds"), 0.0);
        QCOMPARE(fx.balanceOf(customer), 50.0);
        // The list the store keeps in memory must not show the failed return either.
        QVERIFY(fx.store().data().isEmpty());
        QueryBuilder::open()->execute("DROP TRIGGER fault");
        const SqlRow created = fx.store().create(input);
        // The failed attempt used up no number. The balance now drops by the refund, 50 - 20 = 30,
        // and is lowered once only.
        QCOMPARE(created.toInt("return_number"), 1);
        QCOMPARE(fx.balanceOf(customer), 30.0);
        QCOMPARE(fx.shift().loadActiveShift()->toDouble("total_sales_refunds"), 20.0);
    }

    void listSearchAndFilters_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("rows");
        // The entries with "#" are placeholders: the real numbers exist only after the returns are
        // created, so the test swaps them in.
        QTest::newRow("return number") << "#return" << 1;
        QTest::newRow("sale invoice number") << "#invoice" << 1;
        // Part of a name is enough: "our" finds "Nour" on the return of the customer's sale and on
        // the one without an invoice.
        QTest::newRow("customer name") << "our" << 2;
        QTest::newRow("no match") << "zz" << 0;
        QTest::newRow("none") << "" << 3;
    }
    void listSearchAndFilters()
    {
        QFETCH(QString, search);
        ReturnFixture fx;
        const qint64 customer = fx.addCustomer("Nour");
        const qint64 product = fx.addProduct("Tea", 10);
        qint64 sale = 0;
        // Only the last of the seven sales belongs to the customer.
        for (int i = 0; i < 7; ++i)
            sale = fx.addSale({{product, 5, 10, 0, {}, 0}}, 0, i == 6 ? QVariant(customer) : QVariant());
        fx.store().create(fx.against(sale, {1}));
        // The previous sale, which has no customer, is reached by id, which relies on the sales
        // having consecutive ids. The returns are then 1 for the customer's sale, 2 for this one
        // and 3 without an invoice.
        fx.store().create(fx.against(sale - 1, {1}));
        SaleReturnInput loose;
        loose.customerId = customer;
        SaleReturnItemInput item;
        item.productId = product;
        item.quantity = 1;
        loose.items = {item};
        fx.store().create(loose);
        SaleReturnStore &store = fx.store();
        store.resetTableData();
        store.resetFilters();
        if (search == QLatin1String("#return"))
            search = QStringLiteral("2");
        else if (search == QLatin1String("#invoice"))
            search = fx.row("sales", sale).text("invoice_number");
        store.setSearch(search);
        store.paginate();
        QTEST(int(store.data().size()), "rows");
        if (search.isEmpty()) {
            // The newest return comes first. Setting the filter alone changes no rows; paginate()
            // has to run again, and it then keeps returns 1 and 3.
            QCOMPARE(store.data().first().toInt("return_number"), 3);
            store.setFilter("customer_id", customer);
            store.paginate();
            QCOMPARE(store.data().size(), 2);
        }
    }

    // A customer's money through sales, payments and a return, each step's paid amounts,
    // balance and shift figures checked (open shift with an opening of 100).
    void customerChain()
    {
        ReturnFixture fx;
        fx.shift().start(100);
        const qint64 customer = fx.addCustomer("Nour");
        const qint64 product = fx.addProduct("Heater", 100);
        fx.stockIn(product, 10, 40);
        Cart cart(CartSettings::fromStore(fx.session->settings()));
        const auto sell = [&](double quantity, const QVariant &method, double paid) {
            // A failed add gives sale id 0, which makes the checks after it fail instead of
            // selling an empty cart.
            if (!cart.addToCart(*SaleLookup::findById(product)))
                return qint64(0);
            // Index 0 is the product just added only when the cart was empty before. The cart is
            // reused for both sales, so completing one has to clear it.
            cart.updateCartQuantity(0, quantity);
            cart.pos().customerId = customer;
            cart.pos().paymentMethod = method;
            cart.pos().paidAmount = paid;
            return SaleCheckout::complete(cart, CheckoutContext::fromSession(*fx.session)).id;
        };
        // The shift is loaded afresh on each call, so the figure is the stored one; it needs an
        // open shift, as the result is dereferenced unchecked.
        const auto shiftValue = [&](const char *column) { return fx.shift().loadActiveShift()->toDouble(QLatin1String(column)); };
        const auto paidOf = [](qint64 sale) { return ReturnFixture::row("sales", sale).toDouble("paid_amount"); };

        // 30 of 100 is paid in cash at the till: the customer owes 70 and the 30 goes to the cash
        // sales total.
        const qint64 s1 = sell(1, "cash", 30);
        QCOMPARE(paidOf(s1), 30.0);
        QCOMPARE(fx.balanceOf(customer), 70.0);
        QCOMPARE(shiftValue("cash_sales_total"), 30.0);

        PaymentStore &payments = fx.session->store<PaymentStore>();
        // A later payment is kept apart from the sale's own cash: it raises cash_in, while the
        // sale's paid amount grows to 30 + 50 = 80.
        const PaymentResult payment = payments.create(DocumentKind::Sale, ReturnFixture::row("sales", s1), 50, "cash", "");
        QCOMPARE(paidOf(s1), 80.0);
        QCOMPARE(fx.balanceOf(customer), 20.0);
        QCOMPARE(shiftValue("cash_in"), 50.0);

        // Raising the payment to 100 is capped at what the sale can still take: 100 - 30 paid at
        // the till = 70. The new amount replaces the old 50, so cash_in ends at 70, not 120.
        payments.update(DocumentKind::Sale, ReturnFixture::row("sales", s1), ReturnFixture::row("payments", payment.id), 100, "cash", "");
        QCOMPARE(ReturnFixture::row("payments", payment.id).toDouble("amount"), 70.0);
        QCOMPARE(paidOf(s1), 100.0);
        QCOMPARE(fx.balanceOf(customer), 0.0);
        QCOMPARE(shiftValue("cash_in"), 70.0);

        const qint64 s2 = sell(2, QVariant(), 0);
        QCOMPARE(paidOf(s2), 0.0);
        QCOMPARE(fx.balanceOf(customer), 200.0);

        // The deferred return takes 100 off the 200 owed and counts as a refund of the shift, but
        // no cash leaves the drawer.
        const SqlRow back = fx.store().create(fx.against(s2, {1}, ""));
        QCOMPARE(back.toDouble("grand_total"), 100.0);
        QCOMPARE(back.toDouble("paid_amount"), 0.0);
        QCOMPARE(fx.balanceOf(customer), 100.0);
        QCOMPARE(shiftValue("total_sales_refunds"), 100.0);
        QCOMPARE(shiftValue("cash_out"), 0.0);
        // The opening 100, the 30 from the sale and the 70 paid later make 200; the deferred sale
        // and the deferred return add nothing.
        QCOMPARE(fx.shift().closingSummary()->cashInSafe, 200.0);
    }

    // The printed return: its own number and kind, and the balance before it.
    void printedReturn()
    {
        ReturnFixture fx;
        const qint64 customer = fx.addCustomer("Nour", 60);
        const qint64 product = fx.addProduct("Tea", 10);
        const qint64 sale = fx.addSale({{product, 1, 10, 0, {}, 0}}, 0, customer, 0, "");
        const SqlRow created = fx.store().create(fx.against(sale, {1}, ""));
        // The row carries the balance after the return, 60 - 10 = 50; the fixture's sale itself
        // did not raise it.
        QCOMPARE(created.toDouble("customer_balance"), 50.0);
        const ReceiptDocument::Input input =
            SaleReturnPrint::input(created, SaleReturnStore::findItems(created.value("id")), fx.session->settings(), "Sales Return");
        QVERIFY(input.kind == DocumentKind::SaleReturn);
        QCOMPARE(ReceiptDocument::number(input), numbering::formatSaleReturnNumber(1));
        QCOMPARE(input.sale.invoiceDate, created.value("return_date"));
        // The receipt gets back to the balance before the return by adding the deferred 10 to the
        // 50.
        QCOMPARE(*ReceiptDocument::previousBalance(input), 60.0);
        QCOMPARE(input.items.size(), 1);
        QCOMPARE(input.items.first().productName, QStringLiteral("Tea"));
    }
};

// Runs without a GUI application, so nothing in these tests may create a widget.
QTEST_GUILESS_MAIN(TestSaleReturns)
#include "tst_SaleReturns.moc"
