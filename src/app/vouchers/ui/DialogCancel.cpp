/*
 * Asks for a cancellation reason and passes it with the voucher to the store. A blank reason stops
 * at the field; a successful cancel shows a toast, closes the dialog and then emits the voucher's
 * id, while a failure shows the error and keeps the dialog open. The store is the caller's or,
 * when none is given, one the dialog creates and owns.
 */
#include "app/vouchers/ui/DialogCancel.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/DialogFrame.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/FormTextarea.h"
#include "app/shell/ui/ToastService.h"
#include "app/vouchers/VoucherHeader.h"
#include "app/vouchers/VoucherStore.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// m_store may take its pointer from m_ownStore, so m_ownStore has to be declared before it in the
// class: members are initialised in declaration order, not in the order written here.
DialogCancel::DialogCancel(PageSession &session, VoucherStore *store, SqlRow voucher, QWidget *parent)
    : QDialog(parent), m_ownStore(store ? nullptr : std::make_unique<VoucherStore>(session)),
      m_store(store ? store : m_ownStore.get()), m_voucher(std::move(voucher)),
      m_reason(new FormTextarea(QStringLiteral("cancel_reason"), 500, 3, this)), m_confirm(new QPushButton(t("Cancel Voucher"), this))
{
    setObjectName(QStringLiteral("DialogCancel"));
    setModal(true);
    setMinimumWidth(520);
    const DialogFrame frame = DialogFrame::build(this, t("Cancel Voucher"));
    auto *text = new QLabel(t("Cancelling reverses everything this voucher settled and restores the contact balance. "
                              "The voucher stays on record as cancelled."),
                            this);
    text->setWordWrap(true);
    frame.body->addWidget(text);
    m_reason->setLabel(t("Cancellation Reason"));
    m_reason->setRequired(true);
    frame.body->addWidget(m_reason);
    auto *close = new QPushButton(t("Close"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    m_confirm->setProperty("variant", QStringLiteral("danger"));
    m_confirm->setObjectName(QStringLiteral("confirmCancel"));
    connect(m_confirm, &QPushButton::clicked, this, &DialogCancel::submit);
    frame.footer->addStretch(1);
    frame.footer->addWidget(close);
    frame.footer->addWidget(m_confirm);
}

DialogCancel::~DialogCancel() = default;

void DialogCancel::submit()
{
    const QString reason = m_reason->value().toString().trimmed();
    // The value is trimmed first, so a reason of spaces alone counts as empty.
    if (reason.isEmpty()) {
        m_reason->setError(t("validate.required", {{QStringLiteral("field"), m_reason->title()}}));
        return;
    }
    m_reason->clearError();
    // Blocks a second submit while the store works; both the success and the failure path enable
    // the button again.
    m_confirm->setEnabled(false);
    try {
        m_store->cancel(m_voucher, reason);
        ToastService::current().info(t("Confirmed Proccess"), t("Voucher cancelled successfully"));
        m_confirm->setEnabled(true);
        accept();
        // Sent after accept, so receivers run when the dialog is already closed.
        emit cancelled(VoucherHeader::of(m_voucher).id);
    } catch (const std::exception &error) {
        // The typed reason stays in the field, ready for another try.
        m_confirm->setEnabled(true);
        ErrorToast::show(error);
    }
}
