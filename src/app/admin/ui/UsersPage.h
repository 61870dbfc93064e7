#pragma once

#include "app/shell/ui/ListPage.h"

class PageSession;
class UserStore;
struct RouteLocation;

// The accounts of the kind "user": filters by state and role, the account dialog, the
// details, and deletion. Administrators' rows cannot be edited or deleted.
class UsersPage : public ListPage
{
    Q_OBJECT
public:
    UsersPage(PageSession &session, QWidget *parent = nullptr);
    UserStore &users() const;
    static QWidget *create(PageSession &session, const RouteLocation &location, QWidget *parent);

private:
    DialogShow *details(const SqlRow &row);

    PageSession &m_session;
};
