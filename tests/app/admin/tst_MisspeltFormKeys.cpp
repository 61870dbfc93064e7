/*
 * Runs store and form calls whose input lacks an expected key and compares the first key reported
 * missing with the one the row names. A row carries the call as a Hand, a function given the
 * session. The test installs record() as the handler for missed reads, makes the call, and reads
 * the answer from the file-wide variable reported. That variable and the two SqlRow settings
 * outlive a row, so the variable is cleared and the settings are put back around each call.
 */
#include "support/ShellFixture.h"

#include "app/admin/BranchListStore.h"
#include "app/admin/UserStore.h"
#include "app/catalog/ProductForm.h"
#include "app/data/QueryBuilder.h"
#include "app/offers/OfferForm.h"
#include "app/operations/TableStore.h"
#include "host/sql/CheckedMap.h"

#include <QtTest>

#include <functional>

// A form handed over with a misspelt key: the store or form reads the key it expects, finds
// nothing, and with checked reads on (every CTest run) that read is reported as a row's
// misspelt column is. A key a caller may leave out is read quietly, and a shop's release
// build reads the misspelt key as empty without a word.
namespace {

using Hand = std::function<void(PageSession &)>;

// Kept at file scope because record() has no object to write into. It must be emptied before a
// call, or the key of an earlier row would stand as the answer.
QString reported;

void record(const QString &key, const SqlRowShape *)
{
    // Only the first miss is kept: a call that goes on with the empty value may miss other keys
    // afterwards.
    if (reported.isEmpty())
        reported = key;
}

QVariantMap productFields()
{
    // Complete on purpose, with null values for what is empty: a key present with a null is not a
    // miss. Were one left out, EveryField could report it instead of the key that was misspelt.
    return {{"product_type", "single"},
            {"name", "Tea"},
            {"description", ""},
            {"category_id", QVariant()},
            {"unit_id", QVariant()},
            {"tax_rate_id", QVariant()},
            {"brand_id", QVariant()},
            {"warranty_id", QVariant()},
            {"min_stock_level", 0},
            {"allow_stock", 1},
            {"allow_expiry", 0},
            {"expire_after_value", 0},
            {"expire_after_type", "months"},
            {"min_expiry_level", 0},
            {"price_includes_tax", 0},
            {"is_active", 1},
            {"image", QVariant()},
            {"sku", "T-1"},
            {"barcode", QVariant()},
            {"cost_price", 1},
            {"sale_price", 2},
            {"wholesale_price", 2},
            {"opening_stock", 0},
            {"modifierIds", QVariantList()},
            {"branch_ids", QVariantList()}};
}

QVariantMap offerFields()
{
    // A full coupon offer, complete for the same reason as the product fields.
    return {{"name", "Deal"},
            {"offer_type", "coupon"},
            {"value", 10},
            {"max_discount", QVariant()},
            {"min_amount", QVariant()},
            {"buy_quantity", QVariant()},
            {"get_quantity", QVariant()},
            {"get_product_id", QVariant()},
            {"reward_type", "free"},
            {"reward_value", QVariant()},
            {"bundle_price", QVariant()},
            {"discount_kind", "percentage"},
            {"coupon_code", "DEAL"},
            {"tiers", QVariantList()},
            {"starts_at", QVariant()},
            {"ends_at", QVariant()},
            {"is_active", 1},
            {"branch_ids", QVariantList()}};
}

// `key` in `values` spelt as `as`.
QVariantMap misspelt(QVariantMap values, const QString &key, const QString &as)
{
    // take() removes the right key and hands over its value, so the map keeps its size and lacks
    // just that one spelling. The map is a copy, and the caller's stays intact.
    values.insert(as, values.take(key));
    return values;
}

} // namespace

// Lets a Hand be a column of the test table; Qt requires the declaration outside the namespace.
Q_DECLARE_METATYPE(Hand)

class TestMisspeltFormKeys : public QObject
{
    Q_OBJECT

private slots:
    void checkedReadsAreOnInTests()
    {
        // Looks at the setting the run starts with; the table test below sets the flag itself and
        // would pass without it.
        QVERIFY2(SqlRow::checkedReads(), "CTest sets QUVENDA_CHECKED_ROWS for every test");
    }

    void aMisspeltKeyIsReported_data()
    {
        QTest::addColumn<Hand>("hand");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("expected");
        // Shared by two rows that differ in the checked flag alone, so the flag must account for
        // the difference in the result.
        const Hand table = [](PageSession &) { TableStore().createOrUpdate({{"nmae", "Terrace"}}); };
        QTest::newRow("table form") << table << true << "name";
        QTest::newRow("a shop's build reads it as empty") << table << false << QString();
        // Just the name is given here, and the keys left out must stay unreported.
        QTest::newRow("a key a caller may leave out") << Hand([](PageSession &) {
            TableStore().createOrUpdate({{"name", "Window"}});
        }) << true << QString();
        QTest::newRow("branch form") << Hand([](PageSession &session) {
            BranchListStore(session).createOrUpdate({{"nmae", "North"}, {"is_active", 1}});
        }) << true << "name";
        QTest::newRow("user form") << Hand([](PageSession &session) {
            // The other fields are filled, so username is the one expected key that goes missing.
            UserStore(session).createOrUpdate({{"name", "Sara"},
                                               {"role_id", 1},
                                               {"usrname", "sara"},
                                               {"email", ""},
                                               {"mobile", ""},
                                               {"password", "secret1"},
                                               {"password_confirmation", "secret1"},
                                               {"type", "user"}});
        }) << true << "username";
        QTest::newRow("product dialog's fields") << Hand([](PageSession &) {
            ProductForm::fromValues(misspelt(productFields(), "sale_price", "sale_prcie"),
                                    ProductForm::Reads::EveryField);
        }) << true << "sale_price";
        QTest::newRow("offer dialog's fields") << Hand([](PageSession &) {
            OfferForm::fromValues(misspelt(offerFields(), "coupon_code", "coupon_cod"), OfferForm::Reads::EveryField);
        }) << true << "coupon_code";
        QTest::newRow("a row handed on checked") << Hand([](PageSession &) {
            // Here the reader is at fault and not the data: the row has id and name, and the key
            // reported is the one asked for, "nmae".
            CheckedMap::fromRow(QueryBuilder::table("branches").select("id", "name").first().first()).value("nmae");
        }) << true << "nmae";
    }
    void aMisspeltKeyIsReported()
    {
        QFETCH(Hand, hand);
        QFETCH(bool, checked);
        QFETCH(QString, expected);
        ShellFixture fixture;
        // An administrator is signed in so that no missing right ends the call before it reads its
        // input.
        fixture.signInAdmin();
        reported.clear();
        const bool before = SqlRow::checkedReads();
        SqlRow::setCheckedReads(checked);
        const SqlRow::MissHandler handler = SqlRow::setMissHandler(&record);
        // Runs on any way out, including the early return of a failed comparison, so one row
        // cannot leave its flag or handler to the next.
        const auto restore = qScopeGuard([&] {
            SqlRow::setCheckedReads(before);
            SqlRow::setMissHandler(handler);
        });
        try {
            hand(*fixture.session);
        } catch (const std::exception &) {
            // What the store makes of the empty value is its own affair; the read was reported first.
        }
        // An empty expectation means that no read may have been reported.
        QCOMPARE(reported, expected);
    }
};

QTEST_GUILESS_MAIN(TestMisspeltFormKeys)
#include "tst_MisspeltFormKeys.moc"
