/*
 * Runs whole sales against a real database, from filling the cart by id, scan or variant to the
 * rows that checkout leaves behind. Most tests follow one path: insert products and contacts
 * through the fixture, set customer, method and paid amount on the cart's pos(), call
 * SaleCheckout::complete and read the tables back. Others inject database faults with triggers to
 * show what is undone and what is kept, or go through the payment keys. The last one checks the
 * order of the steps after a sale, without a database.
 */
#include "SaleFixture.h"

#include "app/core/AppError.h"
#include "app/data/DocumentNumbers.h"
#include "app/pos/AfterSaleSequence.h"
#include "app/pos/SaleCheckout.h"
#include "app/pos/SalePayment.h"
#include "app/pos/SaleRecords.h"
#include "app/pos/ScanHandler.h"
#include "app/pos/VariantChoice.h"
#include "app/payments/CreditLimitError.h"

#include <QtTest>

namespace {

// Sum of the stored line totals less the sale's discount must give its grand total, and the
// net subtotal plus tax as well.
void verifyInvariants(qint64 saleId)
{
    const SqlRow sale = QueryBuilder::table("sales").findById(saleId).first();
    double lines = 0;
    // Line totals are stored before the cart-wide discount, so their sum has to be reduced by it
    // to match. The tolerance absorbs the error of adding doubles.
    for (const SqlRow &item : QueryBuilder::table("sale_items").where("sale_id", saleId).get())
        lines += item.toDouble("line_total");
    // A failed QVERIFY2 returns from this helper alone. The calling test is marked as failed but
    // carries on, which is why the calls stand at the end of the tests.
    QVERIFY2(qAbs(lines - sale.toDouble("discount") - sale.toDouble("grand_total")) < 1e-6, "lines - discount = grand total");
    QVERIFY2(qAbs(sale.toDouble("subtotal") + sale.toDouble("tax_total") - sale.toDouble("grand_total")) < 1e-6,
             "subtotal + tax = grand total");
}

installment::PlanSnapshot twoPayments(const QVariant &id)
{
    // On 1000 these terms give 200 down, 800 financed, 80 interest and 880 to be paid in two
    // halves. The id may be null for a plan that refers to no stored row.
    installment::PlanSnapshot plan;
    plan.id = id;
    plan.name = "Two payments";
    plan.downPaymentPercent = 20;
    plan.interestPercent = 10;
    plan.items = {{"First", 50, 1, "months"}, {"Second", 50, 2, "months"}};
    return plan;
}

// A product at 115 with 15 % VAT in its price, sold by its barcode, its id, its pack of six's
// barcode, a weighing scale's label and as the chosen variant of a variation product.
struct TaxedShop
{
    qint64 vat = 0;
    qint64 saffron = 0;
    qint64 scarf = 0;

    TaxedShop()
    {
        vat = QueryBuilder::table("tax_rates").insert({{"name", "VAT"}, {"rate", 15}}).lastInsertId;
        // The leading zeros belong to the barcode, so it must stay text. Stock is switched off,
        // which lets these products be sold without incoming movements.
        saffron = SaleFixture::addProduct("Saffron", 115, 0, 0, "single", "00777");
        QueryBuilder::table("products").where("id", saffron).update({{"tax_rate_id", vat}});
        // The pack has a price of its own, 6 x 115 = 690, but its row names no tax rate. A sale by
        // pack has to take the rate from the product.
        QueryBuilder::table("product_units").insert({{"product_id", saffron}, {"factor", 6}, {"sale_price", 690}, {"barcode", "SAF6"}});
        // The parent has neither a price nor a tax rate. Both sit on the red variant, so the test
        // fails if the parent is sold in its place.
        scarf = SaleFixture::addProduct("Scarf", 0, 0, 0, "variation");
        const qint64 red = SaleFixture::addProduct("Scarf - Red", 230, 0, 0, "variation");
        QueryBuilder::table("products").where("id", red).update({{"parent_id", scarf}, {"tax_rate_id", vat}});
        const qint64 colour = QueryBuilder::table("variation_attributes").insert({{"name", "Colour"}}).lastInsertId;
        const qint64 value = QueryBuilder::table("variation_attribute_values").insert({{"attribute_id", colour}, {"value", "Red"}}).lastInsertId;
        // Ties the variant to its attribute value, which is what a choice of variant is matched
        // against.
        QueryBuilder::table("product_variant_attributes")
            .insert({{"product_id", red}, {"attribute_id", colour}, {"attribute_value_id", value}});
    }
};

// A unit option named by its id, factor and price alone.
SaleUnitOption unitOption(qint64 productUnitId, double factor, double price)
{
    // Fields not set here keep their defaults. Id 0 with factor 1 is used below for the product's
    // base unit.
    SaleUnitOption option;
    option.productUnitId = productUnitId;
    option.unitFactor = factor;
    option.unitPrice = price;
    return option;
}

DigitalScale weighingScale()
{
    // A label is read as prefix, item code and weight: 2100777015000 splits into 21, 00777 and
    // 01500, and three decimal places turn 01500 into 1.500 kg. The closing digit is not part of
    // the weight.
    DigitalScale scale;
    scale.name = "Deli";
    scale.prefix = "21";
    scale.valueType = "weight";
    scale.decimalPlaces = 3;
    return scale;
}

} // namespace

class TestCheckout : public QObject
{
    Q_OBJECT

private slots:
    void cashSale()
    {
        SaleFixture fx;
        // The cost price of 3 differs on purpose from the 4 paid for the stock below, so that the
        // checks on unit_cost can tell which of the two was used.
        const qint64 a = fx.addProduct("Tea", 10, 3);
        fx.stockIn(a, 10, 4);
        QVERIFY(fx.cart->addToCart(fx.product(a)));
        fx.cart->updateCartQuantity(0, 2);
        fx.cart->pos().paidAmount = 150; // more than due: only the total is stored as paid
        const CompletedSale sale = SaleCheckout::complete(*fx.cart, fx.context());
        QCOMPARE(sale.invoiceNumber, qint64(1));
        QCOMPARE(sale.grandTotal, 20.0);
        QVERIFY(fx.cart->isEmpty());
        QCOMPARE(sale.sale.text("customer_name"), QString());
        const SqlRow row = fx.row("sales", sale.id);
        QCOMPARE(row.toDouble("paid_amount"), 20.0);
        QCOMPARE(row.text("payment_method"), QStringLiteral("cash"));
        QCOMPARE(row.text("status"), QStringLiteral("completed"));
        // No position was given, and that must be stored as null; 0 would be a real latitude.
        QVERIFY(row.isNull("latitude"));
        const SqlRows out = QueryBuilder::table("stock_movements").where("type", "out").get();
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].toDouble("quantity"), 2.0);
        // The cost comes from the stock that was bought at 4, not from the product's cost price of
        // 3. The sale item further down must carry the same figure.
        QCOMPARE(out[0].toDouble("unit_cost"), 4.0);
        QCOMPARE(out[0].text("reference"), numbering::formatInvoiceNumber(1));
        QCOMPARE(out[0].text("source_type"), QStringLiteral("sale"));
        QCOMPARE(out[0].toInt("source_id"), sale.id);
        // The database is new for each fixture, so the first sale item has id 1.
        QCOMPARE(fx.row("sale_items", 1).toDouble("unit_cost"), 4.0);
        verifyInvariants(sale.id);
    }

    void taxReachesTheSaleByEveryPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<double>("grandTotal");
        QTest::addColumn<double>("tax");
        // Prices include tax, so the tax is the total x 15 / 115: 15 of 115, 90 of 690, 22.5 of
        // 172.5 and 30 of 230. The scale row's total is 1.5 x 115.
        QTest::newRow("barcode") << "barcode" << 115.0 << 15.0;
        QTest::newRow("id") << "id" << 115.0 << 15.0;
        QTest::newRow("pack barcode") << "pack" << 690.0 << 90.0;
        QTest::newRow("scale label, 1.5 kg") << "scale" << 172.5 << 22.5;
        QTest::newRow("chosen variant") << "variant" << 230.0 << 30.0;
    }
    void taxReachesTheSaleByEveryPath()
    {
        QFETCH(QString, path);
        QFETCH(double, grandTotal);
        QFETCH(double, tax);
        SaleFixture fx;
        const TaxedShop shop;
        ScanHandler scanner(*fx.cart);
        // Has to come before the scan, as the scanner needs the prefix 21 to recognise a scale
        // label.
        scanner.setScales({weighingScale()});
        if (path == "barcode") {
            QVERIFY(scanner.handleScannedCode("00777").ok);
        } else if (path == "id") {
            QVERIFY(fx.cart->addToCart(fx.product(shop.saffron)));
        } else if (path == "pack") {
            // Typed in lower case on purpose: the stored barcode is SAF6, and a match must not
            // depend on case.
            QVERIFY(scanner.handleScannedCode("saf6").ok);
        } else if (path == "scale") {
            QVERIFY(scanner.handleScannedCode("2100777015000").ok);
        } else {
            VariantChoice choice(SaleLookup::loadProductVariants(shop.scarf));
            // There is one attribute with one value, so the choice is complete without anything
            // being picked.
            QVERIFY(choice.complete());
            QVERIFY(fx.cart->addToCart(choice.match().value()));
        }
        QCOMPARE(fx.cart->lines().size(), 1);
        fx.cart->pos().paidAmount = fx.cart->totalDue();
        const CompletedSale sale = SaleCheckout::complete(*fx.cart, fx.context());

        const SqlRow stored = fx.row("sales", sale.id);
        QCOMPARE(stored.toDouble("grand_total"), grandTotal);
        QCOMPARE(stored.toDouble("tax_total"), tax);
        QCOMPARE(stored.toDouble("subtotal"), grandTotal - tax);
        const QList<QVariantMap> items = SaleRecords::findItems(sale.id);
        QCOMPARE(items.size(), 1);
        // The sale item keeps both the id and the rate, so a path that loses the tax on its way
        // through the cart is caught here even if the totals happen to agree.
        QCOMPARE(items[0].value("tax_rate_id").toLongLong(), shop.vat);
        QCOMPARE(items[0].value("tax_rate").toDouble(), 15.0);
        verifyInvariants(sale.id);
    }

    void cardAndDeferredSalesInTheShift()
    {
        SaleFixture fx;
        const qint64 a = fx.addProduct("Cake", 25, 0, 0);
        // The shift must be open before the first sale, since checkout adds each sale to the
        // active shift.
        fx.shift().start(100);
        const qint64 customer = fx.addContact("customer", "Huda");

        fx.cart->addToCart(fx.product(a));
        fx.cart->pos().paymentMethod = "card";
        fx.cart->pos().paidAmount = 25;
        SaleCheckout::complete(*fx.cart, fx.context());

        // The cart is used again: the first checkout emptied it, and customer, method and paid
        // amount are set anew.
        fx.cart->addToCart(fx.product(a));
        fx.cart->pos().customerId = customer;
        // A null method together with 0 paid makes the sale deferred. The null must reach the
        // sales row, and the whole 25 goes to the customer's balance.
        fx.cart->pos().paymentMethod = QVariant();
        fx.cart->pos().paidAmount = 0;
        const CompletedSale deferred = SaleCheckout::complete(*fx.cart, fx.context());
        QVERIFY(fx.row("sales", deferred.id).isNull("payment_method"));
        QCOMPARE(SaleFixture::row("contacts", customer).toDouble("balance"), 25.0);

        const SqlRow shift = *fx.shift().loadActiveShift();
        // Both sales count towards the total of 50, but just the card sale has a payment column to
        // go to. The deferred 25 must not appear as cash or card.
        QCOMPARE(shift.toDouble("total_sales"), 50.0);
        QCOMPARE(shift.toDouble("card_sales_total"), 25.0);
        QCOMPARE(shift.toDouble("cash_sales_total"), 0.0);
        QCOMPARE(fx.row("sales", deferred.id).value("shift_id"), shift.value("id"));
    }

    void creditLimit_data()
    {
        QTest::addColumn<double>("limit");
        QTest::addColumn<bool>("refused");
        // The customer owes 50, buys for 100 and pays 30, which would bring the balance to 120. A
        // limit of 100 refuses that, a limit of 120 is met exactly and passes, and 0 means no
        // limit.
        QTest::newRow("limit 100: 120 is too much") << 100.0 << true;
        QTest::newRow("no limit") << 0.0 << false;
        QTest::newRow("limit 120: equal passes") << 120.0 << false;
    }
    void creditLimit()
    {
        QFETCH(double, limit);
        QFETCH(bool, refused);
        SaleFixture fx;
        const qint64 a = fx.addProduct("Phone", 100, 0, 0);
        const qint64 customer = fx.addContact("customer", "Salem", 50, limit);
        fx.cart->addToCart(fx.product(a));
        fx.cart->pos().customerId = customer;
        fx.cart->pos().paidAmount = 30;
        // Both outcomes share one body, so each branch checks first that it was the expected one:
        // no exception where a refusal is due fails the test too.
        try {
            SaleCheckout::complete(*fx.cart, fx.context());
            QVERIFY(!refused);
            QCOMPARE(SaleFixture::row("contacts", customer).toDouble("balance"), 120.0);
        } catch (const CreditLimitError &error) {
            QVERIFY(refused);
            QCOMPARE(error.contactName(), QStringLiteral("Salem"));
            QCOMPARE(error.limit(), 100.0);
            QCOMPARE(error.balance(), 50.0);
            // The refusal leaves no sale behind and the cart as it was, so the cashier can change
            // the payment and try again.
            QCOMPARE(fx.count("sales"), qint64(0));
            QCOMPARE(fx.cart->lines().size(), 1);
        }
    }

    void installmentPlanSale()
    {
        SaleFixture fx;
        const qint64 a = fx.addProduct("Fridge", 1000, 0, 0);
        // The stored plan has just a name and gives the contract an id to point to. The terms come
        // from the snapshot attached to the line.
        const qint64 planId = QueryBuilder::table("installment_plans").insert({{"name", "Two payments"}}).lastInsertId;
        const qint64 customer = fx.addContact("customer", "Rami");
        fx.cart->addToCart(fx.product(a));
        fx.cart->updateCartInstallmentPlan(0, twoPayments(planId));
        fx.cart->pos().customerId = customer;
        // Paying what is due now covers the down payment of 20 % of 1000, and the rest goes on the
        // contract.
        fx.cart->pos().paidAmount = fx.cart->dueNow();
        QCOMPARE(fx.cart->dueNow(), 200.0);
        const CompletedSale sale = SaleCheckout::complete(*fx.cart, fx.context());
        QCOMPARE(sale.grandTotal, 1080.0);
        const SqlRow contract = QueryBuilder::table("installment_contracts").first().first();
        QCOMPARE(contract.toInt("plan_id"), planId);
        // The interest is 10 % of the 800 financed. The contract's total of 1080 includes the down
        // payment, while its items add up to the 880 still to be paid, which is also what the
        // customer then owes.
        QCOMPARE(contract.toDouble("interest_amount"), 80.0);
        QCOMPARE(contract.toDouble("total"), 1080.0);
        const SqlRows items = QueryBuilder::table("installment_contract_items").orderByAsc("sort").get();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].toInt("sort"), qint64(0));
        QCOMPARE(items[0].toDouble("amount") + items[1].toDouble("amount"), 880.0);
        QCOMPARE(SaleFixture::row("contacts", customer).toDouble("balance"), 880.0);
        verifyInvariants(sale.id);
    }

    void comboAndPackStockRows()
    {
        SaleFixture fx;
        const qint64 a = fx.addProduct("Burger", 0);
        const qint64 b = fx.addProduct("Sauce", 0, 0, 0);
        const qint64 combo = fx.addProduct("Meal", 30, 0, 0, "combo");
        // One meal uses two burgers and one sauce. The sauce does not track stock, so it must not
        // produce a movement.
        QueryBuilder::table("product_combo_items").insert({{"combo_product_id", combo}, {"component_product_id", a}, {"quantity", 2}});
        QueryBuilder::table("product_combo_items").insert({{"combo_product_id", combo}, {"component_product_id", b}, {"quantity", 1}});
        fx.stockIn(a, 10, 5);
        const qint64 water = fx.addProduct("Water", 1);
        fx.stockIn(water, 48, 0.5);
        const qint64 pack = QueryBuilder::table("product_units")
                                .insert({{"product_id", water}, {"factor", 12}, {"sale_price", 10}, {"barcode", "W12"}})
                                .lastInsertId;

        const SaleProduct meal = fx.product(combo);
        fx.cart->addToCart(meal);
        fx.cart->updateCartQuantity(0, 3);
        // Looking up the pack's barcode returns the water with the matched unit filled in. That
        // unit must be passed to addToCart as well, or a single bottle would be sold.
        const SaleProduct byPack = *SaleLookup::findByCode("w12");
        fx.cart->addToCart(byPack, byPack.matchedUnit);
        fx.cart->updateCartQuantity(1, 2);
        fx.cart->pos().paidAmount = fx.cart->totalDue();
        const CompletedSale sale = SaleCheckout::complete(*fx.cart, fx.context());

        const SqlRows out = QueryBuilder::table("stock_movements").where("type", "out").orderByAsc().get();
        // Two rows and not three: burgers and water. The combo itself and the sauce move no stock.
        QCOMPARE(out.size(), 2);
        QCOMPARE(out[0].toInt("product_id"), a);
        // Movements count base units: 3 meals x 2 burgers are 6, and 2 packs x 12 bottles are 24.
        // The note records which combo used up the burgers.
        QCOMPARE(out[0].toDouble("quantity"), 6.0);
        QCOMPARE(out[0].text("notes"), QStringLiteral("combo:%1").arg(combo));
        QCOMPARE(out[1].toInt("product_id"), water);
        QCOMPARE(out[1].toDouble("quantity"), 24.0);
        QCOMPARE(out[1].toDouble("unit_cost"), 0.5);
        const SqlRow packLine = QueryBuilder::table("sale_items").where("product_unit_id", pack).first().first();
        QCOMPARE(packLine.toDouble("unit_factor"), 12.0);
        QCOMPARE(packLine.toDouble("quantity"), 2.0);
        // The sale item counts in packs, so its cost is per pack, 12 x 0.5 = 6, while the movement
        // above keeps the 0.5 of one bottle.
        QCOMPARE(packLine.toDouble("unit_cost"), 6.0);
        verifyInvariants(sale.id);
    }

    void invoiceNumberFollowsEveryBranch()
    {
        SaleFixture fx;
        const qint64 second = QueryBuilder::table("branches").insert({{"name", "North"}}).lastInsertId;
        // Both rows are inserted directly to give each branch a different highest number. The next
        // invoice is 58, after the 57 of the other branch, because the numbers form one sequence
        // for the whole shop.
        QueryBuilder::table("sales").insert({{"branch_id", 1}, {"invoice_number", 41}});
        QueryBuilder::table("sales").insert({{"branch_id", second}, {"invoice_number", 57}});
        fx.cart->addToCart(fx.product(fx.addProduct("Pen", 2, 0, 0)));
        QCOMPARE(SaleCheckout::complete(*fx.cart, fx.context()).invoiceNumber, qint64(58));
    }

    void emptyOrZeroQuantityCartsWriteNothing()
    {
        SaleFixture fx;
        // An empty cart is refused with an exception before the test has put anything in it.
        QVERIFY_THROWS_EXCEPTION(AppError, SaleCheckout::complete(*fx.cart, fx.context()));
        const qint64 a = fx.addProduct("Oil", 5);
        fx.stockIn(a, 6, 1);
        const qint64 pack = QueryBuilder::table("product_units").insert({{"product_id", a}, {"factor", 6}, {"sale_price", 28}}).lastInsertId;
        const SaleProduct oil = fx.product(a);
        QVERIFY(fx.cart->addToCart(oil));
        // Turns the single piece into a pack of six, which takes up the whole stock of 6. The next
        // add is therefore refused.
        fx.cart->updateCartUnit(0, unitOption(pack, 6, 28));
        QVERIFY(!fx.cart->addToCart(oil));
        // A second line of the product whose stock the pack line uses up.
        fx.cart->restore({fx.cart->lines()[0], fx.cart->lines()[0]}, fx.cart->pos());
        // Turns the copied line back into single pieces. The first line already holds all 6, so
        // asking for 1 piece gives 0, and the line stays in the cart at that quantity.
        fx.cart->updateCartUnit(1, unitOption(0, 1, 5));
        fx.cart->updateCartQuantity(1, 1);
        QCOMPARE(fx.cart->lines()[1].quantity, 0.0);
        // QFAIL must be reached if nothing is thrown. The exception is caught by hand because its
        // code and text are checked as well: the message has to name the product concerned.
        try {
            SaleCheckout::complete(*fx.cart, fx.context());
            QFAIL("a line at quantity 0 was sold");
        } catch (const AppError &error) {
            QCOMPARE(error.code(), QStringLiteral("ZERO_QUANTITY"));
            QVERIFY(errorText(error).contains("Oil"));
        }
        QCOMPARE(fx.count("sales"), qint64(0));
        QCOMPARE(fx.cart->lines().size(), 2);
    }

    // Promotions keep what they took once the cart discount has had its share of the
    // goods: the sale's offer rows add up to the promotion part of its discount.
    void offerRowsRecordWhatPromotionsTook_data()
    {
        QTest::addColumn<double>("cartDiscount");
        QTest::addColumn<double>("spend");  // a spend offer of this fixed amount
        QTest::addColumn<double>("coupon"); // then a coupon of this amount (0: none)
        QTest::addColumn<double>("spendTook"); // -1: no row
        QTest::addColumn<double>("couponTook");
        // The kettle costs 100 and the cart discount is taken first. After 95 there are 5 left for
        // a spend offer of 10; after 85 there are 15, of which the spend offer takes 10 and the
        // coupon the last 5.
        QTest::newRow("under the cap") << 0.0 << 10.0 << 0.0 << 10.0 << -1.0;
        QTest::newRow("the cart discount cuts the promotion") << 95.0 << 10.0 << 0.0 << 5.0 << -1.0;
        QTest::newRow("the second promotion is cut") << 85.0 << 10.0 << 10.0 << 10.0 << 5.0;
        // A promotion that gets nothing writes no row at all, which is different from a row with
        // 0.
        QTest::newRow("the cap leaves nothing") << 100.0 << 10.0 << 0.0 << -1.0 << -1.0;
        QTest::newRow("cents") << 92.5 << 5.0 << 5.0 << 5.0 << 2.5;
    }
    void offerRowsRecordWhatPromotionsTook()
    {
        QFETCH(double, cartDiscount);
        QFETCH(double, spend);
        QFETCH(double, coupon);
        QFETCH(double, spendTook);
        QFETCH(double, couponTook);
        SaleFixture fx;
        const qint64 a = fx.addProduct("Kettle", 100, 0, 0);
        const qint64 spendOffer = QueryBuilder::table("offers")
                                      .insert({{"name", "Spend"}, {"offer_type", "spend_x_get_discount"}, {"discount_kind", "fixed"},
                                               {"value", spend}, {"is_active", 1}})
                                      .lastInsertId;
        const qint64 couponOffer = QueryBuilder::table("offers")
                                       .insert({{"name", "Coupon"}, {"offer_type", "coupon"}, {"discount_kind", "fixed"},
                                                {"value", coupon}, {"coupon_code", "TEN"}, {"is_active", 1}})
                                       .lastInsertId;
        // Offers are read from the database here, so both have to be inserted before this call.
        fx.cart->loadCartOffers();
        QVERIFY(fx.cart->addToCart(fx.product(a)));
        // The coupon offer is present in every row of data but is applied just where it has a
        // value.
        if (coupon > 0)
            fx.cart->applyCoupon("TEN");
        fx.cart->pos().discount = cartDiscount;
        fx.cart->pos().paidAmount = fx.cart->dueNow();
        const CompletedSale sale = SaleCheckout::complete(*fx.cart, fx.context());

        // Gives -1 for a missing row, so that the expected values can tell "no row" from an amount
        // of 0.
        const auto took = [&](qint64 offer) {
            const SqlRows rows = QueryBuilder::table("sale_offers").where("sale_id", sale.id).where("offer_id", offer).get();
            return rows.isEmpty() ? -1.0 : rows.first().toDouble("discount_amount");
        };
        QCOMPARE(took(spendOffer), spendTook);
        QCOMPARE(took(couponOffer), couponTook);
        double recorded = 0;
        for (const SqlRow &row : QueryBuilder::table("sale_offers").where("sale_id", sale.id).get())
            recorded += row.toDouble("discount_amount");
        // The sale's discount holds the cart discount and the promotions together. Taking off the
        // cart's part, held to the price of 100, leaves what the rows must add up to: with 85 it
        // is 100 - 85 = 15, recorded as 10 and 5.
        const double promotions = fx.row("sales", sale.id).toDouble("discount") - std::min(cartDiscount, 100.0);
        QVERIFY2(qAbs(recorded - promotions) < 0.006, qPrintable(QString("%1 vs %2").arg(recorded).arg(promotions)));
        verifyInvariants(sale.id);
    }

    // A customer at the credit limit pays the rounded due of an unrounded total: the 0.004
    // left is nothing due, so the limit does not refuse the sale.
    void residueBelowACentPassesTheCreditLimit()
    {
        SaleFixture fx;
        const qint64 a = fx.addProduct("Sugar", 13.504, 0, 0);
        // Balance and limit are both 100, so any amount still due would be refused.
        const qint64 customer = fx.addContact("customer", "Nour", 100, 100);
        QVERIFY(fx.cart->addToCart(fx.product(a)));
        fx.cart->pos().customerId = customer;
        // The total is 13.504, and 13.50 is the most a customer can pay in whole cents.
        fx.cart->pos().paidAmount = 13.5;
        const CompletedSale sale = SaleCheckout::complete(*fx.cart, fx.context());
        QCOMPARE(fx.row("sales", sale.id).toDouble("paid_amount"), 13.5);
        // One cent short is due and is refused.
        QVERIFY(fx.cart->addToCart(fx.product(a)));
        fx.cart->pos().customerId = customer;
        // Now 0.014 is missing, which rounds to a cent, and with the limit already reached that is
        // enough for a refusal.
        fx.cart->pos().paidAmount = 13.49;
        QVERIFY_THROWS_EXCEPTION(CreditLimitError, SaleCheckout::complete(*fx.cart, fx.context()));
    }

    // The rounded due paid leaves no debt on the customer's account: the residue of an
    // unrounded total (a percentage off, a price of three decimals) is nothing owed.
    void customerBalanceTakesOnlyWhatIsDue_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("percentOff");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("balanceAfter");
        // 136.16 less 10 % is 122.544. Paying 122.54 leaves 0.004, which is dropped, so the
        // balance stays at 40.
        QTest::newRow("10 % off 136.16 paid 122.54") << 136.16 << 10.0 << 122.54 << 40.0;
        QTest::newRow("13.504 paid 13.50") << 13.504 << 0.0 << 13.5 << 40.0;
        // Once something is due, the exact difference is booked and not a rounded one: 13.504 -
        // 13.49 = 0.014, and in the next row 122.544 - 100 = 22.544.
        QTest::newRow("13.504 paid a cent short") << 13.504 << 0.0 << 13.49 << 40.014;
        QTest::newRow("10 % off 136.16 paid 100") << 136.16 << 10.0 << 100.0 << 62.544;
    }

    void customerBalanceTakesOnlyWhatIsDue()
    {
        QFETCH(double, price);
        QFETCH(double, percentOff);
        QFETCH(double, paid);
        QFETCH(double, balanceAfter);
        SaleFixture fx;
        const qint64 a = fx.addProduct("Biscuits", price, 0, 0);
        const qint64 customer = fx.addContact("customer", "Nour", 40);
        QVERIFY(fx.cart->addToCart(fx.product(a)));
        fx.cart->pos().customerId = customer;
        // The other rows leave discount and type at the cart's defaults, so their total is the
        // bare price.
        if (percentOff > 0) {
            fx.cart->pos().discountType = QStringLiteral("percent");
            fx.cart->pos().discount = percentOff;
        }
        fx.cart->pos().paidAmount = paid;
        SaleCheckout::complete(*fx.cart, fx.context());
        QCOMPARE(fx.row("contacts", customer).toDouble("balance"), balanceAfter);
    }

    // A sale that writes every table checkout touches: an offer line, an installment plan,
    // partners, a customer on account, an open shift and a table.
    void faultLeavesNoTrace_data()
    {
        // Each row is the head of a trigger that makes one write fail. The table status is not
        // among them, because a failure there does not undo the sale;
        // failedTableUpdateKeepsTheSale covers it.
        QTest::addColumn<QString>("trigger");
        QTest::newRow("sales") << "BEFORE INSERT ON sales";
        QTest::newRow("sale_items") << "BEFORE INSERT ON sale_items";
        QTest::newRow("installment_contracts") << "BEFORE INSERT ON installment_contracts";
        QTest::newRow("installment_contract_items") << "BEFORE INSERT ON installment_contract_items";
        QTest::newRow("sale_offers") << "BEFORE INSERT ON sale_offers";
        QTest::newRow("sale_partners") << "BEFORE INSERT ON sale_partners";
        QTest::newRow("stock_movements") << "BEFORE INSERT ON stock_movements";
        QTest::newRow("shifts") << "BEFORE UPDATE ON shifts";
        QTest::newRow("contacts") << "BEFORE UPDATE ON contacts";
    }
    void faultLeavesNoTrace()
    {
        QFETCH(QString, trigger);
        SaleFixture fx;
        // Without this setting and a partner contact the checkout would have no reason to write
        // sale_partners, and that row of data would inject a fault nobody meets.
        fx.session->settings().set("allow_partners", true);
        fx.addContact("partner", "Partner");
        const qint64 a = fx.addProduct("Laptop", 1000, 0);
        fx.stockIn(a, 5, 600);
        const qint64 b = fx.addProduct("Mouse", 20);
        fx.stockIn(b, 5, 8);
        const qint64 offer = QueryBuilder::table("offers")
                                 .insert({{"name", "Ten off"}, {"offer_type", "percentage_discount"}, {"value", 10}, {"is_active", 1}})
                                 .lastInsertId;
        // Must be in place before product(b) is read below, since the offer reaches the cart with
        // the product. The check on offerDiscount makes sure it did.
        QueryBuilder::table("product_offers").insert({{"offer_id", offer}, {"product_id", b}});
        const qint64 table = QueryBuilder::table("tables").insert({{"name", "T1"}, {"status", "free"}}).lastInsertId;
        const qint64 customer = fx.addContact("customer", "Nour", 10);
        fx.shift().start(0);

        fx.cart->addToCart(fx.product(a));
        fx.cart->addToCart(fx.product(b));
        QVERIFY(fx.cart->lines()[1].offerDiscount > 0);
        // The null id means that the contract refers to no stored plan.
        fx.cart->updateCartInstallmentPlan(0, twoPayments(QVariant()));
        fx.cart->pos().customerId = customer;
        fx.cart->pos().tableId = table;
        // The laptop's down payment of 200 and the mouse at 20 less 10 % make 218 due now, out of
        // 1098 in all. The remaining 880 go on the customer's account.
        fx.cart->pos().paidAmount = fx.cart->dueNow();
        const double shiftTotal = fx.shift().loadActiveShift()->toDouble("total_sales");

        // RAISE(ABORT) fails the one statement and undoes its own changes, but not those of
        // earlier statements. That the rows written before it vanish too is up to the checkout's
        // transaction, which is what the checks below are about.
        QueryBuilder::open()->execute(TestDataDir::triggerSql("CREATE TRIGGER fault " + trigger + " BEGIN SELECT RAISE(ABORT, 'injected'); END"));
        QVERIFY_THROWS_EXCEPTION(std::exception, SaleCheckout::complete(*fx.cart, fx.context()));
        QCOMPARE(fx.count("sales"), qint64(0));
        QCOMPARE(fx.count("sale_items"), qint64(0));
        QCOMPARE(QueryBuilder::table("stock_movements").where("type", "out").count(), qint64(0));
        QCOMPARE(fx.shift().loadActiveShift()->toDouble("total_sales"), shiftTotal);
        QCOMPARE(SaleFixture::row("contacts", customer).toDouble("balance"), 10.0);
        QCOMPARE(SaleFixture::row("tables", table).text("status"), QStringLiteral("free"));
        // The cart must survive the failure, as the same cart is sold again further down.
        QCOMPARE(fx.cart->lines().size(), 2);

        // With the fault gone the same cart goes through. Counts of exactly 1 show that the failed
        // attempt left nothing behind and that every table named in the data is really written by
        // this sale.
        QueryBuilder::open()->execute("DROP TRIGGER fault");
        const CompletedSale sale = SaleCheckout::complete(*fx.cart, fx.context());
        QCOMPARE(fx.count("sales"), qint64(1));
        QCOMPARE(fx.count("sale_partners"), qint64(1));
        QCOMPARE(fx.count("sale_offers"), qint64(1));
        QCOMPARE(fx.count("installment_contracts"), qint64(1));
        // One movement for the laptop and one for the mouse.
        QCOMPARE(QueryBuilder::table("stock_movements").where("type", "out").count(), qint64(2));
        QCOMPARE(SaleFixture::row("tables", table).text("status"), QStringLiteral("busy"));
        QVERIFY(SaleFixture::row("contacts", customer).toDouble("balance") > 10.0);
        QCOMPARE(fx.shift().loadActiveShift()->toDouble("total_sales"), shiftTotal + sale.grandTotal);
        verifyInvariants(sale.id);
    }

    void failedTableUpdateKeepsTheSale()
    {
        SaleFixture fx;
        const qint64 table = QueryBuilder::table("tables").insert({{"name", "T2"}, {"status", "free"}}).lastInsertId;
        fx.cart->addToCart(fx.product(fx.addProduct("Soup", 7, 0, 0)));
        fx.cart->pos().tableId = table;
        QueryBuilder::open()->execute(TestDataDir::triggerSql("CREATE TRIGGER fault BEFORE UPDATE ON tables BEGIN SELECT RAISE(ABORT, 'injected'); END"));
        // The failure must be reported as a warning. ignoreMessage also fails the test if no such
        // message appears.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("marking table busy failed"));
        SaleCheckout::complete(*fx.cart, fx.context());
        // The sale is kept and just the table stays free: a wrong table status is no reason to
        // lose a completed sale.
        QCOMPARE(fx.count("sales"), qint64(1));
        QCOMPARE(SaleFixture::row("tables", table).text("status"), QStringLiteral("free"));
    }

    void paymentKeys()
    {
        SaleFixture fx;
        fx.session->settings().set("allow_payment_cash", true);
        fx.session->settings().set("allow_payment_card", false);
        fx.session->settings().set("allow_payment_deferred", true);
        // No shift is opened in this test, so the payment keys must not ask for one.
        fx.session->settings().set("allow_shift", false);
        SalePayment payment(*fx.session, *fx.cart);
        PaymentOutcome last;
        // Stores the latest outcome. The checks read it directly after pay(), so they rely on the
        // callback being called before pay() returns.
        auto keep = [&last](const PaymentOutcome &outcome) { last = outcome; };

        payment.pay("cash", keep);
        QCOMPARE(last.kind, PaymentOutcome::Kind::Ignored); // empty cart
        fx.cart->addToCart(fx.product(fx.addProduct("Tea", 3, 0, 0)));
        payment.pay("card", keep);
        QCOMPARE(last.kind, PaymentOutcome::Kind::Ignored); // card is off
        payment.pay("deferred", keep);
        // A sale on account needs a customer to owe it. Without one it is refused, and nothing is
        // written.
        QCOMPARE(last.kind, PaymentOutcome::Kind::Refused);
        QCOMPARE(fx.count("sales"), qint64(0));

        const qint64 customer = fx.addContact("customer", "Mona", 0, 2);
        fx.cart->pos().customerId = customer;
        payment.pay("deferred", keep);
        QCOMPARE(last.kind, PaymentOutcome::Kind::Failed); // 3 on account is above the limit of 2
        QVERIFY(last.message.contains("Mona"));
        QCOMPARE(fx.cart->lines().size(), 1);

        // The customer and the limit of 2 are still set. The sale passes now because the 3 are
        // paid in full and nothing goes on account.
        fx.cart->pos().paidAmount = 3;
        payment.pay("cash", keep);
        QCOMPARE(last.kind, PaymentOutcome::Kind::Completed);
        QVERIFY(last.message.contains(numbering::formatInvoiceNumber(1)));
        QVERIFY(fx.cart->isEmpty());
        QCOMPARE(fx.session->store<SaleRecords>().list().data.size(), 1);
    }

    // A deferred attempt that fails must not leave paid at 0: the next cash key would put the
    // whole total on the customer's account.
    void failedDeferredCheckoutKeepsThePaidAmount_data()
    {
        QTest::addColumn<QString>("failure");
        // The two failures come from different places: the limit check raises its own error, while
        // the other is an SQL error in the middle of writing the sale.
        QTest::newRow("credit limit") << "credit limit";
        QTest::newRow("database error") << "database error";
    }
    void failedDeferredCheckoutKeepsThePaidAmount()
    {
        QFETCH(QString, failure);
        SaleFixture fx;
        for (const char *key : {"allow_payment_cash", "allow_payment_deferred"})
            fx.session->settings().set(key, true);
        fx.session->settings().set("allow_shift", false);
        SalePayment payment(*fx.session, *fx.cart);
        PaymentOutcome last;
        auto keep = [&last](const PaymentOutcome &outcome) { last = outcome; };
        fx.cart->addToCart(fx.product(fx.addProduct("Rice", 45, 0, 0)));
        // With a limit of 10 the deferred 45 are too much, but the 5 left over after a cash
        // payment of 40 are not. In the other row 0 means no limit, so just the trigger can stop
        // the sale.
        const qint64 customer = fx.addContact("customer", "Hala", 0, failure == "credit limit" ? 10 : 0);
        fx.cart->pos().customerId = customer;
        fx.cart->pos().paidAmount = 40;
        if (failure == "database error")
            QueryBuilder::open()->execute(TestDataDir::triggerSql("CREATE TRIGGER fault BEFORE INSERT ON sales BEGIN SELECT RAISE(ABORT, 'injected'); END"));

        payment.pay("deferred", keep);
        QCOMPARE(last.kind, PaymentOutcome::Kind::Failed);
        // A deferred sale is made with nothing paid, so the typed 40 has to be back in place once
        // the attempt has failed.
        QCOMPARE(fx.cart->pos().paidAmount.toDouble(), 40.0);
        QCOMPARE(fx.count("sales"), qint64(0));

        if (failure == "database error")
            QueryBuilder::open()->execute("DROP TRIGGER fault");
        // The cash key is pressed without typing the amount again. It stores 40 as paid and puts
        // 45 - 40 = 5 on the account; with a paid amount left at 0 it would be the whole 45.
        payment.pay("cash", keep);
        QCOMPARE(last.kind, PaymentOutcome::Kind::Completed);
        const SqlRow sale = QueryBuilder::table("sales").get().first();
        QCOMPARE(sale.toDouble("paid_amount"), 40.0);
        QCOMPARE(sale.text("payment_method"), QString("cash"));
        QCOMPARE(SaleFixture::row("contacts", customer).toDouble("balance"), 5.0);
    }

    void afterSaleStepsRunInOrderWithoutBlocking()
    {
        struct Steps : AfterSaleSteps
        {
            // Each step notes its name and the sale's id, so one list shows both which steps ran
            // and in which order.
            QStringList calls;
            std::function<void()> ticketsDone;
            void startReceiptPrint(qint64 id) override { calls << QStringLiteral("receipt %1").arg(id); }
            void printKitchenTickets(qint64 id, std::function<void()> done) override
            {
                calls << QStringLiteral("tickets %1").arg(id);
                // The callback is kept and not called, as if the printers were still busy. The
                // invoice message must wait until the test calls it.
                ticketsDone = std::move(done);
            }
            void startInvoiceMessage(qint64 id) override
            {
                calls << QStringLiteral("whatsapp %1").arg(id);
                // A step that throws must not bring down the sequence: the exception is to end as
                // the warning expected below.
                throw std::runtime_error("bridge down");
            }
        };
        auto steps = std::make_shared<Steps>();
        AfterSaleSequence::install(steps);
        AfterSaleSequence::run(5);
        QVERIFY(steps->calls.isEmpty()); // nothing runs before the caller is back
        // run() just queues the work, and this lets the event loop start it. The message is
        // missing from the list because the tickets have not reported back.
        QCoreApplication::processEvents();
        QCOMPARE(steps->calls, (QStringList{"receipt 5", "tickets 5"}));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("whatsapp send failed"));
        // The last kitchen printer finished. Taken out of the steps first: the callback holds
        // the steps, and left in them it would keep them alive for ever.
        const std::function<void()> ticketsDone = std::move(steps->ticketsDone);
        // A moved-from std::function is left in an unspecified state, so it is cleared explicitly
        // to be certain that the steps no longer hold the callback.
        steps->ticketsDone = nullptr;
        ticketsDone();
        QCOMPARE(steps->calls.last(), QStringLiteral("whatsapp 5"));
        // The installed steps are shared by the whole process, so they are removed again for
        // whatever runs next.
        AfterSaleSequence::install(nullptr);
    }
};

// Creates a QCoreApplication without a display, which gives processEvents() above its event loop.
QTEST_GUILESS_MAIN(TestCheckout)
#include "tst_Checkout.moc"
