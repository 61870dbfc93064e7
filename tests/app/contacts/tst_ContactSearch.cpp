/*
 * Seeds contact rows in a fresh fixture and checks which of them the searches return, then checks
 * what the quick creator writes. Search tests insert through QueryBuilder, so they can store
 * values a form might refuse, and compare row ids to see which contact won. Creator tests sign a
 * user in first, because the creator works on the session and its rights. Slots ending in _data
 * feed the slot of the same name, which Qt Test runs once per data row, so each row starts with
 * its own ShellFixture.
 */
#include "app/contacts/ContactSearch.h"
#include "app/contacts/QuickContactCreator.h"
#include "app/core/AppError.h"
#include "app/data/QueryBuilder.h"
#include "support/ShellFixture.h"

#include <QtTest>

namespace {

// Inserts straight into the table, with no trimming or validation of its own, so the tests can
// store oddly formatted numbers and inactive contacts. An invalid QVariant stands for NULL, which
// is a different case from an empty string in the look-ups below.
qint64 addContact(const QString &type, const QString &name, const QVariant &mobile, const QVariant &phone = {},
                  int active = 1)
{
    // The counter lives for the whole process, not for one fixture, so the rows added here never
    // share a contact_number. Do not rely on it starting at 1 in a given test.
    static int number = 0;
    return QueryBuilder::table("contacts")
        .insert({{"type", type},
                 {"name", name},
                 {"mobile", mobile},
                 {"phone", phone},
                 {"is_active", active},
                 {"contact_number", ++number}})
        .lastInsertId;
}

// Turns "no row" into an invalid QVariant, so one QCOMPARE covers both outcomes and a failure also
// shows when the wrong contact was found.
QVariant idOf(const std::optional<SqlRow> &row)
{
    return row ? row->value("id") : QVariant();
}

} // namespace

// Contact searches, the telephone look-up and quick creates on a real database file.
class TestContactSearch : public QObject
{
    Q_OBJECT

private slots:
    // Rows differ in which side carries separators. For example, "(050) 123-4567" and
    // "050.123.4567" both come down to 0501234567 and match, while "+966 50-123 4567" comes down
    // to 966501234567.
    void phoneLookupNormalisesBothSides_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");
        QTest::newRow("brackets, space, hyphen / plain") << "(050) 123-4567" << "0501234567" << true;
        QTest::newRow("brackets, space, hyphen / dots") << "(050) 123-4567" << "050.123.4567" << true;
        QTest::newRow("plain / international with separators") << "966501234567" << "+966 50-123 4567" << true;
        QTest::newRow("plus stored / plain typed") << "+966501234567" << "966501234567" << true;
        // The slash is on the stored side. It is not among the separators removed there, so the
        // stored text still differs from 0501234567.
        QTest::newRow("slash never matches") << "050/1234567" << "0501234567" << false;
        QTest::newRow("letters never match") << "050x1234567" << "0501234567" << false;
        // Dropping these digits leaves nothing to look for, so the same number written in another
        // script finds no contact.
        QTest::newRow("other-script digits are dropped") << "0501234567"
                                                         << QString::fromUtf8("٠٥٠١٢٣٤٥٦٧") << false;
        // The comparison is equality after clean-up, so the last seven digits alone do not match.
        QTest::newRow("a part is not the number") << "0501234567" << "1234567" << false;
    }

    void phoneLookupNormalisesBothSides()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, found);
        ShellFixture fx;
        const qint64 id = addContact("customer", "Samir", stored);
        // A decoy: its plain number equals what most rows type. In the slash and letter rows a
        // look-up that ignored the type would return this supplier instead of nothing.
        addContact("supplier", "Same number, other type", "0501234567");
        QCOMPARE(idOf(ContactSearch::findContactByPhone("customer", typed)), found ? QVariant(id) : QVariant());
    }

    void phoneLookupMatchesThePhoneColumnToo()
    {
        ShellFixture fx;
        // Mobile is NULL and only phone is filled, so a hit proves that the look-up by mobile
        // reads the phone column as well, with the same removal of hyphens.
        const qint64 id = addContact("supplier", "Landline", QVariant(), "011-445-566");
        QCOMPARE(idOf(ContactSearch::findSupplierByMobile("011445566")), QVariant(id));
        QVERIFY(!ContactSearch::findCustomerByMobile("011445566")); // confined to its type
    }

    void phoneLookupWithoutDigitsFindsNothing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << "";
        QTest::newRow("separators only") << "+() -.";
        QTest::newRow("letters") << "abc";
    }

    void phoneLookupWithoutDigitsFindsNothing()
    {
        QFETCH(QString, typed);
        ShellFixture fx;
        addContact("customer", "No number", QVariant()); // COALESCE(NULL, '') must not equal ''
        // The second trap beside the NULL one: a typed text that reduces to "" would equal this
        // stored blank, so the look-up has to give up before comparing.
        addContact("customer", "Blank number", "");
        QVERIFY(!ContactSearch::findContactByPhone("customer", typed));
    }

    void phoneLookupPrefersActiveThenOldest()
    {
        ShellFixture fx;
        // Added first, so it is the oldest. Alone it is found, but once an active contact has the
        // same number, being active outranks being older.
        const qint64 inactive = addContact("customer", "Old, inactive", "050-111-2222", {}, 0);
        QCOMPARE(idOf(ContactSearch::findCustomerByMobile("0501112222")), QVariant(inactive)); // inactive still found
        const qint64 first = addContact("customer", "Active", "0501112222");
        // This one also reduces to 0501112222 and is active, so only age separates it from the
        // contact above.
        addContact("customer", "Active, newer", "(050) 111 2222");
        QCOMPARE(idOf(ContactSearch::findCustomerByMobile("0501112222")), QVariant(first));
    }

    void exactMobileLookupComparesTheStoredValue()
    {
        ShellFixture fx;
        // The typed text is trimmed but the stored one is not, so "0551" misses "0551 ". In the
        // same way " 0552 " finds the inactive contact, and a text of spaces finds nothing.
        const qint64 spaced = addContact("delivery", "Trailing space", "0551 ");
        const qint64 inactive = addContact("delivery", "Inactive", "0552", {}, 0);
        // Shares 0552 with the delivery contact, so each look-up has to stay within its own type
        // to return the right row.
        addContact("marketer", "Marketer", "0552");
        QVERIFY(!ContactSearch::findDeliveryByMobile("0551"));
        QVERIFY(!ContactSearch::findDeliveryByMobile("   "));
        QVERIFY(!ContactSearch::findDeliveryByMobile("(0552)")); // no normalisation
        QCOMPARE(idOf(ContactSearch::findDeliveryByMobile(" 0552 ")), QVariant(inactive));
        Q_UNUSED(spaced);
        QCOMPARE(ContactSearch::findMarketerByMobile("0552")->text("name"), QStringLiteral("Marketer"));
    }

    void searchIsTrimmedConfinedAndPaged()
    {
        ShellFixture fx;
        // Fifty-five rows are more than one page, so the size check below sees the limit at work.
        // The two-digit padding makes name order equal number order, with "Customer 00" first.
        for (int i = 0; i < 55; ++i)
            addContact("customer", QStringLiteral("Customer %1").arg(i, 2, 10, QLatin1Char('0')), QVariant());
        // "Aaron" sorts before "Customer", so this row or the supplier below would head the blank
        // search if the active or type filter were lost.
        addContact("customer", "Aaron (inactive)", QVariant(), {}, 0);
        addContact("supplier", "Aaron Supplies", QVariant());
        const SqlRows blank = ContactSearch::searchCustomers(" ");
        QCOMPARE(blank.size(), ContactSearch::PageSize);
        QCOMPARE(blank.first().text("name"), QStringLiteral("Customer 00")); // by name, active only
        QCOMPARE(blank.first().columns(), QStringList({"id", "name", "business_name", "mobile", "phone"}));
        QCOMPARE(ContactSearch::searchCustomers("aaron").size(), 0);
        // The lower-case term finds "Aaron Supplies", so case is ignored. The customer search for
        // the same term stays empty because its only Aaron is inactive.
        QCOMPARE(ContactSearch::searchSuppliers("aaron").size(), 1);
        QCOMPARE(ContactSearch::searchCustomers("%").size(), 0); // a wildcard is a character
        QVERIFY(ContactSearch::searchCustomersWithPricing("Customer 07").first().contains("is_wholesale"));
    }

    void summariesReadAnyTypeAndState()
    {
        ShellFixture fx;
        const qint64 id = addContact("partner", "Inactive partner", "0500", {}, 0);
        const std::optional<SqlRow> summary = ContactSearch::findContactSummary(id);
        QVERIFY(summary);
        QCOMPARE(summary->text("name"), QStringLiteral("Inactive partner"));
        QVERIFY(!summary->contains("balance"));
        // The pricing read by id has no type or active filter either: it returns this inactive
        // partner.
        QVERIFY(ContactSearch::findCustomerWithPricing(id)->contains("is_wholesale"));
        QVERIFY(!ContactSearch::findContactSummary(id + 100));
    }

    void quickCreateNumbersWithinTheType()
    {
        ShellFixture fx;
        fx.signInAdmin();
        // Seeds the highest customer number by hand. The next customer gets 41 + 1 = 42, while the
        // first delivery contact starts at 1 because numbers are counted per type.
        QueryBuilder::table("contacts").insert({{"type", "customer"}, {"name", "Kept"}, {"contact_number", 41}});
        const QuickContactCreator creator(*fx.session);
        const SqlRow customer = creator.create({"customer", "  Huda  ", ""});
        QCOMPARE(customer.toInt("contact_number"), 42);
        QCOMPARE(customer.text("name"), QStringLiteral("Huda"));
        // A blank mobile is stored as NULL rather than "", while a filled one is trimmed, as "
        // 0559 " shows below.
        QVERIFY(customer.isNull("mobile"));
        QCOMPARE(customer.toInt("is_active"), 1);
        QCOMPARE(customer.toDouble("balance"), 0.0);
        const SqlRow delivery = creator.create({"delivery", "Rider", " 0559 "});
        QCOMPARE(delivery.toInt("contact_number"), 1);
        QCOMPARE(delivery.text("mobile"), QStringLiteral("0559"));
    }

    void quickCreateMarketerTerms_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QVariant>("value");
        // An empty stored type marks a row whose terms must be refused; the test body branches on
        // it.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<double>("storedValue");
        QTest::newRow("amount") << "amount" << QVariant(5) << "amount" << 5.0;
        QTest::newRow("percent") << "percent" << QVariant("2.5") << "percent" << 2.5;
        QTest::newRow("anything else is percent, blank is 0") << "weird" << QVariant("") << "percent" << 0.0;
        QTest::newRow("no number is refused") << "percent" << QVariant("x") << "" << 0.0;
        QTest::newRow("percent 100 is the whole profit") << "percent" << QVariant(100) << "percent" << 100.0;
        QTest::newRow("an amount above 100 is an amount") << "amount" << QVariant(150) << "amount" << 150.0;
        // Refused: 150 % would pay the marketer more than the sale's profit.
        QTest::newRow("percent 150 is refused") << "percent" << QVariant(150) << "" << 0.0;
    }

    void quickCreateMarketerTerms()
    {
        QFETCH(QString, given);
        QFETCH(QVariant, value);
        QFETCH(QString, stored);
        QFETCH(double, storedValue);
        ShellFixture fx;
        fx.signInAdmin();
        if (stored.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(AppError, QuickContactCreator(*fx.session).create({"marketer", "Sam", "", given, value}));
            // The refusal has to come before the insert, so no half-made marketer may remain.
            QCOMPARE(QueryBuilder::table("contacts").where("type", "marketer").count(), qint64(0));
            return;
        }
        const SqlRow marketer = QuickContactCreator(*fx.session).create({"marketer", "Sam", "", given, value});
        QCOMPARE(marketer.text("commission_type"), stored);
        QCOMPARE(marketer.toDouble("commission_value"), storedValue);
    }

    // Commission terms are a manager's decision: a cashier may add customers and delivery
    // agents from the till, not marketers.
    void quickCreateMarketerNeedsItsRight()
    {
        ShellFixture fx;
        fx.signInCashier({"pos.use"});
        const QuickContactCreator creator(*fx.session);
        QVERIFY(!creator.create({"customer", "Walk-in", ""}).isNull("id"));
        // Caught by hand rather than with the macro, because the error's code matters: FORBIDDEN
        // tells a missing right from an AppError raised for bad input.
        try {
            creator.create({"marketer", "Sam", ""});
            QFAIL("a marketer was created without marketers.create");
        } catch (const AppError &error) {
            QCOMPARE(error.code(), QStringLiteral("FORBIDDEN"));
        }
        QCOMPARE(QueryBuilder::table("contacts").where("type", "marketer").count(), qint64(0));
    }
};

// No GUI is needed, so a core application is enough. The moc include below is required because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestContactSearch)
#include "tst_ContactSearch.moc"
