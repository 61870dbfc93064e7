/*
 * Builds the units list page from a store, columns, a dialog factory and permission-checked row
 * actions. The router gets create(), which wraps the page in the dashboard frame.
 * registerExamplePages() ties both to the route and must run before that route is opened.
 */
#include "UnitsPage.h"

#include "UnitStore.h"
#include "app/i18n/Translator.h"
#include "app/shell/Router.h"
#include "app/shell/ui/layout/DashboardLayout.h"
#include "app/shell/ui/CanGuard.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/DialogForm.h"
#include "app/shell/ui/FormInput.h"
#include "app/shell/ui/FormSwitch.h"

UnitsPage::UnitsPage(QWidget *parent) : ListPage(t("Units"), new UnitStore, parent)
{
    table()->addNameColumn(t("Name")).addColumn(t("Short Name"), "short_name").addActiveColumn();
    // Runs when a form is needed, not now. It captures the page, so it may only be called while
    // the page lives.
    setFormFactory([this](const std::optional<SqlRow> &record, QWidget *dialogParent) {
        auto *dialog = new DialogForm(store(), record, dialogParent);
        dialog->addField(new FormInput("name"))->setRequired(true);
        dialog->addField(new FormInput("short_name"));
        dialog->addField(new FormSwitch("is_active"));
        dialog->setUnique("name");
        dialog->setDefaults({{"is_active", 1}});
        return dialog;
    });
    addStandardActions({hasPermission("units.view"), hasPermission("units.create"), hasPermission("units.edit"),
                        hasPermission("units.delete")});
}

QWidget *UnitsPage::create(PageSession &session, const RouteLocation &, QWidget *parent)
{
    // The frame comes first because it is the page's parent, and it is the frame that the router
    // receives.
    auto *frame = new DashboardLayout(session, parent);
    frame->setBreadcrumbs({t("Home"), t("Units")});
    frame->setContent(new UnitsPage(frame));
    return frame;
}

void registerExamplePages()
{
    Router::registerPage(QStringLiteral("units.index"), {QStringLiteral("units.list")}, &UnitsPage::create);
}
