/*
 * Lets the user pick or create a supplier and reports it through chosen before the dialog closes.
 * Each edit of the mobile looks for a supplier with that number, and a match finishes the dialog
 * without Save. Save and Enter both run submit, which repeats the lookup before it creates
 * anything. Errors from the store appear as a toast and leave the dialog open.
 */
#include "app/purchases/ui/QuickSupplierDialog.h"

#include "app/i18n/Translator.h"
#include "app/purchases/PurchaseStore.h"
#include "app/shell/PageSession.h"
#include "app/shell/ui/DialogFrame.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/FormInput.h"
#include "app/shell/ui/ToastService.h"
#include "app/shell/ui/UiTheme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QuickSupplierDialog::QuickSupplierDialog(PageSession &session, QWidget *parent)
    : QDialog(parent), m_session(session), m_mobile(new FormInput(QStringLiteral("mobile"), this)),
      m_name(new FormInput(QStringLiteral("name"), this))
{
    setObjectName(QStringLiteral("QuickSupplierDialog"));
    setModal(true);
    setMinimumWidth(420);
    const DialogFrame frame = DialogFrame::build(this, t("Add Supplier"));
    m_mobile->setLabel(t("Mobile"));
    m_name->setLabel(t("Name"));
    frame.body->addWidget(m_mobile);
    auto *hint = new QLabel(t("If the mobile already exists it will be selected"), this);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(UiTheme::colors().muted.name()));
    frame.body->addWidget(hint);
    frame.body->addWidget(m_name);
    // textEdited fires for the user's typing but not for setText, so filling the field from code
    // starts no lookup.
    connect(m_mobile->lineEdit(), &QLineEdit::textEdited, this, [this] { pickExisting(); });
    connect(m_mobile->lineEdit(), &QLineEdit::returnPressed, this, &QuickSupplierDialog::submit);
    connect(m_name->lineEdit(), &QLineEdit::returnPressed, this, &QuickSupplierDialog::submit);
    auto *cancel = new QPushButton(t("Cancel"), this);
    // With autoDefault off on both buttons, Enter in a field does not also press one of them;
    // submit runs through returnPressed alone.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *save = new QPushButton(t("Save"), this);
    save->setProperty("variant", QStringLiteral("primary"));
    save->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &QuickSupplierDialog::submit);
    frame.footer->addStretch(1);
    frame.footer->addWidget(cancel);
    frame.footer->addWidget(save);
}

// True means a supplier was found, chosen was sent and the dialog is accepted, so the caller must
// stop there. An empty mobile is not looked up.
bool QuickSupplierDialog::pickExisting()
{
    const QString mobile = m_mobile->value().toString().trimmed();
    if (mobile.isEmpty())
        return false;
    try {
        if (const std::optional<SqlRow> found = PurchaseStore::findSupplierByMobile(mobile)) {
            emit chosen(*found);
            accept();
            return true;
        }
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
    return false;
}

void QuickSupplierDialog::submit()
{
    const QString mobile = m_mobile->value().toString().trimmed();
    const QString name = m_name->value().toString().trimmed();
    // With both fields empty nothing happens, not even a warning; an unmatched mobile without a
    // name gets the warning below.
    if (mobile.isEmpty() && name.isEmpty())
        return;
    if (pickExisting())
        return;
    if (name.isEmpty()) {
        ToastService::current().warn(t("Name"), t("validate.required", {{"field", t("Name")}}), 2500);
        return;
    }
    try {
        const SqlRow created = m_session.store<PurchaseStore>().createSupplier(name, mobile);
        // Sent before accept, so the receiver has the supplier by the time the dialog reports that
        // it finished.
        emit chosen(created);
        accept();
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
}
