/*
 * Checks the permission catalogue, the question whether the signed-in user holds a permission, and
 * the can() guard that keeps controls disabled. The guard is tested on real widgets and actions,
 * with a cashier holding only pos.use, so one control can be refused and another allowed. A
 * refusal must outlast later attempts to enable the control, which is why the tests keep calling
 * setEnabled(true) afterwards.
 */
#include "support/ShellFixture.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/CanGuard.h"
#include "app/rules/Formatting.h"
#include "app/shell/Permissions.h"
#include "support/WidgetTestCase.h"

#include <QAction>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <QSignalSpy>
#include <QtTest>

class TestPermissions : public WidgetTestCase
{
    Q_OBJECT
private slots:
    void catalogue();
    void hasPermission_data();
    void hasPermission();
    void canKeepsAControlDisabled();
    void canLeavesPermittedControlsAlone();
    void canOnActions();
};

void TestPermissions::catalogue()
{
    // The totals are fixed on purpose: adding or removing a permission means changing these
    // numbers too.
    QCOMPARE(Permissions::groups().size(), 60);
    int names = 0;
    for (const PermissionGroup &group : Permissions::groups())
        names += int(group.names.size());
    QCOMPARE(names, 183);
    // The flat list must have the same length as the groups added together, so a name missing from
    // either side is noticed.
    QCOMPARE(Permissions::all().size(), 183);
    QCOMPARE(Permissions::groups().first().key, QString("HOME"));
    QCOMPARE(Permissions::groups().last().names, QStringList{"reports.tables"});
    QVERIFY(Permissions::isKnown("offers.assign"));
    QVERIFY(Permissions::isKnown("shifts.details"));
    // The translator is shared by the process. The test ends on "ar", the language used when none
    // is chosen.
    Translator::instance().setLocale("en");
    QCOMPARE(Permissions::groupLabel("DAILY_SALES_REPORT"), QString("Daily Sales Report"));
    Translator::instance().setLocale("ar");
    QCOMPARE(Permissions::groupLabel("DAILY_SALES_REPORT"), QString("تقرير المبيعات اليومية"));
    // Every group has an Arabic label.
    for (const PermissionGroup &group : Permissions::groups())
        QVERIFY2(Translator::instance().contains("ar", titleCase(group.key)), qPrintable(group.key));
}

void TestPermissions::hasPermission_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("permission");
    QTest::addColumn<bool>("granted");
    QTest::newRow("admin, empty list") << "admin" << "users.delete" << true;
    // An empty name means that nothing is required, so it is granted even when signed out, unlike
    // home.view in the next row.
    QTest::newRow("empty name") << "" << "" << true;
    QTest::newRow("signed out") << "" << "home.view" << false;
    QTest::newRow("held") << "cashier" << "pos.use" << true;
    QTest::newRow("not held") << "cashier" << "users.list" << false;
    // Holding pos.use does not grant its prefix "pos"; names are matched whole.
    QTest::newRow("exact names only") << "cashier" << "pos" << false;
}

void TestPermissions::hasPermission()
{
    QFETCH(QString, user);
    QFETCH(QString, permission);
    QFETCH(bool, granted);
    ShellFixture fixture;
    if (user == "admin") {
        fixture.signInAdmin();
        // The admin's list is empty, yet users.delete is granted, so the right cannot come from
        // the list.
        QCOMPARE(fixture.session->auth().permissions(), QStringList());
    } else if (user == "cashier") {
        fixture.signInCashier({"pos.use"});
    }
    QCOMPARE(fixture.session->auth().hasPermission(permission), granted);
    // The leading :: is needed, because the test slot of the same name would otherwise hide the
    // free function.
    QCOMPARE(::hasPermission(permission), granted);
}

void TestPermissions::canKeepsAControlDisabled()
{
    ShellFixture fixture;
    fixture.signInCashier({"pos.use"});
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *remove = new QPushButton("Delete");
    // Adding the button to the form's layout makes it a child of the form, which then deletes it
    // and passes its own enabled state on to it.
    layout->addWidget(remove);
    QVERIFY(!can(remove, "products.delete"));
    QVERIFY(!remove->isEnabled());
    remove->setEnabled(true); // later code enables it
    QVERIFY(!remove->isEnabled());
    // Qt enables children again together with their parent, a route that does not go through the
    // button's own setEnabled, so the guard has to catch it separately.
    form.setEnabled(false);
    form.setEnabled(true); // the parent comes back
    QVERIFY(!remove->isEnabled());
    // Re-checking with a permitted name does not lift it either.
    QVERIFY(can(remove, "pos.use"));
    // The earlier refusal sticks to the control even though the last check was granted.
    remove->setEnabled(true);
    QVERIFY(!remove->isEnabled());
    QSignalSpy clicked(remove, &QPushButton::clicked);
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(clicked.size(), 0);
}

void TestPermissions::canLeavesPermittedControlsAlone()
{
    ShellFixture fixture;
    fixture.signInCashier({"pos.use"});
    QPushButton open("Open"), any("Any");
    QVERIFY(can(&open, "pos.use"));
    // An empty permission name guards nothing, so the button stays usable.
    QVERIFY(can(&any, ""));
    QVERIFY(open.isEnabled());
    QVERIFY(any.isEnabled());
    // A permitted control must still follow ordinary calls: switching it off and on again leaves
    // it enabled.
    open.setEnabled(false);
    open.setEnabled(true);
    QVERIFY(open.isEnabled());
}

void TestPermissions::canOnActions()
{
    ShellFixture fixture;
    fixture.signInCashier({"pos.use"});
    // QAction is not a widget and is told of changes differently, so the guard is checked on it
    // separately.
    QAction remove("Delete");
    QVERIFY(!can(&remove, "users.delete"));
    remove.setEnabled(true);
    QVERIFY(!remove.isEnabled());
    remove.trigger();
}

// The full application is needed here because the tests create widgets.
QTEST_MAIN(TestPermissions)
#include "tst_Permissions.moc"
