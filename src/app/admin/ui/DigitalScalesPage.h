#pragma once

#include "app/shell/ui/ListPage.h"

class DialogShow;
class PageSession;
class SqlRow;
struct RouteLocation;

// The weighing scales of the active branch: filters by value type and state, the scale
// dialog with its rules, the details and deletion.
class DigitalScalesPage : public ListPage
{
    Q_OBJECT
public:
    explicit DigitalScalesPage(PageSession &session, QWidget *parent = nullptr);
    static QWidget *create(PageSession &session, const RouteLocation &location, QWidget *parent);

private:
    DialogShow *details(const SqlRow &row);
};
