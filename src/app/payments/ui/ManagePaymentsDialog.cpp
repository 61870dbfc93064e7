/*
 * Shows one document's payments and lets the user add, edit or delete them through PaymentStore.
 * m_editing decides the form's mode: empty means a new payment, set means the held one is being
 * changed, and the ceiling, the highlighted row and the store call all follow it. After a
 * successful write m_paid takes the paid amount the store returns, paidChanged passes it to the
 * owner, and the table and head are rebuilt. m_document itself is not rewritten, so the due figure
 * is worked out from m_paid.
 */
#include "app/payments/ui/ManagePaymentsDialog.h"

#include "app/payments/ui/FigureBox.h"

#include "app/core/AppError.h"
#include "app/core/Numbers.h"
#include "app/data/DocumentNumbers.h"
#include "app/i18n/Translator.h"
#include "app/payments/ContactBalance.h"
#include "app/payments/PaymentFormRules.h"
#include "app/rules/PaymentMethods.h"
#include "app/payments/PaymentStore.h"
#include "app/rules/Formatting.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/ConfirmDialog.h"
#include "app/shell/ui/DialogFrame.h"
#include "app/shell/ui/SmallViewport.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/FormNumber.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/FormTextarea.h"
#include "app/shell/ui/ToastService.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString dash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QString methodLabel(const QString &method)
{
    return PaymentMethods::label(method);
}

void showFailure(const std::exception &error)
{
    ErrorToast::show(error);
}

} // namespace

// m_paid is read from m_document, not from the moved-from parameter, so m_document must stay
// declared before m_paid in the class.
ManagePaymentsDialog::ManagePaymentsDialog(PageSession &session, DocumentKind kind, SqlRow document, QString label,
                                           QWidget *parent)
    : QDialog(parent), m_session(session), m_kind(kind), m_document(std::move(document)),
      m_paid(num::fromValue(m_document.value("paid_amount")))
{
    setModal(true);
    // On a phone the head's figures go under the document's name and the fields one under
    // the other, so the dialog is as wide as the screen.
    const bool phone = SmallViewport::isSmall(parent);
    setMinimumWidth(SmallViewport::dialogWidth(parent, 720));
    setObjectName(QStringLiteral("ManagePaymentsDialog"));
    // The settings are loaded before the enabled methods and the rounding digits are read from
    // them below.
    m_session.settings().load();
    const SettingStore &settings = m_session.settings();
    m_methods = PaymentMethods::enabledPaying(settings);
    // The document's own method stays offered after the shop switched it off, as the store takes it.
    const QString ownMethod = m_document.text("payment_method");
    // Only a method from paying() is added, and the second test keeps one that is already enabled
    // from showing twice.
    if (PaymentMethods::paying().contains(ownMethod) && !m_methods.contains(ownMethod))
        m_methods.append(ownMethod);

    const DialogFrame frame = DialogFrame::build(this, t(QStringLiteral("Manage Payments")));

    auto *head = new QBoxLayout(phone ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    auto *who = new QVBoxLayout;
    auto *number = new QLabel(label, this);
    number->setObjectName(QStringLiteral("paymentsLabel"));
    number->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 15px;"));
    const QString party = paymentform::partyName(m_document);
    auto *partyLabel = new QLabel(party.isEmpty() ? t(QStringLiteral("Walk-in customer")) : party, this);
    partyLabel->setStyleSheet(QStringLiteral("color: palette(mid);"));
    who->addWidget(number);
    who->addWidget(partyLabel);
    head->addLayout(who, 1);
    m_totalValue = new FigureBox(t(QStringLiteral("Grand Total")), {}, this);
    m_paidValue = new FigureBox(t(QStringLiteral("Paid")), {}, this);
    m_dueValue = new FigureBox(t(QStringLiteral("Due")), QColor(0xf5, 0x9e, 0x0b), this);
    auto *figures = new QHBoxLayout;
    // On a phone the three boxes share the width equally; on a wide screen they keep their natural
    // size and the document's name takes the rest.
    for (FigureBox *box : {m_totalValue, m_paidValue, m_dueValue})
        figures->addWidget(box, phone ? 1 : 0);
    head->addLayout(figures);
    frame.body->addLayout(head);

    m_table = new QTableWidget(0, 5, this);
    m_table->setHorizontalHeaderLabels({t(QStringLiteral("Date")), t(QStringLiteral("Payment Method")),
                                        t(QStringLiteral("Amount")), t(QStringLiteral("Notes")),
                                        t(QStringLiteral("Actions"))});
    // This form sets the mode of all columns, so it must come before the calls that name a single
    // column, or it would undo them.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(4, QHeaderView::ResizeToContents);
    // The date and the row's buttons are shown whole, the other columns share what is left.
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setMinimumHeight(160);
    frame.body->addWidget(m_table);
    m_empty = new QLabel(t(QStringLiteral("No payments yet")), this);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: palette(mid); padding: 8px;"));
    frame.body->addWidget(m_empty);

    auto *formHead = new QHBoxLayout;
    m_formTitle = new QLabel(this);
    m_formTitle->setStyleSheet(QStringLiteral("font-weight: 700;"));
    m_cancelEdit = new QPushButton(t(QStringLiteral("Cancel")), this);
    m_cancelEdit->setFlat(true);
    connect(m_cancelEdit, &QPushButton::clicked, this, &ManagePaymentsDialog::resetForm);
    formHead->addWidget(m_formTitle, 1);
    formHead->addWidget(m_cancelEdit);
    frame.body->addLayout(formHead);

    auto *fields = new QBoxLayout(phone ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_method = new FormSelect(QStringLiteral("payment_method"), this);
    m_method->setRequired(true);
    // Each option carries the method's key as its value and the translated label as its text;
    // submit reads the key back.
    SelectOptions options;
    for (const QString &method : m_methods)
        options.append({method, methodLabel(method), {}, {}});
    m_method->setOptions(options);
    m_amount = new FormNumber(QStringLiteral("amount"), settings.roundingDigits(), false, this);
    m_amount->setRequired(true);
    connect(m_amount, &FormField::edited, this, [this] {
        // A typed amount is held within 0..ceiling at once.
        const QVariant typed = m_amount->value();
        // An empty field is left alone, so the user can clear it and type anew. With 20 due while
        // a payment of 30 is edited the ceiling is 50, and typing 60 turns into 50.
        if (!typed.isNull() && typed.toDouble() > ceiling())
            m_amount->setValue(m_session.settings().round(ceiling()));
    });
    fields->addWidget(m_method, 1);
    fields->addWidget(m_amount, 1);
    frame.body->addLayout(fields);
    m_notes = new FormTextarea(QStringLiteral("notes"), 500, 2, this);
    frame.body->addWidget(m_notes);

    auto *close = new QPushButton(t(QStringLiteral("Close")), this);
    // Closing undoes nothing: each payment was already written when it was submitted or deleted.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    m_submit = new QPushButton(this);
    m_submit->setDefault(true);
    m_submit->setProperty("severity", QStringLiteral("primary"));
    connect(m_submit, &QPushButton::clicked, this, &ManagePaymentsDialog::submit);
    frame.footer->addStretch(1);
    frame.footer->addWidget(close);
    frame.footer->addWidget(m_submit);

    reload();
    // The title and the submit button were created without text; resetForm fills them in, along
    // with the starting method and amount.
    resetForm();
}

// Uses m_paid rather than the document's paid_amount, which still holds the figure from when the
// dialog opened.
double ManagePaymentsDialog::due() const
{
    return balance::amountDue(num::fromValue(m_document.value("grand_total")), m_paid);
}

// The edited payment's amount is already counted in m_paid, so it is added back: with 20 due, a
// payment of 30 may be raised to 50. Without an edit the ceiling is simply what is due.
double ManagePaymentsDialog::ceiling() const
{
    return due() + (m_editing ? num::fromValue(m_editing->value("amount")) : 0.0);
}

void ManagePaymentsDialog::refreshHead()
{
    m_totalValue->setValue(formatMoney(m_document.value("grand_total")));
    m_paidValue->setValue(formatMoney(m_paid));
    m_dueValue->setValue(formatMoney(due()));
}

// Fetches the payments anew and rebuilds every row, then the head. It leaves the form's fields
// alone, so it can also run while a payment is being edited.
void ManagePaymentsDialog::reload()
{
    try {
        m_payments = m_session.store<PaymentStore>().list(m_kind, m_document.value("id"));
    } catch (const std::exception &error) {
        // The assignment did not happen, so m_payments keeps the previous list and the table is
        // drawn from that.
        showFailure(error);
    }
    m_table->setRowCount(int(m_payments.size()));
    for (int row = 0; row < m_payments.size(); ++row) {
        const SqlRow &payment = m_payments.at(row);
        // Four text cells for columns 0 to 3; column 4 holds the widget from actionsFor. A change
        // to the columns has to be made here, in the header labels and in the resize modes
        // together.
        const QStringList cells{dash(formatDateTime(payment.value("paid_at")).value_or(QString())),
                                methodLabel(payment.text("payment_method")), formatMoney(payment.value("amount")),
                                dash(payment.text("notes"))};
        for (int column = 0; column < cells.size(); ++column)
            m_table->setItem(row, column, new QTableWidgetItem(cells.at(column)));
        m_table->setCellWidget(row, 4, actionsFor(payment));
        // Marks the row being edited. Rows are matched by id because m_editing is a copy, not a
        // pointer into m_payments.
        const bool edited = m_editing && m_editing->toInt("id") == payment.toInt("id");
        for (int column = 0; column < cells.size(); ++column)
            m_table->item(row, column)->setBackground(edited ? QColor(59, 130, 246, 40) : QBrush());
    }
    m_table->setVisible(!m_payments.isEmpty());
    m_empty->setVisible(m_payments.isEmpty());
    refreshHead();
}

// Builds the last cell of a row: a tag for a payment made by a voucher, otherwise the Edit and
// Delete buttons. The cell is parented to the table, which takes it over in setCellWidget.
QWidget *ManagePaymentsDialog::actionsFor(const SqlRow &payment)
{
    auto *cell = new QWidget(m_table);
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(4, 0, 4, 0);
    const QString tag = paymentform::voucherTagKey(payment);
    if (!tag.isEmpty()) {
        auto *label = new QLabel(t(tag) + QLatin1Char(' ') + numbering::formatVoucherNumber(payment.value("voucher_number")),
                                 cell);
        label->setToolTip(t(QStringLiteral("Managed by its voucher from the Vouchers page")));
        label->setStyleSheet(QStringLiteral("background: rgba(99, 102, 241, 0.12); color: #6366f1; border-radius: 6px; "
                                            "padding: 2px 8px; font-size: 11px;"));
        layout->addWidget(label);
        // Returning here is what leaves a voucher's payment without buttons, so it can't be edited
        // or deleted from this table.
        return cell;
    }
    auto *edit = new QPushButton(t(QStringLiteral("Edit")), cell);
    edit->setFlat(true);
    // The payment is captured by value, since reload replaces m_payments and a reference into it
    // would dangle.
    connect(edit, &QPushButton::clicked, this, [this, payment] { startEditing(payment); });
    auto *remove = new QPushButton(t(QStringLiteral("Delete")), cell);
    remove->setFlat(true);
    remove->setStyleSheet(QStringLiteral("color: #ef4444;"));
    connect(remove, &QPushButton::clicked, this, [this, payment] {
        ConfirmOptions options;
        options.header = t(QStringLiteral("Danger Zone"));
        options.message = t(QStringLiteral("Do you want to delete this payment?"));
        options.acceptLabel = t(QStringLiteral("Delete"));
        options.rejectLabel = t(QStringLiteral("Cancel"));
        options.danger = true;
        // The callback holds its own copy of the payment, so it does not depend on the row or
        // button that opened the question.
        ConfirmDialog::ask(this, options, [this, payment] { removePayment(payment); });
    });
    layout->addWidget(edit);
    layout->addWidget(remove);
    return cell;
}

// Puts the form back to adding a payment, with all that is due proposed as the amount. It runs at
// opening, on Cancel, after a successful submit and when the payment being edited is deleted.
void ManagePaymentsDialog::resetForm()
{
    // Cleared first, because reload below reads it to choose the highlighted row, and submit and
    // ceiling read it afterwards.
    m_editing.reset();
    m_formTitle->setText(t(QStringLiteral("Add Payment")));
    m_cancelEdit->hide();
    m_method->setValue(paymentform::initialMethod(m_methods));
    m_amount->setValue(m_session.settings().round(due()));
    m_notes->setValue(QString());
    for (FormField *field : QList<FormField *>{m_method, m_amount, m_notes})
        field->clearError();
    m_submit->setText(t(QStringLiteral("Add Payment")));
    // With nothing due there is nothing to add, so the button is off until a payment is edited or
    // the form is reset with an amount due.
    m_submit->setEnabled(due() > 0);
    reload();
}

void ManagePaymentsDialog::startEditing(const SqlRow &payment)
{
    // A copy, so the edit outlives the rebuilt list and the button whose click started it.
    m_editing = payment;
    // So does the method the payment was taken by.
    const QString taken = payment.text("payment_method");
    // An added method stays in m_methods for as long as the dialog is open, so later payments are
    // offered it as well.
    if (PaymentMethods::paying().contains(taken) && !m_methods.contains(taken)) {
        m_methods.append(taken);
        SelectOptions options;
        for (const QString &method : m_methods)
            options.append({method, methodLabel(method), {}, {}});
        // The options are renewed before the value is set below, so the payment's own method is
        // among them when it is selected.
        m_method->setOptions(options);
    }
    m_formTitle->setText(t(QStringLiteral("Edit Payment")));
    m_cancelEdit->show();
    m_method->setValue(paymentform::initialMethod(m_methods, payment.text("payment_method")));
    m_amount->setValue(num::fromValue(payment.value("amount")));
    m_notes->setValue(payment.text("notes"));
    m_submit->setText(t(QStringLiteral("Update Payment")));
    // resetForm may have switched the button off for a fully paid document, whose payments can
    // still be edited.
    m_submit->setEnabled(true);
    reload();
}

// Checks the form against the same ceiling that limits typing, then updates or creates depending
// on m_editing. A failed rule is shown on its field and nothing is written.
void ManagePaymentsDialog::submit()
{
    const SettingStore &settings = m_session.settings();
    const double amount = num::fromValue(m_amount->value());
    const QString method = m_method->value().toString();
    m_method->clearError();
    m_amount->clearError();
    if (const auto problem =
            paymentform::validate(method, amount, ceiling(), [&](double v) { return settings.round(v); })) {
        // Rules name their field by key; a key other than "amount" falls to the method field.
        FormField *field = problem->field == QLatin1String("amount") ? static_cast<FormField *>(m_amount) : m_method;
        QVariantMap params = problem->params;
        // The message needs the field's translated title, which the rules don't know as they are
        // kept apart from the widgets.
        params.insert(QStringLiteral("field"), field->title());
        field->setError(t(problem->key, params));
        return;
    }
    try {
        PaymentStore &store = m_session.store<PaymentStore>();
        const QString notes = m_notes->value().toString();
        const PaymentResult result = m_editing ? store.update(m_kind, m_document, *m_editing, amount, method, notes)
                                               : store.create(m_kind, m_document, amount, method, notes);
        // Set before resetForm, which proposes the new due amount from it.
        m_paid = result.paidAmount;
        ToastService::current().success(t(QStringLiteral("Success Proccess")),
                                        t(m_editing ? QStringLiteral("Payment updated successfully")
                                                    : QStringLiteral("Payment recorded successfully")));
        emit paidChanged(m_paid);
        resetForm();
    } catch (const std::exception &error) {
        // When the store throws, m_paid, m_editing and the entered values are unchanged, so the
        // user can correct them and submit again.
        showFailure(error);
    }
}

void ManagePaymentsDialog::removePayment(const SqlRow &payment)
{
    try {
        m_paid = m_session.store<PaymentStore>().remove(m_kind, m_document, payment);
        ToastService::current().info(t(QStringLiteral("Confirmed Proccess")), t(QStringLiteral("Payment deleted successfully")));
        emit paidChanged(m_paid);
        // If the deleted payment was in the form, edit mode must end, or the next submit would try
        // to update a payment that is gone.
        if (m_editing && m_editing->toInt("id") == payment.toInt("id"))
            resetForm();
        else
            reload();
    } catch (const std::exception &error) {
        showFailure(error);
    }
}
