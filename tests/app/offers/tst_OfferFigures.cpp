/*
 * Saves offers through OfferStore and compares either the refusal text or the figure read back
 * from the store. A table row carries form values, the expected message, and optionally a column
 * with its stored value. The test lays those values over the default offer form, saves it in a new
 * fixture, and for a refusal also asks the form's own check whether it objects. Rows sit in pairs
 * around each limit, so a changed bound shows up on one side or the other. The locale is set
 * around each test because the messages are compared as English text.
 */
#include "support/ShellFixture.h"

#include "app/i18n/Translator.h"
#include "app/offers/OfferFormRules.h"
#include "app/offers/OfferStore.h"
#include "support/RefusalCheck.h"

#include <QtTest>

#include <limits>

using namespace refusals;

namespace {

// Infinity passes a plain "greater than zero" test and NaN makes ordered comparisons false, so
// both need a finiteness check of their own before the range checks mean anything.
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Builds one tier in the map shape the form reads. Minimum and value are variants so that a row
// can pass a missing, NaN or huge figure; the default type makes the value a percentage, limited
// to 100 instead of the money bound.
QVariantMap tier(const QVariant &minimum, const QVariant &value, const QString &type = "percentage")
{
    return {{"min_quantity", minimum}, {"discount_type", type}, {"discount_value", value}};
}

} // namespace

// The offer store holds every offer to the offer form's own rules (one check for both): a
// refusal is the form's message in the user's language and writes nothing; an offer the
// form takes is stored as written.
class TestOfferFigures : public QObject
{
    Q_OBJECT
private slots:
    // The translator is a shared instance, so its locale outlives a test. It must be English
    // before any message is built, and cleanup sets "ar" again even when a row fails.
    void init() { Translator::instance().setLocale(QStringLiteral("en")); }
    void cleanup() { Translator::instance().setLocale(QStringLiteral("ar")); }

    void offers_data()
    {
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("stored");
        const QString percentCap = QStringLiteral("A percentage offer cannot exceed 100%.");
        const QString noValue = QStringLiteral("Each offer needs a valid value.");
        // An empty error means the offer must be accepted. The column is named only where the
        // stored figure matters; left empty, the row checks just that the save succeeds.
        const auto row = [](const char *name, const QVariantMap &values, const QString &error, const char *column = "",
                            const QVariant &stored = {}) {
            QTest::newRow(name) << values << error << QString::fromLatin1(column) << stored;
        };
        const QVariantMap percentage{{"offer_type", "percentage_discount"}};
        // The base is taken by value, so the shared percentage map stays unchanged between rows.
        // On a key present in both maps the later insert wins.
        const auto with = [](QVariantMap base, const QVariantMap &more) {
            for (auto it = more.cbegin(); it != more.cend(); ++it)
                base.insert(it.key(), it.value());
            return base;
        };
        // The cap is inclusive: 100 is accepted and 100.01 in the next row is refused. The integer
        // 100 is read back as the double 100.0.
        row("100 %", with(percentage, {{"value", 100}}), {}, "value", 100.0);
        row("100.01 %", with(percentage, {{"value", 100.01}}), percentCap);
        row("150 %", with(percentage, {{"value", 150}}), percentCap);
        row("-5 %", with(percentage, {{"value", -5}}), noValue);
        // Negative zero equals zero, so a check for "less than 0" alone would let it through; the
        // value has to be greater than zero.
        row("-0 %", with(percentage, {{"value", -0.0}}), noValue);
        row("NaN %", with(percentage, {{"value", kNaN}}), noValue);
        // Infinity is above 100 too, yet the expected message is the one for an invalid value, so
        // the finiteness check has to come before the percentage cap.
        row("infinite %", with(percentage, {{"value", kInf}}), noValue);
        row("text %", with(percentage, {{"value", "abc"}}), noValue);
        row("cap -5", with(percentage, {{"value", 10}, {"max_discount", -5}}), negative("Max Discount"));
        row("cap 1e300", with(percentage, {{"value", 10}, {"max_discount", 1e300}}), tooLarge("Max Discount"));
        // The money bound is 1e12 and inclusive. The same bound is tried on the fixed price and
        // bundle price rows below.
        row("cap at the bound", with(percentage, {{"value", 10}, {"max_discount", 1e12}}), {}, "max_discount", 1e12);
        row("fixed -5", {{"offer_type", "fixed_discount"}, {"value", -5}}, noValue);
        row("fixed 1e300", {{"offer_type", "fixed_discount"}, {"value", 1e300}}, tooLarge("Value"));
        // Doubles near 1e12 are about 0.0001 apart, so adding 0.01 gives a distinct number just
        // past the bound.
        row("fixed past the bound", {{"offer_type", "fixed_price"}, {"value", 1e12 + 0.01}}, tooLarge("Value"));
        row("fixed price at the bound", {{"offer_type", "fixed_price"}, {"value", 1e12}}, {}, "value", 1e12);
        // A percentage inside a tier has the same limit of 100, but reports it with the general
        // "too large" message naming the field, not with the offer's own percentage message.
        row("tier of 150 %", {{"offer_type", "tiered_discount"}, {"tiers", QVariantList{tier(2, 150)}}},
            tooLarge("Discount Value", "100"));
        // A fixed tier is an amount of money, so its limit is the money bound and not 100.
        row("tier of 1e300", {{"offer_type", "tiered_discount"}, {"tiers", QVariantList{tier(2, 1e300, "fixed")}}},
            tooLarge("Discount Value"));
        row("tier of -5", {{"offer_type", "tiered_discount"}, {"tiers", QVariantList{tier(2, -5)}}},
            QStringLiteral("Discount Value must be a number greater than zero."));
        row("tier of NaN", {{"offer_type", "tiered_discount"}, {"tiers", QVariantList{tier(2, kNaN)}}},
            notNumber("Discount Value"));
        // The empty braces become a null variant, which is reported as a missing minimum and not
        // as a bad number.
        row("tier without a minimum", {{"offer_type", "tiered_discount"}, {"tiers", QVariantList{tier({}, 5)}}},
            required("Minimum Quantity"));
        // Quantities have their own, smaller bound of 1,000,000,000, shared by tier minimums and
        // the buy quantity.
        row("tier minimum 1e300", {{"offer_type", "tiered_discount"}, {"tiers", QVariantList{tier(1e300, 5)}}},
            tooLarge("Minimum Quantity", "1,000,000,000"));
        // Refused on saving, even though reading copes with equal minimums by letting the later
        // tier win.
        row("two tiers of one minimum",
            {{"offer_type", "tiered_discount"}, {"tiers", QVariantList{tier(3, 5), tier(3, 10)}}},
            QStringLiteral("Two tiers cannot start at the same quantity."));
        row("tiers of 100 %", {{"offer_type", "tiered_discount"}, {"tiers", QVariantList{tier(2, 5), tier(4, 100)}}}, {});
        // A negative or NaN quantity is treated as not filled in, so the message is "required";
        // only a figure that is too big gets the "too large" text.
        row("buy -5", {{"offer_type", "buy_x_get_y"}, {"buy_quantity", -5}, {"get_quantity", 1}}, required("Buy Quantity"));
        row("get NaN", {{"offer_type", "buy_x_get_y"}, {"buy_quantity", 2}, {"get_quantity", kNaN}}, required("Get Quantity"));
        row("buy 1e300", {{"offer_type", "buy_x_get_y"}, {"buy_quantity", 1e300}, {"get_quantity", 1}},
            tooLarge("Buy Quantity", "1,000,000,000"));
        // The reward type decides the limit: as a percentage, 150 is over 100, while it would be
        // far below the money bound.
        row("reward of 150 %",
            {{"offer_type", "buy_x_get_y"}, {"buy_quantity", 2}, {"get_quantity", 1}, {"reward_type", "percentage"},
             {"reward_value", 150}},
            tooLarge("Reward Value", "100"));
        row("bundle -5", {{"offer_type", "bundle_price"}, {"bundle_price", -5}}, required("Bundle Price"));
        row("bundle 1e300", {{"offer_type", "bundle_price"}, {"bundle_price", 1e300}}, tooLarge("Bundle Price"));
        row("bundle at the bound", {{"offer_type", "bundle_price"}, {"bundle_price", 1e12}}, {}, "bundle_price", 1e12);
        row("a start that is no date", with(percentage, {{"value", 10}, {"starts_at", "next tuesday"}}),
            QStringLiteral("Starts At must be a real date from 2000-01-01 to 2099-12-31."));
        // The text has the shape of a date but month 99 and day 99 do not exist, so matching the
        // pattern is not enough.
        row("an end of 9999-99-99", with(percentage, {{"value", 10}, {"ends_at", "9999-99-99 00:00:00"}}),
            QStringLiteral("Ends At must be a real date from 2000-01-01 to 2099-12-31."));
        row("an end before its start",
            with(percentage, {{"value", 10}, {"starts_at", "2026-05-02 00:00:00"}, {"ends_at", "2026-05-01 00:00:00"}}),
            QStringLiteral("The offer end date must be after the start date."));
        // The fixture is given no product 4242. This refusal depends on stored data, so the form
        // check alone is not required to find it.
        row("a missing reward product",
            {{"offer_type", "buy_product_get_product"}, {"buy_quantity", 1}, {"get_quantity", 1}, {"get_product_id", 4242}},
            QStringLiteral("The selected Reward Product does not exist."));
    }
    // Runs once per table row. The order matters: sign in, build the form, save, then either
    // compare with the form check or read the row back by the id the save returned.
    void offers()
    {
        QFETCH(QVariantMap, values);
        QFETCH(QString, error);
        QFETCH(QString, column);
        QFETCH(QVariant, stored);
        ShellFixture fixture;
        fixture.signInAdmin();
        auto &store = fixture.session->store<OfferStore>();
        // Starts from the defaults so that each row states just what it changes; inserting
        // replaces a default of the same key.
        QVariantMap form = offers::newOfferForm();
        form.insert("name", "Summer");
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            form.insert(it.key(), it.value());
        qint64 id = 0;
        // The id is assigned inside the lambda and stays 0 when the save is refused, which is why
        // it is used only on the accepted path below.
        expectRefusal([&] { id = store.save(OfferForm::fromValues(form)); }, error);
        // A failed check inside a helper returns from the helper, not from this function. Without
        // this test the code would go on and read an offer that may not have been saved.
        if (QTest::currentTestFailed())
            return;
        if (!error.isEmpty()) {
            // The form says the same: one check for both.
            QVERIFY(!offers::checkOfferForm(OfferForm::fromValues(form)).isEmpty() || error.contains("does not exist"));
            return;
        }
        // The read goes back through the store by id, so it checks what was written and not the
        // form map that was sent.
        if (!column.isEmpty())
            QCOMPARE(store.findWithCount(id)->toDouble(column), stored.toDouble());
    }

    // Assigning products that are not there is refused in words, not by the foreign key.
    void assignMissingProducts()
    {
        ShellFixture fixture;
        fixture.signInAdmin();
        auto &store = fixture.session->store<OfferStore>();
        QVariantMap form = offers::newOfferForm();
        form.insert("name", "Summer");
        form.insert("value", 10);
        // The offer is valid and saved first, so the product id is the one thing the next call can
        // object to.
        const qint64 id = store.save(OfferForm::fromValues(form));
        expectRefusal([&] { store.syncOfferProducts(id, {4242}); }, QStringLiteral("The selected Products does not exist."));
    }
};

// Runs the tests with a core application and no GUI. The moc include after it is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestOfferFigures)
#include "tst_OfferFigures.moc"
