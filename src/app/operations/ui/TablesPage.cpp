/*
 * Builds the tables list page: its columns, coloured status, edit and show dialogs, row actions
 * and filters, all wired in the constructor as callbacks on the list. Label, colour and the toggle
 * all decide through one busy test on the stored status, so they agree for a given row. A toggle
 * goes from the row menu to the table store, which writes the opposite status, and ends in a
 * success or error toast. The static factory wraps the page in the dashboard frame with its
 * breadcrumbs.
 */
#include "app/operations/ui/TablesPage.h"

#include "app/data/TableStatus.h"
#include "app/i18n/Translator.h"
#include "app/shell/ui/OfferTagDelegate.h"
#include "app/operations/TableStore.h"
#include "app/shell/ui/ListFilters.h"
#include "app/shell/ui/StatusTag.h"
#include "app/rules/Formatting.h"
#include "app/shell/Router.h"
#include "app/shell/ui/ActiveState.h"
#include "app/shell/ui/CanGuard.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/DialogForm.h"
#include "app/shell/ui/DialogShow.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/FormInput.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/ToastService.h"
#include "app/shell/ui/UiTheme.h"
#include "app/shell/ui/layout/DashboardLayout.h"

#include <QTableView>

namespace {

// Compares the normalised status, so whatever normalStatus does not turn into the busy text counts
// as free in the label, the colour and the toggle alike.
bool isBusy(const QVariant &status)
{
    return TableStore::normalStatus(status) == storedText(TableStatus::Busy);
}

QColor statusTone(const QVariant &status)
{
    return isBusy(status) ? UiTheme::colors().danger : UiTheme::colors().success;
}

// Each option pairs the stored status text with a translated label, so the form and the filter
// work with the stored value whatever the language.
SelectOptions statusOptions()
{
    return {{QString(storedText(TableStatus::Free)), t("Available"), {}, {}}, {QString(storedText(TableStatus::Busy)), t("Busy"), {}, {}}};
}

SelectOptions activeOptions()
{
    return {{1, t("Active"), {}, {}}, {0, t("Not Active"), {}, {}}};
}

// Shows a dash when the formatter gives no text for the value.
QString relative(const QVariant &value)
{
    return formatRelativeTime(value).value_or(QStringLiteral("-"));
}

} // namespace

QString TablesPage::statusLabel(const QVariant &status)
{
    return isBusy(status) ? t("Busy") : t("Available");
}

TablesPage::TablesPage(QWidget *parent) : ListPage(t("Tables"), new TableStore, parent)
{
    setObjectName(QStringLiteral("tablesPage"));
    DataTable *list = table();
    list->addNameColumn(t("Table Name"));
    DataTableColumn status;
    status.title = t("Status");
    // The cell holds the translated label, while the delegate below picks the colour from the raw
    // status, so the colour doesn't depend on the language.
    status.value = [](const SqlRow &row) { return statusLabel(row.value("status")); };
    status.width = 140;
    list->addColumn(status);
    list->addActiveColumn(t("Is Active"));
    list->addColumn(t("Updated At"), [](const SqlRow &row) { return relative(row.value("updated_at")); });
    list->addColumn(t("Created At"),
                    [](const SqlRow &row) { return formatDateTime(row.value("created_at")).value_or(QStringLiteral("-")); });
    // The delegate is bound by position: 1 is Status, added right after the name column. Putting a
    // column before it or reordering them means changing this number too.
    list->view()->setItemDelegateForColumn(
        1, new OfferTagDelegate(
               [this](int index) {
                   const SqlRows &rows = store()->data();
                   // An index outside the loaded rows gives an invalid value instead of reaching
                   // rows.at, which requires an index in range.
                   const QVariant value = index >= 0 && index < rows.size() ? rows.at(index).value("status") : QVariant();
                   return OfferTagDelegate::Tag{statusTone(value), {}};
               },
               list->view()));

    setFormFactory([this](const std::optional<SqlRow> &record, QWidget *dialogParent) {
        auto *dialog = new DialogForm(store(), record, dialogParent);
        auto *name = dialog->addField(new FormInput(QStringLiteral("name")), 2);
        name->setLabel(t("Table Name"));
        name->setRequired(true);
        auto *state = dialog->addField(new FormSelect(QStringLiteral("status")));
        state->setLabel(t("Status"));
        state->setOptions(statusOptions());
        auto *active = dialog->addField(new FormSelect(QStringLiteral("is_active")));
        active->setLabel(t("Is Active"));
        active->setOptions(activeOptions());
        dialog->setUnique(QStringLiteral("name"));
        // The defaults must be values the two selects offer: the stored free text and 1 for
        // active.
        dialog->setDefaults({{"status", QString(storedText(TableStatus::Free))}, {"is_active", 1}});
        dialog->setFailureStyle(DialogForm::FailureStyle::Alert);
        return dialog;
    });
    setShowFactory([](const SqlRow &row, QWidget *dialogParent) {
        auto *dialog = new DialogShow(t("Show Record"), dialogParent);
        dialog->addRow(t("ID"), row.text("id"));
        dialog->addRow(t("Table Name"), row.text("name"));
        dialog->addWidgetRow(t("Status"), new StatusTag(statusLabel(row.value("status")), statusTone(row.value("status"))));
        dialog->addWidgetRow(t("Is Active"), new ActiveState(row.value("is_active")));
        dialog->addRow(t("Updated At"), relative(row.value("updated_at")));
        dialog->addRow(t("Created At"), formatDateTime(row.value("created_at")).value_or(QStringLiteral("-")));
        return dialog;
    });

    RowAction toggle;
    toggle.id = QStringLiteral("toggleStatus");
    toggle.label = t("Mark as Busy");
    toggle.icon = QStringLiteral("refresh");
    toggle.run = [this](const SqlRow &row) { toggleStatus(row); };
    // Permission is looked up each time this callback runs, whereas the standard actions below get
    // the answers read once while the page is built.
    toggle.enabled = [](const SqlRow &) { return hasPermission(QStringLiteral("tables.edit")); };
    list->addRowAction(toggle);
    // The label names the status a click will set, not the current one: a busy row reads "Mark as
    // Free". It must stay the mirror of toggleStatus.
    list->setRowActionLabel(toggle.id, [](const SqlRow &row) {
        return isBusy(row.value("status")) ? t("Mark as Free") : t("Mark as Busy");
    });
    addStandardActions({hasPermission(QStringLiteral("tables.view")), hasPermission(QStringLiteral("tables.create")),
                        hasPermission(QStringLiteral("tables.edit")), hasPermission(QStringLiteral("tables.delete"))});

    auto *filters = new ListFilters(*store());
    filters->addSelect(QStringLiteral("status"), t("Status"), statusOptions()).addActiveState().addDateRange();
    list->setFiltersWidget(filters);
}

// The unchecked cast holds because the constructor hands ListPage a TableStore; giving the page
// another store type would break it.
TableStore &TablesPage::tables() const
{
    return *static_cast<TableStore *>(store());
}

// The new status is the opposite of the one in the row passed in, so it matches the menu label
// built from the same row. The success toast is reached only when setStatus returns without
// throwing.
void TablesPage::toggleStatus(const SqlRow &row)
{
    try {
        tables().setStatus(row.value("id"),
                           QString(storedText(isBusy(row.value("status")) ? TableStatus::Free : TableStatus::Busy)));
        ToastService::current().success(t("Success Proccess"), t("Table status updated"));
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
}

QWidget *TablesPage::create(PageSession &session, const RouteLocation &, QWidget *parent)
{
    auto *frame = new DashboardLayout(session, parent);
    frame->setBreadcrumbs({t("Home"), t("Tables")});
    frame->setContent(new TablesPage(frame));
    return frame;
}
