/*
 * Checks how MenuModel turns two yes/no questions, one about permission names and one about
 * settings gates, into the grouped menu, the bottom bar and the active mark. Small helpers build
 * those questions as lambdas, and the menu tree that comes back is flattened into "Group/Child"
 * strings so that one assertion can compare a whole menu. Each test passes in its own answers, so
 * no database, session or window is needed and the tests do not depend on their order.
 */
#include "app/shell/MenuModel.h"

#include <QSet>
#include <QtTest>

namespace {

// The set is captured by value, so the returned check stays valid after the names and the local
// set are gone.
MenuModel::Check grants(const QStringList &names)
{
    const QSet<QString> set(names.begin(), names.end());
    return [set](const QString &name) { return set.contains(name); };
}

MenuModel::Check all()
{
    return [](const QString &) { return true; };
}

// Turns off just the listed gates; a key that is not in the list counts as on.
MenuModel::Check gatesExcept(const QStringList &off)
{
    return [off](const QString &key) { return !off.contains(key); };
}

// A group's own label comes first and its children follow in menu order, so a comparison also
// checks the order. The size of the list counts groups as well as children.
QStringList labelsOf(const QList<MenuEntry> &items)
{
    QStringList labels;
    for (const MenuEntry &entry : items) {
        labels.append(entry.labelKey);
        for (const MenuEntry &child : entry.children)
            labels.append(entry.labelKey + QLatin1Char('/') + child.labelKey);
    }
    return labels;
}

} // namespace

class MenuModelTest : public QObject
{
    Q_OBJECT

private slots:
    void cashierSeesPosAlone()
    {
        const QList<MenuEntry> items = MenuModel::menuItems(grants({"pos.use"}), all(), QStringLiteral("pos.modern"));
        QCOMPARE(labelsOf(items), QStringList({"Sales Management", "Sales Management/POS"}));
        // The group keeps its place in the full list; the child is numbered among what remains.
        QCOMPARE(items.first().key, QStringLiteral("5"));
        QCOMPARE(items.first().children.first().key, QStringLiteral("5-0"));
        QVERIFY(items.first().children.first().active);
        QVERIFY(items.first().hasActiveChild());

        QStringList bottom;
        // The bottom bar takes no gate check, and the profile and menu.index routes appear
        // although only pos.use is granted.
        for (const MenuEntry &entry : MenuModel::bottomBarItems(grants({"pos.use"}), QStringLiteral("pos.modern")))
            bottom.append(entry.route);
        QCOMPARE(bottom, QStringList({"pos.modern", "profile", "menu.index"}));
    }

    void gatesHideEntries_data()
    {
        QTest::addColumn<QString>("gate");
        QTest::addColumn<QStringList>("hidden");
        QTest::newRow("tax") << "allow_tax" << QStringList{"Settings/Tax Rates", "Reports/VAT Report"};
        QTest::newRow("stock") << "allow_stock" << QStringList{"Reports/Current Stock Report", "Reports/Low Stock Report"};
        QTest::newRow("deferred") << "allow_payment_deferred"
                                  << QStringList{"Reports/Customer Due Report", "Reports/Supplier Due Report"};
        QTest::newRow("branches") << "allow_branches" << QStringList{"Settings/Branches"};
        QTest::newRow("representatives") << "allow_representatives"
                                         << QStringList{"User Management/Sales Representatives",
                                                        "Reports/Representatives Report"};
    }

    void gatesHideEntries()
    {
        QFETCH(QString, gate);
        QFETCH(QStringList, hidden);
        const QStringList on = labelsOf(MenuModel::menuItems(all(), all(), QString()));
        const QStringList off = labelsOf(MenuModel::menuItems(all(), gatesExcept({gate}), QString()));
        for (const QString &label : hidden) {
            QVERIFY2(on.contains(label), qPrintable(label));
            QVERIFY2(!off.contains(label), qPrintable(label));
        }
        // Proves that nothing else vanished: for "stock" two labels go and the total drops by
        // exactly two. A group that lost its last child would take its own label along and break
        // this count.
        QCOMPARE(off.size(), on.size() - hidden.size());
    }

    void administratorSeesEverythingWhoseGateHolds()
    {
        const QList<MenuEntry> items = MenuModel::menuItems(all(), all(), QStringLiteral("home"));
        QCOMPARE(items.size(), 9);
        int children = 0;
        for (const MenuEntry &entry : items)
            children += entry.children.size();
        // One term for each of the eight groups with children, 59 in sum; the ninth item is Home,
        // which has none. A new menu entry means raising the term of its group.
        QCOMPARE(children, 3 + 5 + 12 + 4 + 3 + 2 + 20 + 10);
        QVERIFY(items.first().active);
        QCOMPARE(items.first().route, QStringLiteral("home"));
    }

    void emptyGroupsAreDroppedAndHomeNeedsItsPermission()
    {
        const QList<MenuEntry> items = MenuModel::menuItems(grants({"home.view", "customers.list"}), all(), QString());
        QCOMPARE(labelsOf(items), QStringList({"Home", "Contact Management", "Contact Management/Customers"}));
        // Second in the filtered list, at index 1, yet keyed 2: the key does not shift when other
        // groups are hidden.
        QCOMPARE(items.at(1).key, QStringLiteral("2"));
        QVERIFY(MenuModel::menuItems({}, all(), QString()).isEmpty());
    }

    void activeRoute()
    {
        MenuEntry entry;
        entry.route = QStringLiteral("sales.index");
        QVERIFY(MenuModel::isActiveRoute(entry, QStringLiteral("sales.index")));
        QVERIFY(!MenuModel::isActiveRoute(entry, QStringLiteral("sales-returns.index")));
        // Both routes are empty, so a bare string comparison would call this entry active.
        QVERIFY(!MenuModel::isActiveRoute(MenuEntry{}, QString()));
    }

    void everyMenuRouteIsLabelled()
    {
        // The route is looked up on its own here, which keeps that lookup and the labels in the
        // menu from drifting apart.
        for (const MenuEntry &group : MenuModel::menuItems(all(), all(), QString()))
            for (const MenuEntry &child : group.children)
                QCOMPARE(MenuModel::labelKeyFor(child.route), child.labelKey);
    }
};

// Runs without an application object, so a test that needs widgets or an event loop does not
// belong here.
QTEST_APPLESS_MAIN(MenuModelTest)
#include "tst_MenuModel.moc"
