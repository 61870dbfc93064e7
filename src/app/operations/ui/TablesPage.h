#pragma once

#include "app/shell/ui/ListPage.h"

class PageSession;
class TableStore;
struct RouteLocation;

// The restaurant's tables (`tables.index`): free or busy, with "Mark as Free" / "Mark as
// Busy" in each row's menu beside the record actions.
class TablesPage : public ListPage
{
    Q_OBJECT

public:
    explicit TablesPage(QWidget *parent = nullptr);
    static QWidget *create(PageSession &session, const RouteLocation &location, QWidget *parent);

    TableStore &tables() const;
    // The row menu's status entry: the other status, with a toast.
    void toggleStatus(const SqlRow &row);

    // "Busy" in red, anything else "Available" in green.
    static QString statusLabel(const QVariant &status);
};
