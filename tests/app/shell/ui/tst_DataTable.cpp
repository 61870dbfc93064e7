/*
 * Runs the list table, its store, paginator and row actions against a real items table in the
 * database. Each test makes the data directory first, then the rows, then the store and what shows
 * it; mount, or a page's first show, does the first load. After that, paging, filters, typing and
 * scans each lead to a load, counted through the loaded signal or the model's resets. Rows come
 * newest first, so the highest item number is on top.
 */
#include "ItemsTable.h"

#include "app/shell/ui/ConfirmDialog.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/DataTableModel.h"
#include "app/shell/ui/DialogForm.h"
#include "app/shell/ui/DialogShow.h"
#include "app/shell/ui/FormInput.h"
#include "app/shell/ui/ListPage.h"
#include "app/shell/ListStore.h"
#include "app/shell/ui/Paginator.h"
#include "app/shell/ui/ToastService.h"
#include "app/shell/ui/ToastWindow.h"
#include "support/TestDataDir.h"

#include "app/i18n/Translator.h"
#include "support/WidgetTestCase.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Keywords are looked up in both name and sku.
ListStore::Options itemOptions()
{
    ListStore::Options options;
    options.table = "items";
    options.searchColumns = {"name", "sku"};
    options.hasCodeSearch = true;
    return options;
}

// The items of one branch, as an entity with a scope would be.
class BranchItems : public ListStore
{
public:
    explicit BranchItems(qint64 branch) : ListStore(itemOptions()), m_branch(branch) {}

protected:
    // isUnique respects this condition as well, which is why a name taken in branch 1 is free in
    // branch 2.
    void applyScope(QueryBuilder &query) const override { query.where("branch_id", m_branch); }

private:
    qint64 m_branch;
};

// Reads the loaded rows in the order shown. That is the current page only: with 25 items it
// returns ten names at first.
QStringList names(const DataTable &table)
{
    QStringList shown;
    for (int row = 0; row < table.model()->rowCount(); ++row)
        shown << table.model()->row(row).text("name");
    return shown;
}

} // namespace

class TestDataTable : public WidgetTestCase
{
    Q_OBJECT

private slots:
    void pages_newest_first()
    {
        TestDataDir dir;
        createItems(25);
        ListStore store(itemOptions());
        // Declared after the store, so it is destroyed first, while the store it points to still
        // exists.
        DataTable table(&store);
        table.addNameColumn("Name").addColumn("SKU", "sku").addActiveColumn();
        table.mount();
        // Compared with an optional, so a total that was never counted fails too.
        QCOMPARE(store.total(), std::optional<qint64>(25));
        QCOMPARE(names(table).first(), QStringLiteral("Item 25"));
        QCOMPARE(table.model()->rowCount(), 10);

        // Each load lays its rows out once: sizing the columns is most of a page's cost.
        int resets = 0;
        connect(table.model(), &QAbstractItemModel::modelReset, this, [&resets] { ++resets; });
        // At ten rows a page, page 3 holds rows 21 to 25, which newest first are items 5 down to
        // 1.
        table.paginator()->goToPage(3);
        QCOMPARE(resets, 1);
        QCOMPARE(store.page(), 3);
        QCOMPARE(names(table), (QStringList{"Item 5", "Item 4", "Item 3", "Item 2", "Item 1"}));

        // A new page size keeps the page that holds the first row shown (row 21).
        table.paginator()->choosePerPage(20);
        // Row 21 has index 20, and 20 / 20 = 1 full page lies before it, so it is on page 2 with
        // the five rows left.
        QCOMPARE(store.perPage(), 20);
        QCOMPARE(store.page(), 2);
        QCOMPARE(table.model()->rowCount(), 5);
    }

    // The style sheet sets fonts in pixels: the status tag shrinks them as pixels, without the
    // "point size <= 0" warning a point-size scale gives.
    void status_tag_paints_with_a_pixel_font()
    {
        TestDataDir dir;
        createItems(3);
        ListStore store(itemOptions());
        DataTable table(&store);
        table.setStyleSheet(QStringLiteral("QTableView { font-size: 14px; }"));
        table.addNameColumn("Name").addActiveColumn();
        table.mount();
        table.resize(600, 400);
        // Must be set before the grab, since grabbing is what paints the tag and could raise the
        // warning.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Point size <= 0")));
        QVERIFY(!table.grab().isNull());
    }

    void filter_change_goes_back_to_page_one()
    {
        TestDataDir dir;
        createItems(45);
        ListStore store(itemOptions());
        DataTable table(&store);
        table.addNameColumn("Name");
        table.mount();
        table.paginator()->goToPage(3);
        QCOMPARE(store.page(), 3);
        // Created after the page change, so it counts only loads caused by the filter.
        QSignalSpy loaded(&table, &DataTable::loaded);
        // Every third of 45 items is inactive, so 15 match and fill two pages. Staying on page 3
        // would show an empty table.
        store.setFilter("is_active", 0);
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(store.page(), 1);
        QCOMPARE(store.first(), 0);
        QCOMPARE(store.total(), std::optional<qint64>(15));
        QCOMPARE(names(table).first(), QStringLiteral("Item 45"));
        // Setting the same value again is no change and loads nothing.
        store.setFilter("is_active", 0);
        QCOMPARE(loaded.count(), 1);
    }

    void keyword_waits_for_the_pause_and_a_scan_does_not()
    {
        TestDataDir dir;
        createItems(30);
        ListStore store(itemOptions());
        DataTable table(&store);
        table.addNameColumn("Name");
        table.mount();
        table.paginator()->goToPage(2);
        QSignalSpy loaded(&table, &DataTable::loaded);

        // The store knows the keyword at once; only the load is put off.
        QTest::keyClicks(table.searchBox(), "Item 2");
        QCOMPARE(store.search(), QStringLiteral("Item 2"));
        QCOMPARE(loaded.count(), 0);
        QTest::qWait(200);
        QTest::keyClicks(table.searchBox(), "7");
        // By now 550 ms have passed since the first burst but only 350 since the "7". A timer not
        // restarted by each key would already have loaded.
        QTest::qWait(350);
        QCOMPARE(loaded.count(), 0);   // 500 ms have not passed since the last keystroke
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 1000);
        QCOMPARE(store.page(), 1);
        QCOMPARE(names(table), QStringList{"Item 27"});

        // A scan while a keyword load is pending: one load at once, none later.
        QTest::keyClicks(table.searchBox(), "x");
        table.applyScan("SKU000012");
        QCOMPARE(loaded.count(), 2);
        QCOMPARE(names(table), QStringList{"Item 12"});
        // Longer than the 500 ms pause, so a keyword load left pending would show up as a third
        // one.
        QTest::qWait(650);
        QCOMPARE(loaded.count(), 2);
    }

    void date_range_of_one_day()
    {
        TestDataDir dir;
        createItems(10);
        ListStore store(itemOptions());
        DataTable table(&store);
        table.mount();
        // With no end date the range means that single day, not "from then on": items 4 to 10 stay
        // out.
        store.setFilter("date_range", QVariantList{QDate(2026, 1, 3), QVariant()});
        QCOMPARE(names(table), QStringList{"Item 3"});
        // The last day counts in full. Item 5 was created at 10:00 on it and would be lost if the
        // range ended at midnight.
        store.setFilter("date_range", QVariantList{QDate(2026, 1, 3), QDate(2026, 1, 5)});
        QCOMPARE(names(table), (QStringList{"Item 5", "Item 4", "Item 3"}));
    }

    void empty_table_says_no_data()
    {
        TestDataDir dir;
        createItems(3);
        ListStore store(itemOptions());
        DataTable table(&store);
        table.show();
        table.mount();
        // isHidden reports the label's own hidden flag, so the answer does not depend on its
        // parents being visible.
        QVERIFY(table.emptyLabel()->isHidden());
        table.applyScan("nothing like this");
        QVERIFY(!table.emptyLabel()->isHidden());
    }

    void failed_load_keeps_the_rows()
    {
        TestDataDir dir;
        createItems(3);
        ListStore store(itemOptions());
        DataTable table(&store);
        table.mount();
        QCOMPARE(table.model()->rowCount(), 3);
        // Makes the next query fail while the three rows are still shown.
        QueryBuilder::open()->execute("DROP TABLE items", {});
        QSignalSpy failed(&table, &DataTable::loadFailed);
        table.load(true);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(table.model()->rowCount(), 3);
        // Closes message boxes the failure may have opened, so they do not stay up during later
        // tests.
        for (QWidget *box : QApplication::topLevelWidgets()) {
            if (box->inherits("QMessageBox"))
                box->close();
        }
    }

    // The last two arguments name a column and the value of the row to skip. Without them, saving
    // a record under its own unchanged name would count as a duplicate.
    void is_unique_leaves_out_the_record_being_edited()
    {
        TestDataDir dir;
        createItems(5);
        BranchItems store(1);
        QVERIFY(!store.isUnique("name", "Item 2"));
        QVERIFY(store.isUnique("name", "Item 2", "id", 2));     // its own unchanged name
        QVERIFY(!store.isUnique("name", "Item 2", "id", 3));    // another record's name
        QVERIFY(store.isUnique("name", "Item 99"));
        BranchItems elsewhere(2);
        QVERIFY(elsewhere.isUnique("name", "Item 2"));           // other branch, other scope
    }

    // Follows one record from creation through renaming to deletion, and checks after each step
    // that the table shows it without an explicit load. tableKey goes up by one on create and on
    // delete, but not on update.
    void create_update_and_delete_keep_the_page_in_step()
    {
        TestDataDir dir;
        createItems(3);
        ListStore store(itemOptions());
        DataTable table(&store);
        table.addNameColumn("Name");
        table.addDeleteAction();
        table.mount();
        const int key = store.tableKey();

        const qint64 id = store.createOrUpdate({{"name", "Fresh"}, {"sku", "NEW1"}, {"is_active", 1}});
        QCOMPARE(names(table).first(), QStringLiteral("Fresh"));
        QCOMPARE(store.tableKey(), key + 1);
        const SqlRow created = QueryBuilder::table("items").findById(id).first();
        // The caller passed no timestamps, so the store filled them in, with one equal value for
        // both.
        QVERIFY(!created.text("created_at").isEmpty());
        QCOMPARE(created.text("created_at"), created.text("updated_at"));

        // An id as second argument turns the call into an update of that record.
        store.createOrUpdate({{"name", "Renamed"}}, QVariant(id));
        QCOMPARE(names(table).first(), QStringLiteral("Renamed"));
        QCOMPARE(store.tableKey(), key + 1);

        // Delete through the row menu and the "Danger Zone" question.
        QMenu *menu = table.actionMenu(0);
        QAction *remove = menu->findChild<QAction *>("delete");
        QVERIFY(remove);
        remove->trigger();
        // Triggering the action returns with the question still open, so it can be found as a
        // child of the table and answered from here.
        auto *question = table.findChild<ConfirmDialog *>();
        QVERIFY(question);
        QCOMPARE(question->header(), t("Danger Zone"));
        // The name is required in the message only if the translated text has a {name} place for
        // it.
        QVERIFY(question->message().contains("Renamed") || !t("Do you want to delete this record?").contains("{name}"));
        question->accept();
        QCOMPARE(QueryBuilder::table("items").where("id", id).count(), 0);
        QCOMPARE(names(table).first(), QStringLiteral("Item 3"));
        QCOMPARE(store.tableKey(), key + 2);
        const auto toasts = ToastService::current().toasts();
        QVERIFY(!toasts.isEmpty());
        QCOMPARE(toasts.last()->message().summary, t("Confirmed Proccess"));
        QCOMPARE(toasts.last()->message().lifeMs, 3000);
        delete menu;
    }

    void failed_delete_changes_nothing()
    {
        TestDataDir dir;
        createItems(2);
        ListStore store(itemOptions());
        DataTable table(&store);
        table.mount();
        // The trigger aborts every delete on the table, and its text "in use" must reach the
        // detail of the error toast.
        QueryBuilder::open()->execute("CREATE TRIGGER keep BEFORE DELETE ON items BEGIN SELECT RAISE(ABORT, 'in use'); END", {});
        // Called directly, which skips the question asked by the menu entry.
        table.deleteRow(table.model()->row(0));
        QCOMPARE(table.model()->rowCount(), 2);
        const auto toasts = ToastService::current().toasts();
        QCOMPARE(toasts.last()->message().severity, ToastSeverity::Error);
        QCOMPARE(toasts.last()->message().summary, t("Rejected Proccess"));
        QVERIFY(toasts.last()->message().detail.contains("in use"));
    }

    void row_action_permission_disables_the_entry()
    {
        TestDataDir dir;
        createItems(1);
        ListStore store(itemOptions());
        DataTable table(&store);
        table.addNameColumn("Name");
        table.addShowAction([](const SqlRow &) {});
        // The second function is the permission check: answering false leaves the entry in the
        // menu but disabled.
        table.addEditAction([](const SqlRow &) {}, [](const SqlRow &) { return false; });
        table.mount();
        QMenu *menu = table.actionMenu(0);
        QVERIFY(menu->findChild<QAction *>("show")->isEnabled());
        QVERIFY(!menu->findChild<QAction *>("edit")->isEnabled());
        delete menu;
    }

    // Separates the two rules of a row action: visible decides whether the entry is in the menu at
    // all, enabled whether it can be used.
    void row_rule_hides_the_entry_on_that_row_only()
    {
        TestDataDir dir;
        createItems(3); // Item 3 (first row, newest) is inactive
        ListStore store(itemOptions());
        DataTable table(&store);
        table.addNameColumn("Name");
        table.addShowAction([](const SqlRow &) {});
        RowAction toggle;
        toggle.id = "toggle";
        toggle.label = "Toggle";
        toggle.run = [](const SqlRow &) {};
        toggle.enabled = [](const SqlRow &) { return false; };
        toggle.visible = [](const SqlRow &row) { return row.toBool("is_active"); };
        table.addRowAction(toggle);
        table.addDeleteAction();
        table.mount();
        // Copies the entry ids before deleting the menu, as the actions may go with it.
        auto entries = [&table](int row) {
            QStringList ids;
            QMenu *menu = table.actionMenu(row);
            for (QAction *action : menu->actions())
                ids << action->objectName();
            delete menu;
            return ids;
        };
        QCOMPARE(table.model()->row(0).text("name"), QStringLiteral("Item 3"));
        QCOMPARE(entries(0), (QStringList{"show", "delete"}));
        // Shown but not allowed stays a disabled entry, in its place.
        QCOMPARE(entries(1), (QStringList{"show", "toggle", "delete"}));
        QMenu *menu = table.actionMenu(1);
        QVERIFY(!menu->findChild<QAction *>("toggle")->isEnabled());
        delete menu;
    }

    void list_page_wires_the_dialogs()
    {
        TestDataDir dir;
        createItems(4);
        ListPage page("Items", new ListStore(itemOptions()));
        // The page is given a bare pointer; making the page its parent gets the store freed with
        // it.
        page.store()->setParent(&page);
        page.table()->addNameColumn("Name").addColumn("SKU", "sku").addActiveColumn("Status");
        // One factory serves both creating and editing: without a record the dialog opens empty
        // and isEditing is false.
        page.setFormFactory([&page](const std::optional<SqlRow> &record, QWidget *parent) {
            auto *dialog = new DialogForm(page.store(), record, parent);
            dialog->addField(new FormInput("name"))->setRequired(true);
            dialog->setUnique("name");
            return dialog;
        });
        // With these flags, adding and showing are allowed while editing and deleting are
        // disabled.
        page.addStandardActions({true, true, false, false});
        page.show();
        QCOMPARE(page.table()->model()->rowCount(), 4);   // mounted on first show

        QMenu *menu = page.table()->actionMenu(0);
        QVERIFY(menu->findChild<QAction *>("show")->isEnabled());
        QVERIFY(!menu->findChild<QAction *>("edit")->isEnabled());
        QVERIFY(!menu->findChild<QAction *>("delete")->isEnabled());
        delete menu;

        DialogShow *shown = page.openShow(page.table()->model()->row(0));
        // Three rows, as many as the columns added to the table.
        QCOMPARE(shown->rowCount(), 3);
        shown->close();

        // Opening does not block, so the test can fill in and submit the dialog itself.
        DialogForm *dialog = page.openForm();
        QVERIFY(dialog && !dialog->isEditing());
        dialog->field("name")->setValue("Fifth");
        // Saves through the page's store, after which the new record tops the table without a load
        // call here.
        dialog->submit();
        QCOMPARE(page.table()->model()->row(0).text("name"), QStringLiteral("Fifth"));
        QVERIFY(page.findChild<QPushButton *>("addNewButton")->isEnabled());
    }
};

// Needs the full QApplication for its widgets. The moc include follows because the test class is
// declared in this source file.
QTEST_MAIN(TestDataTable)
#include "tst_DataTable.moc"
