/*
 * Runs the expense store and the expense category store against a database and checks what ends up
 * in the tables, in the open shift's figures and in the lists. Each test builds its own
 * LedgerFixture, so ids, expense numbers and totals begin afresh, and takes its stores from that
 * fixture's session. An expense joins a shift only when the shift was started first, so the order
 * of start and create decides what a test sees. The slots ending in _data supply rows, and the
 * slot of the same name runs once per row. Tests that compare English messages set the locale
 * before the store is called.
 */
#include "app/payments/LedgerFixture.h"

#include "app/core/Clock.h"
#include "app/data/QueryBuilder.h"
#include "app/i18n/Translator.h"
#include "app/operations/ExpenseCategoryStore.h"
#include "app/operations/ExpenseStore.h"
#include "app/operations/ShiftStore.h"
#include "app/shell/SettingStore.h"
#include "support/TableChecksums.h"

#include <QtTest>

#include <limits>

namespace {

// The amount stays a QVariant so that a test can pass a number, text, NaN or null just as a form
// might deliver it. The reference of two spaces and the empty notes are part of the check:
// creationAddsToTheOpenShift() expects both to be stored as null.
QVariantMap expenseForm(const QVariant &amount, const QString &method = QStringLiteral("cash"))
{
    return {{"title", "Electricity"}, {"amount", amount}, {"payment_method", method}, {"expense_date", "2026-12-10"},
            {"reference", "  "}, {"notes", ""}};
}

// Counts in the table itself, so a search, filter or page set on an ExpenseStore cannot change the
// result.
qint64 expenseCount()
{
    return QueryBuilder::table("expenses").count();
}

// Queries the table again on each call. Tests compare this with ShiftStore::active() to see that
// the stored row and the store's own view agree.
SqlRow shiftRow(const QVariant &id)
{
    return QueryBuilder::table("shifts").findById(id).first();
}

} // namespace

// Qt Test runs the private slots as tests, apart from special names such as cleanup() and the
// _data slots. A plain helper placed in this section would therefore run as a test too; that is
// why the helpers sit in the namespace above.
class TestExpenses : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and after each data row, also when one has
    // failed. The translator is one shared instance, so without this an "en" set by one test would
    // still be in force in the next.
    void cleanup() { Translator::instance().setLocale(QStringLiteral("ar")); }

    void creationAddsToTheOpenShift_data()
    {
        QTest::addColumn<QString>("method");
        // What the expense of 20 should add to cash_out. total_expenses grows by 20 for all three
        // methods, while only cash leaves the drawer, so card and transfer expect 0.
        QTest::addColumn<double>("cashOut");
        QTest::newRow("cash") << "cash" << 20.0;
        QTest::newRow("card") << "card" << 0.0;
        QTest::newRow("transfer") << "transfer" << 0.0;
    }
    void creationAddsToTheOpenShift()
    {
        QFETCH(QString, method);
        QFETCH(double, cashOut);
        LedgerFixture fx;
        ShiftStore &shifts = fx.session->store<ShiftStore>();
        // The shift must be open before the expense is created, because the expense takes its
        // shift_id from the active shift at that moment.
        const QVariant shiftId = shifts.start(0).value("id");
        ExpenseStore store(*fx.session);
        // The amount is passed as the text "20" and must come back as the number 20. The second
        // expense further down passes a real number, so both kinds of input are covered.
        const qint64 id = store.createOrUpdate(expenseForm("20", method));
        const SqlRow row = *store.findWithJoins(id);
        QCOMPARE(row.toInt("expense_number"), 1);
        QCOMPARE(row.value("shift_id").toLongLong(), shiftId.toLongLong());
        QCOMPARE(row.toInt("branch_id"), 1);
        QCOMPARE(row.toDouble("amount"), 20.0);
        QVERIFY(row.value("reference").isNull()); // blank texts are stored empty
        QVERIFY(row.value("notes").isNull());
        QCOMPARE(shiftRow(shiftId).toDouble("total_expenses"), 20.0);
        QCOMPARE(shiftRow(shiftId).toDouble("cash_out"), cashOut);
        // The table was checked just above; this asks the session's ShiftStore, which has to
        // report the new total although another store wrote it.
        QCOMPARE(shifts.active()->toDouble("total_expenses"), 20.0);
        QCOMPARE(store.data().size(), 1);   // the new row shown first
        // Id and expense number both move on by one. The number is counted separately from the id,
        // so it is checked on its own: 1 for the first expense, 2 for this one.
        QCOMPARE(store.createOrUpdate(expenseForm(5, method)), id + 1);
        QCOMPARE(store.findWithJoins(id + 1)->toInt("expense_number"), 2);
    }

    // An edit changes no shift figure; closing sums the shift's expenses again.
    void editLeavesTheShiftAndClosingResums()
    {
        LedgerFixture fx;
        ShiftStore &shifts = fx.session->store<ShiftStore>();
        const QVariant shiftId = shifts.start(0).value("id");
        ExpenseStore store(*fx.session);
        const qint64 id = store.createOrUpdate(expenseForm(20));
        // Passing an id turns the call into an edit of that row. The amount goes from 20 to 50
        // while the shift goes on showing 20 in both figures until it is closed.
        store.createOrUpdate(expenseForm(50), id);
        QCOMPARE(shiftRow(shiftId).toDouble("total_expenses"), 20.0);
        QCOMPARE(shiftRow(shiftId).toDouble("cash_out"), 20.0);
        QCOMPARE(store.findWithJoins(id)->toDouble("amount"), 50.0);
        // Closing adds up the expense rows as they are now, which gives 50. Had it trusted the
        // running total, the edit would be lost and the result would be 20.
        const SqlRow closed = *shifts.closeActive();
        QCOMPARE(closed.toDouble("total_expenses"), 50.0);
        // A closed shift's stored figures never move again.
        store.createOrUpdate(expenseForm(70), id);
        // After the edit to 70 and this deletion, a fresh sum would be 70 and then 0. The 50
        // expected below shows that neither step reaches a closed shift.
        store.destroy(id);
        QCOMPARE(shiftRow(shiftId).toDouble("total_expenses"), 50.0);
    }

    void withoutAShiftTheExpenseHasNone()
    {
        LedgerFixture fx;
        ExpenseStore store(*fx.session);
        const qint64 id = store.createOrUpdate(expenseForm(20));
        // An expense is accepted with no shift open. Its shift_id is then null, not 0, so it
        // belongs to no shift.
        QVERIFY(store.findWithJoins(id)->value("shift_id").isNull());
        QCOMPARE(store.findWithJoins(id)->text("expense_date"), QStringLiteral("2026-12-10"));
        QVariantMap noDate = expenseForm(1);
        // The key is taken out altogether, not left blank. The store then fills in today's date by
        // the local clock.
        noDate.remove("expense_date");
        QCOMPARE(store.findWithJoins(store.createOrUpdate(noDate))->text("expense_date"), stamp::todayLocal());
    }

    // Dates and texts as a careless or hostile user types them: refused with the field's
    // message and every table as it was, or stored exactly.
    void fields_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        // An empty error marks a value that must be accepted and stored; otherwise this is the
        // whole message expected.
        QTest::addColumn<QString>("error");
        const QString badDate = QStringLiteral("Expense Date must be a real date from 2000-01-01 to 2099-12-31.");
        // 2028 is a leap year and 2027 is not, so 29 February is accepted here and refused in the
        // "no leap day" row. A check of the text's pattern alone would pass both.
        QTest::newRow("a real day") << "expense_date" << QVariant("2028-02-29") << QString();
        // The time part is allowed but not kept: fields() expects only the first ten characters,
        // "2026-12-10", to be stored.
        QTest::newRow("day and time") << "expense_date" << QVariant("2026-12-10 14:00:00") << QString();
        QTest::newRow("9999-99-99") << "expense_date" << QVariant("9999-99-99") << badDate;
        QTest::newRow("no leap day") << "expense_date" << QVariant("2027-02-29") << badDate;
        // The length limits are tried on both sides: 191 characters are stored whole and 192 are
        // refused, not cut. The notes rows do the same at 500 and 501.
        QTest::newRow("title at 191") << "title" << QVariant(QString(191, 't')) << QString();
        QTest::newRow("title of 192") << "title" << QVariant(QString(192, 't'))
                                      << QStringLiteral("Title may not be longer than 191 characters.");
        QTest::newRow("title of 100000") << "title" << QVariant(QString(100000, 't'))
                                         << QStringLiteral("Title may not be longer than 191 characters.");
        QTest::newRow("reference of 192") << "reference" << QVariant(QString(192, 'r'))
                                          << QStringLiteral("Reference may not be longer than 191 characters.");
        QTest::newRow("notes at 500") << "notes" << QVariant(QString(500, 'n')) << QString();
        QTest::newRow("notes of 501") << "notes" << QVariant(QString(501, 'n'))
                                      << QStringLiteral("Notes may not be longer than 500 characters.");
        // 1e999 is beyond the range of a double. It has to be reported as too large, not as text
        // that is no number.
        QTest::newRow("amount 1e999") << "amount" << QVariant("1e999")
                                      << QStringLiteral("The Amount field may not be greater than 1,000,000,000,000.");
    }
    void fields()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, error);
        LedgerFixture fx;
        Translator::instance().setLocale(QStringLiteral("en"));
        // With a shift open, a refused expense that had still touched the shift's totals would
        // show up in the checksums.
        fx.session->store<ShiftStore>().start(0);
        ExpenseStore store(*fx.session);
        QVariantMap form = expenseForm(20);
        form.insert(field, value);
        // Taken after the fixture and the shift are in place, so that the create call alone lies
        // between the two checksums.
        const TableChecksums before = TableChecksums::take();
        qint64 id = 0;
        // The lambda writes the id by reference, so it is usable only when no error came back;
        // after a refusal it is still 0. errorOf() gives an empty text on success, which is what
        // the accepted rows expect.
        QCOMPARE(LedgerFixture::errorOf([&] { id = store.createOrUpdate(form); }), error);
        if (!error.isEmpty()) {
            QCOMPARE(TableChecksums::take().changedSince(before), QStringList());
            return;
        }
        const QString stored = store.findWithJoins(id)->text(field);
        // Texts must come back unchanged and at full length. Only the date may differ from what
        // was typed, by losing its time part.
        QCOMPARE(stored, field == QLatin1String("expense_date") ? value.toString().left(10) : value.toString());
    }

    void amounts_data()
    {
        QTest::addColumn<QVariant>("amount");
        QTest::addColumn<QString>("error"); // empty: accepted
        // Counts only for accepted rows. Refused rows carry 0.0 as a filler that amounts() does
        // not look at.
        QTest::addColumn<double>("stored");
        const QString negative = QStringLiteral("Amount must be a valid non-negative number.");
        const QString notANumber = QStringLiteral("Amount must be a number.");
        const QString tooLarge = QStringLiteral("The Amount field may not be greater than 1,000,000,000,000.");
        QTest::newRow("zero") << QVariant(0) << QString() << 0.0;
        // Minus zero compares equal to zero, so it does not count as negative and is accepted.
        QTest::newRow("minus zero") << QVariant(-0.0) << QString() << 0.0;
        // Empty text and null both mean an amount of 0, while text such as "abc" is an error. The
        // store thus tells a missing amount from an unreadable one.
        QTest::newRow("empty text") << QVariant(QString()) << QString() << 0.0;
        QTest::newRow("null") << QVariant() << QString() << 0.0;
        // The amount is not rounded to two places on its way into the table: 0.001 must be stored
        // as 0.001.
        QTest::newRow("below a cent") << QVariant("0.001") << QString() << 0.001;
        // The limit itself is allowed and one cent more is not. Doubles near 1e12 lie about 0.0001
        // apart, so the extra 0.01 in the next row is not lost.
        QTest::newRow("at the limit") << QVariant(1e12) << QString() << 1e12;
        QTest::newRow("one past the limit") << QVariant(1e12 + 0.01) << tooLarge << 0.0;
        QTest::newRow("1e300") << QVariant(1e300) << tooLarge << 0.0;
        QTest::newRow("1e999 text") << QVariant("1e999") << tooLarge << 0.0;
        QTest::newRow("no number") << QVariant("abc") << notANumber << 0.0;
        // NaN is neither below zero nor above the limit, so range checks alone would let it in,
        // and any total it was added to would become NaN. It must be refused as not a number.
        QTest::newRow("NaN") << QVariant(std::numeric_limits<double>::quiet_NaN()) << notANumber << 0.0;
        QTest::newRow("minus one") << QVariant(-1) << negative << 0.0;
        QTest::newRow("minus text") << QVariant("-0.5") << negative << 0.0;
        // Infinity, unlike NaN, can be compared, so the upper limit catches it with the same
        // message as 1e300.
        QTest::newRow("infinite") << QVariant(std::numeric_limits<double>::infinity()) << tooLarge << 0.0;
    }
    // The store refuses what the form refuses, so a write that skips the form cannot
    // store a negative expense or poison the shift totals.
    void amounts()
    {
        QFETCH(QVariant, amount);
        QFETCH(QString, error);
        QFETCH(double, stored);
        LedgerFixture fx;
        Translator::instance().setLocale(QStringLiteral("en"));
        ShiftStore &shifts = fx.session->store<ShiftStore>();
        const QVariant shiftId = shifts.start(0).value("id");
        ExpenseStore store(*fx.session);
        qint64 id = 0;
        const QString got = LedgerFixture::errorOf([&] { id = store.createOrUpdate(expenseForm(amount)); });
        QCOMPARE(got, error);
        if (error.isEmpty()) {
            QCOMPARE(store.findWithJoins(id)->toDouble("amount"), stored);
        } else {
            QCOMPARE(expenseCount(), qint64(0));
            QCOMPARE(shiftRow(shiftId).toDouble("total_expenses"), 0.0);
            // Nor may an edit store one.
            const qint64 kept = store.createOrUpdate(expenseForm(3));
            // An expense of 3 is stored first and then edited with the refused amount. Only the
            // presence of an error is checked here; the line below makes sure the 3 is still
            // there.
            QVERIFY(!LedgerFixture::errorOf([&] { store.createOrUpdate(expenseForm(amount), kept); }).isEmpty());
            QCOMPARE(store.findWithJoins(kept)->toDouble("amount"), 3.0);
        }
    }

    // Every method that takes money is taken (the form offers them whatever the till allows);
    // a word the program does not know is refused and nothing is stored.
    void methods_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::newRow("cash") << "cash" << "cash";
        QTest::newRow("card") << "card" << "card";
        QTest::newRow("transfer") << "transfer" << "transfer";
        // A blank method is not an error: it is stored as "cash". Known words must match exactly,
        // which is why "CASH" is refused further down.
        QTest::newRow("blank is cash") << "" << "cash";
        QTest::newRow("deferred") << "deferred" << QString();
        QTest::newRow("unknown") << "bitcoin" << QString();
        QTest::newRow("another case") << "CASH" << QString();
    }
    void methods()
    {
        QFETCH(QString, method);
        QFETCH(QString, stored);
        LedgerFixture fx;
        Translator::instance().setLocale(QStringLiteral("en"));
        fx.session->store<ShiftStore>().start(0);
        ExpenseStore store(*fx.session);
        qint64 id = 0;
        const QString error = LedgerFixture::errorOf([&] { id = store.createOrUpdate(expenseForm(20, method)); });
        if (stored.isEmpty()) {
            // Compares only a part of the message and prints the error that came back. An empty
            // print means the method was accepted.
            QVERIFY2(error.contains(QStringLiteral("is not enabled")), qPrintable(error));
            QCOMPARE(expenseCount(), qint64(0));
        } else {
            QCOMPARE(error, QString());
            QCOMPARE(store.findWithJoins(id)->text("payment_method"), stored);
        }
    }

    void failureLeavesNeitherRowNorTotal_data()
    {
        QTest::addColumn<QString>("trigger");
        // The two triggers break the save at different points: this one stops the expense row, the
        // other the update of the shift's figures. Whichever write fails, the other must not
        // remain, so both have to stand or fall together.
        QTest::newRow("expense insert") << "CREATE TRIGGER fail BEFORE INSERT ON expenses BEGIN SELECT RAISE(ABORT, 'disk gone'); END";
        QTest::newRow("shift update") << "CREATE TRIGGER fail BEFORE UPDATE ON shifts BEGIN SELECT RAISE(ABORT, 'disk gone'); END";
    }
    void failureLeavesNeitherRowNorTotal()
    {
        QFETCH(QString, trigger);
        LedgerFixture fx;
        ShiftStore &shifts = fx.session->store<ShiftStore>();
        const QVariant shiftId = shifts.start(0).value("id");
        ExpenseStore store(*fx.session);
        // Installed after the shift was started, so that it can hit only the writes of the expense
        // under test.
        QueryBuilder::open()->execute(TestDataDir::triggerSql(trigger));
        QVERIFY(LedgerFixture::errorOf([&] { store.createOrUpdate(expenseForm(20)); }).contains("disk gone"));
        QCOMPARE(expenseCount(), qint64(0));
        QCOMPARE(shiftRow(shiftId).toDouble("total_expenses"), 0.0);
        QCOMPARE(shiftRow(shiftId).toDouble("cash_out"), 0.0);
        QCOMPARE(shifts.active()->toDouble("total_expenses"), 0.0);
        // The list held in memory must agree with the table: a row that was rolled back may not
        // stay visible in it.
        QVERIFY(store.data().isEmpty());
        // With the trigger gone, the same store saves the same form again. The total must then be
        // 20, not 40, which shows that nothing of the failed attempt was kept.
        QueryBuilder::open()->execute("DROP TRIGGER fail");
        const qint64 id = store.createOrUpdate(expenseForm(20));
        QCOMPARE(store.findWithJoins(id)->toInt("expense_number"), 1); // no number was used up
        QCOMPARE(shiftRow(shiftId).toDouble("total_expenses"), 20.0);
    }

    void listSearchesFiltersAndOrders()
    {
        LedgerFixture fx;
        const qint64 supplier = LedgerFixture::addContact("supplier", 0, 0, "Nile Power");
        // The contact's name and its business name share no word, so the searches for "nile" and
        // "grid" below prove that both columns are searched.
        QueryBuilder::table("contacts").where("id", supplier).update({{"business_name", "Cairo Grid Co"}});
        ExpenseCategoryStore categories(*fx.session);
        const qint64 rent = categories.createOrUpdate({{"name", "Rent"}, {"is_active", 1}});
        ExpenseStore store(*fx.session);
        // Amounts are all 10 because this test looks only at searching, filtering and order. An
        // empty category or supplier leaves the expense without one.
        const auto add = [&](const QString &title, const QString &date, const QString &method, const QVariant &category,
                             const QVariant &supplierId, const QString &reference = {}) {
            return store.createOrUpdate({{"title", title}, {"amount", 10}, {"payment_method", method}, {"expense_date", date},
                                         {"category_id", category}, {"supplier_id", supplierId}, {"reference", reference}});
        };
        const qint64 a = add("Shop rent", "2026-12-01", "transfer", rent, {});
        // This expense and the next share a date, so the order between them rests on the id alone.
        const qint64 b = add("Power bill", "2026-12-05", "cash", {}, supplier, "INV-77");
        const qint64 c = add("Cleaning", "2026-12-05", "card", {}, {});
        // The search and filters take effect when paginate() runs its query. Reading data()
        // without it would give the rows of the query before.
        const auto ids = [&] {
            store.paginate();
            QList<qint64> list;
            for (const SqlRow &row : store.data())
                list.append(row.value("id").toLongLong());
            return list;
        };
        QCOMPARE(ids(), (QList<qint64>{c, b, a})); // date, then id, descending
        QCOMPARE(store.data().at(1).text("supplier_name"), QStringLiteral("Nile Power"));
        QCOMPARE(store.data().at(2).text("category_name"), QStringLiteral("Rent"));
        // Upper and lower case do not matter, and part of a word is enough. "3" finds the third
        // expense created. "%" is searched for as a plain character, not as the SQL wildcard, so
        // it finds nothing instead of everything.
        const QList<std::pair<QString, QList<qint64>>> searches{
            {"grid", {b}}, {"nile", {b}}, {"INV-7", {b}}, {"rent", {a}}, {"3", {c}}, {"%", {}}};
        for (const auto &[keyword, expected] : searches) {
            store.setSearch(keyword);
            QCOMPARE(ids(), expected);
        }
        // The last search, "%", found nothing, so the next result depends on this call clearing
        // the search as well as the filters. It is repeated before each new filter because filters
        // would otherwise narrow each other.
        store.resetFilters();
        store.setFilter("payment_method", "card");
        QCOMPARE(ids(), QList<qint64>{c});
        store.resetFilters();
        store.setFilter("category_id", rent);
        QCOMPARE(ids(), QList<qint64>{a});
        store.resetFilters();
        store.setFilter("supplier_id", supplier);
        QCOMPARE(ids(), QList<qint64>{b});
        store.resetFilters();
        // Both ends of the range are included: one day given twice still finds the two expenses of
        // that day.
        store.setFilter("date_range", QVariantList{QDate(2026, 12, 5), QDate(2026, 12, 5)});
        QCOMPARE(ids(), (QList<qint64>{c, b}));

        // The branch filter only while several branches are in use.
        store.resetFilters();
        QueryBuilder::table("branches").insert({{"id", 2}, {"name", "Second"}});
        // One expense is moved to the second branch. While the setting is off all three are
        // listed; once it is on, only the two in the first branch remain.
        QueryBuilder::table("expenses").where("id", a).update({{"branch_id", 2}});
        QCOMPARE(ids().size(), 3);
        fx.session->settings().set("allow_branches", true);
        QCOMPARE(ids(), (QList<qint64>{c, b}));

        // Deleting a category leaves its expenses without one.
        categories.destroy(rent);
        QVERIFY(store.findWithJoins(a)->value("category_id").isNull());
    }

    void rightsAreCheckedInTheStores()
    {
        LedgerFixture fx;
        ExpenseStore admin(*fx.session);
        // Created before the logout, under the user the fixture signed in, so that the cashier has
        // an existing expense to edit and to be refused deleting.
        const qint64 id = admin.createOrUpdate(expenseForm(1));
        fx.session->auth().logout();
        fx.signInCashier({"expenses.list", "expenses.edit"});
        ExpenseStore store(*fx.session);
        ExpenseCategoryStore categories(*fx.session);
        QVERIFY(LedgerFixture::errorOf([&] { store.createOrUpdate(expenseForm(1)); }).contains("permission"));
        QVERIFY(LedgerFixture::errorOf([&] { store.destroy(id); }).contains("permission"));
        // Seeding creates categories without a form, so it has to ask for the right itself, just
        // as createOrUpdate() does.
        QVERIFY(LedgerFixture::errorOf([&] { categories.seedDefaults({"Rent"}); }).contains("permission"));
        QVERIFY(LedgerFixture::errorOf([&] { categories.createOrUpdate({{"name", "Rent"}}); }).contains("permission"));
        // The method that was refused above succeeds when given an id: creating and editing are
        // separate rights, and the id decides which one is asked for.
        QCOMPARE(LedgerFixture::errorOf([&] { store.createOrUpdate(expenseForm(2), id); }), QString());
        QCOMPARE(expenseCount(), qint64(1));
    }

    void seedDefaults_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("present");
        QTest::addColumn<QString>("firstSeeded");
        // "RENT" already exists, so the English "Rent" is skipped despite the different case and
        // "Utilities" becomes the first name added. The Arabic row begins with an empty table and
        // adds them all.
        QTest::newRow("english, RENT present") << "en" << "RENT" << "Utilities";
        QTest::newRow("arabic") << "ar" << "" << QString::fromUtf8("إيجار");
    }
    void seedDefaults()
    {
        QFETCH(QString, locale);
        QFETCH(QString, present);
        QFETCH(QString, firstSeeded);
        LedgerFixture fx;
        // The default names come in the current language, so the locale has to be set before
        // defaultCategoryNames() is called.
        Translator::instance().setLocale(locale);
        ExpenseCategoryStore store(*fx.session);
        QVERIFY(!store.hasAny());
        if (!present.isEmpty())
            store.createOrUpdate({{"name", present}, {"is_active", 0}});
        // The key must rise by exactly one for the whole seeding, whether eight or nine rows go
        // in.
        const int key = store.tableKey();
        const int inserted = store.seedDefaults(ExpenseCategoryStore::defaultCategoryNames());
        // There are nine default names. With "RENT" present eight are added, and the table holds
        // nine rows either way.
        QCOMPARE(inserted, present.isEmpty() ? 9 : 8);
        QCOMPARE(store.tableKey(), key + 1);
        QVERIFY(store.hasAny());
        const SqlRows rows = QueryBuilder::table("expense_categories").orderByAsc("id").get();
        QCOMPARE(rows.size(), 9);
        QCOMPARE(rows.at(present.isEmpty() ? 0 : 1).text("name"), firstSeeded);
        // The last row is a seeded one in both cases. The existing "RENT" is inactive, so checking
        // the first row would say nothing about what seeding sets.
        QCOMPARE(rows.last().toInt("is_active"), 1);
        QVERIFY(!rows.last().text("created_at").isEmpty());
        // A second seeding finds everything there.
        QCOMPARE(store.seedDefaults(ExpenseCategoryStore::defaultCategoryNames()), 0);
    }

    void seedDropsBlanksAndRepeats()
    {
        LedgerFixture fx;
        ExpenseCategoryStore store(*fx.session);
        QCOMPARE(store.seedDefaults({" ", ""}), 0);
        // " Fuel " is trimmed, "fuel" and "FUEL" then count as repeats of it, and the empty name
        // is dropped. Fuel and Tea are left, hence 2.
        QCOMPARE(store.seedDefaults({" Fuel ", "fuel", "FUEL", "Tea", ""}), 2);
        QCOMPARE(store.listActive().size(), 2);
    }

    void categoryNamesAreUniqueWithoutCase()
    {
        LedgerFixture fx;
        ExpenseCategoryStore store(*fx.session);
        const qint64 rent = store.createOrUpdate({{"name", "Rent"}, {"is_active", 1}});
        QVERIFY(!store.isUnique("name", "RENT"));
        // The extra arguments leave out the row with this id, so saving a category under its own
        // name is not taken for a clash.
        QVERIFY(store.isUnique("name", "RENT", "id", rent)); // the one being edited
        // The database refuses the clash when no form test ran, in the field's words.
        const QString taken = t("validate.unique", {{"field", t("Name")}});
        QCOMPARE(LedgerFixture::shownOf([&] { store.createOrUpdate({{"name", "rent"}}); }), taken);
        const qint64 fuel = store.createOrUpdate({{"name", "Fuel"}, {"is_active", 0}});
        // The same rule holds for an edit: Fuel cannot be renamed to a name that differs from Rent
        // only in case.
        QCOMPARE(LedgerFixture::shownOf([&] { store.createOrUpdate({{"name", "rENT"}}, fuel); }), taken);
        store.setFilter("is_active", 0);
        store.paginate();
        QCOMPARE(store.data().size(), 1);
        store.setFilter("is_active", "x"); // only 1 or 0 filter
        store.paginate();
        // Two rows also show that the refused create and the refused rename added nothing.
        QCOMPARE(store.data().size(), 2);
        QCOMPARE(store.data().first().value("id").toLongLong(), fuel); // id descending
    }
};

// Supplies main() for this test program. The .moc include below is needed because a class with
// Q_OBJECT is defined in a .cpp file, and its generated code must be compiled together with that
// definition.
QTEST_MAIN(TestExpenses)
#include "tst_Expenses.moc"
