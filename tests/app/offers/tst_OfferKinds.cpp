/*
 * Checks how an offer is named, priced, labelled and frozen for a sale, with no database involved.
 * Rows shaped like the product look-up are turned into a PriceOffer, which is then asked whether
 * it applies and what one unit costs. Type names pass through one normalising step, so older
 * stored names must price and print like the current ones. Tiers are tried both through the full
 * price calculation and through the picking function alone.
 */
#include "app/core/Numbers.h"
#include "app/offers/OfferKinds.h"
#include "app/offers/PriceOffer.h"

#include <QtTest>

using namespace offers;

namespace {

// Keeps the order of the list given, which matters because the order decides between tiers of
// equal minimum.
QVariantList tiers(const QList<std::tuple<double, QString, double>> &list)
{
    QVariantList result;
    for (const auto &[minimum, type, value] : list)
        result << QVariantMap{{"min_quantity", minimum}, {"discount_type", type}, {"discount_value", value}};
    return result;
}

// A row as the product look-up delivers it, with a sale price of 10 so that results can be worked
// out in the head. The optional cap, minimum and tiers are null or empty unless a test sets them.
QVariantMap productRow(const QString &type, double value, const QVariant &maxDiscount = {},
                       const QVariant &minQuantity = {}, const QVariantList &tierList = {})
{
    return {{"has_offer", 1},          {"offer_id", 7},
            {"offer_name", "Deal"},    {"offer_type", type},
            {"offer_value", value},    {"offer_max_discount", maxDiscount},
            {"offer_min_quantity", minQuantity}, {"offer_tiers", tierList},
            {"sale_price", 10}};
}

// Prices are compared as text with two decimals, so tiny floating-point differences do not fail a
// row.
QString money(double value)
{
    return num::toFixed(value, 2);
}

} // namespace

class TestOfferKinds : public QObject
{
    Q_OBJECT
private slots:
    void oldNamesStillRead_data();
    void oldNamesStillRead();
    void unitPrice_data();
    void unitPrice();
    void tierPick_data();
    void tierPick();
    void valueText_data();
    void valueText();
    void labels();
    void snapshot();
};

void TestOfferKinds::oldNamesStillRead_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("price");

    QTest::newRow("percentage") << "percentage" << "percentage_discount" << true;
    QTest::newRow("amount") << "amount" << "fixed_discount" << true;
    // The old name "fixed" means a fixed price, not a fixed discount; the old name for the
    // discount is "amount". Mixing them up would turn a price of 3 into a reduction of 3.
    QTest::newRow("fixed") << "fixed" << "fixed_price" << true;
    QTest::newRow("current name") << "mix_and_match" << "mix_and_match" << false;
    // An unknown name passes through unchanged and is not treated as a price offer.
    QTest::newRow("unknown kept") << "weird" << "weird" << false;
}

void TestOfferKinds::oldNamesStillRead()
{
    QFETCH(QString, stored);
    QFETCH(QString, type);
    QFETCH(bool, price);
    QCOMPARE(normalizeOfferType(stored), type);
    // Asked with the stored name, not the normalised one, so the function has to understand old
    // names by itself.
    QCOMPARE(isPriceOffer(stored), price);
}

void TestOfferKinds::unitPrice_data()
{
    QTest::addColumn<QVariantMap>("row");
    QTest::addColumn<QVariant>("quantity");
    QTest::addColumn<bool>("applies");
    QTest::addColumn<QString>("price");

    const QVariant none;
    // The cap covers the whole line: 20% of 10 is 2 a unit, 10 over 5 units, cut to 3. Shared out
    // that is 0.60 a unit, so 9.40.
    QTest::newRow("20 % capped at 3 over 5 units") << productRow("percentage_discount", 20, 3) << QVariant(5.0) << true
                                                  << "9.40";
    // At one unit the discount is 2, under the cap of 3, so the cap changes nothing and the price
    // is 8.00.
    QTest::newRow("20 % cap above the discount at 1 unit")
        << productRow("percentage_discount", 20, 3) << QVariant(1.0) << true << "8.00";
    QTest::newRow("no cap without a quantity") << productRow("percentage_discount", 20, 3) << none << true << "8.00";
    // The percentage is held between 0 and 100 when it is read, so bad stored data can give
    // neither a negative price nor, in the row with -5, a surcharge.
    QTest::newRow("percentage 150 counts as 100") << productRow("percentage_discount", 150) << QVariant(1.0) << true
                                                 << "0.00";
    QTest::newRow("percentage -5 counts as 0") << productRow("percentage_discount", -5) << QVariant(1.0) << true
                                              << "10.00";
    QTest::newRow("old name amount is a fixed discount") << productRow("amount", 3) << QVariant(1.0) << true << "7.00";
    // Taking 15 off 10 would give -5; the result stops at 0.
    QTest::newRow("fixed discount never below 0") << productRow("fixed_discount", 15) << QVariant(1.0) << true << "0.00";
    QTest::newRow("fixed price") << productRow("fixed_price", 7.5) << QVariant(2.0) << true << "7.50";
    // A cart kind counts as applying but does not alter the unit price.
    QTest::newRow("cart kind leaves the price") << productRow("bundle_price", 3) << QVariant(1.0) << true << "10.00";
    // With 2 units and a minimum of 3 the offer does not apply and the full price of 10 stays; at
    // exactly 3 it does.
    QTest::newRow("below the minimum quantity") << productRow("percentage_discount", 20, none, 3) << QVariant(2.0)
                                               << false << "10.00";
    QTest::newRow("at the minimum quantity") << productRow("percentage_discount", 20, none, 3) << QVariant(3.0) << true
                                            << "8.00";
    const QVariantList steps = tiers({{2, "percentage", 5}, {5, "percentage", 10}, {5, "percentage", 12}});
    // At 6 units both tiers starting at 5 qualify and the later one wins: 12% off 10 is 8.80,
    // where the earlier one would give 9.00. The offer's own value is 0, so the discount can come
    // only from the tier.
    QTest::newRow("tiered: the later of equal minimums")
        << productRow("tiered_discount", 0, none, none, steps) << QVariant(6.0) << true << "8.80";
    QTest::newRow("tiered: no tier at 1") << productRow("tiered_discount", 0, none, none, steps) << QVariant(1.0)
                                         << false << "10.00";
    // A fixed tier is an amount taken off, so 2.5 gives 7.50 and not a price of 2.50.
    QTest::newRow("tiered: fixed tier")
        << productRow("tiered_discount", 0, none, none, tiers({{1, "fixed", 2.5}})) << QVariant(1.0) << true << "7.50";
    // The offer columns are still filled in; has_offer alone must switch the offer off.
    QVariantMap without = productRow("percentage_discount", 20);
    without["has_offer"] = 0;
    QTest::newRow("no offer") << without << QVariant(1.0) << false << "10.00";
}

void TestOfferKinds::unitPrice()
{
    QFETCH(QVariantMap, row);
    QFETCH(QVariant, quantity);
    QFETCH(bool, applies);
    QFETCH(QString, price);

    const PriceOffer offer = PriceOffer::fromRow(row);
    // A null quantity becomes nullopt for the price, meaning "not known", while the test for
    // applying uses 1 in its place.
    const std::optional<double> q = quantity.isNull() ? std::nullopt : std::optional<double>(quantity.toDouble());
    QCOMPARE(offerApplies(offer, q.value_or(1)), applies);
    QCOMPARE(money(offerUnitPrice(10, offer, q)), price);
}

void TestOfferKinds::tierPick_data()
{
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("value");

    // -1 stands for "no tier", a value that none of the tiers used here has.
    QTest::newRow("below every tier") << 1.0 << -1.0;
    QTest::newRow("first tier") << 2.0 << 5.0;
    QTest::newRow("equal minimums, later wins") << 5.0 << 12.0;
    QTest::newRow("above all") << 100.0 << 12.0;
}

void TestOfferKinds::tierPick()
{
    QFETCH(double, quantity);
    QFETCH(double, value);
    OfferTiers list;
    // The tiers go through fromMap as stored ones would, and are already in ascending order of
    // minimum.
    for (const QVariant &tier : tiers({{2, "percentage", 5}, {5, "percentage", 10}, {5, "percentage", 12}}))
        list << OfferTier::fromMap(tier.toMap());
    const std::optional<OfferTier> tier = pickTier(list, quantity);
    QCOMPARE(tier ? tier->discountValue : -1.0, value);
}

void TestOfferKinds::valueText_data()
{
    QTest::addColumn<QVariantMap>("offer");
    QTest::addColumn<QString>("text");

    QTest::newRow("percentage") << QVariantMap{{"offer_type", "percentage_discount"}, {"value", 12.5}} << "12.5%";
    QTest::newRow("fixed discount") << QVariantMap{{"offer_type", "fixed_discount"}, {"value", 3}} << "- $3.00";
    // Uses the old name "fixed", so the text must be chosen after normalising: a plain price,
    // without the minus sign of a discount.
    QTest::newRow("fixed price") << QVariantMap{{"offer_type", "fixed"}, {"value", 3}} << "$3.00";
    // A tiered offer has no single figure to show, so a dash is expected.
    QTest::newRow("tiered") << QVariantMap{{"offer_type", "tiered_discount"}} << "—";
    QTest::newRow("buy x get y")
        << QVariantMap{{"offer_type", "buy_x_get_y"}, {"buy_quantity", 2}, {"get_quantity", 1}} << "2 → 1";
    // Quantities that are not set are shown as 0 and do not leave gaps in the text.
    QTest::newRow("buy product, empty quantities") << QVariantMap{{"offer_type", "buy_product_get_product"}} << "0 → 0";
    QTest::newRow("bundle") << QVariantMap{{"offer_type", "bundle_price"}, {"bundle_price", 15}} << "$15.00";
    QTest::newRow("mix") << QVariantMap{{"offer_type", "mix_and_match"}, {"buy_quantity", 3}, {"bundle_price", 20}}
                         << "3 = $20.00";
    // Spend and coupon offers can be either kind of discount, so discount_kind and not the offer
    // type decides between a percent sign and an amount.
    QTest::newRow("spend percent")
        << QVariantMap{{"offer_type", "spend_x_get_discount"}, {"discount_kind", "percentage"}, {"value", 10}} << "10%";
    QTest::newRow("coupon fixed") << QVariantMap{{"offer_type", "coupon"}, {"discount_kind", "fixed"}, {"value", 5}}
                                  << "- $5.00";
    QTest::newRow("not a number") << QVariantMap{{"offer_type", "percentage_discount"}, {"value", "abc"}} << "0%";
}

void TestOfferKinds::valueText()
{
    QFETCH(QVariantMap, offer);
    QFETCH(QString, text);
    // The caller supplies the money format. Percentages and quantities are written without it,
    // hence 12.5% and not 12.50%.
    QCOMPARE(offerValueText(offer, [](double v) { return "$" + num::toFixed(v, 2); }), text);
}

void TestOfferKinds::labels()
{
    // Takes the place of the translator: upper-casing makes it visible which part went through
    // translation, and the coupon code or separator can be told from the label.
    const auto upper = [](const QString &key) { return key.toUpper(); };
    QCOMPARE(offerLabel({{"offer_type", "coupon"}, {"coupon_code", "SAVE10"}}, upper), QString("COUPON - SAVE10"));
    QCOMPARE(offerLabel({{"offer_type", "coupon"}, {"coupon_code", ""}}, upper), QString("COUPON"));
    QCOMPARE(offerLabel({{"offer_type", "amount"}}, upper), QString("FIXED DISCOUNT"));
    // Labels fall back to the percentage name for an unknown type, although normalizeOfferType
    // keeps such a type as it is.
    QCOMPARE(offerLabel({{"offer_type", "nonsense"}}, upper), QString("PERCENTAGE DISCOUNT"));
    QVERIFY(kindHasField("mix_and_match", "buy_quantity"));
    QVERIFY(!kindHasField("coupon", "min_quantity"));
    QCOMPARE(lineNameWithOffer("Tea", "Deal", true), QString("Tea - Deal"));
    QCOMPARE(lineNameWithOffer("Tea", "", true), QString("Tea"));
    QCOMPARE(lineNameWithOffer("Tea", "Deal", false), QString("Tea"));
}

void TestOfferKinds::snapshot()
{
    // Cart offers give no snapshot, since they do not set a price on the single line.
    QVERIFY(!offerSnapshot(productRow("bundle_price", 3)));
    QVariantMap row = productRow("percentage_discount", 10);
    // An offer without a type gives no snapshot either, even though has_offer is 1.
    row["offer_type"] = QString();
    QVERIFY(!offerSnapshot(row));
    const std::optional<PriceOffer> snap = offerSnapshot(productRow("amount", 3));
    QVERIFY(snap);
    // The snapshot keeps the type as it was stored, here the old name "amount", so readers of it
    // still have to normalise. The base price is the row's sale price of 10, and it must also
    // survive toMap.
    QCOMPARE(snap->offerType, QString("amount"));
    QCOMPARE(snap->basePrice, 10.0);
    QCOMPARE(snap->toMap().value("base_price").toDouble(), 10.0);
}

QTEST_GUILESS_MAIN(TestOfferKinds)
#include "tst_OfferKinds.moc"
