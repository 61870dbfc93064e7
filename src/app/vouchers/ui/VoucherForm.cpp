/*
 * Builds the dialog that records or edits a voucher and hands the result to a VoucherStore. The
 * constructor creates the fields, fills them from the stored voucher or the preset contact, and
 * only then connects the signals that react to edits. Voucher type and contact type together pick
 * a document kind, which decides what the summary under the contact counts. `refreshSummary`
 * leaves the contact's balance in `m_balance` and `presetAmountFromBalance` reads it, so the
 * refresh has to run first. `submit` goes through `validate`, collects the fields into a
 * VoucherInput and closes the dialog once the store has saved it.
 */
#include "app/vouchers/ui/VoucherForm.h"

#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/core/Numbers.h"
#include "app/i18n/Translator.h"
#include "app/rules/Formatting.h"
#include "app/rules/PaymentMethods.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/DialogFrame.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/FormContactSelect.h"
#include "app/shell/ui/FormDate.h"
#include "app/shell/ui/FormInput.h"
#include "app/shell/ui/FormNumber.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/FormTextarea.h"
#include "app/shell/ui/SmallViewport.h"
#include "app/shell/ui/ToastService.h"
#include "app/vouchers/VoucherFlow.h"
#include "app/vouchers/VoucherHeader.h"
#include "app/vouchers/VoucherStore.h"

#include <QGridLayout>
#include <algorithm>
#include <QLabel>
#include <QVBoxLayout>
#include <QPushButton>

namespace {

// Both texts are compared with one value each: a type other than "payment" reads as a receipt, and
// a contact type other than "supplier" reads as a customer.
QString hintOf(const QString &type, const QString &contactType)
{
    const bool supplier = contactType == QLatin1String("supplier");
    if (type == QLatin1String("payment"))
        return supplier ? t("Payment voucher: decreases the supplier's balance (settles what you owe them)")
                        : t("Payment voucher: increases the customer's balance (money paid out to them)");
    return supplier ? t("Receipt voucher: increases the supplier's balance (money received from them)")
                    : t("Receipt voucher: decreases the customer's balance (collects what they owe you)");
}

// Blank text counts as unset, so a value of "  " is treated like null. A numeric 0 becomes "0" and
// counts as set.
bool isSet(const QVariant &value)
{
    return value.isValid() && !value.isNull() && !value.toString().trimmed().isEmpty();
}

} // namespace

// With a null `store` the form creates and owns one; otherwise it only borrows the caller's, which
// must then outlive the form. `m_ownStore` is declared before `m_store`, so it is already filled
// when `m_store` takes its pointer. `voucher` and `contact` are moved into the members, so the
// body must read `m_voucher` and `m_contact`. If both are given, the voucher supplies the values
// and the contact still locks the pickers.
VoucherForm::VoucherForm(PageSession &session, VoucherStore *store, std::optional<SqlRow> voucher,
                         std::optional<SqlRow> contact, QWidget *parent)
    : QDialog(parent), m_session(session), m_ownStore(store ? nullptr : std::make_unique<VoucherStore>(session)),
      m_store(store ? store : m_ownStore.get()), m_voucher(std::move(voucher)), m_contact(std::move(contact)),
      m_type(new FormSelect(QStringLiteral("type"), this)), m_contactType(new FormSelect(QStringLiteral("contact_type"), this)),
      m_customer(new FormContactSelect(QStringLiteral("contact_id"), QStringLiteral("customer"), this)),
      m_supplier(new FormContactSelect(QStringLiteral("contact_id"), QStringLiteral("supplier"), this)),
      m_amount(new FormNumber(QStringLiteral("amount"), 2, false, this)),
      m_method(new FormSelect(QStringLiteral("payment_method"), this)), m_date(new FormDate(QStringLiteral("voucher_date"), this)),
      m_reference(new FormInput(QStringLiteral("reference"), this)),
      m_notes(new FormTextarea(QStringLiteral("notes"), 500, 3, this)), m_hint(new QLabel(this)), m_summary(new QLabel(this)),
      m_save(new QPushButton(t("Save"), this))
{
    setObjectName(QStringLiteral("VoucherForm"));
    setModal(true);
    const bool small = SmallViewport::isSmall(parent);
    setMinimumWidth(SmallViewport::dialogWidth(parent, 680));
    // A failed load is reported but does not stop the form from being built. It runs before
    // `buildMethods`, which reads the enabled payment methods from these settings.
    try {
        session.settings().load();
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
    const DialogFrame frame =
        DialogFrame::build(this, t(m_voucher ? QStringLiteral("Edit Record") : QStringLiteral("Add New")),
                           t(m_voucher ? QStringLiteral("Update the information and save your changes")
                                       : QStringLiteral("Record a receipt or payment voucher")));
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(8);
    frame.body->addLayout(grid);

    m_type->setLabel(t("Voucher Type"));
    m_type->setRequired(true);
    m_type->setOptions({{QStringLiteral("receipt"), t("Receipt Voucher"), {}, {}},
                        {QStringLiteral("payment"), t("Payment Voucher"), {}, {}}});
    m_contactType->setLabel(t("Contact Type"));
    m_contactType->setRequired(true);
    m_contactType->setOptions({{QStringLiteral("customer"), t("Customer"), {}, {}},
                               {QStringLiteral("supplier"), t("Supplier"), {}, {}}});
    m_customer->setLabel(t("Customer"));
    m_customer->setRequired(true);
    m_supplier->setLabel(t("Supplier"));
    m_supplier->setRequired(true);
    m_amount->setLabel(t("Amount"));
    m_amount->setRequired(true);
    m_method->setLabel(t("Payment Method"));
    m_method->setRequired(true);
    m_date->setLabel(t("Voucher Date"));
    m_date->setRequired(true);
    m_reference->setLabel(t("Reference"));
    m_notes->setLabel(t("Notes"));
    m_hint->setObjectName(QStringLiteral("voucherHint"));
    m_hint->setWordWrap(true);
    m_hint->setProperty("muted", true);
    m_summary->setObjectName(QStringLiteral("voucherSummary"));
    m_summary->setWordWrap(true);
    m_summary->setProperty("muted", true);
    auto *note = new QLabel(t("The amount settles the oldest unpaid documents first; any remainder stays on the account balance."),
                            this);
    note->setObjectName(QStringLiteral("voucherNote"));
    note->setWordWrap(true);
    note->setProperty("muted", true);

    int row = 0;
    SmallViewport::pair(grid, row, m_type, m_contactType, small);
    grid->addWidget(m_hint, row++, 0, 1, 2);
    // Both pickers take the same grid row, because `showContactPicker` shows just one of them at a
    // time. Only the second call advances `row`.
    grid->addWidget(m_customer, row, 0, 1, 2);
    grid->addWidget(m_supplier, row++, 0, 1, 2);
    grid->addWidget(m_summary, row++, 0, 1, 2);
    SmallViewport::pair(grid, row, m_amount, m_method, small);
    SmallViewport::pair(grid, row, m_date, m_reference, small);
    grid->addWidget(m_notes, row++, 0, 1, 2);
    // Above the buttons, outside the body that scrolls, so it is read before saving.
    if (auto *column = qobject_cast<QVBoxLayout *>(layout())) {
        auto *noteRow = new QWidget(this);
        noteRow->setObjectName(QStringLiteral("voucherNoteRow"));
        auto *noteLayout = new QVBoxLayout(noteRow);
        noteLayout->setContentsMargins(26, 10, 26, 0);
        noteLayout->addWidget(note);
        // Inserting at the index of the widget that holds the footer puts the note directly above
        // the buttons. If the dialog's layout is not a QVBoxLayout, the note becomes the last row
        // of the grid instead.
        column->insertWidget(column->indexOf(frame.footer->parentWidget()), noteRow);
    } else {
        grid->addWidget(note, row++, 0, 1, 2);
    }
    // Must come before the stored values are applied: it fills the method list and selects its
    // first entry, which would overwrite a stored method set earlier. A new voucher keeps that
    // first entry.
    buildMethods();

    // Initial values: the voucher's, else those the preset contact implies.
    QString type = QStringLiteral("receipt");
    QString contactType = QStringLiteral("customer");
    QVariant contactValue;
    if (m_voucher) {
        const VoucherHeader stored = VoucherHeader::of(*m_voucher);
        type = stored.type;
        // The schema admits the four kinds alone; any other text reads as before, a supplier's.
        contactType = VoucherFlow::contactTypeOfKind(documentKindOf(stored.payableType).value_or(DocumentKind::Purchase));
        contactValue = stored.contactId;
        m_amount->setValue(stored.amount);
        m_method->setValue(stored.paymentMethod);
        // Keeps the first ten characters, the length of a yyyy-MM-dd date, so a time part after it
        // never reaches the date field.
        m_date->setValue(stored.voucherDate.left(10));
        m_reference->setValue(stored.reference);
        m_notes->setValue(stored.notes);
    } else {
        // The contact decides the direction: a supplier starts as a payment, and any other type is
        // taken as a customer and starts as a receipt. Without a preset contact the form opens as
        // a customer receipt with no contact chosen.
        if (m_contact) {
            contactType = m_contact->text("type") == QLatin1String("supplier") ? QStringLiteral("supplier")
                                                                               : QStringLiteral("customer");
            type = contactType == QLatin1String("supplier") ? QStringLiteral("payment") : QStringLiteral("receipt");
            contactValue = m_contact->value("id");
        }
        m_amount->setValue(0);
        m_date->setValue(stamp::todayLocal());
    }
    m_type->setValue(type);
    m_contactType->setValue(contactType);
    (contactType == QLatin1String("supplier") ? m_supplier : m_customer)->setValue(contactValue);
    // Only the contact and its type are locked. The voucher type stays free, so a refund to a
    // preset customer can still be entered as a payment.
    if (m_contact) {
        m_contactType->setEnabled(false);
        m_customer->setEnabled(false);
        m_supplier->setEnabled(false);
    }
    // These run by hand because no handler is connected yet. The summary has to be read before the
    // amount is proposed from it, and an edited voucher skips the proposal so that its stored
    // amount survives.
    showContactPicker();
    refreshHint();
    refreshSummary();
    if (!m_voucher && m_contact)
        presetAmountFromBalance();

    // Switching between receipt and payment changes the document kind, so the summary is read
    // again for the same contact. The amount is left as it was entered.
    connect(m_type, &FormSelect::valueChanged, this, [this] {
        refreshHint();
        refreshSummary();
    });
    connect(m_contactType, &FormSelect::edited, this, [this] {
        // A new contact type starts over: no contact, and the usual direction for it.
        const bool supplier = m_contactType->value().toString() == QLatin1String("supplier");
        // Both pickers are cleared, so the summary refresh below finds no contact, resets the
        // balance to 0 and hides its label. The amount field is not touched until a contact is
        // picked.
        m_customer->setValue(QVariant());
        m_supplier->setValue(QVariant());
        m_type->setValue(supplier ? QStringLiteral("payment") : QStringLiteral("receipt"));
        showContactPicker();
        refreshHint();
        refreshSummary();
    });
    // The refresh comes first because the proposed amount is taken from the balance it has just
    // read. Picking another contact therefore replaces an amount that was already typed.
    for (FormContactSelect *picker : {m_customer, m_supplier}) {
        connect(picker, &FormSelect::edited, this, [this] {
            refreshSummary();
            presetAmountFromBalance();
        });
    }

    auto *cancel = new QPushButton(t("Cancel"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_save->setProperty("variant", QStringLiteral("primary"));
    m_save->setObjectName(QStringLiteral("voucherSave"));
    connect(m_save, &QPushButton::clicked, this, &VoucherForm::submit);
    frame.footer->addStretch(1);
    frame.footer->addWidget(cancel);
    frame.footer->addWidget(m_save);
}

// Defined here, where VoucherStore is a complete type; the header only forward-declares it, and
// the unique_ptr needs the full type to delete it.
VoucherForm::~VoucherForm() = default;

// Fills the list with the enabled methods, adds the edited voucher's own if it is absent, and
// falls back to cash if nothing is left. The list is therefore never empty when its first entry is
// selected at the end.
void VoucherForm::buildMethods()
{
    const SettingStore &settings = m_session.settings();
    SelectOptions options;
    for (const QString &method : PaymentMethods::enabledPaying(settings))
        options.append({method, PaymentMethods::label(method), {}, {}});
    // The method a voucher was recorded with stays choosable after the shop turned it off.
    if (m_voucher) {
        const QString stored = VoucherHeader::of(*m_voucher).paymentMethod;
        const bool offered = std::any_of(options.cbegin(), options.cend(),
                                         [&](const SelectOption &option) { return option.value.toString() == stored; });
        // With only cash enabled and a voucher stored as "card", the list becomes cash, card.
        // Without the extra entry the stored method would have no option to match.
        if (!offered && !stored.isEmpty())
            options.append({stored, PaymentMethods::label(stored), {}, {}});
    }
    if (options.isEmpty())
        options.append({QString(PaymentMethods::Cash), PaymentMethods::label(PaymentMethods::Cash), {}, {}});
    m_method->setOptions(options);
    m_method->setValue(options.first().value);
}

FormContactSelect *VoucherForm::contactField() const
{
    return m_contactType->value().toString() == QLatin1String("supplier") ? m_supplier : m_customer;
}

QVariant VoucherForm::contactId() const
{
    return contactField()->value();
}

// Hiding a picker does not clear it. A value left in the hidden one has no effect, since
// `contactId` reads through `contactField`, which follows the contact type.
void VoucherForm::showContactPicker()
{
    const bool supplier = m_contactType->value().toString() == QLatin1String("supplier");
    m_customer->setVisible(!supplier);
    m_supplier->setVisible(supplier);
}

// Finds the flow whose voucher type and contact type both match the fields. With no match there is
// no kind, and `refreshSummary` then shows nothing.
std::optional<DocumentKind> VoucherForm::currentKind() const
{
    for (const VoucherFlow &flow : VoucherFlow::all())
        if (flow.voucherType == m_type->value().toString() && flow.contactType == m_contactType->value().toString())
            return flow.kind;
    return std::nullopt;
}

void VoucherForm::refreshHint()
{
    m_hint->setText(hintOf(m_type->value().toString(), m_contactType->value().toString()));
}

void VoucherForm::refreshSummary()
{
    const QVariant contact = contactId();
    const std::optional<DocumentKind> kind = currentKind();
    // Without a contact or a kind there is nothing to query, so the balance goes back to 0 and
    // cannot carry over from an earlier contact.
    if (!isSet(contact) || !kind) {
        m_balance = 0;
        m_summary->clear();
        m_summary->hide();
        return;
    }
    try {
        const OpenSummary summary = VoucherStore::openSummary(*kind, contact);
        // Read on this thread: the answer always belongs to the contact chosen now.
        m_balance = summary.balance;
        m_summary->setText(t("Current balance: {balance} — open documents: {count} totaling {due}",
                             {{QStringLiteral("balance"), formatMoney(summary.balance)},
                              {QStringLiteral("count"), QString::number(summary.openCount)},
                              {QStringLiteral("due"), formatMoney(summary.openDue)}}));
        m_summary->show();
    } catch (const std::exception &error) {
        m_summary->hide();
        ErrorToast::show(error);
    }
}

void VoucherForm::presetAmountFromBalance()
{
    if (!isSet(contactId()))
        return;
    // The balance is rounded by the shop's settings and floored at zero: a balance of 120 proposes
    // 120, while -40 proposes 0, which `validate` refuses until a positive amount is entered.
    m_amount->setValue(std::max(0.0, m_session.settings().round(m_balance)));
}

// Runs through all the checks instead of stopping at the first failure, so each invalid field
// shows its own message in one pass. Only the picker of the current contact type is checked.
bool VoucherForm::validate()
{
    bool valid = true;
    const auto required = [&](FormField *field) {
        if (field->isEmptyValue()) {
            field->setError(t("validate.required", {{QStringLiteral("field"), field->title()}}));
            valid = false;
            return false;
        }
        field->clearError();
        return true;
    };
    required(m_type);
    required(m_contactType);
    required(contactField());
    // The range is tested only when an amount is present, so the "required" message is not
    // replaced by the minimum one.
    if (required(m_amount)) {
        const QVariant amount = m_amount->value();
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // amounts.
        if (!(amount.toDouble() > 0)) {
            m_amount->setError(t("validate.min.numeric", {{QStringLiteral("field"), m_amount->title()}, {QStringLiteral("min"), QStringLiteral("0")}}));
            valid = false;
        }
    }
    required(m_method);
    required(m_date);
    return valid;
}

void VoucherForm::submit()
{
    if (!validate())
        return;
    VoucherInput input;
    input.type = m_type->value().toString();
    input.contactType = m_contactType->value().toString();
    input.contactId = contactId();
    input.amount = m_amount->value().toDouble();
    input.paymentMethod = m_method->value().toString();
    input.voucherDate = m_date->value().toString();
    input.reference = m_reference->value().toString();
    input.notes = m_notes->value().toString();
    // Save stays disabled while the store works, and both the success and the failure path enable
    // it again.
    m_save->setEnabled(false);
    try {
        // An empty `m_voucher` makes this a new voucher; a filled one passes the row being edited.
        // The toast below uses the same test to choose its wording.
        const VoucherResult result = m_store->save(input, m_voucher);
        ToastService::current().recordSaved(m_voucher.has_value());
        m_save->setEnabled(true);
        // The dialog closes before `saved` is emitted, so listeners run with the form already
        // hidden. Emitting afterwards still works with WA_DeleteOnClose, because Qt defers that
        // deletion to the event loop.
        accept();
        emit saved(result.id);
    } catch (const std::exception &error) {
        // The dialog stays open with its fields intact, so the user can correct the input and save
        // again.
        m_save->setEnabled(true);
        ErrorToast::show(error);
    }
}
