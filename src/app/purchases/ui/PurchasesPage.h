#pragma once

#include "app/shell/ui/ListPage.h"

class PageSession;
class QDialog;
struct RouteLocation;

// `purchases.index`: the shop's purchases with their status and what is still due, and per
// row its details, the A4 print, barcode labels, a refund, payments and (while it is not
// received, paid or returned) editing.
class PurchasesPage : public ListPage
{
    Q_OBJECT

public:
    PurchasesPage(PageSession &session, QWidget *parent = nullptr);
    static QWidget *create(PageSession &session, const RouteLocation &location, QWidget *parent);

    // A new purchase passes the shift gate first; nullptr while it waits or was refused.
    QDialog *openForm(const std::optional<SqlRow> &purchase = std::nullopt);
    QDialog *openDetails(const SqlRow &purchase);
    QDialog *openRefund(const SqlRow &purchase);
    QDialog *openPayments(const SqlRow &purchase);
    void print(const SqlRow &purchase);
    bool printLabels(const SqlRow &purchase);

    static QString numberText(const SqlRow &purchase);
    // The supplier's name, else its business name, else "-".
    static QString supplierText(const QString &name, const QString &businessName);
    static QString statusText(const QString &status);
    static QColor statusTone(const QString &status);

signals:
    // The form that was opened (tests and the shift gate's late answer).
    void formOpened(QDialog *dialog);

private:

    PageSession &m_session;
};
