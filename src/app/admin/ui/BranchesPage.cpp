/*
 * Sets up a list page over a BranchListStore. The constructor fills the table's columns, row
 * actions and filters, then leaves a factory with the base class that builds the branch dialog
 * when one is opened. The filter bar and the dialog work on the page's own store. The static
 * create function puts the whole page behind branches.list.
 */
#include "app/admin/ui/BranchesPage.h"

#include "app/admin/BranchListStore.h"
#include "app/shell/ui/layout/NoAccessPage.h"
#include "app/i18n/Translator.h"
#include "app/shell/ui/CanGuard.h"

#include <QPushButton>
#include "app/shell/ui/CellText.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/DialogForm.h"
#include "app/shell/ui/FormInput.h"
#include "app/shell/ui/FormSwitch.h"
#include "app/shell/ui/ListFilterBar.h"

BranchesPage::BranchesPage(PageSession &session, QWidget *parent)
    : ListPage(t("Branches"), new BranchListStore(session), parent)
{
    setObjectName(QStringLiteral("branchesPage"));
    DataTable *list = table();
    list->addNameColumn(t("Branch"));
    list->addColumn(t("Code"), [](const SqlRow &row) { return CellText::dash(row.text("code")); });
    list->addColumn(t("Phone"), [](const SqlRow &row) { return CellText::dash(row.text("phone")); });
    list->addColumn(t("Address"), [](const SqlRow &row) { return CellText::dash(row.text("address")); });
    list->addActiveColumn(t("Is Active"));
    list->addColumn(t("Updated At"), [](const SqlRow &row) { return CellText::relative(row.value("updated_at")); });
    list->addEditAction([this](const SqlRow &row) { openForm(row); }, [](const SqlRow &) { return hasPermission("branches.edit"); });
    list->addDeleteAction([](const SqlRow &) { return hasPermission("branches.delete"); });
    // Opening the form without a row leaves the factory's record empty, which is how one factory
    // serves both a new branch and an edited one.
    can(list->addNewButton([this] { openForm(); }), QStringLiteral("branches.create"));
    auto *filters = new ListFilterBar(store());
    filters->addActive();
    filters->addDateRange();
    list->setFiltersWidget(filters);
    // This runs long after the constructor has returned, so it captures the page and asks for
    // store() at that moment instead of holding on to locals.
    setFormFactory([this](const std::optional<SqlRow> &record, QWidget *dialogParent) {
        auto *dialog = new DialogForm(store(), record, dialogParent);
        auto *name = dialog->addField(new FormInput(QStringLiteral("name")));
        name->setLabel(t("Branch Name"));
        name->setRequired(true);
        dialog->addField(new FormInput(QStringLiteral("code")));
        dialog->addField(new FormInput(QStringLiteral("phone")));
        dialog->addField(new FormSwitch(QStringLiteral("is_active")));
        dialog->addField(new FormInput(QStringLiteral("address")), 2);
        dialog->setUnique(QStringLiteral("name"));
        dialog->setDefaults({{"is_active", 1}});
        return dialog;
    });
}

QWidget *BranchesPage::create(PageSession &session, const RouteLocation &, QWidget *parent)
{
    // The page is passed as a builder, not as a finished widget, so the permission can be decided
    // before the store and table are made. The session is captured by reference and must outlive
    // the frame.
    return NoAccessPage::frame(session, t("Branches"), QStringLiteral("branches.list"),
                               [&session](QWidget *frame) { return new BranchesPage(session, frame); }, parent);
}
