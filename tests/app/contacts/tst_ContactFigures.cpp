/*
 * Feeds contact forms with extreme, malformed and borderline values to ContactStore and checks
 * what is refused and what is stored. contacts_data() lists the forms with the expected message or
 * figure, and contacts() saves each one. A refused form is then sent through bulkImport() too,
 * where it must be skipped without changing a table. A separate test edits a saved contact to see
 * how its balance follows the opening balance.
 */
#include "app/payments/LedgerFixture.h"

#include "app/contacts/ContactStore.h"
#include "app/i18n/Translator.h"
#include "support/RefusalCheck.h"

#include <QtTest>

#include <limits>

using namespace refusals;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// NaN compares false with both bounds, so a check that only asks whether a value is below or above
// the limits would let it pass.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

// What the contact store keeps, tried through its public calls: figures by the rule the
// contacts import reads them by, texts to their columns, a name that is one. A refusal is
// in the user's language and leaves every table as it was; anything else is stored exactly.
class TestContactFigures : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls init() before and cleanup() after each test function and each data row. The
    // refusals are compared as English text, so the locale must be English while a row runs.
    void init() { Translator::instance().setLocale(QStringLiteral("en")); }
    void cleanup() { Translator::instance().setLocale(QStringLiteral("ar")); }

    // An empty error means the form must be accepted. An empty column means there is no stored
    // figure to compare.
    void contacts_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariantMap>("form");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("stored");
        // Makes a row whose form holds just the column under test; contacts() adds a name so that
        // nothing else can cause the refusal.
        const auto figure = [](const char *name, const char *type, const char *column, const QVariant &value,
                               const QString &error, const QVariant &stored) {
            QTest::newRow(name) << QString::fromLatin1(type) << QVariantMap{{QLatin1String(column), value}} << error
                                << QString::fromLatin1(column) << stored;
        };
        figure("opening at the bound", "customer", "opening_balance", 1e12, {}, 1e12);
        // Near 1e12 neighbouring doubles are about 0.0001 apart, so the added 0.01 is not lost and
        // the value really lies past the bound.
        figure("opening past the bound", "customer", "opening_balance", 1e12 + 0.01, tooLarge("Opening Balance"), {});
        figure("opening at the lower bound", "supplier", "opening_balance", -1e12, {}, -1e12);
        figure("opening past the lower bound", "supplier", "opening_balance", -1e12 - 0.01, tooSmall("Opening Balance"), {});
        // An opening balance may be negative, down to -1e12, while the same -5 is refused as a
        // credit limit further down.
        figure("opening -5 is owed the other way", "customer", "opening_balance", -5.0, {}, -5.0);
        figure("opening -0", "customer", "opening_balance", -0.0, {}, 0.0);
        figure("opening NaN", "customer", "opening_balance", kNaN, notNumber("Opening Balance"), {});
        figure("opening infinity", "customer", "opening_balance", kInf, tooLarge("Opening Balance"), {});
        figure("opening minus infinity", "customer", "opening_balance", -kInf, tooSmall("Opening Balance"), {});
        figure("opening 1e300", "customer", "opening_balance", 1e300, tooLarge("Opening Balance"), {});
        figure("opening text", "customer", "opening_balance", "abc", notNumber("Opening Balance"), {});
        // Blank text is read as 0, unlike "abc", which is refused as not a number.
        figure("opening blank", "customer", "opening_balance", "", {}, 0.0);
        // This is far beyond the largest double, about 1.8e308, yet it is made of digits only, so
        // the expected answer is too large and not that it isn't a number.
        figure("opening 100,000 digits", "customer", "opening_balance", QString(100000, QLatin1Char('7')),
               tooLarge("Opening Balance"), {});
        // The text must be refused as a whole; reading it only up to the NUL would accept it as 5.
        figure("opening with a NUL", "customer", "opening_balance", QStringLiteral("5") + QChar(u'\0'),
               notNumber("Opening Balance"), {});
        figure("credit limit at the bound", "customer", "credit_limit", 1e12, {}, 1e12);
        figure("credit limit -5", "customer", "credit_limit", -5.0, negative("Credit Limit"), {});
        // Negative zero is not less than zero, so it passes the rule that refuses -5.
        figure("credit limit -0", "customer", "credit_limit", -0.0, {}, 0.0);
        figure("credit limit NaN", "customer", "credit_limit", kNaN, notNumber("Credit Limit"), {});
        figure("credit limit infinity", "customer", "credit_limit", kInf, tooLarge("Credit Limit"), {});
        figure("credit limit 1e300", "customer", "credit_limit", 1e300, tooLarge("Credit Limit"), {});
        figure("credit limit text", "customer", "credit_limit", "lots", notNumber("Credit Limit"), {});

        // Makes a marketer row with type and value together, because the type decides the upper
        // bound: 100 for a percentage, 1e12 for an amount.
        const auto commission = [](const char *name, const QVariant &type, const QVariant &value, const QString &error,
                                   const QVariant &stored) {
            QTest::newRow(name) << QStringLiteral("marketer")
                                << QVariantMap{{"commission_type", type}, {"commission_value", value}} << error
                                << QStringLiteral("commission_value") << stored;
        };
        commission("commission 100 %", "percent", 100, {}, 100.0);
        commission("commission just past 100 %", "percent", 100.01, tooLarge("Commission Value", "100"), {});
        commission("commission 500 %", "percent", 500, tooLarge("Commission Value", "100"), {});
        commission("commission -5 %", "percent", -5, negative("Commission Value"), {});
        commission("commission infinity", "percent", kInf, tooLarge("Commission Value", "100"), {});
        commission("commission NaN", "percent", kNaN, notNumber("Commission Value"), {});
        // An unrecognised type gets the stricter percentage bound, so 500 is refused here, though
        // it is accepted as an amount in the next row.
        commission("an unknown type is a percentage", "bogus", 500, tooLarge("Commission Value", "100"), {});
        commission("an amount of 500", "amount", 500, {}, 500.0);
        commission("an amount past the bound", "amount", 1e12 + 0.01, tooLarge("Commission Value"), {});
        commission("an amount of -5", "amount", -5, negative("Commission Value"), {});

        // Fills one text column with the given number of characters. The column passed on is
        // empty, so an accepted text is tested for being accepted, not compared with what was
        // stored.
        const auto text = [](const char *name, const char *column, int length, const QString &error) {
            QTest::newRow(name) << QStringLiteral("customer")
                                << QVariantMap{{QLatin1String(column), QString(length, QLatin1Char('x'))}} << error << ""
                                << QVariant();
        };
        text("phone of 191", "phone", 191, {});
        text("phone of 192", "phone", 192, tooLong("Phone", 191));
        text("phone of 100,000", "phone", 100000, tooLong("Phone", 191));
        text("e-mail of 100,000", "email", 100000, tooLong("Email", 191));
        text("address of 255", "address_line_1", 255, {});
        text("address of 256", "address_line_1", 256, tooLong("Address Line 1", 255));
        text("address of 100,000", "address_line_2", 100000, tooLong("Address Line 2", 255));
        text("tax number of 100,000", "tax_number", 100000, tooLong("Tax Number", 191));
        // The NUL is added as a QChar because a plain C string would end at it. This form brings
        // its own name, so contacts() does not put in the default one.
        QTest::newRow("a NUL in the name") << "customer" << QVariantMap{{"name", QStringLiteral("Am") + QChar(u'\0') + "al"}}
                                           << "Name holds a character that cannot be stored." << "" << QVariant();
        // A name made only of spaces counts as missing.
        QTest::newRow("no name") << "supplier" << QVariantMap{{"name", "   "}} << "Name is required." << "" << QVariant();
        QTest::newRow("name of 192") << "customer" << QVariantMap{{"name", QString(192, QLatin1Char('n'))}}
                                     << tooLong("Name", 191) << "" << QVariant();
    }
    void contacts()
    {
        QFETCH(QString, type);
        QFETCH(QVariantMap, form);
        QFETCH(QString, error);
        QFETCH(QString, column);
        QFETCH(QVariant, stored);
        LedgerFixture fx;
        // Set again after the fixture is built, so the messages are English whatever locale its
        // set-up leaves behind.
        Translator::instance().setLocale(QStringLiteral("en"));
        ContactStore &store = fx.session->store<ContactStore>();
        store.setContactType(type);
        if (!form.contains("name"))
            form.insert("name", "Amal");
        qint64 id = 0;
        expectRefusal([&] { id = store.createOrUpdate(form); }, error);
        // A failed check inside a helper returns only from that helper. Without this test the
        // method would go on with an id that may still be 0.
        if (QTest::currentTestFailed())
            return;
        if (!error.isEmpty()) {
            // The import reads its rows by the same rule.
            const TableChecksums before = TableChecksums::take();
            QVariantMap row = form;
            row.insert("__rowNumber", 2);
            // The import does not fail as a whole over a bad row; it reports the row as skipped
            // and inserts nothing.
            const ContactImportResult imported = store.bulkImport({row});
            QCOMPARE(imported.inserted, 0);
            QCOMPARE(imported.skipped.size(), 1);
            QCOMPARE(TableChecksums::take().changedSince(before), QStringList());
            return;
        }
        const SqlRow row = QueryBuilder::table("contacts").findById(id).first();
        if (!column.isEmpty())
            QCOMPARE(row.toDouble(column), stored.toDouble());
        // A new contact has no other movements, so its balance must equal its opening balance.
        if (column == QLatin1String("opening_balance"))
            QCOMPARE(row.toDouble("balance"), stored.toDouble());
    }

    // A refused edit of the opening balance moves nothing; the next edit moves the balance by
    // the change from what is stored.
    void refusedOpeningEditLeavesTheBalance()
    {
        LedgerFixture fx;
        ContactStore &store = fx.session->store<ContactStore>();
        store.setContactType("customer");
        const qint64 id = store.createOrUpdate({{"name", "Amal"}, {"opening_balance", 10}});
        const SqlRow saved = QueryBuilder::table("contacts").findById(id).first();
        // Passing the saved row makes this an edit of that contact. A message that isn't empty
        // shows that the NaN was refused.
        QVERIFY(!RefusalText::of([&] { store.createOrUpdate({{"name", "Amal"}, {"opening_balance", kNaN}}, saved); })
                     .en.isEmpty());
        QCOMPARE(QueryBuilder::table("contacts").findById(id).first().toDouble("balance"), 10.0);
        // The stored opening balance goes from 10 to 0, a change of -10, which takes the balance
        // from 10 to 0 as well. The row is fetched again so that the edit starts from current
        // figures.
        store.createOrUpdate({{"name", "Amal"}, {"opening_balance", 0}}, QueryBuilder::table("contacts").findById(id).first());
        const SqlRow edited = QueryBuilder::table("contacts").findById(id).first();
        QCOMPARE(edited.toDouble("opening_balance"), 0.0);
        QCOMPARE(edited.toDouble("balance"), 0.0);
    }
};

// Runs on a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestContactFigures)
#include "tst_ContactFigures.moc"
