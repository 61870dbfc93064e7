#pragma once

#include "app/shell/ui/ListPage.h"

class PageSession;
class QDialog;
struct RouteLocation;

// `purchases-returns.index`: the returns made from purchases (no "Add New": a return starts
// from its purchase), with their details, the A4 print and their payments.
class PurchaseReturnsPage : public ListPage
{
    Q_OBJECT

public:
    PurchaseReturnsPage(PageSession &session, QWidget *parent = nullptr);
    static QWidget *create(PageSession &session, const RouteLocation &location, QWidget *parent);

    QDialog *openDetails(const SqlRow &purchaseReturn);
    QDialog *openPayments(const SqlRow &purchaseReturn);
    void print(const SqlRow &purchaseReturn);

private:
    PageSession &m_session;
};
