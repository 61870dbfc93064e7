#include "app/admin/ui/UsersPage.h"

#include "app/admin/UserStore.h"
#include "app/data/FileStore.h"
#include "app/shell/ui/layout/Avatar.h"
#include "app/shell/ui/layout/NoAccessPage.h"
#include "app/admin/ui/UserFormDialog.h"
#include "app/i18n/Translator.h"
#include "app/shell/PageSession.h"
#include "app/shell/ui/ActiveState.h"
#include "app/shell/ui/CanGuard.h"

#include <QPushButton>
#include "app/shell/ui/CellText.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/DialogShow.h"
#include "app/shell/ui/ListFilterBar.h"

namespace {

// The account's picture on disk, or empty for the placeholder (no avatar, or its file gone).
QString avatarPath(const SqlRow &row) { return fileStore().existingFile(row.text("avatar")); }

QString roleText(const SqlRow &row)
{
    if (row.toInt("is_admin") == 1)
        return t("Superadmin");
    return CellText::dash(row.text("role_name"));
}

bool editable(const SqlRow &row, const char *permission)
{
    return row.toInt("is_admin") != 1 && hasPermission(QLatin1String(permission));
}

} // namespace

UsersPage::UsersPage(PageSession &session, QWidget *parent)
    : ListPage(t("Users"), &session.store<UserStore>(), parent), m_session(session)
{
    setObjectName(QStringLiteral("usersPage"));
    users().setUserType(QLatin1String(UserStore::UserType));
    DataTable *list = table();
    list->addAvatarNameColumn(t("User"), &avatarPath, [](const SqlRow &row) { return Avatar::initials(row.text("name")); });
    list->addColumn(t("Role"), &roleText);
    list->addColumn(t("Username"), "username");
    list->addColumn(t("Mobile"), [](const SqlRow &row) { return CellText::dash(row.text("mobile")); });
    list->addActiveColumn(t("Is Active"));
    list->addColumn(t("Last Login At"), [](const SqlRow &row) { return CellText::relative(row.value("last_login_at")); });
    list->addColumn(t("Created At"), [](const SqlRow &row) { return CellText::dateTime(row.value("created_at")); });

    list->addShowAction([this](const SqlRow &row) { openShow(row); }, [](const SqlRow &) { return hasPermission("users.view"); });
    list->addEditAction([this](const SqlRow &row) { openForm(row); }, [](const SqlRow &row) { return editable(row, "users.edit"); });
    list->addDeleteAction([](const SqlRow &row) { return editable(row, "users.delete"); });
    can(list->addNewButton([this] { openForm(); }), QStringLiteral("users.create"));

    auto *filters = new ListFilterBar(store());
    filters->addActive();
    SelectOptions roles;
    try {
        for (const SqlRow &row : users().loadRoles())
            roles.append({row.value("id"), row.text("name"), {}, {}});
    } catch (const std::exception &error) {
        qWarning("roles not listed: %s", error.what());
    }
    // The role filter is the session's: it stays as it was on the last visit.
    filters->addSelect(QStringLiteral("role_id"), t("Role"), roles)->setValue(users().filter(QStringLiteral("role_id")));
    list->setFiltersWidget(filters);

    setFormFactory([this](const std::optional<SqlRow> &record, QWidget *dialogParent) -> DialogForm * {
        return new UserFormDialog(m_session, users(), record, dialogParent);
    });
    setShowFactory([this](const SqlRow &row, QWidget *) { return details(row); });
}

UserStore &UsersPage::users() const
{
    return *static_cast<UserStore *>(store());
}

DialogShow *UsersPage::details(const SqlRow &row)
{
    auto *dialog = new DialogShow(t("Show Record"), this);
    auto *avatar = new Avatar(100);
    avatar->setObjectName(QStringLiteral("userAvatar"));
    avatar->setContent(Avatar::initials(row.text("name")), avatarPath(row));
    dialog->addTopWidget(avatar);
    dialog->addRow(t("Id"), row.text("id"));
    dialog->addRow(t("Name"), CellText::dash(row.text("name")));
    dialog->addRow(t("Role"), roleText(row));
    dialog->addRow(t("Email"), CellText::dash(row.text("email")));
    dialog->addRow(t("Username"), CellText::dash(row.text("username")));
    dialog->addRow(t("Mobile"), CellText::dash(row.text("mobile")));
    dialog->addWidgetRow(t("Is Admin"), new ActiveState(row.value("is_admin")));
    dialog->addWidgetRow(t("Is Active"), new ActiveState(row.value("is_active")));
    dialog->addRow(t("Last Login At"), CellText::relative(row.value("last_login_at")));
    dialog->addRow(t("Updated At"), CellText::relative(row.value("updated_at")));
    dialog->addRow(t("Created At"), CellText::dateTime(row.value("created_at")));
    return dialog;
}

QWidget *UsersPage::create(PageSession &session, const RouteLocation &, QWidget *parent)
{
    return NoAccessPage::frame(session, t("Users"), QStringLiteral("users.list"),
                               [&session](QWidget *frame) { return new UsersPage(session, frame); }, parent);
}
