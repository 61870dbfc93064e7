/*
 * Sets up the list page for roles: its columns, its row actions, the new button and the dialogs
 * opened from it. The constructor hands ListPage a RoleStore and two factories, one for the create
 * and edit form and one for the details dialog. Permissions take a separate path through
 * openPermissions() and PermissionsDialog, and they appear in the details as a read-only matrix.
 * The actions name separate permissions, so viewing, editing and deleting are decided
 * independently.
 */
#include "app/admin/ui/RolesPage.h"

#include "app/admin/RoleStore.h"
#include "app/shell/ui/layout/NoAccessPage.h"
#include "app/admin/ui/PermissionMatrixModel.h"
#include "app/admin/ui/PermissionMatrixView.h"
#include "app/admin/ui/PermissionsDialog.h"
#include "app/i18n/Translator.h"
#include "app/shell/ui/CanGuard.h"

#include <QPushButton>
#include "app/shell/ui/CellText.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/DialogForm.h"
#include "app/shell/ui/DialogShow.h"
#include "app/shell/ui/FormInput.h"

#include <QGridLayout>

RolesPage::RolesPage(PageSession &session, QWidget *parent) : ListPage(t("Roles"), new RoleStore(session), parent)
{
    setObjectName(QStringLiteral("rolesPage"));
    DataTable *list = table();
    list->addNameColumn(t("Role"));
    list->addColumn(t("Updated At"), [](const SqlRow &row) { return CellText::relative(row.value("updated_at")); });
    list->addColumn(t("Created At"), [](const SqlRow &row) { return CellText::dateTime(row.value("created_at")); });
    list->addShowAction([this](const SqlRow &row) { openShow(row); }, [](const SqlRow &) { return hasPermission("roles.view"); });
    list->addRowAction({QStringLiteral("permissions"), t("Edit Permissions"), QStringLiteral("check"),
                        [this](const SqlRow &row) { openPermissions(row); },
                        [](const SqlRow &) { return hasPermission("permissions.edit"); }, false});
    list->addEditAction([this](const SqlRow &row) { openForm(row); }, [](const SqlRow &) { return hasPermission("roles.edit"); });
    list->addDeleteAction([](const SqlRow &) { return hasPermission("roles.delete"); });
    can(list->addNewButton([this] { openForm(); }), QStringLiteral("roles.create"));
    // The record is optional, so one factory can serve both a new role and an existing one. The
    // form works on the same store as the list.
    setFormFactory([this](const std::optional<SqlRow> &record, QWidget *dialogParent) {
        auto *dialog = new DialogForm(store(), record, dialogParent);
        dialog->addField(new FormInput(QStringLiteral("name")), 2)->setRequired(true);
        dialog->setUnique(QStringLiteral("name"));
        dialog->setFailureStyle(DialogForm::FailureStyle::Alert);
        dialog->setMinimumWidth(420);
        return dialog;
    });
    setShowFactory([this](const SqlRow &row, QWidget *) { return details(row); });
}

RoleStore &RolesPage::roles() const
{
    // The downcast holds because the constructor gives ListPage a RoleStore. Passing another store
    // type there would make this undefined behaviour.
    return *static_cast<RoleStore *>(store());
}

PermissionsDialog *RolesPage::openPermissions(const SqlRow &row)
{
    // open() returns at once and the dialog deletes itself when closed, so a caller may use the
    // returned pointer only while the dialog is open.
    auto *dialog = new PermissionsDialog(roles(), row.toInt("id"), row.text("name"), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

DialogShow *RolesPage::details(const SqlRow &row)
{
    auto *dialog = new DialogShow(t("Show Record"), t("View the record details below"), this);
    dialog->setMinimumSize(800, 600);
    dialog->addRow(t("Id"), row.text("id"));
    dialog->addRow(t("Name"), row.text("name"));
    dialog->addRow(t("Updated At"), CellText::relative(row.value("updated_at")));
    dialog->addRow(t("Created At"), CellText::dateTime(row.value("created_at")));
    auto *matrix = new PermissionMatrixView(true);
    // The details grid does not stretch its value column; the matrix asks for its room.
    matrix->setMinimumSize(680, 360);
    // A failed read is logged and does not stop the details: the other rows are already filled,
    // and the matrix keeps the state it was built with.
    try {
        matrix->model()->setChosen(roles().permissionsOf(row.toInt("id")));
    } catch (const std::exception &error) {
        qWarning("permissions of a role not read: %s", error.what());
    }
    dialog->addWidgetRow(t("Permissions"), matrix);
    return dialog;
}

QWidget *RolesPage::create(PageSession &session, const RouteLocation &, QWidget *parent)
{
    // The builder captures the session by reference, so the session has to outlive whatever may
    // still run the builder, and the page made from it.
    return NoAccessPage::frame(session, t("Roles"), QStringLiteral("roles.list"),
                               [&session](QWidget *frame) { return new RolesPage(session, frame); }, parent);
}
