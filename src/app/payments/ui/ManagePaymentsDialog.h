#pragma once

#include "app/data/DocumentKind.h"
#include "host/sql/SqlRow.h"

#include <QDialog>

#include <optional>

class FigureBox;
class FormNumber;
class FormSelect;
class FormTextarea;
class PageSession;
class QLabel;
class QPushButton;
class QTableWidget;

// The payments of one document: the list with edit and delete (payments made by a voucher
// are tagged and left to their voucher), and a form that adds or edits a payment, its
// amount held within what is due.
class ManagePaymentsDialog : public QDialog
{
    Q_OBJECT

public:
    ManagePaymentsDialog(PageSession &session, DocumentKind kind, SqlRow document, QString label = {},
                         QWidget *parent = nullptr);

    double paidAmount() const { return m_paid; }
    double due() const;
    QTableWidget *table() const { return m_table; }
    QPushButton *submitButton() const { return m_submit; }
    FormNumber *amountField() const { return m_amount; }
    void startEditing(const SqlRow &payment);
    void resetForm();
    void submit();
    void removePayment(const SqlRow &payment);

signals:
    // The document's paid amount changed; the list stores it back into its row.
    void paidChanged(double paidAmount);

private:
    void reload();
    void refreshHead();
    double ceiling() const;
    QWidget *actionsFor(const SqlRow &payment);

    PageSession &m_session;
    DocumentKind m_kind;
    SqlRow m_document;
    double m_paid = 0;
    SqlRows m_payments;
    std::optional<SqlRow> m_editing;
    QStringList m_methods;

    FigureBox *m_totalValue = nullptr;
    FigureBox *m_paidValue = nullptr;
    FigureBox *m_dueValue = nullptr;
    QTableWidget *m_table = nullptr;
    QLabel *m_empty = nullptr;
    QLabel *m_formTitle = nullptr;
    QPushButton *m_cancelEdit = nullptr;
    FormSelect *m_method = nullptr;
    FormNumber *m_amount = nullptr;
    FormTextarea *m_notes = nullptr;
    QPushButton *m_submit = nullptr;
};
