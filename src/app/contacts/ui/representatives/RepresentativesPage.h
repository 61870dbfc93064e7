#pragma once

#include "app/shell/ui/ListPage.h"

class PageSession;
class QDialog;
class UserStore;
struct RouteLocation;

// The field representatives: the user accounts of type "representative" with their role,
// commission, unpaid balance and last location; the row menu shows, edits, pays their
// commissions and deletes them.
class RepresentativesPage : public ListPage
{
    Q_OBJECT
public:
    explicit RepresentativesPage(PageSession &session, QWidget *parent = nullptr);
    static QWidget *create(PageSession &session, const RouteLocation &location, QWidget *parent);

    UserStore &users() const;
    // The column of "Last Location", whose cell opens the location dialog.
    int locationColumn() const { return m_locationColumn; }
    QDialog *openLocation(const SqlRow &row);

private:
    void openPayCommissions(const SqlRow &row);
    DialogShow *details(const SqlRow &row);

    PageSession &m_session;
    int m_locationColumn = -1;
};
