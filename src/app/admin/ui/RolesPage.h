#pragma once

#include "app/shell/ui/ListPage.h"

class PageSession;
class PermissionsDialog;
class RoleStore;
struct RouteLocation;

// The roles: names, their permission matrix (edited in its own dialog, shown read-only in
// the details) and deletion.
class RolesPage : public ListPage
{
    Q_OBJECT
public:
    explicit RolesPage(PageSession &session, QWidget *parent = nullptr);
    RoleStore &roles() const;
    PermissionsDialog *openPermissions(const SqlRow &row);
    static QWidget *create(PageSession &session, const RouteLocation &location, QWidget *parent);

private:
    DialogShow *details(const SqlRow &row);
};
