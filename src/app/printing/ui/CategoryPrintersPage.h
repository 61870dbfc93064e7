#pragma once

#include "app/shell/ui/ListPage.h"

class CategoryPrinterListStore;
class PageSession;
struct RouteLocation;

// The links of the branch's kitchen printers to product categories: the list with the
// state filter, the link dialog (with the system printers), the details and deletion.
class CategoryPrintersPage : public ListPage
{
    Q_OBJECT
public:
    explicit CategoryPrintersPage(PageSession &session, QWidget *parent = nullptr);
    CategoryPrinterListStore &printers() const;
    static QWidget *create(PageSession &session, const RouteLocation &location, QWidget *parent);

private:
    DialogShow *details(const SqlRow &row);
};
