#pragma once

#include "app/shell/ui/ListPage.h"

class PageSession;
class QDialog;
struct RouteLocation;

// `sales.index`: every sale the till wrote, with its details, a reprint, the invoice
// message, payments, the marketer's commission and a refund. Sales are never edited here.
class SalesPage : public ListPage
{
    Q_OBJECT

public:
    SalesPage(PageSession &session, QWidget *parent = nullptr);
    static QWidget *create(PageSession &session, const RouteLocation &location, QWidget *parent);

    QDialog *openDetails(const SqlRow &sale);
    void printInvoice(const SqlRow &sale);
    void sendInvoice(const SqlRow &sale);
    QDialog *openPayments(const SqlRow &sale);
    void openCommission(const SqlRow &sale);
    void openRefund(const SqlRow &sale);

private:
    void buildFilters();

    PageSession &m_session;
};
