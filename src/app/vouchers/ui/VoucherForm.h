#pragma once

#include "app/data/DocumentKind.h"
#include "host/sql/SqlRow.h"

#include <QDialog>

#include <memory>
#include <optional>

class FormContactSelect;
class FormDate;
class FormInput;
class FormNumber;
class FormSelect;
class FormTextarea;
class PageSession;
class QLabel;
class QPushButton;
class VoucherStore;

// Records a receipt or payment voucher, or edits one: type, contact type and contact, the
// amount, method, date, reference and notes. A preset contact (from the customer and
// supplier lists) locks the contact and its type and proposes its balance as the amount.
// Under the contact it shows what the contact owes on the documents the voucher settles.
class VoucherForm : public QDialog
{
    Q_OBJECT

public:
    // `store` the vouchers page's (its rows stay in step); null: the form keeps its own.
    VoucherForm(PageSession &session, VoucherStore *store, std::optional<SqlRow> voucher = std::nullopt,
                std::optional<SqlRow> contact = std::nullopt, QWidget *parent = nullptr);
    ~VoucherForm() override;

    FormSelect *typeField() const { return m_type; }
    FormSelect *contactTypeField() const { return m_contactType; }
    // The picker of the current contact type.
    FormContactSelect *contactField() const;
    FormNumber *amountField() const { return m_amount; }
    FormSelect *methodField() const { return m_method; }
    FormDate *dateField() const { return m_date; }
    FormTextarea *notesField() const { return m_notes; }
    QLabel *hintLabel() const { return m_hint; }
    QLabel *summaryLabel() const { return m_summary; }
    QPushButton *saveButton() const { return m_save; }

    // The payable kind of the current type and contact type, or none.
    std::optional<DocumentKind> currentKind() const;
    bool validate();
    void submit();

signals:
    void saved(qint64 id);

private:
    void buildMethods();
    void showContactPicker();
    void refreshHint();
    void refreshSummary();
    void presetAmountFromBalance();
    QVariant contactId() const;

    PageSession &m_session;
    std::unique_ptr<VoucherStore> m_ownStore;
    VoucherStore *m_store;
    std::optional<SqlRow> m_voucher;
    std::optional<SqlRow> m_contact;
    FormSelect *m_type;
    FormSelect *m_contactType;
    FormContactSelect *m_customer;
    FormContactSelect *m_supplier;
    FormNumber *m_amount;
    FormSelect *m_method;
    FormDate *m_date;
    FormInput *m_reference;
    FormTextarea *m_notes;
    QLabel *m_hint;
    QLabel *m_summary;
    QPushButton *m_save;
    double m_balance = 0;
};
