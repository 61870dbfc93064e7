/*
 * Builds the read-only details of one account from a single row. The constructor adds picture,
 * text rows and state rows in display order, and the two static helpers turn a row into the role
 * text and the avatar path. UsersPage hands the same helpers to its table columns, so list and
 * dialog show a role and a picture alike.
 */
#include "app/admin/ui/UserDetailsDialog.h"

#include "app/data/FileStore.h"
#include "app/i18n/Translator.h"
#include "app/shell/ui/ActiveState.h"
#include "app/shell/ui/CellText.h"
#include "app/shell/ui/layout/Avatar.h"
#include "host/sql/SqlRow.h"

UserDetailsDialog::UserDetailsDialog(const SqlRow &row, QWidget *parent, const std::function<void(DialogShow &)> &kindRows)
    : DialogShow(t(QStringLiteral("Show Record")), t(QStringLiteral("View the record details below")), parent)
{
    setObjectName(QStringLiteral("userDetails"));
    auto *avatar = new Avatar(100);
    avatar->setObjectName(QStringLiteral("userAvatar"));
    avatar->setContent(Avatar::initials(row.text("name")), avatarPath(row));
    addTopWidget(avatar);
    addRow(t(QStringLiteral("Id")), row.text("id"));
    addRow(t(QStringLiteral("Name")), CellText::dash(row.text("name")));
    addRow(t(QStringLiteral("Role")), roleText(row));
    addRow(t(QStringLiteral("Email")), CellText::dash(row.text("email")));
    addRow(t(QStringLiteral("Username")), CellText::dash(row.text("username")));
    addRow(t(QStringLiteral("Mobile")), CellText::dash(row.text("mobile")));
    addWidgetRow(t(QStringLiteral("Is Admin")), new ActiveState(row.value("is_admin")));
    addWidgetRow(t(QStringLiteral("Is Active")), new ActiveState(row.value("is_active")));
    // Rows appear in the order they are added, so calling the hook here puts the kind's own rows
    // between the state rows and the dates. The default argument is an empty function, which must
    // not be called.
    if (kindRows)
        kindRows(*this);
    addRow(t(QStringLiteral("Last Login At")), CellText::relative(row.value("last_login_at")));
    addRow(t(QStringLiteral("Updated At")), CellText::relative(row.value("updated_at")));
    addRow(t(QStringLiteral("Created At")), CellText::dateTime(row.value("created_at")));
}

QString UserDetailsDialog::roleText(const SqlRow &row)
{
    // The flag wins over the role: a row with is_admin 1 and a role name still reads "Superadmin".
    if (row.toInt("is_admin") == 1)
        return t(QStringLiteral("Superadmin"));
    return CellText::dash(row.text("role_name"));
}

QString UserDetailsDialog::avatarPath(const SqlRow &row)
{
    return fileStore().existingFile(row.text("avatar"));
}
