#pragma once

#include "app/shell/ui/DialogShow.h"

#include <functional>

class SqlRow;

// The details of an account, staff or field representative alike: its picture (or its
// initials), then id, name, role, email, username, mobile, whether it is an administrator
// and active, the rows of its kind (`kindRows`, a representative's commission and
// location), and when it last signed in, was updated and was created.
class UserDetailsDialog : public DialogShow
{
public:
    UserDetailsDialog(const SqlRow &row, QWidget *parent, const std::function<void(DialogShow &)> &kindRows = {});
    // "Superadmin" for an administrator, else the role's name, else "-".
    static QString roleText(const SqlRow &row);
    // The account's picture on disk, or empty for the placeholder (no avatar, or its file gone).
    static QString avatarPath(const SqlRow &row);
};
