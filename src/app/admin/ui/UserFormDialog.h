#pragma once

#include "app/shell/ui/DialogForm.h"

class PageSession;
class UserStore;

// The account dialog: picture, name, role, e-mail, mobile, username, password twice, a
// representative's commission, the active state and, while branches are on, the assigned
// branches and the default branch. The account form's rules mark the fields on Save; the
// store runs them again.
class UserFormDialog : public DialogForm
{
    Q_OBJECT
public:
    UserFormDialog(PageSession &session, UserStore &store, const std::optional<SqlRow> &record, QWidget *parent = nullptr);

private:
    void showCommission();
};
