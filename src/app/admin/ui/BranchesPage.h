#pragma once

#include "app/shell/ui/ListPage.h"

class PageSession;
struct RouteLocation;

// The shop's branches: filters by state and creation date, the branch dialog, and deletion
// (refused for the main branch and for a branch with activity).
class BranchesPage : public ListPage
{
    Q_OBJECT
public:
    explicit BranchesPage(PageSession &session, QWidget *parent = nullptr);
    static QWidget *create(PageSession &session, const RouteLocation &location, QWidget *parent);
};
