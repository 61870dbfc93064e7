/*
 * Opens the contact pages by their routes and checks what a user finds there: the columns, the row
 * menu, which entries a role may use, and how names and tags are shown. Contacts are inserted
 * directly and the page is then awaited, along with its store's total, since rows load after the
 * route is pushed. Deleting is tested on ContactListStore itself, with no page open. The last test
 * saves pictures of filled lists in Arabic and English.
 */
#include "app/contacts/ContactListStore.h"
#include "app/contacts/ContactPageKind.h"
#include "app/contacts/ui/ContactsPage.h"
#include "app/contacts/ui/ContactsRoutes.h"
#include "app/data/QueryBuilder.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/DataTableModel.h"
#include "app/shell/ui/layout/PlaceholderPage.h"
#include "support/ScreenFixture.h"
#include "support/Screenshots.h"
#include "support/WidgetTestCase.h"

#include <QAction>
#include <QMenu>
#include <QtTest>

namespace {

// Adds a contact from a few defaults. Values in extra replace a default of the same name, so
// {"is_active", 0} gives an inactive contact and a null mobile stays null. The number is static
// and keeps rising across tests.
qint64 addContact(const QString &type, const QString &name, const QVariantMap &extra = {})
{
    static int number = 0;
    QVariantMap values{{"type", type}, {"name", name}, {"contact_number", ++number}, {"is_active", 1}};
    values.insert(extra);
    SqlRecord record;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        record.append({it.key(), it.value()});
    return QueryBuilder::table("contacts").insert(record).lastInsertId;
}

// The row menu as plain texts, in order, with " (off)" after a disabled entry, so that one list
// comparison covers the entries, their order and their state.
QStringList menuLabels(DataTable *table, int row)
{
    QStringList labels;
    for (QAction *action : table->actionMenu(row)->actions())
        labels << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
    return labels;
}

} // namespace

// The five contact pages: one page class, each type's columns, row menu and rights.
class TestContactsPages : public WidgetTestCase
{
    Q_OBJECT

private slots:
    void eachTypeHasItsColumnsAndMenu_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("menu");
        // The columns shared by the five types come last; marketers and partners have a commission
        // column before them.
        const QStringList tail{"Balance", "Is Active", "Updated At", "Created At"};
        QTest::newRow("customers") << "customers.index"
                                   << (QStringList{"Customer", "Customer Number", "Mobile"} + tail)
                                   << QStringList{"Show Record", "Edit Record", "Receive Payment (off)", "Account Statement",
                                                  "Delete Record"};
        QTest::newRow("suppliers") << "suppliers.index" << (QStringList{"Supplier", "Supplier Number", "Mobile"} + tail)
                                   << QStringList{"Show Record", "Edit Record", "Pay Supplier (off)", "Account Statement",
                                                  "Delete Record"};
        QTest::newRow("deliveries") << "deliveries.index" << (QStringList{"Delivery", "Delivery Number", "Mobile"} + tail)
                                    << QStringList{"Show Record", "Edit Record", "Delete Record"};
        QTest::newRow("marketers") << "marketers.index"
                                   << (QStringList{"Marketer", "Marketer Number", "Mobile", "Commission"} + tail)
                                   << QStringList{"Show Record", "Edit Record", "Pay Commissions", "Delete Record"};
        QTest::newRow("partners") << "partners.index"
                                  << (QStringList{"Partner", "Partner Number", "Mobile", "Commission"} + tail)
                                  << QStringList{"Show Record", "Edit Record", "Pay Commissions", "Delete Record"};
    }

    void eachTypeHasItsColumnsAndMenu()
    {
        QFETCH(QString, route);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, menu);
        ScreenFixture fixture(QStringLiteral("en"));
        registerContactsPages();
        fixture.signInOnboardedAdmin();
        // One contact of every type goes in for each route, so a total of 1 shows that the page
        // lists its own type and leaves the others out.
        for (const ContactPageKind &kind : ContactPageKind::all())
            addContact(kind.contactType, QStringLiteral("Only ") + kind.contactType,
                       {{"mobile", QVariant()}, {"phone", "011-22"}, {"commission_type", "percent"}, {"commission_value", 2.5}});
        fixture.show(QSize(1366, 768));
        QVERIFY(fixture.session->router().push(route));
        QTRY_VERIFY(fixture.page<ContactsPage>() != nullptr);
        ContactsPage *page = fixture.page<ContactsPage>();
        QVERIFY(!fixture.page<PlaceholderPage>());
        // An unloaded total reads as -1, so the wait cannot end before the store has its answer.
        QTRY_COMPARE(page->store()->total().value_or(-1), qint64(1)); // confined to its type
        QStringList titles;
        for (const DataTableColumn &column : page->table()->model()->columns())
            titles << column.title;
        QCOMPARE(titles, columns);
        // Entries are compared in English, the fixture's language, so a changed label or a moved
        // entry fails here.
        QCOMPARE(menuLabels(page->table(), 0), menu);
        const SqlRow row = page->store()->data().first();
        QCOMPARE(ContactsPage::mobileText(row), QStringLiteral("011-22")); // the phone without a mobile
        // Commission text is checked only on the kinds that have one, though every contact above
        // was stored with 2.5 percent.
        if (page->kind().commission)
            QCOMPARE(ContactsPage::commissionText(row), QStringLiteral("2.5%"));
    }

    // The contact and the role are made under the admin, who then logs out, so that the page is
    // built for a user who may only list and view customers. Editing and deleting stay in the menu
    // but are off; showing the record and opening its statement need no further right.
    void rightsDisableTheEntries()
    {
        ScreenFixture fixture(QStringLiteral("en"));
        registerContactsPages();
        fixture.signInOnboardedAdmin();
        addContact("customer", "Huda");
        fixture.session->auth().logout();
        const qint64 role = ScreenFixture::addRole("Viewer", {"customers.list", "customers.view"});
        ScreenFixture::addUser("viewer", "secret1", false, role);
        fixture.session->auth().login("viewer", "secret1");
        fixture.show(QSize(1366, 768));
        QVERIFY(fixture.session->router().push(QStringLiteral("customers.index")));
        QTRY_VERIFY(fixture.page<ContactsPage>() != nullptr);
        ContactsPage *page = fixture.page<ContactsPage>();
        QTRY_COMPARE(page->store()->total().value_or(-1), qint64(1));
        QCOMPARE(menuLabels(page->table(), 0),
                 (QStringList{"Show Record", "Edit Record (off)", "Receive Payment (off)", "Account Statement",
                              "Delete Record (off)"}));
    }

    void deleteGoesThroughTheContactStore()
    {
        ScreenFixture fixture(QStringLiteral("en"));
        fixture.signInOnboardedAdmin();
        const qint64 supplier = addContact("supplier", "Acme");
        ContactListStore customers(*fixture.session, "customer");
        // Loads the customers first, so the store is in the state a page would have it in when a
        // row is deleted.
        customers.paginate();
        try {
            // The store may refuse by throwing or by doing nothing; either passes. What counts is
            // the next check, that the supplier is still in the table.
            customers.destroy(supplier); // another type's row is not this list's to delete
        } catch (const std::exception &) {
        }
        QCOMPARE(QueryBuilder::table("contacts").where("id", supplier).count(), qint64(1));
        ContactListStore suppliers(*fixture.session, "supplier");
        suppliers.paginate();
        suppliers.destroy(supplier);
        QCOMPARE(QueryBuilder::table("contacts").where("id", supplier).count(), qint64(0));
        // The deleted row has to be gone from the loaded list as well as from the table, with no
        // second paginate call.
        QCOMPARE(suppliers.data().size(), 0);
    }

    // Marketers are drawn in Arabic alone; customers in both languages, which also shows long
    // Arabic and Latin names side by side in one list.
    void rendered_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("route");
        QTest::newRow("ar customers") << "ar" << "customers.index";
        QTest::newRow("en customers") << "en" << "customers.index";
        QTest::newRow("ar marketers") << "ar" << "marketers.index";
    }

    void rendered()
    {
        QFETCH(QString, locale);
        QFETCH(QString, route);
        ScreenFixture fixture(locale);
        registerContactsPages();
        fixture.signInOnboardedAdmin();
        // The wholesale tag is expected with this setting on, so it is set before the page is
        // built.
        fixture.session->settings().set("allow_wholesale_price", true);
        // The three customers cover different cells: a wholesale one with a balance, one with a
        // phone and no mobile, and an inactive one. The two marketers have a percentage and a
        // fixed amount as commission.
        addContact("customer", QString::fromUtf8("مؤسسة النور للتجارة"), {{"mobile", "0501234567"}, {"balance", 1250.5}, {"is_wholesale", 1}});
        addContact("customer", "Samir Haddad", {{"phone", "011-445-566"}, {"balance", 0}});
        addContact("customer", QString::fromUtf8("هدى"), {{"mobile", "+966 55 111 2222"}, {"is_active", 0}});
        addContact("marketer", QString::fromUtf8("سامي المسوّق"), {{"mobile", "0559998888"}, {"commission_type", "percent"}, {"commission_value", 5}});
        addContact("marketer", "Lina Fixed", {{"mobile", "0551112222"}, {"commission_type", "amount"}, {"commission_value", 20}});
        RouterView &view = fixture.show(QSize(1366, 768));
        QVERIFY(fixture.session->router().push(route));
        QTRY_VERIFY(fixture.page<ContactsPage>() != nullptr);
        QTRY_VERIFY(fixture.page<ContactsPage>()->store()->total().value_or(0) > 0);
        if (route == "customers.index") {
            // The wholesale customer's name stays its own; "Wholesale" is a tag beside it.
            const DataTableModel *model = fixture.page<ContactsPage>()->table()->model();
            QStringList tags;
            for (int row = 0; row < model->rowCount(); ++row) {
                const QModelIndex name = model->index(row, 0);
                QVERIFY(!name.data().toString().contains(t("Wholesale")));
                tags << name.data(DataTableModel::TagRole).toString();
            }
            // One customer of three is wholesale, so one tag is filled and the other two are
            // empty. Counting both also catches a stray tag of some other text.
            QCOMPARE(tags.count(t("Wholesale")), 1);
            QCOMPARE(tags.count(QString()), model->rowCount() - 1);
        }
        // The part of the route before the dot names the picture, so "customers.index" in Arabic
        // is saved as "contacts-customers-ar".
        QVERIFY(Screenshots::save(Screenshots::grab(&view), QStringLiteral("contacts-%1-%2").arg(route.section('.', 0, 0), locale)));
    }
};

QTEST_MAIN(TestContactsPages)
#include "tst_ContactsPages.moc"
