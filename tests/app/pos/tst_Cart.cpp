/*
 * Exercises the cart on its own, with products, units and settings made in memory, from merging
 * and stock limits through discounts, tax, promotions and installments to customer prices and
 * below-cost warnings. Each test builds a fresh cart, changes it through the cart's own calls and
 * compares the lines and totals it derives. Expected values are worked out by hand, so a change to
 * a rounding or capping rule shows up as a wrong number here.
 */
#include "CartRows.h"

#include "app/pos/Cart.h"

#include <QtTest>

using namespace cartrows;

namespace {
// An absolute tolerance is used because QCOMPARE compares doubles relatively, which is of no use
// where the expected value is 0, as in several of the tax rows.
bool near(double a, double b)
{
    return qAbs(a - b) < 1e-9;
}
} // namespace

class TestCart : public QObject
{
    Q_OBJECT

private slots:
    void sameProductMergesOtherUnitOrModifiersSplit()
    {
        Cart cart(settings());
        const SaleProduct p = product(1, 10);
        QVERIFY(cart.addToCart(p));
        QVERIFY(cart.addToCart(p));
        QCOMPARE(cart.lines().size(), 1);
        QCOMPARE(cart.lines()[0].quantity, 2.0);
        // The same product in a pack unit opens a second line, since its factor of 6 and price of
        // 55 differ from the single piece.
        QVERIFY(cart.addToCart(p, pack(5, 6, 55)));
        QCOMPARE(cart.lines().size(), 2);
        cart.updateCartModifiers(0, {{1, "Cheese", 2}});
        QVERIFY(cart.addToCart(p));
        QCOMPARE(cart.lines().size(), 3);
        QVERIFY(cart.lines()[0].serial != cart.lines()[2].serial);
    }

    void fractionSteps()
    {
        Cart cart(settings(0.25));
        SaleProduct p = product(1, 8, 0.5);
        p.unitIsFraction = true;
        QVERIFY(cart.addToCart(p));
        QCOMPARE(cart.lines()[0].quantity, 0.25);
        QVERIFY(cart.addToCart(p));
        QCOMPARE(cart.lines()[0].quantity, 0.5);
        QVERIFY(!cart.addToCart(p)); // 0.75 > 0.5 on hand
        // One step down is the same 0.25 as one step up. The second call brings the line to 0,
        // which removes it.
        cart.decrementAt(0);
        QCOMPARE(cart.lines()[0].quantity, 0.25);
        cart.decrementAt(0);
        QVERIFY(cart.isEmpty());
    }

    void stockLimitsWithPackUnits()
    {
        Cart cart(settings());
        const SaleProduct five = product(1, 1, 5);
        // A pack of 6 does not fit into 5 on hand, so the add is refused outright and the five
        // single pieces after it still fit.
        QVERIFY(!cart.addToCart(five, pack(9, 6, 6)));
        for (int i = 0; i < 5; ++i)
            QVERIFY(cart.addToCart(five));
        QVERIFY(!cart.addToCart(five));

        Cart two(settings());
        const SaleProduct ten = product(2, 1, 10);
        QVERIFY(two.addToCart(ten, pack(9, 6, 6)));
        QVERIFY(two.addToCart(ten));
        // Stock is shared by the lines of a product: of 10 on hand the pack takes 6, so a request
        // for 9 pieces is cut to 4 and both lines together use 10.
        two.updateCartQuantity(1, 9);
        QCOMPARE(two.lines()[1].quantity, 4.0);
        QCOMPARE(two.usedBaseQuantity(2), 10.0);
        // Whole units are rounded down, 10 / 3 to 3, while fractional ones keep four decimals, 1 /
        // 3 to 0.3333. Negative stock with a factor of 0 gives 0 and no division by zero.
        QCOMPARE(Cart::maxUnits(10, 3, false), 3.0);
        QCOMPARE(Cart::maxUnits(1, 3, true), 0.3333);
        QCOMPARE(Cart::maxUnits(-4, 0, false), 0.0);
    }

    void changeOfUnitKeepsTheSmallestQuantity()
    {
        Cart cart(settings());
        const SaleProduct p = product(1, 2, 4);
        QVERIFY(cart.addToCart(p));
        cart.updateCartUnit(0, pack(3, 6, 10));
        QCOMPARE(cart.lines()[0].quantity, 1.0); // at least one pack though only 4 are on hand
        QCOMPARE(cart.lines()[0].unitPrice, 10.0);
        QCOMPARE(cart.lines()[0].unitShortName, QStringLiteral("pack"));
    }

    // Qt Test calls the slot ending in _data first, then runs the slot of the same name once for
    // each row.
    void badQuantitiesChangeNothing_data()
    {
        QTest::addColumn<QVariant>("quantity");
        QTest::newRow("text") << QVariant("abc");
        QTest::newRow("zero") << QVariant(0);
        QTest::newRow("negative") << QVariant(-2);
        QTest::newRow("null") << QVariant();
    }
    void badQuantitiesChangeNothing()
    {
        QFETCH(QVariant, quantity);
        Cart cart(settings());
        cart.addToCart(product(1, 10));
        // The line starts at 1, so finding 1 afterwards shows that the input was dropped and
        // neither removed the line nor emptied it.
        cart.updateCartQuantity(0, quantity);
        QCOMPARE(cart.lines()[0].quantity, 1.0);
    }

    void lineWithDiscountAndPriceOffer()
    {
        Cart cart(settings());
        cart.addToCart(withPercentOffer(product(1, 10), 10));
        // The offer follows the quantity: 3 x 10 = 30, of which 10 % is 3. The typed discount of 2
        // comes off as well, leaving 25.
        cart.updateCartQuantity(0, 3);
        cart.updateCartDiscount(0, 2);
        const CartLine &line = cart.lines()[0];
        QCOMPARE(line.offerDiscount, 3.0);
        QCOMPARE(line.offerId, qint64(7));
        QCOMPARE(line.goodsTotal(), 25.0);
        QCOMPARE(cart.subtotal(), 25.0);
        // A pack line gets no price offer.
        cart.addToCart(withPercentOffer(product(1, 10), 10), pack(4, 2, 20));
        QCOMPARE(cart.lines()[1].offerDiscount, 0.0);
    }

    void cartDiscountAndTax_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("discountAmount");
        QTest::addColumn<double>("goodsDue");
        QTest::addColumn<double>("tax");
        QTest::addColumn<double>("net");

        // Tax is taken out of the discounted price: 115 less 11.5 is 103.5, of which 103.5 x 15 /
        // 115 = 13.5 is tax and 90 is net. The last row reaches the same figures with a fixed
        // amount.
        QTest::newRow("tax-inclusive, 10 %") << 115.0 << 15.0 << "percent" << 10.0 << 11.5 << 103.5 << 13.5 << 90.0;
        // Discounts are held between nothing and the whole subtotal: 150 % counts as 100 %, -5 %
        // as 0 and an amount of 500 on goods of 100 as 100.
        QTest::newRow("percent above 100") << 100.0 << 0.0 << "percent" << 150.0 << 100.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("negative percent") << 100.0 << 0.0 << "percent" << -5.0 << 0.0 << 100.0 << 0.0 << 100.0;
        QTest::newRow("amount above subtotal") << 100.0 << 0.0 << "amount" << 500.0 << 100.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("amount") << 115.0 << 15.0 << "amount" << 11.5 << 11.5 << 103.5 << 13.5 << 90.0;
    }
    void cartDiscountAndTax()
    {
        QFETCH(double, price);
        QFETCH(double, rate);
        QFETCH(QString, type);
        QFETCH(double, discount);
        Cart cart(settings());
        SaleProduct p = product(1, price);
        p.taxRate = rate;
        cart.addToCart(p);
        cart.pos().discountType = type;
        cart.pos().discount = discount;
        QFETCH(double, discountAmount);
        QFETCH(double, goodsDue);
        QFETCH(double, tax);
        QFETCH(double, net);
        QVERIFY(near(cart.discountAmount(), discountAmount));
        QVERIFY(near(cart.goodsDue(), goodsDue));
        QVERIFY(near(cart.tax(), tax));
        QVERIFY(near(cart.netSubtotal(), net));
        QVERIFY(cart.totalDue() >= 0);
        // Net and tax must add up to the total for every row, whatever was capped on the way.
        QVERIFY(qAbs(cart.netSubtotal() + cart.tax() - cart.totalDue()) < 1e-9);
    }

    void promotionsAreCappedAtWhatIsLeft()
    {
        Cart cart(settings());
        cart.addToCart(product(1, 40));
        offers::CartOffer coupon;
        coupon.id = 3;
        coupon.name = "Fifty";
        coupon.offerType = "coupon";
        coupon.discountKind = "fixed";
        coupon.value = 50;
        coupon.couponCode = "FIFTY";
        // The row repeats the fields set above, so the two have to be changed together.
        coupon.row = {{"id", 3}, {"offer_type", "coupon"}, {"discount_kind", "fixed"}, {"value", 50}, {"coupon_code", "FIFTY"}};
        cart.setCartOffers({coupon});
        // The code is trimmed and matched regardless of case, but kept as typed: "fifty" and not
        // "FIFTY". Of the coupon's 50 just 40 are used, because the goods cost no more.
        cart.applyCoupon("  fifty ");
        QCOMPARE(cart.couponCode().toString(), QStringLiteral("fifty"));
        QVERIFY(!cart.appliedPromotions().isEmpty());
        QCOMPARE(cart.promotionDiscount(), 40.0);
        QCOMPARE(cart.goodsDue(), 0.0);
        QCOMPARE(cart.couponError(), QString());
        cart.applyCoupon("nope");
        QCOMPARE(cart.couponError(), QStringLiteral("unknown"));
        cart.resetCart();
        QVERIFY(cart.couponCode().isNull());
        QCOMPARE(cart.cartOffers().size(), 1); // kept for the next sale
    }

    void installmentPlanLine()
    {
        Cart cart(settings());
        cart.addToCart(product(1, 1000));
        cart.addToCart(product(2, 100));
        installment::PlanSnapshot plan;
        plan.id = 1;
        plan.name = "Ten months";
        plan.downPaymentPercent = 20;
        plan.interestPercent = 10;
        plan.items = {{"First", 50, 1, "months"}, {"Second", 50, 2, "months"}};
        cart.updateCartInstallmentPlan(0, plan);
        // 1000: down 200, financed 800, interest 80, payable 880.
        QCOMPARE(cart.installmentInterest(), 80.0);
        QCOMPARE(cart.installmentDownPayment(), 200.0);
        QCOMPARE(cart.installmentScheduled(), 880.0);
        // The interest raises the line to 1000 + 80 = 1080 and the cart to 1180. Due now are the
        // down payment of 200 and the other line's 100, which leaves the 880 that is scheduled.
        QCOMPARE(cart.lineTotal(cart.lines()[0]), 1080.0);
        QCOMPARE(cart.totalDue(), 1180.0);
        QCOMPARE(cart.dueNow(), 300.0);
    }

    // --- customer pricing ---------------------------------------------------------------

    void priceChoiceAndStaleLoads()
    {
        Cart cart(settings());
        SaleProduct p = product(1, 12);
        p.wholesalePrice = 9;
        // Each load gets a ticket, and finishing it counts just for the latest ticket. A slow
        // answer for a customer chosen earlier therefore can't overwrite the prices of the current
        // one.
        const int first = cart.beginPricingLoad();
        const int second = cart.beginPricingLoad();
        CustomerPricing b;
        b.lastPrices.insert(CustomerPricing::key(1, 0), 10);
        QVERIFY(cart.finishPricingLoad(second, b));
        CustomerPricing a;
        a.wholesale = true;
        QVERIFY(!cart.finishPricingLoad(first, a)); // A finished last: B's prices stay
        cart.addToCart(p);
        // Three prices compete here: 12 from the product, 9 wholesale and 10 as the customer's
        // last price. The last price wins.
        QCOMPARE(cart.lines()[0].unitPrice, 10.0);
        QVERIFY(cart.lines()[0].customerPrice);

        CustomerPricing wholesale;
        wholesale.wholesale = true;
        // Finishing a load also reprices lines already in the cart: 9 for a wholesale customer
        // without a last price, then back to 12 with empty pricing.
        QVERIFY(cart.finishPricingLoad(cart.beginPricingLoad(), wholesale));
        QCOMPARE(cart.lines()[0].unitPrice, 9.0);
        QVERIFY(cart.lines()[0].wholesalePrice);
        QVERIFY(cart.finishPricingLoad(cart.beginPricingLoad(), {})); // walk-in customer
        QCOMPARE(cart.lines()[0].unitPrice, 12.0);
        QVERIFY(!cart.lines()[0].wholesalePrice && !cart.lines()[0].customerPrice);
    }

    void typedPricesAreNotRepriced()
    {
        Cart cart(settings());
        cart.addToCart(product(1, 12));
        // A price typed by hand outranks the loaded one: the line stays at 11 although the
        // customer last paid 10.
        cart.updateCartUnitPrice(0, 11);
        CustomerPricing pricing;
        pricing.lastPrices.insert(CustomerPricing::key(1, 0), 10);
        cart.finishPricingLoad(cart.beginPricingLoad(), pricing);
        QCOMPARE(cart.lines()[0].unitPrice, 11.0);
        cart.updateCartUnitPrice(0, 10.001);
        QVERIFY(cart.lines()[0].customerPrice); // equal within half a cent
    }

    void belowCostAlertAndNotice()
    {
        Cart cart(settings(1, 9));
        cart.addToCart(product(1, 12));
        cart.addToCart(product(1, 12));
        QVERIFY(cart.takeBelowCostNotices().isEmpty());
        CustomerPricing pricing;
        pricing.lastPrices.insert(CustomerPricing::key(1, 0), 8);
        // The customer's price of 8 is below the cost of 9, which raises an alert for the line.
        // Its total cost is that of both pieces, 2 x 9 = 18.
        cart.finishPricingLoad(cart.beginPricingLoad(), pricing);
        QCOMPARE(cart.belowCostAlerts().size(), 1);
        QCOMPARE(cart.belowCostAlerts()[0].totalCost, 18.0);
        // Answering with false gives up the customer's price, and the line goes back to the normal
        // 12.
        cart.resolveBelowCostAlert(0, false);
        QVERIFY(cart.belowCostAlerts().isEmpty());
        QCOMPARE(cart.lines()[0].unitPrice, 12.0);
        QVERIFY(!cart.lines()[0].customerPrice);

        Cart loss(settings(1, 9));
        loss.addToCart(product(2, 5));
        // A notice comes when a line first falls below cost, and taking the notices empties the
        // list. The second piece joins the same line and gives no new one.
        QCOMPARE(loss.takeBelowCostNotices().size(), 1);
        loss.addToCart(product(2, 5));
        QVERIFY(loss.takeBelowCostNotices().isEmpty()); // already below cost
        QVERIFY(loss.lineSellsBelowCost(loss.lines()[0]));

        // Without a stock cost there is nothing to compare the price of 5 with, so no notice is
        // given.
        Cart noStock(settings(1, 9, false));
        noStock.addToCart(product(3, 5));
        QVERIFY(noStock.takeBelowCostNotices().isEmpty());
        QVERIFY(!noStock.lines()[0].stockUnitCost);
    }

    void scaleItemsAreNeverMerged()
    {
        Cart cart(settings());
        const SaleProduct p = product(1, 20, 3);
        QVERIFY(cart.addScaleItem(p, 1.5, std::nullopt));
        // An explicit price replaces the product's 20, and the line then has no default price of
        // its own. The first item, added without one, stays a separate line though the product is
        // the same.
        QVERIFY(cart.addScaleItem(p, 1.0, 15.0));
        QCOMPARE(cart.lines().size(), 2);
        QVERIFY(!cart.lines()[1].defaultUnitPrice);
        QCOMPARE(cart.lines()[1].unitPrice, 15.0);
        QVERIFY(!cart.addScaleItem(p, 0.6, std::nullopt)); // 3.1 > 3
        QVERIFY(!cart.addScaleItem(p, 0, std::nullopt));
    }
};

// The moc include that follows is needed because a class with Q_OBJECT is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestCart)
#include "tst_Cart.moc"
