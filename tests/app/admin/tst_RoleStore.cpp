/*
 * Checks that ticking boxes yields the right set of permission names, and that saving a set for a
 * role replaces the old one as a whole or not at all. The matrix tests work in memory on the
 * groups that Permissions lists. The store tests each open a fixture, sign a user in, create a
 * role and read its permissions back through the store. Failures are provoked by bad names, by
 * missing rights and by a database trigger.
 */
#include "support/ShellFixture.h"

#include "app/admin/PermissionMatrix.h"
#include "app/admin/RoleStore.h"
#include "app/core/AppError.h"

#include <QtTest>

namespace {

const PermissionGroup &groupOf(const QString &key)
{
    for (const PermissionGroup &group : Permissions::groups()) {
        if (group.key == key)
            return group;
    }
    // An unknown key is a mistake in the test itself, so the run is aborted; that is also why no
    // value is returned here.
    qFatal("no group %s", qPrintable(key));
}

qint64 permissionRows()
{
    // Counts the permission names themselves, not the links that tie them to roles.
    return QueryBuilder::table("permissions").count();
}

} // namespace

// The permission matrix's ticks and search, and the role store's replacement of a role's
// permissions on a real database.
class TestRoleStore : public QObject
{
    Q_OBJECT

private slots:
    void groupBoxGrantsMembersWithoutCells_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("member");
        QTest::newRow("Pos grants pos.use") << "POS" << "pos.use";
        QTest::newRow("Offers grants offers.assign") << "OFFERS" << "offers.assign";
    }

    void groupBoxGrantsMembersWithoutCells()
    {
        QFETCH(QString, group);
        QFETCH(QString, member);
        PermissionMatrix matrix;
        const PermissionGroup &chosen = groupOf(group);
        // Proves first that no cell of the group stands for this member. Without that the test
        // could pass although the group box granted nothing extra.
        for (int kind = 0; kind < PermissionMatrix::KindCount; ++kind)
            QVERIFY(PermissionMatrix::cellName(chosen, PermissionMatrix::Kind(kind)) != member);
        matrix.setGroup(chosen, true);
        QVERIFY(matrix.isChosen(member));
        QCOMPARE(matrix.groupTick(chosen), PermissionMatrix::Tick::All);
        matrix.setChosen(chosen.names.first(), false);
        // Taking one name out of a group that has no other leaves nothing chosen, hence None; a
        // larger group is left partly chosen.
        QCOMPARE(matrix.groupTick(chosen), chosen.names.size() == 1 ? PermissionMatrix::Tick::None : PermissionMatrix::Tick::Some);
        matrix.setGroup(chosen, false);
        QVERIFY(matrix.chosen().isEmpty());
    }

    void headBoxCoversOnlyTheSearchedGroups()
    {
        PermissionMatrix matrix({"users.list"});
        // The search ignores the blanks around the word and its case.
        matrix.setSearch("  REPORT ");
        QCOMPARE(matrix.shownGroups().size(), 20);
        // users.list is chosen but not shown by this search, so it must not count towards the head
        // box.
        QCOMPARE(matrix.headTick(), PermissionMatrix::Tick::None);
        matrix.toggleHead();
        QCOMPARE(matrix.headTick(), PermissionMatrix::Tick::All);
        // The 21 names are users.list, chosen before, and 20 added by the head box.
        QCOMPARE(matrix.chosen().size(), 21);
        QVERIFY(matrix.isChosen("users.list"));
        matrix.toggleHead();
        // The second toggle takes back what is shown and leaves the hidden choice alone.
        QCOMPARE(matrix.chosen(), QStringList{"users.list"});
        matrix.setSearch("no such thing");
        QVERIFY(matrix.shownGroups().isEmpty());
    }

    void savingTwiceAddsNoSecondPermissionRow()
    {
        ShellFixture fixture;
        fixture.signInAdmin();
        RoleStore store(*fixture.session);
        const qint64 role = store.createOrUpdate({{"name", "Cashier"}});
        // The repeated pos.use must not become a second link or a second permission row.
        store.syncPermissions(role, {"pos.use", "sales.list", "pos.use"});
        // Counted after the first save, which may add rows for names the table lacks; saving the
        // same names again must add none.
        const qint64 rows = permissionRows();
        store.syncPermissions(role, {"pos.use", "sales.list"});
        QCOMPARE(permissionRows(), rows);
        QCOMPARE(store.permissionsOf(role), (QStringList{"pos.use", "sales.list"}));
        store.syncPermissions(role, {"sales.list"});
        QCOMPARE(store.permissionsOf(role), QStringList{"sales.list"});
        QCOMPARE(permissionRows(), rows);   // the table never shrinks
    }

    void failedSyncKeepsTheOldPermissions_data()
    {
        QTest::addColumn<QStringList>("names");
        // An empty code stands for an error that is no AppError, as the database raises one when
        // the trigger refuses.
        QTest::addColumn<QString>("code");
        QTest::newRow("empty list") << QStringList{} << "EMPTY_PERMISSIONS";
        // One unknown name spoils the whole list, although pos.use beside it is valid.
        QTest::newRow("unknown name") << QStringList{"pos.use", "root.everything"} << "UNKNOWN_PERMISSION";
        QTest::newRow("insert refused") << QStringList{"pos.use", "users.list"} << "";
    }

    void failedSyncKeepsTheOldPermissions()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, code);
        ShellFixture fixture;
        fixture.signInAdmin();
        RoleStore store(*fixture.session);
        const qint64 role = store.createOrUpdate({{"name", "Cashier"}});
        // Saved before the trigger exists, so the role starts with a known set that each failure
        // must leave in place.
        store.syncPermissions(role, {"sales.list", "sales.view"});
        // The new links fail after the old ones were deleted in the same transaction.
        QueryBuilder::open()->execute(TestDataDir::triggerSql("CREATE TRIGGER refuse BEFORE INSERT ON role_has_permissions "
                                      "WHEN NEW.permission_id = (SELECT id FROM permissions WHERE name = 'users.list') "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
                                      {});
        // Without the failure just below, a sync that wrongly succeeds would skip both handlers
        // and show up later, if at all. AppError is caught first, as the general handler would
        // otherwise take it.
        try {
            store.syncPermissions(role, names);
            QFAIL("sync succeeded");
        } catch (const AppError &error) {
            QCOMPARE(error.code(), code);
        } catch (const std::exception &) {
            QVERIFY(code.isEmpty());
        }
        QCOMPARE(store.permissionsOf(role), (QStringList{"sales.list", "sales.view"}));
    }

    void rightsAreCheckedByTheStore()
    {
        ShellFixture fixture;
        // May list and create roles but not edit or delete them. The list right is needed for the
        // read at the end.
        fixture.signInCashier({"roles.list", "roles.create"});
        RoleStore store(*fixture.session);
        const qint64 role = store.createOrUpdate({{"name", "Waiter"}});
        QVERIFY_THROWS_EXCEPTION(AppError, store.syncPermissions(role, {"pos.use"}));
        QVERIFY_THROWS_EXCEPTION(AppError, store.destroy(role));
        // The same method that created the role is refused once it gets an id, since it then
        // edits.
        QVERIFY_THROWS_EXCEPTION(AppError, store.createOrUpdate({{"name", "Renamed"}}, role));
        QVERIFY(store.permissionsOf(role).isEmpty());
    }

    void deletingARoleLeavesItsAccountsWithout()
    {
        ShellFixture fixture;
        fixture.signInAdmin();
        RoleStore store(*fixture.session);
        const qint64 role = store.createOrUpdate({{"name", "Cashier"}});
        store.syncPermissions(role, {"pos.use"});
        const qint64 user = ShellFixture::addUser("clerk", "secret1", false, role);
        store.destroy(role);
        // The account survives its role and is left with a null role_id.
        QVERIFY(QueryBuilder::table("users").where("id", user).first().first().isNull("role_id"));
        QCOMPARE(QueryBuilder::table("role_has_permissions").where("role_id", role).count(), qint64(0));
    }
};

QTEST_GUILESS_MAIN(TestRoleStore)
#include "tst_RoleStore.moc"
