/*
 * Runs OfferStore's saving, product assignment, deletion, list filters and rights checks through a
 * signed-in ShellFixture session. Input starts as the defaults of a new offer with a few values
 * laid over them, goes through OfferForm::fromValues and reaches the store's save. Results are
 * then read back either through the store, which also shows what its loaded list holds, or by
 * counting table rows directly. Those counts are exact, so each test builds its own fixture and
 * expects the offer tables to start empty.
 */
#include "support/ShellFixture.h"

#include "app/core/AppError.h"
#include "app/offers/OfferFormRules.h"
#include "app/offers/OfferStore.h"
#include "app/shell/SettingStore.h"

#include <QtTest>

namespace {

// Goes past the store on purpose: the count covers the whole table, whatever page or filter the
// store has loaded.
qint64 countOf(const QString &table)
{
    return QueryBuilder::table(table).count();
}

// Values given here replace the defaults of the same key, and the rest stay. Cases that name no
// offer_type therefore run with the default kind of a new offer.
QVariantMap form(const QVariantMap &values)
{
    QVariantMap result = offers::newOfferForm();
    for (auto it = values.begin(); it != values.end(); ++it)
        result.insert(it.key(), it.value());
    return result;
}

// tier(2, 5) reads as: from a quantity of 2, a discount of 5 percent.
QVariantMap tier(double minimum, double value, const QString &type = "percentage")
{
    return {{"min_quantity", minimum}, {"discount_type", type}, {"discount_value", value}};
}

qint64 addProduct(const QString &name)
{
    return QueryBuilder::table("products").insert({{"name", name}}).lastInsertId;
}

// Gives an empty string when the call succeeds, so comparing with "FORBIDDEN" also fails if
// nothing was refused. Exceptions other than AppError pass through to the test.
QString errorCode(const std::function<void()> &call)
{
    try {
        call();
    } catch (const AppError &error) {
        return error.code();
    }
    return {};
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data only supplies the rows for the
// slot of the same name without the suffix, so the two must be renamed together.
class TestOfferStore : public QObject
{
    Q_OBJECT
private slots:
    void savesTheWrittenValuesOfTheKind();
    void tieredOfferSavedAsPercentageLosesItsTiers();
    void failedSaveLeavesNothingAndRetryMakesOne();
    void branchLimitsFollowTheSwitch();
    void uniqueNameAndCouponOnSave_data();
    void uniqueNameAndCouponOnSave();
    void assignProductsInOneTransaction();
    void deleteKeepsSaleHistory();
    void listFilters_data();
    void listFilters();
    void rightsAreChecked();
};

void TestOfferStore::savesTheWrittenValuesOfTheKind()
{
    ShellFixture fixture;
    fixture.signInAdmin();
    auto &store = fixture.session->store<OfferStore>();
    // Fields of other kinds left in the form are not written.
    const qint64 id = store.save(OfferForm::fromValues(form({{"name", "Summer"},
                                                             {"offer_type", "coupon"},
                                                             {"value", 10},
                                                             {"coupon_code", "  SUMMER  "},
                                                             {"buy_quantity", 4},
                                                             {"bundle_price", 9},
                                                             {"reward_value", 3},
                                                             {"starts_at", QDateTime(QDate(2026, 12, 1), QTime(8, 30))},
                                                             {"ends_at", ""}})));
    // Dereferenced without a check, which relies on the save above having written the row.
    const SqlRow row = *store.findWithCount(id);
    // The spaces around the code are trimmed before it is stored.
    QCOMPARE(row.text("coupon_code"), QString("SUMMER"));
    QVERIFY(row.isNull("buy_quantity"));
    QVERIFY(row.isNull("bundle_price"));
    QVERIFY(row.isNull("reward_value"));
    QVERIFY(row.isNull("reward_type"));
    // The form sets no discount_kind, so this is what a coupon gets by default.
    QCOMPARE(row.text("discount_kind"), QString("percentage"));
    QCOMPARE(row.text("starts_at"), QString("2026-12-01 08:30:00"));
    // An empty text for a date is stored as NULL, meaning the offer has no end.
    QVERIFY(row.isNull("ends_at"));
    QCOMPARE(row.toInt("products_count"), 0);
    // Nothing has called paginate() here: save itself has to bring the new row into the loaded
    // list.
    QCOMPARE(store.data().size(), 1);

    // A tiered offer has no value of its own: the NOT NULL column gets 0.
    const qint64 tiered = store.save(OfferForm::fromValues(form(
        {{"name", "Tiers"}, {"offer_type", "tiered_discount"}, {"value", 5}, {"tiers", QVariantList{tier(2, 5)}}})));
    QCOMPARE(store.findWithCount(tiered)->toDouble("value"), 0.0);
}

// Tiers belong to the tiered kind only. Saving the same offer as another kind has to remove the
// rows already stored, not just stop writing new ones.
void TestOfferStore::tieredOfferSavedAsPercentageLosesItsTiers()
{
    ShellFixture fixture;
    fixture.signInAdmin();
    auto &store = fixture.session->store<OfferStore>();
    QVariantMap values = form({{"name", "Volume"}, {"offer_type", "tiered_discount"},
                               {"tiers", QVariantList{tier(5, 10), tier(2, 5), tier(3, 0), tier(6, 12)}}});
    const qint64 id = store.save(OfferForm::fromValues(values));
    const SqlRows tiers = store.loadOfferTiers(id);
    QCOMPARE(tiers.size(), 3); // the zero tier is dropped
    // The tiers went in as 5, 2, 3, 6 and come back by rising minimum quantity. Without the zero
    // one that leaves 2, 5 and 6, with discounts 5, 10 and 12.
    QCOMPARE(tiers.at(0).toDouble("min_quantity"), 2.0);
    QCOMPARE(tiers.at(1).toDouble("discount_value"), 10.0);
    QCOMPARE(tiers.at(2).toDouble("discount_value"), 12.0);

    // The tier list is still in the values, so it is the change of kind alone that makes the tiers
    // go.
    values["offer_type"] = "percentage_discount";
    values["value"] = 15;
    store.save(OfferForm::fromValues(values), id);
    QCOMPARE(store.loadOfferTiers(id).size(), 0);
    QCOMPARE(store.findWithCount(id)->toDouble("value"), 15.0);
}

void TestOfferStore::failedSaveLeavesNothingAndRetryMakesOne()
{
    ShellFixture fixture;
    fixture.signInAdmin();
    // Branch rows are written only while this switch is on; without it the bad branch id would not
    // make the save fail.
    fixture.session->settings().set("allow_branches", true);
    auto &store = fixture.session->store<OfferStore>();
    // Branch 99 does not exist: the branch rows fail after the offer row was written.
    QVariantMap values = form({{"name", "Volume"}, {"offer_type", "tiered_discount"},
                               {"tiers", QVariantList{tier(2, 5)}}, {"branch_ids", QVariantList{1, 99}}});
    QVERIFY_THROWS_EXCEPTION(std::exception, store.save(OfferForm::fromValues(values)));
    // The offer, its branches and its tiers are one unit: the failure on branch 99 also undoes the
    // valid branch 1 and the offer row written before it.
    QCOMPARE(countOf("offers"), 0);
    QCOMPARE(countOf("offer_branches"), 0);
    QCOMPARE(countOf("offer_tiers"), 0);

    // Branch 1 is expected to exist in the fixture's database. The retry passes no id, so a
    // leftover from the failed attempt would show up as a second offer.
    values["branch_ids"] = QVariantList{1};
    const qint64 id = store.save(OfferForm::fromValues(values));
    QCOMPARE(countOf("offers"), 1);
    QCOMPARE(store.loadAssignedBranchIds(id), QList<qint64>{1});
    QCOMPARE(countOf("offer_tiers"), 1);
}

void TestOfferStore::branchLimitsFollowTheSwitch()
{
    ShellFixture fixture;
    fixture.signInAdmin();
    const qint64 second = QueryBuilder::table("branches").insert({{"name", "Second"}}).lastInsertId;
    auto &settings = fixture.session->settings();
    auto &store = fixture.session->store<OfferStore>();
    settings.set("allow_branches", true);
    // The same branch twice must end as one row.
    QVariantMap values = form({{"name", "Local"}, {"value", 10}, {"branch_ids", QVariantList{second, second}}});
    const qint64 id = store.save(OfferForm::fromValues(values));
    QCOMPARE(store.loadAssignedBranchIds(id), QList<qint64>{second});

    // With the switch off, the save leaves the branch rows alone. The empty list below therefore
    // does not clear them, and the limit is still there if branches are turned on again.
    settings.set("allow_branches", false);
    values["branch_ids"] = QVariantList();
    store.save(OfferForm::fromValues(values), id);
    QCOMPARE(store.loadAssignedBranchIds(id), QList<qint64>{second});
}

// Every row is tried against a stored offer named "Save" with the code "SAVE10". An empty refused
// column means the save must succeed; otherwise it names the field that clashes.
void TestOfferStore::uniqueNameAndCouponOnSave_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("editOwn");
    QTest::addColumn<QString>("refused");

    QTest::newRow("same name") << "Save" << "OTHER" << false << "name";
    // Codes are compared after trimming and without regard to case, so " save10 " equals "SAVE10".
    QTest::newRow("code with other case and spaces") << "Other" << " save10 " << false << "coupon_code";
    QTest::newRow("code in mixed case") << "Other" << "Save10" << false << "coupon_code";
    // An offer does not clash with itself: the row being edited is left out of the search for
    // duplicates.
    QTest::newRow("own name and code when editing") << "Save" << "save10" << true << "";
    QTest::newRow("new code") << "Other" << "SAVE11" << false << "";
}

void TestOfferStore::uniqueNameAndCouponOnSave()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(bool, editOwn);
    QFETCH(QString, refused);

    ShellFixture fixture;
    fixture.signInAdmin();
    auto &store = fixture.session->store<OfferStore>();
    const qint64 first = store.save(OfferForm::fromValues(
        form({{"name", "Save"}, {"offer_type", "coupon"}, {"value", 10}, {"coupon_code", "SAVE10"}})));
    const QVariantMap values = form({{"name", name}, {"offer_type", "coupon"}, {"value", 5}, {"coupon_code", code}});
    // No id makes save create an offer, while an id makes it update that one.
    const std::optional<qint64> id = editOwn ? std::optional<qint64>(first) : std::nullopt;
    try {
        store.save(OfferForm::fromValues(values), id);
        // Reached only if save did not throw, so it fails the rows that expect a refusal.
        QVERIFY(refused.isEmpty());
    } catch (const AppError &error) {
        QCOMPARE(error.code(), QString("NOT_UNIQUE"));
        QCOMPARE(error.details().toObject().value("field").toString(), refused);
    }
    // Two offers exist only after an accepted new one, as with "SAVE11". A refusal or an edit of
    // the first offer leaves one.
    QCOMPARE(countOf("offers"), refused.isEmpty() && !editOwn ? 2 : 1);
}

void TestOfferStore::assignProductsInOneTransaction()
{
    ShellFixture fixture;
    fixture.signInAdmin();
    auto &store = fixture.session->store<OfferStore>();
    const qint64 tea = addProduct("Tea"), coffee = addProduct("Coffee"), milk = addProduct("Milk");
    const qint64 id = store.save(OfferForm::fromValues(form({{"name", "Drinks"}, {"value", 10}})));
    // Loads the list first, so that the check on products_count below looks at a row already held
    // by the store.
    store.resetTableData();
    store.paginate();
    store.syncOfferProducts(id, {tea, coffee, tea});
    QCOMPARE(store.loadAssignedProductIds(id), (QList<qint64>{tea, coffee}));
    // Tea was passed twice but counts once. The loaded row shows 2 without another paginate(), so
    // the sync has to refresh it.
    QCOMPARE(store.data().first().toInt("products_count"), 2);

    // Product 999 does not exist: nothing of the change stays.
    QVERIFY_THROWS_EXCEPTION(std::exception, store.syncOfferProducts(id, {milk, 999}));
    QCOMPARE(store.loadAssignedProductIds(id), (QList<qint64>{tea, coffee}));

    // The list replaces the assignment instead of adding to it: tea goes, coffee stays and milk
    // comes in.
    store.syncOfferProducts(id, {milk, coffee});
    const SqlRows assigned = store.loadAssignedProducts(id);
    QCOMPARE(assigned.size(), 2);
    // Milk was passed first but Coffee is returned first, so the order is not that of the
    // argument.
    QCOMPARE(assigned.at(0).text("name"), QString("Coffee"));
    QCOMPARE(assigned.at(1).text("name"), QString("Milk"));
}

void TestOfferStore::deleteKeepsSaleHistory()
{
    ShellFixture fixture;
    fixture.signInAdmin();
    auto &store = fixture.session->store<OfferStore>();
    const qint64 id = store.save(OfferForm::fromValues(
        form({{"name", "Tiers"}, {"offer_type", "tiered_discount"}, {"tiers", QVariantList{tier(2, 5)}}})));
    store.syncOfferProducts(id, {addProduct("Tea")});
    // The sale is written straight into the tables, as only the link from sale_offers to the offer
    // matters here.
    const qint64 sale = QueryBuilder::table("sales").insert({{"grand_total", 10}}).lastInsertId;
    QueryBuilder::table("sale_offers").insert({{"sale_id", sale}, {"offer_id", id}, {"offer_type", "tiered_discount"},
                                               {"discount_amount", 1}});
    store.destroyOffer(id);
    QCOMPARE(countOf("offers"), 0);
    QCOMPARE(countOf("product_offers"), 0);
    QCOMPARE(countOf("offer_tiers"), 0);
    const SqlRows history = QueryBuilder::table("sale_offers").get();
    QCOMPARE(history.size(), 1);
    // The sale's row outlives the offer with its link set to NULL. Its own offer_type and
    // discount_amount columns still tell what was given.
    QVERIFY(history.first().isNull("offer_id"));
}

void TestOfferStore::listFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QStringList>("names");

    // Without a filter the newest offer comes first, the reverse of the order in which
    // listFilters() saves them. The other rows keep that order.
    QTest::newRow("none") << "" << QVariant() << QStringList{"Open", "December", "Off", "January"};
    QTest::newRow("active") << "is_active" << QVariant(1) << QStringList{"Open", "December", "January"};
    QTest::newRow("not active") << "is_active" << QVariant(0) << QStringList{"Off"};
    QTest::newRow("type") << "offer_type" << QVariant("coupon") << QStringList{"December"};
    // A single date stands for a period of one day. Offers without start or end overlap any
    // period, so "Open" and "Off" match; "January" has not started by 20 December.
    QTest::newRow("period overlapping a day")
        << "date_range" << QVariant(QVariantList{QDate(2026, 12, 20)}) << QStringList{"Open", "December", "Off"};
    QTest::newRow("period overlapping january")
        << "date_range" << QVariant(QVariantList{QDate(2027, 1, 5), QDate(2027, 1, 6)})
        << QStringList{"Open", "Off", "January"};
    // The keyword matches inside the name, not only at its start.
    QTest::newRow("keyword") << "search" << QVariant("ecem") << QStringList{"December"};
}

void TestOfferStore::listFilters()
{
    QFETCH(QString, filter);
    QFETCH(QVariant, value);
    QFETCH(QStringList, names);

    ShellFixture fixture;
    fixture.signInAdmin();
    auto &store = fixture.session->store<OfferStore>();
    store.save(OfferForm::fromValues(form({{"name", "January"}, {"value", 5}, {"starts_at", "2027-01-01 00:00:00"}})));
    store.save(OfferForm::fromValues(form({{"name", "Off"}, {"value", 5}, {"is_active", 0}})));
    store.save(OfferForm::fromValues(form({{"name", "December"},
                                           {"offer_type", "coupon"},
                                           {"coupon_code", "D"},
                                           {"value", 5},
                                           {"starts_at", "2026-12-01 00:00:00"},
                                           {"ends_at", "2026-12-31 23:59:59"}})));
    store.save(OfferForm::fromValues(form({{"name", "Open"}, {"value", 5}})));
    // The resets come before the filter is set, because resetFilters() afterwards would wipe it.
    store.resetTableData();
    store.resetFilters();
    if (filter == "search")
        store.setSearch(value.toString());
    else if (!filter.isEmpty())
        store.setFilter(filter, value);
    store.paginate();
    QStringList found;
    for (const SqlRow &row : store.data())
        found << row.text("name");
    QCOMPARE(found, names);
}

// The cashier may list and create but not edit, assign or delete. The first save has no id and
// passes; the same call with an id needs a right this user lacks.
void TestOfferStore::rightsAreChecked()
{
    ShellFixture fixture;
    fixture.signInCashier({"offers.list", "offers.create"});
    auto &store = fixture.session->store<OfferStore>();
    const qint64 id = store.save(OfferForm::fromValues(form({{"name", "Mine"}, {"value", 5}})));
    QCOMPARE(errorCode([&] {
                 store.save(OfferForm::fromValues(form({{"name", "Mine"}, {"value", 6}})), id);
             }),
             QString("FORBIDDEN"));
    QCOMPARE(errorCode([&] { store.syncOfferProducts(id, {}); }), QString("FORBIDDEN"));
    QCOMPARE(errorCode([&] { store.destroyOffer(id); }), QString("FORBIDDEN"));
    // The refused calls neither added a second offer nor removed the first.
    QCOMPARE(countOf("offers"), 1);
}

// The class with Q_OBJECT lives in this .cpp, so moc's output has to be included below or the
// program would not link.
QTEST_MAIN(TestOfferStore)
#include "tst_OfferStore.moc"
