#pragma once

#include "app/shell/ui/ListPage.h"

class PageSession;
class QDialog;
struct RouteLocation;

// `sales-returns.index`: every sales return, its details, a reprint and its payments, and
// the return without an invoice. Returns are final: no edit, no delete.
class SalesReturnsPage : public ListPage
{
    Q_OBJECT

public:
    SalesReturnsPage(PageSession &session, QWidget *parent = nullptr);
    static QWidget *create(PageSession &session, const RouteLocation &location, QWidget *parent);

    QDialog *openDetails(const SqlRow &saleReturn);
    void printReturn(const SqlRow &saleReturn);
    QDialog *openPayments(const SqlRow &saleReturn);
    void openWithoutInvoice();

private:
    void buildFilters();

    PageSession &m_session;
};
