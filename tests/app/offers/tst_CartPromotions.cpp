/*
 * Runs the cart promotion engine on carts and offers built in memory and compares its result as
 * short texts. line() and offer() build the input, and lineText(), promotionText() and hintText()
 * flatten the three parts of the result. Each row of promotions_data() can then state a cart and
 * its full outcome, including the parts that must stay empty. Coupon lookup and speed on huge
 * quantities have tests of their own.
 */
#include "app/core/Numbers.h"
#include "app/offers/CartPromotions.h"

#include <QtTest>

using namespace offers;

// Makes the two list types known to Qt's meta-type system, so they can be columns of the data
// table and be fetched back.
Q_DECLARE_METATYPE(QList<offers::CartLineInput>)
Q_DECLARE_METATYPE(QList<offers::CartOffer>)

namespace {

// `discount` is an amount of money already taken off the whole line, so 2 units at 5 with a
// discount of 8 leave 2. A unit other than 0 makes it a pack line.
CartLineInput line(qint64 product, double quantity, double price, double discount = 0, qint64 unit = 0)
{
    CartLineInput input;
    input.productId = product;
    input.productUnitId = unit;
    input.quantity = quantity;
    input.unitPrice = price;
    input.discount = discount;
    input.productName = QStringLiteral("Line %1").arg(product);
    return input;
}

CartOffer offer(qint64 id, const QString &type, const QVariantMap &fields, const QList<qint64> &products = {})
{
    QVariantMap row = fields;
    // Inserted after the caller's fields have been copied, so id, name and type win over entries
    // of the same name.
    row.insert("id", id);
    row.insert("name", QStringLiteral("Offer %1").arg(id));
    row.insert("offer_type", type);
    CartOffer result = CartOffer::fromRow(row);
    // Product lists are set by hand after fromRow(), since the row built here carries none. The
    // "P1" style names come back in the hints.
    result.productIds = products;
    for (qint64 product : products)
        result.products.append({product, QStringLiteral("P%1").arg(product)});
    // Only offers given a get_product_id have a reward product; for the rest it stays unset.
    if (result.getProductId > 0)
        result.rewardProduct = OfferProduct{result.getProductId, QStringLiteral("P%1").arg(result.getProductId)};
    return result;
}

// Comparing texts with two decimals keeps rounding noise in the doubles from failing a row.
QString money(double value)
{
    return num::toFixed(value, 2);
}

// One part per discounted line: "0@10=5.00" means that the cart line at index 0 gets 5.00 from
// offer 10. The number is a position in the cart, not a product id.
QString lineText(const CartPromotionResult &result)
{
    QStringList parts;
    for (const LineDiscount &discount : result.lineDiscounts)
        parts << QStringLiteral("%1@%2=%3").arg(discount.index).arg(discount.offerId).arg(money(discount.discount));
    return parts.join(' ');
}

// These discounts belong to no single line, so only the offer and the amount are shown: "12=3.00".
QString promotionText(const CartPromotionResult &result)
{
    QStringList parts;
    for (const AppliedPromotion &promotion : result.appliedPromotions)
        parts << QStringLiteral("%1=%2").arg(promotion.offerId).arg(money(promotion.discount));
    return parts.join(' ');
}

// kind/product and the parameters that carry numbers or names, sorted by key.
QString hintText(const CartPromotionResult &result)
{
    QStringList parts;
    for (const CartHint &hint : result.hints) {
        QStringList params;
        for (auto it = hint.params.begin(); it != hint.params.end(); ++it) {
            const QVariant &value = it.value();
            // A string list is joined by hand because QVariant::toString() gives an empty text for
            // a list of several items.
            params << it.key() + '=' +
                          (value.typeId() == QMetaType::QStringList ? value.toStringList().join('+') : value.toString());
        }
        parts << QStringLiteral("%1/%2{%3}").arg(hint.kind).arg(hint.productId).arg(params.join(','));
    }
    return parts.join(' ');
}

const QVariantMap buy2get1{{"buy_quantity", 2}, {"get_quantity", 1}};
const QVariantMap buy1get1{{"buy_quantity", 1}, {"get_quantity", 1}};

} // namespace

class TestCartPromotions : public QObject
{
    Q_OBJECT
private slots:
    void promotions_data();
    void promotions();
    void findsCoupon_data();
    void findsCoupon();
    void manyUnitsStayCheap();
};

void TestCartPromotions::promotions_data()
{
    QTest::addColumn<QList<CartLineInput>>("lines");
    QTest::addColumn<QList<CartOffer>>("offers");
    QTest::addColumn<QString>("coupon");
    QTest::addColumn<QList<qint64>>("excluded");
    QTest::addColumn<QString>("lineDiscounts");
    QTest::addColumn<QString>("promotions");
    QTest::addColumn<QString>("hints");

    using Lines = QList<CartLineInput>;
    using Offers = QList<CartOffer>;
    // An empty list with its type spelled out, as the column for excluded products needs exactly
    // this type.
    const QList<qint64> none;
    const Offers b2g1{offer(10, "buy_x_get_y", buy2get1, {1})};

    // Three units make one full set of 2 + 1, so one unit of 5.00 is free. Six units make two sets
    // and give 10.00.
    QTest::newRow("buy 2 get 1: 3 units") << Lines{line(1, 3, 5)} << b2g1 << "" << none << "0@10=5.00" << "" << "";
    QTest::newRow("buy 2 get 1: 6 units") << Lines{line(1, 6, 5)} << b2g1 << "" << none << "0@10=10.00" << "" << "";
    // One set uses 3 of the 5 units. The 2 left over are one short of another set, but a product
    // that has already earned its reward gives no further hint.
    QTest::newRow("buy 2 get 1: 5 units, product taken, no hint")
        << Lines{line(1, 5, 5)} << b2g1 << "" << none << "0@10=5.00" << "" << "";
    QTest::newRow("buy 2 get 1: 2 units give a hint")
        << Lines{line(1, 2, 5)} << b2g1 << "" << none << "" << ""
        << "buy_x_get_y/1{get=1,need=1,product_name=P1}";
    // The three lines together make one set. The free unit is the one at 4, although the discount
    // is booked on index 0, whose own price is 6.
    QTest::newRow("cheapest unit free, booked on the first line")
        << Lines{line(1, 1, 6), line(1, 1, 5), line(1, 1, 4)} << b2g1 << "" << none << "0@10=4.00" << "" << "";
    QTest::newRow("reward at 50 %")
        << Lines{line(1, 3, 10)}
        << Offers{offer(10, "buy_x_get_y", {{"buy_quantity", 2}, {"get_quantity", 1}, {"reward_type", "percentage"},
                                            {"reward_value", 50}},
                        {1})}
        << "" << none << "0@10=5.00" << "" << "";
    // One of the two units is the reward and costs 7 instead of 10, so 3.00 comes off.
    QTest::newRow("reward at a fixed price")
        << Lines{line(1, 2, 10)}
        << Offers{offer(10, "buy_x_get_y", {{"buy_quantity", 1}, {"get_quantity", 1}, {"reward_type", "fixed_price"},
                                            {"reward_value", 7}},
                        {1})}
        << "" << none << "0@10=3.00" << "" << "";
    // Six units give three free ones, the cheapest being 4, 5 and 5. The first line can carry only
    // its amount of 4, and the remaining 10 goes to the second line.
    QTest::newRow("free units carry on to the next line of the product")
        << Lines{line(1, 1, 4), line(1, 5, 5)} << Offers{offer(10, "buy_x_get_y", buy1get1, {1})} << "" << none
        << "0@10=4.00 1@10=10.00" << "" << "";
    // The free unit is worth 5, but the line is only 2 * 5 - 8 = 2 after its own discount.
    QTest::newRow("a single line's reward stops at its amount")
        << Lines{line(1, 2, 5, 8)} << Offers{offer(10, "buy_x_get_y", buy1get1, {1})} << "" << none << "0@10=2.00"
        << "" << "";
    // Product 1 is excluded, and all three offers name only that product, so neither a discount
    // nor a hint is left. Product 2 does not help, as no offer lists it.
    QTest::newRow("price-offer product takes part in nothing")
        << Lines{line(1, 3, 5), line(2, 3, 10)}
        << Offers{b2g1.first(), offer(11, "mix_and_match", {{"buy_quantity", 3}, {"bundle_price", 1}}, {1}),
                  offer(12, "spend_x_get_discount", {{"discount_kind", "fixed"}, {"value", 4}}, {1})}
        << "" << QList<qint64>{1} << "" << "" << "";
    QTest::newRow("half a kilo earns no unit")
        << Lines{line(1, 0.5, 5)} << Offers{offer(10, "buy_x_get_y", buy1get1, {1})} << "" << none << "" << "" << "";
    // Two packs are not counted as two pieces; as pieces they would have given the "need=1" hint
    // seen above.
    QTest::newRow("a pack line earns nothing and hints nothing")
        << Lines{line(1, 2, 30, 0, 7)} << b2g1 << "" << none << "" << "" << "";

    const CartOffer burgerFries = offer(11, "buy_product_get_product",
                                        {{"buy_quantity", 1}, {"get_quantity", 1}, {"get_product_id", 2}}, {1});
    // Three units of product 1 would earn three rewards, but the cart holds one unit of product 2,
    // so only its 4.00 is given, on index 1.
    QTest::newRow("buy A get B: one B present")
        << Lines{line(1, 3, 10), line(2, 1, 4)} << Offers{burgerFries} << "" << none << "1@11=4.00" << "" << "";
    // The reward is earned but not in the cart, so the hint asks to add it and carries no "need".
    QTest::newRow("buy A get B: no B, add hint")
        << Lines{line(1, 3, 10)} << Offers{burgerFries} << "" << none << "" << ""
        << "buy_product_get_product_add/1{get=1,reward_name=P2}";
    // Two of the three units earn the free product 2. The one left over is a single unit short of
    // the next reward, so a discount and a hint appear together.
    QTest::newRow("buy 2 A get B: one A short")
        << Lines{line(1, 3, 10), line(2, 1, 4)}
        << Offers{offer(11, "buy_product_get_product", {{"buy_quantity", 2}, {"get_quantity", 1}, {"get_product_id", 2}},
                        {1})}
        << "" << none << "1@11=4.00" << ""
        << "buy_product_get_product/1{buy_name=P1,get=1,need=1,reward_name=P2}";

    // One set costs 10 + 8 = 18 and is sold for 15. The second unit of product 1 has no partner
    // and stays at full price.
    QTest::newRow("bundle: one set of the cheapest units")
        << Lines{line(1, 2, 10), line(2, 1, 8)} << Offers{offer(12, "bundle_price", {{"bundle_price", 15}}, {1, 2})}
        << "" << none << "" << "12=3.00" << "";
    QTest::newRow("bundle: a part missing gives a hint")
        << Lines{line(1, 1, 10)} << Offers{offer(12, "bundle_price", {{"bundle_price", 15}}, {1, 2})} << "" << none
        << "" << "" << "bundle/1{missing=P2,price=15}";

    const CartOffer mix = offer(13, "mix_and_match", {{"buy_quantity", 3}, {"bundle_price", 20}}, {1, 2, 3, 4, 5});
    // The three dearest units are grouped: 9 + 8 + 7 = 24, less 20, saves 4.00. The three cheapest
    // add up to 18, which is below the group price and would save nothing.
    QTest::newRow("mix and match over five prices")
        << Lines{line(5, 1, 5), line(1, 1, 9), line(4, 1, 6), line(2, 1, 8), line(3, 1, 7)} << Offers{mix} << ""
        << none << "" << "13=4.00" << "";
    QTest::newRow("mix and match one short")
        << Lines{line(1, 1, 9), line(2, 1, 8)} << Offers{mix} << "" << none << "" << "" << "mix/1{need=1,price=20}";

    const CartOffer spend = offer(14, "spend_x_get_discount",
                                  {{"min_amount", 100}, {"discount_kind", "percentage"}, {"value", 10},
                                   {"max_discount", 5}});
    // Ten percent of 120 would be 12, and max_discount cuts it to 5.
    QTest::newRow("spend over with its cap")
        << Lines{line(1, 2, 60)} << Offers{spend} << "" << none << "" << "14=5.00" << "";
    // The cart is 40 below the minimum of 100. The hint has product 0 because the offer is not
    // tied to a product.
    QTest::newRow("spend hint")
        << Lines{line(1, 1, 60)} << Offers{spend} << "" << none << "" << ""
        << "spend/0{percent=true,remaining=40,value=10}";
    // Products 1 and 2 are used up by the bundle, so the ten percent applies to the 20 of product
    // 3 alone and not to the whole cart.
    QTest::newRow("a bundle takes its products out of a later spend")
        << Lines{line(1, 1, 10), line(2, 1, 8), line(3, 1, 20)}
        << Offers{offer(12, "bundle_price", {{"bundle_price", 15}}, {1, 2}),
                  offer(14, "spend_x_get_discount", {{"discount_kind", "percentage"}, {"value", 10}})}
        << "" << none << "" << "12=3.00 14=2.00" << "";

    const CartOffer coupon = offer(15, "coupon",
                                   {{"coupon_code", "SAVE10"}, {"discount_kind", "percentage"}, {"value", 10},
                                    {"min_amount", 50}});
    // Three units at 20 make 60, which passes the minimum of 50, and ten percent of it is 6.00.
    QTest::newRow("coupon whatever its spaces and case")
        << Lines{line(1, 3, 20)} << Offers{coupon} << " save10 " << none << "" << "15=6.00" << "";
    // The cart is only 40. Unlike the spend offer, a coupon below its minimum gives no hint.
    QTest::newRow("coupon below its minimum")
        << Lines{line(1, 2, 20)} << Offers{coupon} << "SAVE10" << none << "" << "" << "";
    QTest::newRow("unknown coupon") << Lines{line(1, 3, 20)} << Offers{coupon} << "SAVE20" << none << "" << "" << "";
    QTest::newRow("no coupon entered") << Lines{line(1, 3, 20)} << Offers{coupon} << "" << none << "" << "" << "";

    // Line amounts 30 + 10 + 0 = 40, 15.00 of them already given by buy 1 get 1.
    QTest::newRow("overall cap drops a second promotion")
        << Lines{line(1, 2, 15), line(2, 3, 20, 50), line(3, 2, 20, 40)}
        << Offers{offer(10, "buy_x_get_y", buy1get1, {1}),
                  offer(13, "mix_and_match", {{"buy_quantity", 3}, {"bundle_price", 30}}, {2}),
                  offer(16, "mix_and_match", {{"buy_quantity", 2}, {"bundle_price", 20}}, {3})}
        << "" << none << "0@10=15.00" << "13=25.00" << "";
    // A plain percentage offer is left alone even though its product is in the cart.
    QTest::newRow("price kinds are not the engine's")
        << Lines{line(1, 3, 20)} << Offers{offer(17, "percentage_discount", {{"value", 10}}, {1})} << "" << none << ""
        << "" << "";
}

void TestCartPromotions::promotions()
{
    QFETCH(QList<CartLineInput>, lines);
    QFETCH(QList<CartOffer>, offers);
    QFETCH(QString, coupon);
    QFETCH(QList<qint64>, excluded);
    QFETCH(QString, lineDiscounts);
    QFETCH(QString, promotions);
    QFETCH(QString, hints);

    // Kept to show afterwards that the call added no line to the cart and dropped none.
    const QList<CartLineInput> before = lines;
    const CartPromotionResult result =
        applyCartPromotions(lines, offers, coupon, QSet<qint64>(excluded.begin(), excluded.end()));
    QCOMPARE(lineText(result), lineDiscounts);
    // An offer left with nothing to give must be absent, not listed as 0.00. In the overall cap
    // row, offer 13 would save 60 - 30 = 30 but is cut to the 40 - 15 = 25 still available, which
    // leaves nothing for offer 16.
    QCOMPARE(promotionText(result), promotions);
    QCOMPARE(hintText(result), hints);
    for (const AppliedPromotion &promotion : result.appliedPromotions)
        QVERIFY(!promotion.offerType.isEmpty());
    QCOMPARE(lines.size(), before.size());
}

void TestCartPromotions::findsCoupon_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<qint64>("found");

    QTest::newRow("same code") << "SAVE10" << qint64(21);
    QTest::newRow("spaces and lower case") << "  save10 " << qint64(21);
    // Offers 22 and 23 both match once case is ignored, and the earlier one in the list wins.
    QTest::newRow("first of two matches") << "Dup" << qint64(22);
    QTest::newRow("unknown") << "SAVE11" << qint64(0);
    // Blanks alone count as no code at all.
    QTest::newRow("empty") << "   " << qint64(0);
}

void TestCartPromotions::findsCoupon()
{
    QFETCH(QString, code);
    QFETCH(qint64, found);

    // Offer 20 carries the same code but is not of type "coupon", so it must be passed over for
    // 21. The stored code of 21 has a leading space and mixed case, which shows that the stored
    // side is normalised like the typed one.
    const QList<CartOffer> offers{offer(20, "spend_x_get_discount", {{"coupon_code", "SAVE10"}}),
                                  offer(21, "coupon", {{"coupon_code", " Save10"}}),
                                  offer(22, "coupon", {{"coupon_code", "dup"}}),
                                  offer(23, "coupon", {{"coupon_code", "DUP"}})};
    const CartOffer *match = findCouponOffer(offers, code);
    // A null pointer means no match and is compared as 0, an id no offer in this list has.
    QCOMPARE(match ? match->id : 0, found);
}

void TestCartPromotions::manyUnitsStayCheap()
{
    // A mistyped huge quantity must not stall the till.
    const QList<CartLineInput> lines{line(1, 5e8, 2), line(2, 3e8, 3)};
    const QList<CartOffer> offers{offer(10, "buy_x_get_y", buy1get1, {1}),
                                  offer(13, "mix_and_match", {{"buy_quantity", 4}, {"bundle_price", 10}}, {2})};
    // The limit is in milliseconds. It can be met only if the work does not grow with the number
    // of units, as a list of single units would.
    QElapsedTimer timer;
    timer.start();
    const CartPromotionResult result = applyCartPromotions(lines, offers, {}, {});
    QVERIFY(timer.elapsed() < 100);
    // Half of the 500 million units are free at 2 each, which gives 500 million.
    QCOMPARE(lineText(result), QString("0@10=500000000.00"));
    // 300 million units make 75 million groups of four, and each group saves 4 * 3 - 10 = 2.
    QCOMPARE(promotionText(result), QString("13=150000000.00"));
}

QTEST_GUILESS_MAIN(TestCartPromotions)
#include "tst_CartPromotions.moc"
