#pragma once

#include "app/sales/ReturnScan.h"
#include "host/sql/SqlRow.h"

#include <QDialog>

#include <functional>

class BarcodeScanButton;
class FormSelect;
class FormTextarea;
class PageSession;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QuantityStepper;

// The refund of a sale: each sold line with what was returned so far and a stepper up to
// what is left, found by name or SKU or by a scanned code; the refund total shares the
// sale's cart discount. After the return is saved it prints by the invoice options' mode.
class RefundDialog : public QDialog
{
    Q_OBJECT

public:
    // `sale` as SaleRecords::findWithJoins reads it.
    RefundDialog(PageSession &session, SqlRow sale, QWidget *parent = nullptr);

    // Opens the refund of `sale` once the shift gate lets it; nothing opens when the gate is
    // refused. `saved` runs with the created return.
    static void openGated(PageSession &session, const SqlRow &sale, QWidget *parent,
                     std::function<void(const SqlRow &saleReturn)> saved = {});
    // The same by id (the till's latest invoices).
    static void openSale(PageSession &session, qint64 saleId, QWidget *parent, std::function<void()> saved = {});

    FormSelect *methodField() const { return m_method; }
    FormTextarea *notesField() const { return m_notes; }
    QLineEdit *searchField() const { return m_search; }
    QTableWidget *table() const { return m_table; }
    QLabel *emptyLabel() const { return m_empty; }
    QLabel *totalLabel() const { return m_total; }
    QPushButton *saveButton() const { return m_save; }
    int lineCount() const { return int(m_lines.size()); }
    QuantityStepper *stepper(int line) const;
    double refundTotal() const;
    // A scanned or typed code; returns what the scanner shows.
    QString scan(const QString &code);
    void save();

signals:
    void saved(const SqlRow &saleReturn);

private:
    struct Line
    {
        SqlRow item;
        double returnable = 0;
        double quantity = 0;
        double step = 1;
        QuantityStepper *stepper = nullptr;
    };

    void buildTable();
    void applySearch();
    ReturnScan::Result applyScan(const QString &code);
    void refreshTotal();
    double gross(const Line &line) const;

    PageSession &m_session;
    SqlRow m_sale;
    QList<Line> m_lines;
    double m_share = 1;
    FormSelect *m_method = nullptr;
    FormTextarea *m_notes = nullptr;
    QLineEdit *m_search = nullptr;
    BarcodeScanButton *m_camera = nullptr;
    QTableWidget *m_table = nullptr;
    QLabel *m_empty = nullptr;
    QLabel *m_total = nullptr;
    QPushButton *m_save = nullptr;
};
