/*
 * Drives the ContactStore taken from a LedgerFixture's session and checks the rows it leaves in
 * the database. The store works on one contact type at a time: setContactType decides which
 * numbers, list, rights and uniqueness the following calls use, so it has to come before them.
 * Saving without a row creates a contact, and saving with one updates it. The last test needs no
 * store and checks the field rules directly.
 */
#include "app/payments/LedgerFixture.h"

#include "app/contacts/ContactRules.h"
#include "app/contacts/ContactStore.h"
#include "app/core/AppError.h"
#include "app/data/DocumentNumbers.h"
#include "app/data/QueryBuilder.h"
#include "app/payments/ContactBalance.h"

#include <QtTest>

// The row helper reads the database on each call, so the checks see what was really written and
// not the store's cached list. It expects the id to exist, since it takes the first result.
class TestContactStore : public QObject
{
    Q_OBJECT

    static SqlRow row(qint64 id) { return QueryBuilder::table("contacts").findById(id).first(); }

private slots:
    void numbersArePerType()
    {
        LedgerFixture fx;
        ContactStore &store = fx.session->store<ContactStore>();
        store.setContactType("customer");
        const qint64 first = store.createOrUpdate({{"name", "Amal"}});
        QCOMPARE(row(first).toInt("contact_number"), 1);
        QCOMPARE(numbering::formatCustomerNumber(row(first).value("contact_number")), QStringLiteral("CUS-00001"));
        const qint64 second = store.createOrUpdate({{"name", "Badr"}});
        const qint64 third = store.createOrUpdate({{"name", "Dina"}});
        store.setContactType("supplier");
        // Suppliers count separately: three customers already exist, yet the first supplier gets
        // 1.
        QCOMPARE(row(store.createOrUpdate({{"name", "Mill"}})).toInt("contact_number"), 1);

        store.setContactType("customer");
        store.destroy(third);
        // The next number is the highest in use plus one. Deleting Dina, who held 3, leaves 2 as
        // the highest, so 3 is given out again.
        QCOMPARE(row(store.createOrUpdate({{"name", "Eman"}})).toInt("contact_number"), 3);
        store.destroy(second);
        // Deleting number 2 leaves a gap that is not filled: the highest is still 3, so Fadi gets
        // 4.
        QCOMPARE(row(store.createOrUpdate({{"name", "Fadi"}})).toInt("contact_number"), 4);
        // The list already has the newest contact at its head, with no call to paginate here.
        QCOMPARE(store.list().data.first().text("name"), QStringLiteral("Fadi"));
    }

    void importSkipsABadRowAndGivesItsNumberOn()
    {
        LedgerFixture fx;
        ContactStore &store = fx.session->store<ContactStore>();
        store.setContactType("customer");
        store.createOrUpdate({{"name", "Existing"}});
        // The sheet's own row number travels with each map so that a skip can name the row. The
        // nameless row 3 must neither stop the import nor use up a number: One gets 2 and Three
        // gets 3, after Existing with 1.
        const ContactImportResult result = store.bulkImport({{{"__rowNumber", 2}, {"name", "One"}, {"opening_balance", "40"}},
                                                             {{"__rowNumber", 3}, {"name", ""}},
                                                             {{"__rowNumber", 4}, {"name", "Three"}, {"is_active", 0}}});
        QCOMPARE(result.inserted, 2);
        QCOMPARE(result.skipped.size(), 1);
        QCOMPARE(result.skipped.first().rowNumber, 3);
        QVERIFY(!result.skipped.first().reason.isEmpty());
        const SqlRows rows = QueryBuilder::table("contacts").where("type", "customer").orderByAsc("contact_number").get();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(1).text("name"), QStringLiteral("One"));
        QCOMPARE(rows.at(1).toInt("contact_number"), 2);
        // The opening balance arrives as text and becomes the starting balance as a number.
        QCOMPARE(rows.at(1).toDouble("balance"), 40.0);
        QCOMPARE(rows.at(2).toInt("contact_number"), 3);
        QCOMPARE(rows.at(2).toInt("is_active"), 0);
        // The import refreshes the list as well, so the total counts the two new rows and the
        // existing one.
        QCOMPARE(store.list().total, qint64(3));
    }

    // A sheet long enough to go in several transactions: its numbers still run on without a
    // gap across them, and every bad row is reported once.
    void longImportNumbersAcrossItsSlices()
    {
        LedgerFixture fx;
        ContactStore &store = fx.session->store<ContactStore>();
        store.setContactType("supplier");
        QList<QVariantMap> rows;
        QList<int> bad;
        for (int r = 0; r < 1500; ++r) {
            // Every seventh row has no name: r = 3, 10, 17 and so on up to 1494, which is 214
            // rows. Their sheet numbers are r + 2, so 5, 12, 19, and 1286 rows remain to be
            // inserted.
            const bool nameless = r % 7 == 3;
            if (nameless)
                bad.append(r + 2);
            rows.append({{"__rowNumber", r + 2}, {"name", nameless ? QString() : QStringLiteral("Supplier %1").arg(r)}});
        }
        const ContactImportResult result = store.bulkImport(rows);
        QList<int> skipped;
        for (const ContactImportSkip &skip : result.skipped)
            skipped.append(skip.rowNumber);
        // Comparing whole lists checks the order of the reports as well as their number; a slice
        // reported twice would fail here.
        QCOMPARE(skipped, bad);
        QCOMPARE(result.inserted, 1500 - int(bad.size()));
        // Ordering by id gives the order of insertion, so the loop below proves that numbers
        // follow the sheet from 1 to 1286 across the slice borders.
        const SqlRows numbers = QueryBuilder::table("contacts").where("type", "supplier").orderByAsc("id").get();
        QCOMPARE(numbers.size(), result.inserted);
        for (int i = 0; i < numbers.size(); ++i)
            QCOMPARE(numbers.at(i).toInt("contact_number"), qint64(i + 1));
    }

    void openingBalanceMovesTheBalance()
    {
        LedgerFixture fx;
        ContactStore &store = fx.session->store<ContactStore>();
        store.setContactType("customer");
        const qint64 id = store.createOrUpdate({{"name", "Amal"}});
        // Moves the balance without touching the opening balance. An update must then add only the
        // difference between new and old opening balance: 35 + (200 - 0) = 235.
        balance::adjustContactBalance(id, 35); // a sale meanwhile
        store.createOrUpdate({{"name", "Amal"}, {"opening_balance", 200}}, row(id));
        QCOMPARE(row(id).toDouble("balance"), 235.0);
        // Saving the same figure again is a difference of 0, so the balance must not move twice.
        store.createOrUpdate({{"name", "Amal"}, {"opening_balance", 200}}, row(id));
        QCOMPARE(row(id).toDouble("balance"), 235.0);
        // Text that is no figure is refused, not read as 0; blank is 0.
        QVERIFY_THROWS_EXCEPTION(AppError, store.createOrUpdate({{"name", "Amal"}, {"opening_balance", "x"}}, row(id)));
        QCOMPARE(row(id).toDouble("balance"), 235.0);
        // Blank counts as 0, a difference of 0 - 200, which takes the balance from 235 back to the
        // 35 of the sale.
        store.createOrUpdate({{"name", "Amal"}, {"opening_balance", ""}}, row(id));
        QCOMPARE(row(id).toDouble("balance"), 35.0);
        QCOMPARE(row(id).toDouble("opening_balance"), 0.0);
    }

    // A stale copy of the contact does not decide the move: the stored opening balance does.
    void openingBalanceMoveUsesTheStoredValue()
    {
        LedgerFixture fx;
        ContactStore &store = fx.session->store<ContactStore>();
        store.setContactType("supplier");
        const qint64 id = store.createOrUpdate({{"name", "Mill"}, {"opening_balance", 100}});
        // This copy keeps an opening balance of 100 through both saves. The first moves the
        // balance by 50 to 150. If the second also measured from the copy it would add 50 again
        // and end at 200, but measured from the stored 150 it adds nothing.
        const SqlRow stale = row(id);
        store.createOrUpdate({{"name", "Mill"}, {"opening_balance", 150}}, stale);
        store.createOrUpdate({{"name", "Mill"}, {"opening_balance", 150}}, stale);
        QCOMPARE(row(id).toDouble("balance"), 150.0);
    }

    void fieldsByType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("commissionType");
        QTest::addColumn<double>("commissionValue");
        QTest::addColumn<int>("wholesale");

        // The schema's defaults stay where a type does not write the field.
        QTest::newRow("marketer, anything but amount is percent") << "marketer" << "percent" << 7.5 << 0;
        QTest::newRow("partner keeps amount") << "partner" << "amount" << 7.5 << 0;
        // The body sends the commission fields and the wholesale flag for every type. Here only
        // the flag lands, and the commission value of 7.5 is ignored.
        QTest::newRow("customer writes wholesale only") << "customer" << "percent" << 0.0 << 1;
        QTest::newRow("supplier writes neither") << "supplier" << "percent" << 0.0 << 0;
    }
    void fieldsByType()
    {
        QFETCH(QString, type);
        QFETCH(QString, commissionType);
        QFETCH(double, commissionValue);
        QFETCH(int, wholesale);
        LedgerFixture fx;
        ContactStore &store = fx.session->store<ContactStore>();
        store.setContactType(type);
        // "weekly" is no known commission type, so a marketer falls back to percent. The partner
        // sends "amount" to show that this one is kept as given.
        const qint64 id = store.createOrUpdate({{"name", "X"},
                                                {"commission_type", type == "partner" ? "amount" : "weekly"},
                                                {"commission_value", 7.5},
                                                {"is_wholesale", 1}});
        QCOMPARE(row(id).text("commission_type"), commissionType);
        QCOMPARE(row(id).toDouble("commission_value"), commissionValue);
        QCOMPARE(int(row(id).toInt("is_wholesale")), wholesale);
        QCOMPARE(row(id).text("type"), type);
    }

    void searchAndFilters()
    {
        LedgerFixture fx;
        ContactStore &store = fx.session->store<ContactStore>();
        store.setContactType("customer");
        // Customers get the numbers 1 to 12. Only the third has "12" in its name, and the even
        // ones are inactive, which makes six.
        for (int i = 1; i <= 12; ++i)
            store.createOrUpdate({{"name", QString("Customer %1").arg(i == 3 ? "x12y" : "plain")}, {"is_active", i % 2}});
        store.setContactType("supplier");
        // Also holds "12", so it would raise the total to 3 if the search left the current type.
        store.createOrUpdate({{"name", "Supplier 12"}});
        store.setContactType("customer");
        store.resetTableData();
        // list() hands out the store's own state, so search and filter are set on it in place.
        // They take effect only when paginate runs the query.
        store.list().search = "12";
        store.paginate();
        QCOMPARE(store.list().total, qint64(2)); // number 12 and the name holding "12"
        // The search has to be cleared first, or the filter would narrow the two earlier hits
        // instead of all twelve customers.
        store.list().search.clear();
        store.list().isActive = 0;
        store.paginate();
        QCOMPARE(store.list().total, qint64(6));
        QCOMPARE(store.list().data.size(), 6);
    }

    void uniquenessWithinTheType()
    {
        LedgerFixture fx;
        ContactStore &store = fx.session->store<ContactStore>();
        store.setContactType("customer");
        const qint64 id = store.createOrUpdate({{"name", "Amal"}, {"mobile", "0100000001"}});
        QVERIFY(!store.isUnique("mobile", "0100000001"));
        QVERIFY(store.isUnique("mobile", "0100000001", "id", "0100000001")); // keeping its own
        QVERIFY(store.isUnique("mobile", "0100000002"));
        store.setContactType("supplier");
        // The same number is free here because uniqueness is judged within the current type.
        QVERIFY(store.isUnique("mobile", "0100000001"));
        // A column name cannot be a bound SQL parameter, so text that is not a plain field name
        // has to be refused before it reaches a query.
        QVERIFY_THROWS_EXCEPTION(AppError, store.isUnique("mobile; DROP TABLE contacts", "x"));
        Q_UNUSED(id);
    }

    void rights()
    {
        LedgerFixture fx;
        // The fixture's own user is signed out first, so the checks below run with the clerk's
        // single right.
        fx.session->auth().logout();
        LedgerFixture::addUser("clerk", "secret1", false, LedgerFixture::addRole("Clerk", {"customers.create"}));
        fx.session->auth().login("clerk", "secret1");
        ContactStore &store = fx.session->store<ContactStore>();
        store.setContactType("customer");
        const qint64 id = store.createOrUpdate({{"name", "Amal"}});
        // Passing a row makes this an update, which the right to create does not cover; deleting
        // is refused for the same reason.
        QVERIFY_THROWS_EXCEPTION(AppError, store.createOrUpdate({{"name", "B"}}, row(id)));
        QVERIFY_THROWS_EXCEPTION(AppError, store.destroy(id));
        // Rights are also per type: customers.create does not let the clerk add a supplier.
        store.setContactType("supplier");
        QVERIFY_THROWS_EXCEPTION(AppError, store.createOrUpdate({{"name", "S"}}));
    }

    void rules_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        // The expected value is a message key, and an empty one means the field is valid.
        QTest::addColumn<QString>("error");

        QTest::newRow("plus and twelve digits") << "mobile" << "+201234567890" << "";
        QTest::newRow("ten digits") << "phone" << "0123456789" << "";
        QTest::newRow("hyphen") << "mobile" << "0123-456789" << "validate.mobile";
        QTest::newRow("plus and five digits") << "mobile" << "+12345" << "validate.mobile";
        // Only the digits 0 to 9 count, so the same ten digits in another script are refused.
        QTest::newRow("Arabic-Indic digits") << "mobile" << QString::fromUtf8("٠١٢٣٤٥٦٧٨٩") << "validate.mobile";
        // A blank passes where the field is optional, unlike the name below, where even spaces
        // count as missing.
        QTest::newRow("empty optional") << "mobile" << "" << "";
        QTest::newRow("email") << "email" << "a@b.co" << "";
        QTest::newRow("bad email") << "email" << "a@b" << "validate.email";
        QTest::newRow("email with space") << "email" << "a b@c.de" << "validate.email";
        QTest::newRow("name required") << "name" << "  " << "validate.required";
    }
    void rules()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, error);
        QCOMPARE(contactrules::fieldError(field, value), error);
    }
};

// Unlike the guiless variant, QTEST_MAIN starts a GUI application when Qt GUI or Widgets is linked
// in.
QTEST_MAIN(TestContactStore)
#include "tst_ContactStore.moc"
