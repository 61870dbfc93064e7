#pragma once

#include "app/purchases/PurchaseReturnTotals.h"
#include "app/shell/ScanSession.h"
#include "host/sql/SqlRow.h"

#include <QDialog>

class FormSelect;
class FormTextarea;
class PageSession;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QuantityStepper;

// "New Purchase Return": the purchase's lines with what is left to return of each, a
// stepper per line up to that, a search over names and codes, the camera scanner, and the
// totals the store will write (the purchase's discount shared in). Save sends the lines
// and quantities; the store reads everything else from the purchase. Nothing is printed.
class PurchaseRefundDialog : public QDialog
{
    Q_OBJECT

public:
    PurchaseRefundDialog(PageSession &session, SqlRow purchase, QWidget *parent = nullptr);

    int lineCount() const { return int(m_items.size()); }
    double returnable(int line) const;
    double returnQuantity(int line) const { return m_quantities.value(line); }
    void setReturnQuantity(int line, double quantity);
    void setSearch(const QString &text);
    bool isLineVisible(int line) const;
    ScanReply scan(const QString &code);
    PurchaseReturnTotals totals() const;
    QString totalsText() const;
    QString emptyText() const;
    FormSelect *methodField() const { return m_method; }
    void submit();

signals:
    void saved(const SqlRow &purchaseReturn);

private:
    void buildTable();
    void refreshTotals();
    double stepOf(int line) const;

    PageSession &m_session;
    SqlRow m_purchase;
    SqlRows m_items;
    QList<double> m_quantities;
    QList<QuantityStepper *> m_steppers;
    FormSelect *m_method;
    FormTextarea *m_notes;
    QLineEdit *m_search;
    QTableWidget *m_table;
    QLabel *m_empty;
    QLabel *m_subtotal;
    QLabel *m_tax;
    QLabel *m_discount;
    QLabel *m_total;
    QPushButton *m_save;
};
