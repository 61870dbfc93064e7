/*
 * Exercises the session's branch store against a real database, checking the tables directly as
 * well as the store's own answers. Tests build a ShellFixture, sign a user in, and then reach the
 * store through the fixture's session. Rows the store would not create itself are written straight
 * through QueryBuilder, so a test can set up states such as a deactivated but assigned branch. The
 * hard-coded ids depend on a fresh fixture whose database already holds the main branch under id
 * 1.
 */
#include "support/ShellFixture.h"

#include "app/core/AppError.h"
#include "app/shell/BranchStore.h"
#include "app/shell/SettingStore.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// The table must have a branch_id column. Counting rows instead of checking existence lets the
// tests catch both lost and doubled rows.
qint64 rowsOf(const QString &table, qint64 branchId)
{
    return QueryBuilder::table(table).where("branch_id", branchId).count();
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot it
// is named after, which then runs once per row with a new fixture.
class TestBranchStore : public QObject
{
    Q_OBJECT
private slots:
    void mainBranchCannotBeDeleted();
    void branchInUseKeepsEveryRow_data();
    void branchInUseKeepsEveryRow();
    void unusedBranchGoesWithItsLinks();
    void activeBranchChoice_data();
    void activeBranchChoice();
    void cashierWithoutBranchesWorksInTheMain();
    void scopedBranchFollowsTheSwitch();
    void newBranchOffersEveryProduct();
    void branchesPage();
};

void TestBranchStore::mainBranchCannotBeDeleted()
{
    // Branch 1 comes with the fixture's database, so nothing is inserted before the delete is
    // tried.
    ShellFixture fixture;
    fixture.signInAdmin();
    try {
        fixture.session->branches().destroy(1);
        // QFAIL records the failure and returns, so getting past destroy without an exception
        // cannot slip through as a pass.
        QFAIL("deleted the main branch");
    } catch (const AppError &error) {
        QCOMPARE(error.code(), QString("BRANCH_DEFAULT"));
        QCOMPARE(error.message(), QString("The main branch cannot be deleted"));
    }
    // The refusal must also leave the row in place; an error thrown after the delete would pass
    // the checks above but fail here.
    QVERIFY(QueryBuilder::table("branches").where("id", 1).exists());
}

// Each row holds one kind of record that counts as use of a branch. The insert statement must have
// exactly one placeholder, because the test binds only the new branch's id to it.
void TestBranchStore::branchInUseKeepsEveryRow_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("insert");
    QTest::newRow("one scale") << "digital_scales"
                               << "INSERT INTO digital_scales (branch_id, name, prefix) VALUES (?, 'Scale', '20')";
    QTest::newRow("one expense") << "expenses" << "INSERT INTO expenses (branch_id, title, amount) VALUES (?, 'Rent', 10)";
    QTest::newRow("one kitchen printer")
        << "category_printers" << "INSERT INTO category_printers (branch_id, printer_name) VALUES (?, 'Kitchen')";
    QTest::newRow("one shift") << "shifts" << "INSERT INTO shifts (branch_id, start_time) VALUES (?, '2026-01-01 08:00:00')";
}

void TestBranchStore::branchInUseKeepsEveryRow()
{
    QFETCH(QString, table);
    QFETCH(QString, insert);
    ShellFixture fixture;
    fixture.signInAdmin();
    BranchStore &branches = fixture.session->branches();
    // The id is that of the new row, and the later inserts and counts are tied to it.
    const qint64 id = branches.createOrUpdate({"Second", "S2", "", "", true});
    const qint64 user = ShellFixture::addUser("cashier", "secret1", false);
    // A user link and a setting are added next to the record under test. They show that a refused
    // delete does not strip the branch's side tables before it notices the record that blocks it.
    QueryBuilder::table("branch_user").insert({{"branch_id", id}, {"user_id", user}});
    QueryBuilder::table("branch_settings").insert({{"branch_id", id}, {"key", "store_name"}, {"value", "Two"}});
    QueryBuilder::open()->execute(insert, {id});
    try {
        branches.destroy(id);
        QFAIL("deleted a branch in use");
    } catch (const AppError &error) {
        QCOMPARE(error.code(), QString("BRANCH_IN_USE"));
    }
    // All four counts are taken after the refusal. If the store removed links first and failed
    // later without undoing that, branch_user or branch_settings would show 0 here.
    QVERIFY(QueryBuilder::table("branches").where("id", id).exists());
    QCOMPARE(rowsOf("branch_user", id), qint64(1));
    QCOMPARE(rowsOf("branch_settings", id), qint64(1));
    QCOMPARE(rowsOf(table, id), qint64(1));
}

void TestBranchStore::unusedBranchGoesWithItsLinks()
{
    ShellFixture fixture;
    fixture.signInAdmin();
    BranchStore &branches = fixture.session->branches();
    // The product is offered in branch 1 before the second branch exists, so the offer counted for
    // the new branch can only have come from createOrUpdate.
    const qint64 product = QueryBuilder::table("products").insert({{"name", "Tea"}}).lastInsertId;
    QueryBuilder::table("product_branches").insert({{"product_id", product}, {"branch_id", 1}});
    const qint64 id = branches.createOrUpdate({"Second", "", "", "", true});
    QCOMPARE(rowsOf("product_branches", id), qint64(1));
    // Settings do not count as use: this row must go with the branch and must not block the
    // delete.
    QueryBuilder::table("branch_settings").insert({{"branch_id", id}, {"key", "phone"}, {"value", "1"}});
    // The assigned list already includes the new branch without a new sign-in, and it shrinks to 1
    // again after the delete. The store therefore has to refresh the list on both operations.
    QCOMPARE(branches.assigned().size(), 2);
    branches.destroy(id);
    QVERIFY(!QueryBuilder::table("branches").where("id", id).exists());
    QCOMPARE(rowsOf("product_branches", id), qint64(0));
    QCOMPARE(rowsOf("branch_settings", id), qint64(0));
    // The same product's offer in the main branch must survive, which proves that the clean-up is
    // limited to the deleted branch's id.
    QCOMPARE(rowsOf("product_branches", 1), qint64(1));
    QCOMPARE(branches.assigned().size(), 1);
}

// The rows give the order of preference: the stored branch, then the user's default, then the
// first assigned one. Stored 3 with default 2 gives B, so the device wins. Stored 4 is closed and
// stored 1 is not linked to the user, so both fall to default 3, again B. With nothing usable in
// either place the result is A.
void TestBranchStore::activeBranchChoice_data()
{
    QTest::addColumn<QString>("stored");  // activeBranchId on the device
    QTest::addColumn<QString>("defaultBranch");
    QTest::addColumn<QString>("expected"); // branch names: A (id 2), B (id 3), Closed (id 4)
    QTest::newRow("stored and assigned") << "3" << "2" << "B";
    QTest::newRow("stored but deactivated") << "4" << "3" << "B";
    QTest::newRow("stored but not assigned") << "1" << "3" << "B";
    QTest::newRow("nothing stored, no default") << "" << "" << "A";
    QTest::newRow("junk stored") << "x" << "" << "A";
}

void TestBranchStore::activeBranchChoice()
{
    QFETCH(QString, stored);
    QFETCH(QString, defaultBranch);
    QFETCH(QString, expected);
    ShellFixture fixture;
    // Insertion order matters: branch 1 exists already, so A, B and Closed get ids 2, 3 and 4, the
    // numbers the data rows use as text.
    const qint64 a = QueryBuilder::table("branches").insert({{"name", "A"}}).lastInsertId;
    const qint64 b = QueryBuilder::table("branches").insert({{"name", "B"}}).lastInsertId;
    const qint64 closed = QueryBuilder::table("branches").insert({{"name", "Closed"}, {"is_active", 0}}).lastInsertId;
    const qint64 user = ShellFixture::addUser("cashier", "secret1", false);
    // Closed is linked to the user as well, so only its is_active value of 0 can keep it off the
    // assigned list.
    for (qint64 id : {a, b, closed})
        QueryBuilder::table("branch_user").insert({{"branch_id", id}, {"user_id", user}});
    // The default and the stored id must be in place before the login below, since the active
    // branch is looked at straight after it.
    if (!defaultBranch.isEmpty())
        QueryBuilder::table("users").where("id", user).update({{"default_branch_id", defaultBranch.toLongLong()}});
    if (!stored.isEmpty())
        LocalStorage::shared().setItem(BranchStore::ActiveBranchIdKey, stored);
    fixture.session->auth().login("cashier", "secret1");
    BranchStore &branches = fixture.session->branches();
    // Three branches are linked but two are expected, because the deactivated one is left out.
    QCOMPARE(branches.assigned().size(), 2);
    QCOMPARE(branches.activeName(), expected);
    QVERIFY(branches.canSwitch());
    // The effective choice is written back to the device. With "x" stored, for example, the key
    // holds "2" afterwards, so a bad value does not linger.
    QCOMPARE(LocalStorage::shared().getItem(BranchStore::ActiveBranchIdKey), QString::number(branches.currentBranchId()));
}

void TestBranchStore::cashierWithoutBranchesWorksInTheMain()
{
    ShellFixture fixture;
    // A second branch exists but is not linked to the cashier, so the fallback must be branch 1
    // and not just whichever branch can be found.
    QueryBuilder::table("branches").insert({{"name", "Elsewhere"}});
    ShellFixture::addUser("cashier", "secret1", false);
    fixture.session->auth().login("cashier", "secret1");
    BranchStore &branches = fixture.session->branches();
    QVERIFY(branches.assigned().isEmpty());
    QCOMPARE(branches.currentBranchId(), qint64(1));
    // The free function has to agree with the store, because code without a store at hand asks it
    // instead.
    QCOMPARE(currentBranchId(), qint64(1));
    fixture.session->auth().logout();
    // Signing out clears the active id, yet currentBranchId still answers 1, so callers get a
    // usable branch even with nobody signed in.
    QVERIFY(!branches.activeId());
    QCOMPARE(branches.currentBranchId(), qint64(1));
}

void TestBranchStore::scopedBranchFollowsTheSwitch()
{
    ShellFixture fixture;
    fixture.signInAdmin();
    const qint64 second = QueryBuilder::table("branches").insert({{"name", "Second"}}).lastInsertId;
    BranchStore &branches = fixture.session->branches();
    // The spy is created after the sign-in, so the count of 1 covers the switch alone.
    QSignalSpy activeChanged(&branches, &BranchStore::activeChanged);
    branches.setActive(second);
    QCOMPARE(activeChanged.size(), 1);
    QCOMPARE(branches.currentBranchId(), second);
    // The scoped id stays empty while allow_branches is off, although a branch is active. Turning
    // the setting on is enough to make it return the active branch; no second switch is needed.
    QVERIFY(!branches.scopedBranchId());
    fixture.session->settings().set("allow_branches", true);
    QCOMPARE(branches.scopedBranchId(), std::optional<qint64>(second));
    // The choice is remembered as the user's default branch.
    QCOMPARE(QueryBuilder::table("users").first().first().toInt("default_branch_id"), second);
    // The signed-in user's copy in memory must change along with the table row, or the two would
    // disagree until the next login.
    QCOMPARE(fixture.session->auth().user().value("default_branch_id").toInt(), int(second));
}

void TestBranchStore::newBranchOffersEveryProduct()
{
    ShellFixture fixture;
    fixture.signInAdmin();
    QList<SqlRecord> products, offers;
    for (int i = 0; i < 1234; ++i)
        products.append({{"name", QString("P%1").arg(i)}});
    // Rows go in by slices of 200. For 1234 products that makes six full slices and a last one of
    // 34, as mid() stops at the end of the list.
    for (int start = 0; start < products.size(); start += 200)
        QueryBuilder::table("products").pulckInsert(products.mid(start, 200));
    // Product ids are read back from the table, so the offers do not depend on how the bulk insert
    // numbered them.
    const SqlRows ids = QueryBuilder::table("products").select({"id"}).get();
    for (const SqlRow &row : ids)
        offers.append({{"product_id", row.toInt("id")}, {"branch_id", 1}});
    for (int start = 0; start < offers.size(); start += 200)
        QueryBuilder::table("product_branches").pulckInsert(offers.mid(start, 200));
    // Creating the branch must give it an offer for each of the 1234 products, a number large
    // enough to show up a copy that stops after a first portion.
    const qint64 id = fixture.session->branches().createOrUpdate({"New", "", "", "", true});
    QCOMPARE(rowsOf("product_branches", id), qint64(1234));
    // Stocking again adds nothing twice.
    fixture.session->branches().stockExistingProducts(id, "2026-12-15 10:00:00");
    QCOMPARE(rowsOf("product_branches", id), qint64(1234));
}

void TestBranchStore::branchesPage()
{
    ShellFixture fixture;
    fixture.signInAdmin();
    BranchStore &branches = fixture.session->branches();
    branches.createOrUpdate({"Downtown", "DT", "", "", true});
    const qint64 mall = branches.createOrUpdate({"Mall", "ML", "", "0100", false});
    // Lower-case "dt" is found in the code "DT" and not in the name Downtown, so the search covers
    // the code column and ignores case.
    branches.list().search = "dt";
    branches.paginate();
    // A missing total becomes -1, so it fails the comparison instead of being read as a count.
    QCOMPARE(branches.list().total.value_or(-1), qint64(1));
    QCOMPARE(branches.list().data.first().text("name"), QString("Downtown"));
    // The search text has to be cleared first: Mall contains no "dt", and the filter on inactive
    // branches would find nothing.
    branches.resetFilters();
    branches.list().isActive = 0;
    branches.paginate();
    QCOMPARE(branches.list().data.size(), 1);
    QCOMPARE(branches.list().data.first().toInt("id"), mall);
    // Mall's own name counts as taken, unless the row with its id is excluded. Editing a branch
    // without renaming it depends on that second form.
    QVERIFY(!branches.isUnique("name", "Mall"));
    QVERIFY(branches.isUnique("name", "Mall", "id", mall));
    // An empty address is stored as NULL, while the code given as "ML" is kept.
    QVERIFY(QueryBuilder::table("branches").findById(mall).first().isNull("code") == false);
    QVERIFY(QueryBuilder::table("branches").findById(mall).first().isNull("address"));

    // Without the rights the store refuses, whatever the page shows.
    fixture.session->auth().logout();
    fixture.signInCashier({"pos.use"});
    // Listing, saving and deleting each check rights inside the store. The two queries after these
    // calls confirm that the refused ones changed nothing.
    QVERIFY_THROWS_EXCEPTION(AppError, branches.paginate());
    QVERIFY_THROWS_EXCEPTION(AppError, branches.createOrUpdate({"Sneaky", "", "", "", true}));
    QVERIFY_THROWS_EXCEPTION(AppError, branches.destroy(mall));
    QVERIFY(QueryBuilder::table("branches").findById(mall).size() == 1);
    QVERIFY(!QueryBuilder::table("branches").where("name", "Sneaky").exists());
}

// A core application is enough, since no widget is created. The moc include below is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestBranchStore)
#include "tst_BranchStore.moc"
