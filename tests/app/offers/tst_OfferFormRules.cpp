/*
 * Checks the offer form rules and the offer status as plain functions on maps, without a database.
 * For the form, each row overrides some defaults and lists the errors expected, written as "field:
 * key" and followed by the field label if the error carries one. The whole list is compared, so a
 * missing error, an extra one or a changed order fails the row. For the status, an offer map is
 * judged against a fixed moment, which keeps the results independent of the real clock.
 */
#include "app/offers/OfferFormRules.h"

#include <QtTest>

using namespace offers;

class TestOfferFormRules : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls the slot ending in _data first and then runs the slot of the same name once per
    // row, so the two names must stay in step.
    void checks_data();
    void checks();
    void status_data();
    void status();
};

void TestOfferFormRules::checks_data()
{
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QStringList>("errors"); // field: key

    // The tier names no discount type, and the "tiered" row expects it to pass, so the type may be
    // left out.
    const QVariantList oneTier{QVariantMap{{"min_quantity", 2}, {"discount_value", 5}}};
    QTest::newRow("valid percentage") << QVariantMap{{"value", 20}} << QStringList{};
    QTest::newRow("no name")
        << QVariantMap{{"name", ""}, {"value", 20}} << QStringList{"name: validate.required Offer Name"};
    // No offer type is given, so this also shows that the default form is a percentage offer; 101
    // is the first whole number over the cap.
    QTest::newRow("percentage above 100")
        << QVariantMap{{"value", 101}} << QStringList{"value: A percentage offer cannot exceed 100%."};
    QTest::newRow("empty value") << QVariantMap{{"value", ""}} << QStringList{"value: Each offer needs a valid value."};
    QTest::newRow("value not a number")
        << QVariantMap{{"offer_type", "fixed_price"}, {"value", "abc"}}
        << QStringList{"value: Each offer needs a valid value."};
    // The cap of 100 belongs to percentages. As an amount of money 150 is fine.
    QTest::newRow("fixed discount above 100 is fine") << QVariantMap{{"offer_type", "fixed_discount"}, {"value", 150}}
                                                     << QStringList{};
    // No discount kind is set here and the percentage cap still applies, so a spend offer starts
    // out as a percentage. The next row sets the kind to fixed and the same 150 passes.
    QTest::newRow("spend 150 %")
        << QVariantMap{{"offer_type", "spend_x_get_discount"}, {"min_amount", 50}, {"value", 150}}
        << QStringList{"value: A percentage offer cannot exceed 100%."};
    QTest::newRow("spend fixed 150")
        << QVariantMap{{"offer_type", "spend_x_get_discount"}, {"min_amount", 50}, {"discount_kind", "fixed"},
                       {"value", 150}}
        << QStringList{};
    QTest::newRow("spend without minimum")
        << QVariantMap{{"offer_type", "spend_x_get_discount"}, {"value", 10}}
        << QStringList{"min_amount: validate.required Minimum Spend"};
    // Two blanks count as no code, so the text is trimmed before it is tested for being empty.
    QTest::newRow("coupon without code")
        << QVariantMap{{"offer_type", "coupon"}, {"value", 10}, {"coupon_code", "  "}}
        << QStringList{"coupon_code: validate.required Coupon Code"};
    // Four errors come back together, so checking does not stop at the first one. Their order is
    // part of the expectation.
    QTest::newRow("buy product get product, nothing set")
        << QVariantMap{{"offer_type", "buy_product_get_product"}, {"reward_type", "percentage"}}
        << QStringList{"buy_quantity: validate.required Buy Quantity", "get_quantity: validate.required Get Quantity",
                       "get_product_id: validate.required Reward Product", "reward_value: validate.required Reward"};
    // The default reward type asks for no reward value; the percentage reward in the row above
    // does.
    QTest::newRow("free reward needs no value")
        << QVariantMap{{"offer_type", "buy_x_get_y"}, {"buy_quantity", 2}, {"get_quantity", 1}} << QStringList{};
    // A buy quantity of 0 counts as not filled in. The unset value brings no error, since this
    // kind is priced by its bundle price.
    QTest::newRow("mix and match")
        << QVariantMap{{"offer_type", "mix_and_match"}, {"buy_quantity", 0}}
        << QStringList{"buy_quantity: validate.required Buy Quantity", "bundle_price: validate.required Bundle Price"};
    // A tier with discount 0 does not count as a tier, so the list is reported as if it were
    // empty.
    QTest::newRow("tiers without a value")
        << QVariantMap{{"offer_type", "tiered_discount"},
                       {"tiers", QVariantList{QVariantMap{{"min_quantity", 2}, {"discount_value", 0}}}}}
        << QStringList{"tiers: Add at least one tier with a discount value."};
    QTest::newRow("tiered") << QVariantMap{{"offer_type", "tiered_discount"}, {"tiers", oneTier}} << QStringList{};
    // One date is a QDateTime and the other is text, so both forms must be read to the same kind
    // of value before they are compared.
    QTest::newRow("end before start")
        << QVariantMap{{"value", 5}, {"starts_at", QDateTime(QDate(2026, 12, 10), QTime(9, 0))},
                       {"ends_at", "2026-12-09 23:00:00"}}
        << QStringList{"ends_at: The offer end date must be after the start date."};
    // Only an end earlier than the start is refused; equal moments pass.
    QTest::newRow("end equal to start")
        << QVariantMap{{"value", 5}, {"starts_at", "2026-12-10 09:00:00"}, {"ends_at", "2026-12-10 09:00:00"}}
        << QStringList{};
}

void TestOfferFormRules::checks()
{
    QFETCH(QVariantMap, values);
    QFETCH(QStringList, errors);

    // The defaults and a name make a form that needs little more than a value, so a row's errors
    // come from what the row itself changes.
    QVariantMap form = newOfferForm();
    form["name"] = "Deal";
    for (auto it = values.begin(); it != values.end(); ++it)
        form[it.key()] = it.value();
    QStringList found;
    // Each error is flattened to text to give readable failures. Messages without a "field"
    // parameter, such as the percentage cap, end right after the key.
    for (const OfferFormError &error : checkOfferForm(OfferForm::fromValues(form)))
        found << error.field + ": " + error.key +
                     (error.params.contains("field") ? " " + error.params.value("field").toString() : QString());
    QCOMPARE(found, errors);
}

void TestOfferFormRules::status_data()
{
    QTest::addColumn<QVariantMap>("offer");
    QTest::addColumn<QString>("status");

    // The start lies in the future as well, so this row fixes the precedence: being switched off
    // wins over being scheduled.
    QTest::newRow("inactive always") << QVariantMap{{"is_active", 0}, {"starts_at", "2026-12-16 00:00:00"}} << "Inactive";
    QTest::newRow("starting tomorrow") << QVariantMap{{"is_active", 1}, {"starts_at", "2026-12-16 00:00:00"}}
                                       << "Scheduled";
    // One second before the fixed noon of 2026-12-15 is already expired, while an end at exactly
    // noon, two rows down, is still live.
    QTest::newRow("ended") << QVariantMap{{"is_active", 1}, {"ends_at", "2026-12-15 11:59:59"}} << "Expired";
    QTest::newRow("open") << QVariantMap{{"is_active", 1}} << "Live";
    QTest::newRow("ends this second") << QVariantMap{{"is_active", 1}, {"ends_at", "2026-12-15 12:00:00"}} << "Live";
}

void TestOfferFormRules::status()
{
    QFETCH(QVariantMap, offer);
    QFETCH(QString, status);
    // The moment is passed in and not taken from the clock, so the second-exact rows stay valid on
    // any day.
    QCOMPARE(offerStatusKey(offerStatus(offer, QDateTime(QDate(2026, 12, 15), QTime(12, 0)))), status);
}

QTEST_GUILESS_MAIN(TestOfferFormRules)
#include "tst_OfferFormRules.moc"
