/*
 * Lists the printer links and opens the dialogs that edit or show them. The constructor hands the
 * base page a store and then registers columns, actions, filters and two factories, which run
 * later when a dialog is wanted. The form factory also requests the system's printers, and their
 * names reach the dialog through a callback. Table and details format their values with the same
 * helpers, so both read alike.
 */
#include "app/printing/ui/CategoryPrintersPage.h"

#include "app/i18n/Translator.h"
#include "app/printing/CategoryPrinterListStore.h"
#include "app/printing/DeviceLists.h"
#include "app/printing/ui/CategoryPrinterDialog.h"
#include "app/shell/PageSession.h"
#include "app/shell/Router.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/ActiveState.h"
#include "app/shell/ui/CanGuard.h"
#include "app/shell/ui/CellText.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/DialogShow.h"
#include "app/shell/ui/ListFilterBar.h"
#include "app/shell/ui/PerBranchBadge.h"
#include "app/shell/ui/layout/NoAccessPage.h"

#include <QPointer>
#include <QPushButton>


// The store made here must stay a CategoryPrinterListStore, since printers() casts to that type.
// The session is captured by reference in the button's handler and must outlive the page.
CategoryPrintersPage::CategoryPrintersPage(PageSession &session, QWidget *parent)
    : ListPage(t("Category Printer Settings"), new CategoryPrinterListStore(session), parent)
{
    setObjectName(QStringLiteral("categoryPrintersPage"));
    DataTable *list = table();
    list->addNameColumn(t("Printer Name"), QStringLiteral("printer_name"));
    list->addColumn(t("Categories"), [this](const SqlRow &row) { return CellText::dash(printers().categoryNames(row)); });
    list->addActiveColumn(t("Is Active"));
    list->addColumn(t("Updated At"), [](const SqlRow &row) { return CellText::relative(row.value("updated_at")); });
    list->addColumn(t("Created At"), [](const SqlRow &row) { return CellText::dateTime(row.value("created_at")); });
    // The flags are positional: view, create, edit, delete. Swapping two would tie an action to
    // the wrong permission.
    addStandardActions({hasPermission("category_printers.view"), hasPermission("category_printers.create"),
                        hasPermission("category_printers.edit"), hasPermission("category_printers.delete")});
    list->addHeaderWidget(new PerBranchBadge(session.settings().allowBranches()));
    auto *company = new QPushButton(t("Company Settings"));
    company->setProperty("variant", "outlined");
    connect(company, &QPushButton::clicked, this, [&session] { session.router().push(QStringLiteral("settings.index")); });
    list->addHeaderWidget(company);
    auto *filters = new ListFilterBar(store());
    filters->addActive();
    list->setFiltersWidget(filters);
    // Serves both new links, where `record` is empty, and edits. The dialog is returned without
    // relying on the names being there yet; the QPointer turns null if the dialog is destroyed
    // first, and a late answer is then dropped.
    setFormFactory([this](const std::optional<SqlRow> &record, QWidget *dialogParent) -> DialogForm * {
        auto *dialog = new CategoryPrinterDialog(printers(), record, dialogParent);
        QPointer<CategoryPrinterDialog> guard(dialog);
        DeviceLists::printers(dialog, [guard](const QStringList &names) {
            if (guard)
                guard->showPrinters(names);
        });
        return dialog;
    });
    setShowFactory([this](const SqlRow &row, QWidget *) { return details(row); });
}

// The cast is unchecked and holds because the constructor passes exactly this type to ListPage.
CategoryPrinterListStore &CategoryPrintersPage::printers() const
{
    return *static_cast<CategoryPrinterListStore *>(store());
}

DialogShow *CategoryPrintersPage::details(const SqlRow &row)
{
    auto *dialog = new DialogShow(t("Show Record"), this);
    dialog->addRow(t("Id"), row.text("id"));
    dialog->addRow(t("Printer Name"), row.text("printer_name"));
    dialog->addRow(t("Categories"), CellText::dash(printers().categoryNames(row)));
    dialog->addWidgetRow(t("Is Active"), new ActiveState(row.value("is_active")));
    dialog->addRow(t("Updated At"), CellText::relative(row.value("updated_at")));
    dialog->addRow(t("Created At"), CellText::dateTime(row.value("created_at")));
    return dialog;
}

// The page is created inside the callback, with the frame as its parent.
QWidget *CategoryPrintersPage::create(PageSession &session, const RouteLocation &, QWidget *parent)
{
    return NoAccessPage::frame(session, t("Category Printer Settings"), QStringLiteral("category_printers.list"),
                               [&session](QWidget *frame) { return new CategoryPrintersPage(session, frame); }, parent);
}
