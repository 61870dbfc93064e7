/*
 * Drives the expenses and expense categories pages as a user would: sign in, push a route, wait
 * for the page, then use its table, menus and dialogs. Stores taken from the session are shared
 * with the pages, so rows seeded or shifts started through them are what the screens work with.
 * Results are checked in the widgets and again in the database through QueryBuilder. Page loads
 * may finish after the push, which is why the tests wait with the QTRY macros before reading rows.
 */
#include "app/contacts/ContactSearchOptions.h"
#include "app/data/QueryBuilder.h"
#include "app/operations/ExpenseCategoryStore.h"
#include "app/operations/ExpenseStore.h"
#include "app/operations/ShiftStore.h"
#include "app/operations/ui/ExpenseCategoriesPage.h"
#include "app/operations/ui/ExpenseFormDialog.h"
#include "app/operations/ui/ExpensesPage.h"
#include "app/shell/ui/ListFilters.h"
#include "app/operations/ui/OperationsRoutes.h"
#include "app/shell/ui/ConfirmDialog.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/DataTableModel.h"
#include "app/shell/ui/DialogShow.h"
#include "app/shell/ui/FormInput.h"
#include "app/shell/ui/FormNumber.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/ToastService.h"
#include "app/shell/ui/ToastWindow.h"
#include "app/shell/ui/layout/PlaceholderPage.h"
#include "support/ScreenFixture.h"
#include "support/Screenshots.h"
#include "support/WidgetTestCase.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

// A cell's shown text without the mark that keeps left-to-right runs in order.
QString cell(const QAbstractItemModel *model, int row, int column)
{
    return model->index(row, column).data().toString().remove(QChar(0x200E));
}

// Finds an open dialog by its type among the application's top-level windows and gives nullptr
// when there is none. The visibility test matters because a closed dialog may still exist as an
// object, and the checks that no form is open would otherwise trip over it.
template <class Dialog>
Dialog *openDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<Dialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

} // namespace

class TestExpensePages : public WidgetTestCase
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test function, so the contact options are installed
    // before any page or form is built.
    void initTestCase() { ContactOptions::install(std::make_shared<ContactSearchOptions>()); }

    void languages_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("ar") << QStringLiteral("ar");
        QTest::newRow("en") << QStringLiteral("en");
    }

    // Qt Test pairs a test with its data function by name, so this wrapper gives the test below
    // one run per language from the shared rows. Slots ending in _data are not run as tests
    // themselves.
    void expensesPageListsAndRenders_data() { languages_data(); }
    void expensesPageListsAndRenders()
    {
        QFETCH(QString, locale);
        ScreenFixture fixture(locale);
        registerOperationsPages();
        fixture.signInOnboardedAdmin();
        PageSession &session = *fixture.session;
        ExpenseCategoryStore &categories = session.store<ExpenseCategoryStore>();
        const qint64 rent = categories.createOrUpdate({{"name", t("rent")}, {"is_active", 1}});
        categories.createOrUpdate({{"name", t("utilities")}, {"is_active", 1}});
        const qint64 supplier = QueryBuilder::table("contacts")
                                    .insert({{"type", "supplier"}, {"name", "Nile Power"}, {"contact_number", 1}})
                                    .lastInsertId;
        // The three expenses differ on purpose: one has a category and a transfer payment, one a
        // supplier, and one an empty title with neither. The cells checked further down depend on
        // these differences.
        ExpenseStore seed(session);
        seed.createOrUpdate({{"title", "Shop rent"}, {"category_id", rent}, {"amount", 4500}, {"payment_method", "transfer"},
                             {"expense_date", "2026-12-01"}, {"reference", "DEC-2026"}});
        seed.createOrUpdate({{"title", "Electricity bill"}, {"supplier_id", supplier}, {"amount", 812.5},
                             {"payment_method", "cash"}, {"expense_date", "2026-12-05"}});
        seed.createOrUpdate({{"title", ""}, {"amount", 60}, {"payment_method", "card"}, {"expense_date", "2026-12-06"}});

        RouterView &view = fixture.show(QSize(1366, 768));
        QVERIFY(session.router().push(QStringLiteral("expenses.index")));
        QTRY_VERIFY(fixture.page<ExpensesPage>() != nullptr);
        QVERIFY(!fixture.page<PlaceholderPage>());
        ExpensesPage *page = fixture.page<ExpensesPage>();
        // The load may still be running, so the total is polled. value_or(-1) keeps a total that
        // is not yet known from being mistaken for a real count.
        QTRY_COMPARE(page->store()->total().value_or(-1), qint64(3));
        auto *filter = qobject_cast<FormSelect *>(page->filters()->field("category_id"));
        QCOMPARE(filter->shownOptions().size(), 2); // the active categories, loaded on entry
        const SqlRow first = page->store()->data().first();
        // The newest expense comes first: row 0 is the third one seeded (EXP-00003, 6 December),
        // row 1 the electricity bill and row 2 the rent.
        QCOMPARE(cell(page->table()->model(), 0, 0), QStringLiteral("EXP-00003"));
        QCOMPARE(cell(page->table()->model(), 1, 3), QStringLiteral("Nile Power"));
        QCOMPARE(cell(page->table()->model(), 2, 4), t("Transfer"));
        QCOMPARE(cell(page->table()->model(), 0, 2), QStringLiteral("-"));
        QVERIFY(Screenshots::save(Screenshots::grab(&view), QStringLiteral("expenses-page-%1").arg(locale)));

        // A delete names the title, else the number sign and the id.
        page->table()->actionMenu(0)->findChild<QAction *>(QStringLiteral("delete"))->trigger();
        // The lookup runs straight after trigger(), so the delete action must show its
        // confirmation and return. A blocking exec() would hold the test at the line above.
        auto *confirm = openDialog<ConfirmDialog>();
        QVERIFY(confirm);
        QVERIFY(confirm->message().contains(QStringLiteral("#") + first.text("id")));
        // Rejecting keeps the expense, so the row positions used below still hold.
        confirm->reject();

        DialogForm *form = page->openExpenseForm();
        QVERIFY(form);
        // A new expense starts with usable defaults: cash, an amount of 0 and a date already
        // filled in.
        QCOMPARE(form->field("payment_method")->value().toString(), QStringLiteral("cash"));
        QCOMPARE(form->field("amount")->value().toDouble(), 0.0);
        QVERIFY(!form->field("expense_date")->value().toString().isEmpty());
        QVERIFY(Screenshots::save(Screenshots::grab(form), QStringLiteral("expenses-form-%1").arg(locale)));
        form->close();
        DialogForm *details = nullptr;
        Q_UNUSED(details);
        // Row 1 is the electricity bill, so the details are drawn for an expense with a supplier
        // and no category.
        QDialog *show = page->openShow(page->store()->data().at(1));
        QVERIFY(Screenshots::save(Screenshots::grab(show), QStringLiteral("expenses-details-%1").arg(locale)));
        show->close();
    }

    // The form refuses what the store refuses, and "+" creates and chooses a category.
    void expenseFormValidatesAndAddsACategory()
    {
        ScreenFixture fixture(QStringLiteral("en"));
        registerOperationsPages();
        fixture.signInOnboardedAdmin();
        PageSession &session = *fixture.session;
        session.store<ExpenseCategoryStore>().createOrUpdate({{"name", "Rent"}, {"is_active", 1}});
        ExpenseStore store(session);
        ExpenseFormDialog form(session, &store);
        form.show();
        form.field("title")->setValue("Fuel");
        QVERIFY(!form.validate());
        QCOMPARE(form.field("category_id")->errorMessage(), QStringLiteral("Category is required."));
        // The category is still missing at this point, yet the amount gets its own message.
        // Validation has to go on to the other fields after the first one that fails.
        form.field("amount")->setValue(-1);
        QVERIFY(!form.validate());
        QCOMPARE(form.field("amount")->errorMessage(), QStringLiteral("Amount must be a valid non-negative number."));
        // Zero is the lowest amount allowed, and the submit below must store it as 0 rather than
        // refuse it.
        form.field("amount")->setValue(0);

        QVERIFY(form.addCategoryButton());
        DialogForm *category = form.openCategoryForm();
        category->field("name")->setValue("Fuel costs");
        category->submit();
        // The category form may close a little after submit(), so the test waits until it is
        // hidden or accepted before looking for the new row.
        QTRY_VERIFY(!category->isVisible() || category->result() == QDialog::Accepted);
        // The id is read from the database, so the next check proves that the select holds the
        // stored category and not just its name. The two options after that are "Rent" and the new
        // one, which shows that the list was refreshed.
        const qint64 created = QueryBuilder::table("expense_categories").where("name", "Fuel costs").first().first().toInt("id");
        QCOMPARE(form.categorySelect()->value().toLongLong(), created);
        QCOMPARE(form.categorySelect()->shownOptions().size(), 2);
        form.submit();
        QCOMPARE(QueryBuilder::table("expenses").where("category_id", created).count(), qint64(1));
        QCOMPARE(QueryBuilder::table("expenses").first().first().toDouble("amount"), 0.0);
    }

    // "Add New" waits for an open shift when shifts are in use; "Edit" opens at once.
    void addNewPassesTheShiftGate()
    {
        ScreenFixture fixture(QStringLiteral("en"));
        registerOperationsPages();
        fixture.signInOnboardedAdmin();
        PageSession &session = *fixture.session;
        // The shift requirement is switched on before the page opens. No shift has been started
        // yet, so the first addNew() must meet the prompt.
        session.settings().set("allow_shift", true);
        ExpenseStore(session).createOrUpdate({{"title", "Tea"}, {"amount", 5}});
        fixture.show(QSize(1366, 768));
        QVERIFY(session.router().push(QStringLiteral("expenses.index")));
        QTRY_VERIFY(fixture.page<ExpensesPage>() != nullptr);
        ExpensesPage *page = fixture.page<ExpensesPage>();
        QTRY_COMPARE(page->store()->total().value_or(-1), qint64(1));
        ShiftStore &shifts = session.store<ShiftStore>();
        page->addNew();
        QVERIFY(shifts.promptVisible());
        QVERIFY(!openDialog<ExpenseFormDialog>());
        // Cancelling drops the waiting request, so the expense form must not appear afterwards.
        shifts.cancelPrompt();
        QVERIFY(!openDialog<ExpenseFormDialog>());
        page->table()->actionMenu(0)->findChild<QAction *>(QStringLiteral("edit"))->trigger();
        QTRY_VERIFY(openDialog<ExpenseFormDialog>() != nullptr);
        // The edit form is closed before the next addNew(), or openDialog() could return it in
        // place of the new form and the isEditing() check would look at the wrong dialog.
        openDialog<ExpenseFormDialog>()->close();
        shifts.start(0);
        // With a shift running, the same call that raised the prompt before now leads to an empty
        // form.
        page->addNew();
        QTRY_VERIFY(openDialog<ExpenseFormDialog>() != nullptr);
        QVERIFY(!openDialog<ExpenseFormDialog>()->isEditing());
        openDialog<ExpenseFormDialog>()->close();
    }

    void categoriesPageSeedsInTheInterfaceLanguage_data() { languages_data(); }
    void categoriesPageSeedsInTheInterfaceLanguage()
    {
        QFETCH(QString, locale);
        ScreenFixture fixture(locale);
        registerOperationsPages();
        fixture.signInOnboardedAdmin();
        PageSession &session = *fixture.session;
        RouterView &view = fixture.show(QSize(1366, 768));
        QVERIFY(session.router().push(QStringLiteral("expense-categories.index")));
        QTRY_VERIFY(fixture.page<ExpenseCategoriesPage>() != nullptr);
        ExpenseCategoriesPage *page = fixture.page<ExpenseCategoriesPage>();
        // The seed button is checked once the total is known, because the offer depends on the
        // list being empty.
        QTRY_VERIFY(page->store()->total().has_value());
        QVERIFY(page->seedButton()->isVisible());
        QVERIFY(Screenshots::save(Screenshots::grab(&view), QStringLiteral("expense-categories-empty-%1").arg(locale)));
        page->seedButton()->click();
        // The button must be hidden by the time click() returns, so this check does not wait; the
        // list itself may reload later and is polled.
        QVERIFY(!page->seedButton()->isVisible());
        QTRY_COMPARE(page->store()->total().value_or(-1), qint64(9));
        // Names are saved as text in the language in use at seeding time, so each run looks for
        // its own word for rent.
        const QString rent = locale == "ar" ? QString::fromUtf8("إيجار") : QStringLiteral("Rent");
        QCOMPARE(QueryBuilder::table("expense_categories").where("name", rent).count(), qint64(1));
        QVERIFY(Screenshots::save(Screenshots::grab(&view), QStringLiteral("expense-categories-page-%1").arg(locale)));

        // A clash the form's test did not catch is refused by the database, in an alert that
        // says so in the user's language rather than in the engine's words.
        DialogForm *form = page->openForm();
        // In English this gives "RENT", which differs from the stored "Rent" by case alone. Arabic
        // has no letter case, so there the name is an exact repeat. Both must be refused.
        form->field("name")->setValue(rent.toUpper());
        QVERIFY(Screenshots::save(Screenshots::grab(form), QStringLiteral("expense-categories-form-%1").arg(locale)));
        form->submit();
        QTRY_VERIFY(form->findChild<QMessageBox *>() != nullptr);
        const QString refusal = form->findChild<QMessageBox *>()->text();
        // contains() respects case by default, so the English wording "must be unique" passes
        // while the engine's "UNIQUE" would fail.
        QVERIFY2(!refusal.contains("UNIQUE"), qPrintable(refusal));
        QVERIFY2(refusal.contains(locale == "ar" ? QString::fromUtf8("موجود مسبقا") : QStringLiteral("must be unique")),
                 qPrintable(refusal));
        // The refused save must leave the nine seeded categories as they were.
        QCOMPARE(QueryBuilder::table("expense_categories").count(), qint64(9));
        form->findChild<QMessageBox *>()->close();
        form->close();
    }

    // Saving a first category by hand takes the seeding offer away.
    void aNewCategoryHidesTheSeedButton()
    {
        ScreenFixture fixture(QStringLiteral("en"));
        registerOperationsPages();
        fixture.signInOnboardedAdmin();
        fixture.show(QSize(1366, 768));
        QVERIFY(fixture.session->router().push(QStringLiteral("expense-categories.index")));
        QTRY_VERIFY(fixture.page<ExpenseCategoriesPage>() != nullptr);
        ExpenseCategoriesPage *page = fixture.page<ExpenseCategoriesPage>();
        QVERIFY(page->seedButton()->isVisible());
        DialogForm *form = page->openForm();
        form->field("name")->setValue("Fuel");
        form->submit();
        // Nothing is polled here: submit() has to save, load the row and hide the button before it
        // returns.
        QVERIFY(!page->seedButton()->isVisible());
        QCOMPARE(page->store()->data().size(), 1);
    }
};

// Pages and dialogs are widgets, which need the QApplication that this macro creates.
QTEST_MAIN(TestExpensePages)
#include "tst_ExpensePages.moc"
