/*
 * Checks how the settings stores accept or refuse a text in each named field, by length and, for
 * unique fields, by likeness to a text already saved. A table of fields supplies a save function,
 * a database table and the expected folding; the data function turns each field into test rows,
 * and the test function runs one row against a new fixture. Expected results are held for both
 * engines, and the one in use picks its own at run time. A row passes only when the outcome, the
 * record count and any refusal text all agree.
 */
#include "support/ShellFixture.h"

#include "app/admin/RoleStore.h"
#include "app/admin/UserStore.h"
#include "app/core/AppError.h"
#include "app/data/DbConfig.h"
#include "app/i18n/Translator.h"
#include "app/offers/OfferFormRules.h"
#include "app/offers/OfferStore.h"
#include "app/printing/CategoryPrinterStore.h"
#include "app/rules/FailureText.h"
#include "app/shell/BranchStore.h"

#include <QtTest>

#include <functional>

// The names and codes of the settings stores as both engines keep them: the server holds
// 191 characters and compares under its collation, so a longer text is refused on SQLite
// too, and a clash is told in the field's words, never the engine's.
namespace {

// Holds the session by reference, so the fixture that owns it must outlive this object.
struct Shop
{
    PageSession &session;
    qint64 role = 0;
};

// Writes one record whose field under test holds `text`; `n` keeps the record's other
// unique fields apart from the other record's.
using Save = std::function<void(Shop &, const QString &text, int n)>;

struct Field
{
    const char *row;
    QString table;
    // The translated label that both expected refusal messages are built around.
    QString title;
    QString suffix;   // what makes the text valid for the field ("@shop.com" for an e-mail)
    Save save;
    // Unique fields only: whether SQLite folds letter case and the server folds accents for
    // this field; the server always folds case, SQLite never accents, and a trailing blank
    // is trimmed by every store.
    bool unique = false;
    bool caseOnSqlite = false;
    bool accentOnServer = true;
};

// Only the username and name vary with `n`, giving clerk1 and clerk2; the role must already exist
// in `shop`.
QVariantMap account(const Shop &shop, int n)
{
    const QString username = QStringLiteral("clerk%1").arg(n);
    return {{"name", username}, {"username", username}, {"email", ""}, {"mobile", ""}, {"role_id", shop.role},
            {"is_active", 1}, {"type", "user"}, {"password", "123456"}, {"password_confirmation", "123456"}};
}

Save userField(const QString &column)
{
    return [column](Shop &shop, const QString &text, int n) {
        QVariantMap form = account(shop, n);
        // Inserted last so that it replaces the default: for "username" the text takes the place
        // of clerk2, while the name stays clerk2.
        form.insert(column, text);
        UserStore(shop.session).createOrUpdate(form);
    };
}

// The pointer to member lets one function serve name, code and phone; the fields not under test
// keep values built from `n`.
Save branchField(QString BranchForm::*member)
{
    return [member](Shop &shop, const QString &text, int n) {
        BranchForm form{QStringLiteral("Branch %1").arg(n), QStringLiteral("B%1").arg(n), {}, {}, true};
        form.*member = text;
        shop.session.branches().createOrUpdate(form);
    };
}

Save offerField(const QString &column)
{
    return [column](Shop &shop, const QString &text, int n) {
        QVariantMap form = offers::newOfferForm();
        form.insert({{"name", QStringLiteral("Offer %1").arg(n)}, {"offer_type", "coupon"}, {"value", 10},
                     {"coupon_code", QStringLiteral("CODE%1").arg(n)}});
        // Must follow the defaults, or CODE2 would overwrite the coupon code under test.
        form.insert(column, text);
        shop.session.store<OfferStore>().save(OfferForm::fromValues(form));
    };
}

QList<Field> fields()
{
    // `n` goes unused here and in `printer`, since the text under test is the only value that
    // differs between the two records.
    const auto role = [](Shop &shop, const QString &text, int) { RoleStore(shop.session).createOrUpdate({{"name", text}}); };
    const auto printer = [](Shop &shop, const QString &text, int) {
        CategoryPrinterStore(shop.session).createOrUpdate({text, {1}, true});
    };
    return {
        {"user name", "users", t("Name"), {}, userField("name")},
        {"user e-mail", "users", t("Email"), "@shop.com", userField("email"), true, true},
        {"username", "users", t("Username"), {}, userField("username"), true, true},
        {"role name", "roles", t("Name"), {}, role, true},
        {"branch name", "branches", t("Branch Name"), {}, branchField(&BranchForm::name)},
        {"branch code", "branches", t("Code"), {}, branchField(&BranchForm::code)},
        {"branch phone", "branches", t("Phone"), {}, branchField(&BranchForm::phone)},
        {"offer name", "offers", t("Offer Name"), {}, offerField("name"), true},
        // Codes are compared as the till compares them: trimmed and lower-cased.
        {"coupon code", "offers", t("Coupon Code"), {}, offerField("coupon_code"), true, true, false},
        {"printer name", "category_printers", t("Printer Name"), {}, printer, true},
    };
}

} // namespace

// Lets the std::function be a test data column; the macro has to stand at global scope, outside
// the unnamed namespace.
Q_DECLARE_METATYPE(Save)

class TestStoredNames : public QObject
{
    Q_OBJECT

private slots:
    void namesAsTheServerKeepsThem_data()
    {
        QTest::addColumn<Save>("save");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("first");    // written before, when not empty
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("refusedOnSqlite");
        QTest::addColumn<bool>("refusedOnServer");
        QTest::addColumn<QString>("refusal");

        for (const Field &field : fields()) {
            const auto row = [&](const char *what, const QString &first, const QString &second, bool onSqlite,
                                 bool onServer, const QString &refusal) {
                // The values are streamed in the order the columns were added, so a change to one
                // list needs the same change in the other.
                QTest::addRow("%s: %s", field.row, what)
                    << field.save << field.table << first << second << onSqlite << onServer << refusal;
            };
            // The suffix counts towards the length: for the e-mail, 191 characters are 182 of x
            // followed by the 9 of "@shop.com".
            const auto ofLength = [&](int length) { return QString(length - field.suffix.size(), u'x') + field.suffix; };
            const QString tooLong = t("validate.max.string", {{"field", field.title}, {"max", 191}});
            row("191 characters", {}, ofLength(191), false, false, {});
            row("192 characters", {}, ofLength(192), true, true, tooLong);
            // Fields that need not be unique get the two length rows only; unique ones get six.
            if (!field.unique)
                continue;
            const QString taken = t("validate.unique", {{"field", field.title}});
            const QString cafe = QStringLiteral("cafe") + field.suffix;
            row("letter case", cafe, QStringLiteral("CAFE") + field.suffix, field.caseOnSqlite, true, taken);
            // For the coupon code neither engine refuses, so the message passed here is never
            // compared.
            row("accent", cafe, QString::fromUtf8("café") + field.suffix, false, field.accentOnServer, taken);
            row("trailing blank", cafe, cafe + QLatin1Char(' '), true, true, taken);
            row("another text", cafe, QStringLiteral("tea") + field.suffix, false, false, {});
        }
    }

    void namesAsTheServerKeepsThem()
    {
        QFETCH(Save, save);
        QFETCH(QString, table);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, refusedOnSqlite);
        QFETCH(bool, refusedOnServer);
        QFETCH(QString, refusal);
        ShellFixture fixture;
        fixture.signInAdmin();
        Shop shop{*fixture.session, ShellFixture::addRole("Clerks", {})};
        // Saved outside the try block, so a failure here can't pass for the expected refusal; 1
        // and 2 keep the other unique fields apart.
        if (!first.isEmpty())
            save(shop, first, 1);
        // Counted after the first record is in, so an accepted save adds exactly one and a refused
        // one must add nothing.
        const qint64 before = QueryBuilder::table(table).count();
        const bool refused = isMysql() ? refusedOnServer : refusedOnSqlite;
        try {
            save(shop, second, 2);
            QVERIFY2(!refused, "accepted");
            QCOMPARE(QueryBuilder::table(table).count(), before + 1);
        } catch (const AppError &error) {
            // A refusal on a row that should be accepted fails here and shows the store's message.
            QVERIFY2(refused, qPrintable(error.message()));
            QCOMPARE(FailureText::forUser(error), refusal);
            QCOMPARE(QueryBuilder::table(table).count(), before);
        } catch (const std::exception &error) {
            // Any other exception fails the row even where a refusal is expected, because the user
            // would then meet the engine's words instead of the field's.
            QFAIL(qPrintable(QStringLiteral("the engine's own text: ") + QString::fromUtf8(error.what())));
        }
    }
};

// Runs without a GUI application; the moc include below is needed because the Q_OBJECT class is
// defined in a .cpp.
QTEST_GUILESS_MAIN(TestStoredNames)
#include "tst_StoredNames.moc"
