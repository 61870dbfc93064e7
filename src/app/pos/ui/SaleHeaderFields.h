#pragma once

#include <QList>
#include <QPair>
#include <QWidget>

class FormContactSelect;
class FormDate;
class FormField;
class FormSelect;
class QGridLayout;
class QLabel;
class QToolButton;
class TillSession;

// The sale's header fields above the cart's figures: table, customer, delivery agent and
// marketer (each as its feature allows), with the quick-create buttons and "Manage tables", the
// invoice date where it may be edited, and the chosen customer's balance and credit limit for
// deferred sales.
class SaleHeaderFields : public QWidget
{
    Q_OBJECT
public:
    explicit SaleHeaderFields(TillSession &till, QWidget *parent = nullptr);

    FormContactSelect *customerField() const { return m_customer; }
    FormSelect *tableField() const { return m_table; }
    FormSelect *deliveryField() const { return m_delivery; }
    FormSelect *marketerField() const { return m_marketer; }
    // "Invoice Date", with `allow_edit_invoice_date` on.
    FormDate *invoiceDateField() const { return m_invoiceDate; }
    // Sets the customer back to walk-in, keeping the cart.
    QToolButton *clearCustomerButton() const { return m_clearCustomer; }
    QToolButton *manageTablesButton() const { return m_manageTables; }
    // Opens "Add Customer", "Add Delivery" or "Add Marketer".
    void openQuickCreate(const QString &contactType);
    // After the lists or the cart changed.
    void refresh();
    // Fields side by side, `perRow` to a row.
    void arrange(int perRow);
    // Compact (the wide cart panel, where the cart list needs the height): each field
    // without the title line over it; its placeholder or value and tooltip say what it is.
    // The customer's title stays while it reads "Wholesale".
    void setCompact(bool compact);

signals:
    // "Manage tables" was pressed (the till opens its "Tables" dialog).
    void manageTablesRequested();

private:
    void chooseContact(const QString &contactType, const QVariant &id);
    void refreshBalance();
    void refreshTitles();

    TillSession &m_till;
    QGridLayout *m_grid = nullptr;
    QList<QPair<FormField *, QWidget *>> m_placed;
    FormSelect *m_table = nullptr;
    QToolButton *m_manageTables = nullptr;
    FormContactSelect *m_customer = nullptr;
    FormSelect *m_delivery = nullptr;
    FormSelect *m_marketer = nullptr;
    FormDate *m_invoiceDate = nullptr;
    QToolButton *m_clearCustomer = nullptr;
    QLabel *m_balance = nullptr;
    QVariant m_balanceFor;
    bool m_refreshing = false;
    bool m_compact = false;
};
