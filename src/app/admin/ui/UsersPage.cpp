/*
 * Sets up the account list: columns, row actions, filters and the factories that open the form and
 * details dialogs. The base class ListPage holds the store, and users() gives it back with its
 * real type. Actions depend on the user's permissions, and editing and deleting also on the row
 * itself. The session is kept by reference and passed to each form dialog, so it must outlive the
 * page.
 */
#include "app/admin/ui/UsersPage.h"

#include "app/admin/UserStore.h"
#include "app/shell/ui/layout/Avatar.h"
#include "app/shell/ui/layout/NoAccessPage.h"
#include "app/admin/ui/UserDetailsDialog.h"
#include "app/admin/ui/UserFormDialog.h"
#include "app/i18n/Translator.h"
#include "app/shell/PageSession.h"
#include "app/shell/ui/CanGuard.h"

#include <QPushButton>
#include "app/shell/ui/CellText.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/DialogShow.h"
#include "app/shell/ui/ListFilterBar.h"

namespace {


// Both conditions must hold: an administrator's row gives false even for a user who has the
// permission. Edit and delete share this test and differ only in the permission they name.
bool editable(const SqlRow &row, const char *permission)
{
    return row.toInt("is_admin") != 1 && hasPermission(QLatin1String(permission));
}

} // namespace

UsersPage::UsersPage(PageSession &session, QWidget *parent)
    : ListPage(t("Users"), &session.store<UserStore>(), parent), m_session(session)
{
    setObjectName(QStringLiteral("usersPage"));
    // Chooses the kind of account before anything else uses the store. The form dialog later reads
    // the type back from the same store, so new accounts get this kind.
    users().setUserType(QLatin1String(UserStore::UserType));
    DataTable *list = table();
    list->addAvatarNameColumn(t("User"), &UserDetailsDialog::avatarPath, [](const SqlRow &row) { return Avatar::initials(row.text("name")); });
    list->addColumn(t("Role"), &UserDetailsDialog::roleText);
    list->addColumn(t("Username"), "username");
    list->addColumn(t("Mobile"), [](const SqlRow &row) { return CellText::dash(row.text("mobile")); });
    list->addActiveColumn(t("Is Active"));
    list->addColumn(t("Last Login At"), [](const SqlRow &row) { return CellText::relative(row.value("last_login_at")); });
    list->addColumn(t("Created At"), [](const SqlRow &row) { return CellText::dateTime(row.value("created_at")); });

    // Viewing depends on the permission alone, so administrators' rows can be opened although they
    // cannot be edited or deleted.
    list->addShowAction([this](const SqlRow &row) { openShow(row); }, [](const SqlRow &) { return hasPermission("users.view"); });
    list->addEditAction([this](const SqlRow &row) { openForm(row); }, [](const SqlRow &row) { return editable(row, "users.edit"); });
    list->addDeleteAction([](const SqlRow &row) { return editable(row, "users.delete"); });
    // Calling openForm without a row opens the form for a new account.
    can(list->addNewButton([this] { openForm(); }), QStringLiteral("users.create"));

    auto *filters = new ListFilterBar(store());
    filters->addActive();
    SelectOptions roles;
    // When the roles cannot be loaded, the page still opens and its role filter has no roles to
    // offer.
    try {
        for (const SqlRow &row : users().loadRoles())
            roles.append({row.value("id"), row.text("name"), {}, {}});
    } catch (const std::exception &error) {
        qWarning("roles not listed: %s", error.what());
    }
    // The role filter is the session's: it stays as it was on the last visit.
    filters->addSelect(QStringLiteral("role_id"), t("Role"), roles)->setValue(users().filter(QStringLiteral("role_id")));
    list->setFiltersWidget(filters);

    // An empty record makes the dialog create an account, a filled one makes it edit that account.
    // The lambda captures the page, whose session and store the dialog uses.
    setFormFactory([this](const std::optional<SqlRow> &record, QWidget *dialogParent) -> DialogForm * {
        return new UserFormDialog(m_session, users(), record, dialogParent);
    });
    setShowFactory([this](const SqlRow &row, QWidget *) { return details(row); });
}

UserStore &UsersPage::users() const
{
    // The cast holds because the constructor passes a UserStore to ListPage; giving the base
    // another store type would make it undefined behaviour.
    return *static_cast<UserStore *>(store());
}

DialogShow *UsersPage::details(const SqlRow &row)
{
    return new UserDetailsDialog(row, this);
}

QWidget *UsersPage::create(PageSession &session, const RouteLocation &, QWidget *parent)
{
    // The page is not built here: the frame gets the permission "users.list" and a function that
    // builds the page inside the widget it is given.
    return NoAccessPage::frame(session, t("Users"), QStringLiteral("users.list"),
                               [&session](QWidget *frame) { return new UsersPage(session, frame); }, parent);
}
