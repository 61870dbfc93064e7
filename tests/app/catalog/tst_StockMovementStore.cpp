/*
 * Drives StockMovementStore through a signed-in session and checks both what it stores in
 * stock_movements and what its list shows. The usual path is to create the fixture, sign in, seed
 * rows with CatalogFixture::move, take the store from the session, and call it. Search, filters
 * and page stay in the store between calls and show in data() and total() after the next
 * paginate(). A new entry can be read from data() straight after createOrUpdate. Stored values are
 * also read past the store with QueryBuilder, so that a figure that is only displayed does not
 * pass for a saved one.
 */
#include "CatalogFixture.h"

#include "app/catalog/ExpiryDates.h"
#include "app/catalog/StockMovementStore.h"
#include "app/core/AppError.h"
#include "app/core/Clock.h"

#include <QtTest>

namespace {

using Receipts = QList<QPair<double, double>>; // quantity, unit cost

// The quantity is a QVariant so that a test can hand in what a user might type, such as "ten".
// occurredAt stays unset, which leaves the time of a new entry to the clock.
StockMovementForm entry(qint64 product, const QString &type, QVariant quantity)
{
    StockMovementForm form;
    form.productId = product;
    form.type = type;
    form.quantity = std::move(quantity);
    form.reason = "count";
    form.reference = "REF-1";
    return form;
}

// Reads the table directly, so the cost is checked as stored and not as the store's list shows it.
double storedCost(qint64 id)
{
    return QueryBuilder::table("stock_movements").findById(id).first().toDouble("unit_cost");
}

} // namespace

class TestStockMovementStore : public QObject
{
    Q_OBJECT
private slots:
    void newEntryCost_data();
    void newEntryCost();
    void newEntryLandsFirstInTheActiveBranch();
    void editRecostsOnlyForProductOrDirection();
    void refusedEntriesWriteNothing_data();
    void refusedEntriesWriteNothing();
    void listFollowsBranchesSetting();
    void listSearchFiltersAndOrder();
    void pagesOfASearchAndTheirCount_data();
    void pagesOfASearchAndTheirCount();
    void countFollowsTheLedger();
    void countAfterEachFilterChange_data();
    void countAfterEachFilterChange();
    void expiryDatesOnlyForTrackedProducts();
    void expiryFromPackingDate_data();
    void expiryFromPackingDate();
    void documentRowsAreMarked();
};

// An "out" entry uses up receipts oldest first and stores their average cost; an "in" entry takes
// the cost of the oldest receipt still on hand. Without receipts both fall back to the product's
// cost price.
void TestStockMovementStore::newEntryCost_data()
{
    QTest::addColumn<QVariant>("costPrice");
    QTest::addColumn<Receipts>("receipts");
    QTest::addColumn<double>("sold");                          // out before the entry
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("expected");
    // 3 at 2 and 2 at 4 make 14, and 14 / 5 = 2.8.
    QTest::newRow("out across layers") << QVariant(1) << Receipts{{3, 2}, {10, 4}} << 0.0 << "out" << 5.0 << 2.8;
    // The 3 on hand cost 2 x 4 + 6 = 14. The 2 that are missing are costed at the newest receipt,
    // 2 x 6 = 12, so 26 / 5 = 5.2.
    QTest::newRow("out beyond stock at the newest cost")
        << QVariant(1) << Receipts{{2, 4}, {1, 6}} << 0.0 << "out" << 5.0 << 5.2;
    QTest::newRow("out with no receipt at the cost price") << QVariant(7.5) << Receipts{} << 0.0 << "out" << 2.0 << 7.5;
    QTest::newRow("in with no receipt at the cost price") << QVariant(3.25) << Receipts{} << 0.0 << "in" << 4.0 << 3.25;
    // The 6 already sold use up the 5 at 2 and one of the 5 at 3, so the oldest cost left is 3.
    QTest::newRow("in at the oldest cost on hand")
        << QVariant(1) << Receipts{{5, 2}, {5, 3}} << 6.0 << "in" << 1.0 << 3.0;
    // All 10 are sold, so no receipt is left on hand; the newest cost, 3, is used and not the cost
    // price of 1.
    QTest::newRow("in with nothing on hand at the newest cost")
        << QVariant(1) << Receipts{{5, 2}, {5, 3}} << 10.0 << "in" << 1.0 << 3.0;
    // 1 x 1 + 2 x 2 = 5, and 5 / 3 is stored as 1.6667.
    QTest::newRow("cost keeps 4 decimals") << QVariant(1) << Receipts{{1, 1}, {2, 2}} << 0.0 << "out" << 3.0 << 1.6667;
}

void TestStockMovementStore::newEntryCost()
{
    QFETCH(QVariant, costPrice);
    QFETCH(Receipts, receipts);
    QFETCH(double, sold);
    QFETCH(QString, type);
    QFETCH(double, quantity);
    QFETCH(double, expected);
    CatalogFixture fixture;
    fixture.signInAdmin();
    const qint64 product = CatalogFixture::addProduct("Tea", costPrice);
    for (const auto &[qty, cost] : receipts)
        CatalogFixture::move(product, "in", qty, cost);
    // The earlier sale is written at cost 0, and the expected costs show that only its quantity
    // matters.
    if (sold > 0)
        CatalogFixture::move(product, "out", sold, 0);

    auto &store = fixture.session->store<StockMovementStore>();
    store.createOrUpdate(entry(product, type, quantity));
    // The list must already hold the new entry at its top, without a call to paginate(), and its
    // cost must agree with the table.
    QCOMPARE(store.data().first().toDouble("unit_cost"), expected);
    QCOMPARE(storedCost(store.data().first().toInt("id")), expected);
}

void TestStockMovementStore::newEntryLandsFirstInTheActiveBranch()
{
    CatalogFixture fixture;
    fixture.signInAdmin();
    const qint64 second = CatalogFixture::addBranch("Second");
    const qint64 unit = CatalogFixture::addUnit("Kilogram", "kg");
    CatalogFixture::Product p;
    p.name = "Rice";
    p.sku = "R-1";
    p.unitId = unit;
    const qint64 rice = CatalogFixture::addProduct(p);
    CatalogFixture::move(rice, "in", 10, 2, second);
    // This test does not turn on the allow_branches setting, yet the new entry still has to be
    // costed in, and stored under, the active branch.
    fixture.session->branches().setActive(second, false);
    // The seconds are not 0, so a stamp cut to the minute would fail the checks below.
    const FakeClock clock(QDateTime(QDate(2026, 3, 4), QTime(9, 30, 15)));
    const ScopedClock useClock(clock);

    auto &store = fixture.session->store<StockMovementStore>();
    store.paginate();
    // The key is compared as a difference, because only the step matters: one saved entry raises
    // it by exactly 1.
    const int key = store.tableKey();
    store.createOrUpdate(entry(rice, "out", 4));
    QCOMPARE(store.tableKey(), key + 1);
    const SqlRow row = store.data().first();
    QCOMPARE(row.toInt("branch_id"), second);
    QCOMPARE(row.toDouble("unit_cost"), 2.0); // costed in the active branch
    QCOMPARE(row.text("occurred_at"), QString("2026-03-04 09:30:15"));
    QCOMPARE(row.text("created_at"), QString("2026-03-04 09:30:15"));
    QCOMPARE(row.text("product_name"), QString("Rice"));
    QCOMPARE(row.text("product_sku"), QString("R-1"));
    QCOMPARE(row.text("unit_short_name"), QString("kg"));
    QCOMPARE(row.text("unit_name"), QString("Kilogram"));
    QVERIFY(row.isNull("source_type"));
    QCOMPARE(store.findWithJoins(row.value("id")).text("reference"), QString("REF-1"));
}

void TestStockMovementStore::editRecostsOnlyForProductOrDirection()
{
    CatalogFixture fixture;
    fixture.signInAdmin();
    const qint64 tea = CatalogFixture::addProduct("Tea", 1);
    // Two layers with different costs, so that a recosting gives a figure other than the 2 the
    // entry starts with.
    CatalogFixture::move(tea, "in", 4, 2);
    CatalogFixture::move(tea, "in", 4, 5);
    const qint64 coffee = CatalogFixture::addProduct("Coffee", 9);
    auto &store = fixture.session->store<StockMovementStore>();
    store.createOrUpdate(entry(tea, "in", 3)); // at the oldest cost on hand: 2
    SqlRow saved = store.data().first();
    const qint64 id = saved.toInt("id");
    QCOMPARE(saved.toDouble("unit_cost"), 2.0);

    // The quantity doubles from 3 to 6 while product and direction stay as they were. Under the
    // oldest-first rule that must not touch the stored cost, or a mere recount would change the
    // value of past stock.
    StockMovementForm form = entry(tea, "in", 6);
    form.occurredAt = saved.text("occurred_at");
    form.notes = "recounted";
    // Passing the loaded row as second argument makes this an edit; without it createOrUpdate adds
    // a new row. The row is loaded again before each later edit so that it matches what is stored.
    store.createOrUpdate(form, saved);
    QCOMPARE(storedCost(id), 2.0); // quantity and texts only: cost kept
    QCOMPARE(store.findWithJoins(id).text("notes"), QString("recounted"));

    // In -> out: recosted over the ledger as it stands, this row included (4@2, 4@5, 6@2).
    saved = store.findWithJoins(id);
    form.type = "out";
    form.quantity = 5;
    store.createOrUpdate(form, saved);
    // 5 out take 4 at 2 and 1 at 5, so 13 / 5 = 2.6.
    QCOMPARE(storedCost(id), round((4 * 2 + 1 * 5) / 5.0 * 10000) / 10000);
    QCOMPARE(store.findWithJoins(id).text("occurred_at"), saved.text("occurred_at"));

    // Another product: recosted for it (no receipts: its cost price).
    saved = store.findWithJoins(id);
    // Coffee was never received, so the direction stays "out" and the cost becomes its cost price,
    // 9.
    form.productId = coffee;
    store.createOrUpdate(form, saved);
    QCOMPARE(storedCost(id), 9.0);
    // Changing the product must leave the row in the branch it was written in.
    QCOMPARE(store.findWithJoins(id).toInt("branch_id"), qint64(1));
}

// The product column is null in most rows because the id of the test's product exists only once
// the test body has created it; 0 stands for no product chosen.
void TestStockMovementStore::refusedEntriesWriteNothing_data()
{
    QTest::addColumn<QVariant>("product"); // null: the fixture's product
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("quantity");
    QTest::addColumn<QStringList>("permissions"); // empty: administrator
    QTest::addColumn<QString>("code");
    QTest::newRow("quantity 0") << QVariant() << "in" << QVariant(0) << QStringList{} << "VALIDATION";
    QTest::newRow("negative quantity") << QVariant() << "out" << QVariant(-3) << QStringList{} << "VALIDATION";
    QTest::newRow("quantity not a number") << QVariant() << "in" << QVariant("ten") << QStringList{} << "VALIDATION";
    QTest::newRow("no product") << QVariant(0) << "in" << QVariant(1) << QStringList{} << "VALIDATION";
    QTest::newRow("unknown type") << QVariant() << "sideways" << QVariant(1) << QStringList{} << "VALIDATION";
    // Type, quantity and product are all valid here, so only the missing right can refuse the
    // entry. The right to edit does not include the right to create.
    QTest::newRow("no right to create")
        << QVariant() << "in" << QVariant(1) << QStringList{"stock_movements.list", "stock_movements.edit"} << "FORBIDDEN";
}

void TestStockMovementStore::refusedEntriesWriteNothing()
{
    QFETCH(QVariant, product);
    QFETCH(QString, type);
    QFETCH(QVariant, quantity);
    QFETCH(QStringList, permissions);
    QFETCH(QString, code);
    CatalogFixture fixture;
    if (permissions.isEmpty())
        fixture.signInAdmin();
    else
        fixture.signInCashier(permissions);
    const qint64 tea = CatalogFixture::addProduct("Tea", 1);
    auto &store = fixture.session->store<StockMovementStore>();
    try {
        store.createOrUpdate(entry(product.isNull() ? tea : product.toLongLong(), type, quantity));
        QFAIL("the entry was accepted");
    } catch (const AppError &error) {
        QCOMPARE(error.code(), code);
    }
    // The test seeds no movements, so any row found here came from the refused entry.
    QCOMPARE(QueryBuilder::table("stock_movements").count(), qint64(0));
    // The list is checked too: a refused entry must not have been put into it before the refusal.
    QVERIFY(store.data().isEmpty());
}

void TestStockMovementStore::listFollowsBranchesSetting()
{
    CatalogFixture fixture;
    fixture.signInAdmin();
    const qint64 second = CatalogFixture::addBranch("Second");
    const qint64 tea = CatalogFixture::addProduct("Tea");
    // Quantities 1 and 2 tell the branches apart when the list is read below.
    CatalogFixture::move(tea, "in", 1, 0, 1);
    CatalogFixture::move(tea, "in", 2, 0, second);
    auto &store = fixture.session->store<StockMovementStore>();
    store.paginate();
    QCOMPARE(store.total(), qint64(2));
    // The same store is kept throughout, so the setting and the active branch have to take effect
    // at the next paginate(): the total goes from both branches' 2 rows to the active branch's 1.
    fixture.setAllowBranches(true);
    store.paginate();
    QCOMPARE(store.total(), qint64(1));
    QCOMPARE(store.data().first().toDouble("quantity"), 1.0);
    fixture.session->branches().setActive(second, false);
    store.paginate();
    QCOMPARE(store.data().first().toDouble("quantity"), 2.0);
}

void TestStockMovementStore::listSearchFiltersAndOrder()
{
    CatalogFixture fixture;
    fixture.signInAdmin();
    CatalogFixture::Product p;
    p.name = "Green tea";
    p.barcode = "622000";
    const qint64 tea = CatalogFixture::addProduct(p);
    const qint64 salt = CatalogFixture::addProduct("Salt");
    // Written first but dated last, so an order by id alone would fail. The two salt rows share
    // one time, and there the higher id has to come first.
    const qint64 late = CatalogFixture::move(tea, "in", 1, 0, 1, "2026-05-02 10:00:00");
    const qint64 sameTimeLow = CatalogFixture::move(salt, "out", 2, 0, 1, "2026-05-01 10:00:00");
    const qint64 sameTimeHigh = CatalogFixture::move(salt, "in", 3, 0, 1, "2026-05-01 10:00:00");
    const qint64 early = CatalogFixture::move(tea, "out", 4, 0, 1, "2026-04-01 10:00:00");
    // Only this row gets a reason and a reference, so the searches for them can find nothing else.
    QueryBuilder::table("stock_movements").where("id", early).update({{"reason", "damaged"}, {"reference", "R-100%"}});

    auto &store = fixture.session->store<StockMovementStore>();
    // Loads the list anew on each call, so every check sees the search and filters set just before
    // it.
    auto ids = [&] {
        store.paginate();
        QList<qint64> result;
        for (const SqlRow &row : store.data())
            result.append(row.toInt("id"));
        return result;
    };
    QCOMPARE(ids(), (QList<qint64>{late, sameTimeHigh, sameTimeLow, early}));
    // The product's name matches here and its barcode in the next search; neither text is stored
    // in the movement itself.
    store.setSearch("tea");
    QCOMPARE(ids(), (QList<qint64>{late, early}));
    store.setSearch("622");
    QCOMPARE(ids(), (QList<qint64>{late, early}));
    // Stored in lower case and searched in capitals: the search ignores case.
    store.setSearch("DAMAGED");
    QCOMPARE(ids(), (QList<qint64>{early}));
    store.setSearch("R-100");
    QCOMPARE(ids(), (QList<qint64>{early}));
    // The search is cleared first, otherwise it would narrow the filter results that follow.
    store.setSearch({});
    store.setFilter("product_id", salt);
    QCOMPARE(ids(), (QList<qint64>{sameTimeHigh, sameTimeLow}));
    // Filters add up: product_id is still set, so only the outgoing salt row is left, without the
    // outgoing tea row.
    store.setFilter("type", "out");
    QCOMPARE(ids(), (QList<qint64>{sameTimeLow}));
    store.resetFilters();
    // A range with a single date means that one day, so the row of 2 May stays out.
    store.setFilter("date_range", QVariantList{QDate(2026, 5, 1)});
    QCOMPARE(ids(), (QList<qint64>{sameTimeHigh, sameTimeLow}));
}

// With 2 rows per page, "tea" matches movements 4, 3 and 0: page 1 holds {4, 3}, page 2 holds {0},
// and page 3 is empty while the total stays 3. Movements 3 and 4 share a time, so 4 comes first by
// its higher id.
void TestStockMovementStore::pagesOfASearchAndTheirCount_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<qint64>("page");
    QTest::addColumn<QList<int>>("expected"); // indexes into the movements, newest first
    QTest::addColumn<qint64>("total");
    QTest::newRow("by product, first page") << "tea" << qint64(1) << QList<int>{4, 3} << qint64(3);
    QTest::newRow("by product, last page") << "tea" << qint64(2) << QList<int>{0} << qint64(3);
    QTest::newRow("by reference or product") << "R-7" << qint64(1) << QList<int>{2} << qint64(1);
    QTest::newRow("beyond the last page") << "tea" << qint64(3) << QList<int>{} << qint64(3);
    QTest::newRow("nothing") << "coffee" << qint64(1) << QList<int>{} << qint64(0);
}

void TestStockMovementStore::pagesOfASearchAndTheirCount()
{
    QFETCH(QString, search);
    QFETCH(qint64, page);
    QFETCH(QList<int>, expected);
    QFETCH(qint64, total);
    CatalogFixture fixture;
    fixture.signInAdmin();
    const qint64 tea = CatalogFixture::addProduct("Green tea");
    const qint64 salt = CatalogFixture::addProduct("Salt");
    const QList<qint64> moves{CatalogFixture::move(tea, "in", 1, 0, 1, "2026-05-01 10:00:00"),
                              CatalogFixture::move(salt, "in", 1, 0, 1, "2026-05-02 10:00:00"),
                              CatalogFixture::move(salt, "out", 1, 0, 1, "2026-05-03 10:00:00"),
                              CatalogFixture::move(tea, "out", 1, 0, 1, "2026-05-04 10:00:00"),
                              CatalogFixture::move(tea, "in", 1, 0, 1, "2026-05-04 10:00:00")};
    QueryBuilder::table("stock_movements").where("id", moves.at(2)).update({{"reference", "R-7"}});
    auto &store = fixture.session->store<StockMovementStore>();
    store.setPerPage(2);
    store.setPage(page);
    // Set after the page on purpose: the rows that ask for page 2 or 3 rely on setSearch leaving
    // the page number alone.
    store.setSearch(search);
    store.paginate();
    QList<qint64> ids, wanted;
    for (const SqlRow &row : store.data()) {
        ids.append(row.toInt("id"));
        QCOMPARE(row.text("product_name").isEmpty(), false); // the joins come with the rows
    }
    // Real ids are known only once the movements exist, so the expected indexes are turned into
    // ids here.
    for (int index : expected)
        wanted.append(moves.at(index));
    QCOMPARE(ids, wanted);
    QCOMPARE(store.total(), total);
}

// Turning pages keeps the filters, yet the count follows rows written since by anyone, and
// the list's own deletes and edits.
void TestStockMovementStore::countFollowsTheLedger()
{
    CatalogFixture fixture;
    fixture.signInAdmin();
    const qint64 tea = CatalogFixture::addProduct("Tea");
    CatalogFixture::move(tea, "in", 1, 0, 1);
    const qint64 second = CatalogFixture::move(tea, "in", 2, 0, 1);
    auto &store = fixture.session->store<StockMovementStore>();
    store.setFilter("type", "in");
    store.paginate();
    QCOMPARE(store.total(), qint64(2));
    CatalogFixture::move(tea, "in", 3, 0, 1); // another screen's write
    // Nothing but the page changes in the store, so a count kept from the first paginate() would
    // still say 2.
    store.setPage(2);
    store.paginate();
    QCOMPARE(store.total(), qint64(3));
    store.destroy(second);
    store.setPage(1);
    store.paginate();
    QCOMPARE(store.total(), qint64(2));
    // The edit turns an "in" row into "out" while the list is filtered by "in", so the row leaves
    // the filter and the count drops from 2 to 1.
    const SqlRow first = store.data().first();
    StockMovementForm form;
    form.productId = tea;
    form.type = "out";
    form.quantity = first.toDouble("quantity");
    form.occurredAt = first.text("occurred_at");
    store.createOrUpdate(form, first);
    store.paginate();
    QCOMPARE(store.total(), qint64(1));
}

// The list turned from filter to filter, back and forth, its ledger written between: each
// first page shows the count of exactly the movements its branch and filters pick, however
// it was reached (a count kept from before, or one worked out from the other direction's).
void TestStockMovementStore::countAfterEachFilterChange_data()
{
    QTest::addColumn<bool>("branches");
    QTest::newRow("every branch") << false;
    QTest::newRow("the active branch") << true;
}

void TestStockMovementStore::countAfterEachFilterChange()
{
    QFETCH(bool, branches);
    CatalogFixture fixture;
    fixture.signInAdmin();
    fixture.session->settings().set("allow_branches", branches);
    // The movements below name this branch by id 2, the next id after the fixture's own branch.
    QueryBuilder::table("branches").insert({{"name", "Airport"}, {"code", "AIR"}});
    const qint64 tea = CatalogFixture::addProduct("Tea");
    const qint64 rice = CatalogFixture::addProduct("Rice");
    int day = 0;
    // Each call dates its row one day later and starts again after 20 days, so all rows fall on 1
    // to 20 March and the range filter always has rows both inside and outside it.
    const auto write = [&](qint64 product, const char *type, qint64 branch) {
        return CatalogFixture::move(product, type, 1, 0, branch,
                                    QDate(2026, 3, 1).addDays(day++ % 20).toString("yyyy-MM-dd") + " 10:00:00");
    };
    // i = 0, 4 and 8 are "in", the other six "out"; even i go to branch 1, odd ones to branch 2.
    // All branches together start with 3 in and 6 out, branch 1 alone with 3 in and 2 out.
    for (int i = 0; i < 9; ++i)
        write(i % 3 ? tea : rice, i % 4 ? "out" : "in", 1 + i % 2);
    auto &store = fixture.session->store<StockMovementStore>();
    const QVariantList march = {QDate(2026, 3, 5), QDate(2026, 3, 12)};
    struct State
    {
        QVariant type, product, range;
    };
    const QVariant none;
    // The order matters. The unfiltered state and plain "out" come back after other states, which
    // tests a kept count, and neighbours such as "out" and "in" for tea differ only in direction,
    // which tests a count worked out from the other one.
    const QList<State> states = {{none, none, none},   {"out", none, none}, {"in", none, none},  {none, none, none},
                                 {"out", tea, none},   {"in", tea, none},   {"out", none, none}, {"out", none, march},
                                 {"in", none, march},  {none, none, march}, {"in", none, none},  {none, none, none},
                                 {"out", none, none}};
    // The second round meets the same filters with more rows in the table, so a count remembered
    // from the first round would be wrong.
    for (int round = 0; round < 2; ++round) {
        for (qsizetype i = 0; i < states.size(); ++i) {
            const State &state = states[i];
            store.setFilter("type", state.type);
            store.setFilter("product_id", state.product);
            store.setFilter("date_range", state.range);
            store.setPage(1);
            store.paginate();
            // The reference count is built from plain conditions on the table and shares nothing
            // with the way the store counts.
            QueryBuilder expected = QueryBuilder::table("stock_movements");
            if (branches)
                expected.where("branch_id", 1);
            if (!state.type.isNull())
                expected.where("type", state.type);
            if (!state.product.isNull())
                expected.where("product_id", state.product);
            // Both ends belong to the range, the last day up to its final second.
            if (!state.range.isNull())
                expected.where("occurred_at", ">=", "2026-03-05 00:00:00").where("occurred_at", "<=", "2026-03-12 23:59:59");
            // total() may hold no value; it then differs from every count, and the message shows
            // -1.
            QVERIFY2(store.total() == expected.count(), qPrintable(QStringLiteral("round %1, state %2: %3 shown, %4 stored")
                                                                      .arg(round).arg(i).arg(store.total().value_or(-1))
                                                                      .arg(expected.count())));
            // Another screen's writes between some of the changes.
            if (i % 4 == 1)
                write(i % 2 ? tea : rice, i % 3 ? "in" : "out", 1);
        }
    }
}

// Dates are stored only when both the product's allow_expiry flag and the shop's setting are on;
// the test turns off one and then the other. Dates that may not be stored are dropped without
// refusing the entry.
void TestStockMovementStore::expiryDatesOnlyForTrackedProducts()
{
    CatalogFixture fixture;
    fixture.signInAdmin();
    const qint64 plain = CatalogFixture::addProduct("Salt");
    const qint64 milk = CatalogFixture::addProduct("Milk");
    QueryBuilder::table("products").where("id", milk).update({{"allow_expiry", 1}});
    auto &store = fixture.session->store<StockMovementStore>();
    StockMovementForm form = entry(plain, "in", 1);
    form.packingDate = "2026-01-01";
    form.expiryDate = "2026-02-01";

    // Turned on first, so that the missing dates of the salt entry can only be due to the product.
    fixture.session->settings().set("allow_expiry", true);
    store.createOrUpdate(form);
    QVERIFY(store.data().first().isNull("packing_date"));
    QVERIFY(store.data().first().isNull("expiry_date"));
    // No saved row is passed with the form, so each call adds a new entry, which then stands first
    // in the list.
    form.productId = milk;
    store.createOrUpdate(form);
    QCOMPARE(store.data().first().text("expiry_date"), QString("2026-02-01"));
    // The shop stops tracking expiry: no dates are stored any more.
    fixture.session->settings().set("allow_expiry", false);
    store.createOrUpdate(form);
    QVERIFY(store.data().first().isNull("packing_date"));
}

void TestStockMovementStore::expiryFromPackingDate_data()
{
    QTest::addColumn<QDate>("packing");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("expected");
    // February has no 31st, so the date is held at the last day of the month instead of running
    // into March.
    QTest::newRow("months") << QDate(2026, 1, 31) << QVariant(1) << "months" << "2026-02-28";
    QTest::newRow("missing type is months") << QDate(2026, 1, 15) << QVariant(2) << "" << "2026-03-15";
    QTest::newRow("days") << QDate(2026, 12, 30) << QVariant(3) << "days" << "2027-01-02";
    // The shelf life may arrive as text, and 29 February becomes the 28th in a year that is not a
    // leap year.
    QTest::newRow("years") << QDate(2024, 2, 29) << QVariant("1") << "years" << "2025-02-28";
    // No shelf life, an empty one and a missing packing date all give an empty text, not an
    // invalid date.
    QTest::newRow("no shelf life") << QDate(2026, 1, 1) << QVariant(0) << "months" << "";
    QTest::newRow("empty shelf life") << QDate(2026, 1, 1) << QVariant() << "days" << "";
    QTest::newRow("no packing date") << QDate() << QVariant(5) << "days" << "";
}

// Needs no fixture, since expiryFrom works from its three arguments alone.
void TestStockMovementStore::expiryFromPackingDate()
{
    QFETCH(QDate, packing);
    QFETCH(QVariant, value);
    QFETCH(QString, type);
    QFETCH(QString, expected);
    QCOMPARE(ExpiryDates::expiryFrom(packing, value, type), expected);
}

void TestStockMovementStore::documentRowsAreMarked()
{
    CatalogFixture fixture;
    fixture.signInAdmin();
    const qint64 tea = CatalogFixture::addProduct("Tea");
    const qint64 manual = CatalogFixture::move(tea, "in", 1);
    const qint64 sold = CatalogFixture::move(tea, "out", 1);
    // move leaves the source empty, so the row is turned into a document's row here; that is the
    // only difference writtenByDocument has to go by.
    QueryBuilder::table("stock_movements").where("id", sold).update({{"source_type", "sale"}, {"source_id", 5}});
    auto &store = fixture.session->store<StockMovementStore>();
    QVERIFY(!StockMovementStore::writtenByDocument(store.findWithJoins(manual)));
    QVERIFY(StockMovementStore::writtenByDocument(store.findWithJoins(sold)));
    // Any row may still be deleted by a user with the right.
    store.paginate();
    store.destroy(sold);
    QVERIFY(!QueryBuilder::table("stock_movements").where("id", sold).exists());
}

// Runs on a QCoreApplication, so no display is needed. The test class is declared in a .cpp file,
// which is why its moc output is included at the end.
QTEST_GUILESS_MAIN(TestStockMovementStore)
#include "tst_StockMovementStore.moc"
