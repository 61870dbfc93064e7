/*
 * Edits the permission set of one role in a modal dialog. The constructor puts the role's stored
 * names into the matrix model, and edits stay in that model until submit() passes the chosen set
 * to the role store. validate() runs after a change in the matrix and again on Save, so the error
 * line follows the selection and an empty set is turned away before the store is called.
 */
#include "app/admin/ui/PermissionsDialog.h"

#include "app/admin/RoleStore.h"
#include "app/admin/ui/PermissionMatrixModel.h"
#include "app/admin/ui/PermissionMatrixView.h"
#include "app/i18n/Translator.h"
#include "app/rules/FailureText.h"
#include "app/shell/ui/DialogFrame.h"
#include "app/shell/ui/ToastService.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

PermissionsDialog::PermissionsDialog(RoleStore &store, qint64 roleId, const QString &roleName, QWidget *parent)
    : QDialog(parent), m_store(store), m_roleId(roleId), m_matrix(new PermissionMatrixView(false)), m_error(new QLabel)
{
    setObjectName(QStringLiteral("permissionsDialog"));
    setModal(true);
    setMinimumSize(800, 520);
    resize(960, 700);
    const DialogFrame frame = DialogFrame::build(this, t("Edit Permissions"),
                                                 t("Select the permissions and save your changes") + QStringLiteral(" (%1)").arg(roleName));
    m_error->setObjectName(QStringLiteral("fieldError"));
    m_error->setWordWrap(true);
    m_error->hide();
    frame.body->addWidget(m_error);
    frame.body->addWidget(m_matrix, 1);
    try {
        m_matrix->model()->setChosen(store.permissionsOf(roleId));
    } catch (const std::exception &error) {
        qWarning("permissions of role %lld not read: %s", roleId, error.what());
    }
    // Connected after setChosen(), so filling the matrix cannot trigger validate(): a role without
    // permissions opens with no error line until the first change or Save.
    connect(m_matrix->model(), &PermissionMatrixModel::chosenChanged, this, &PermissionsDialog::validate);

    auto *cancel = new QPushButton(t("Cancel"));
    cancel->setProperty("variant", "outlined");
    m_save = new QPushButton(t("Save"));
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setProperty("variant", "primary");
    frame.footer->addStretch();
    frame.footer->addWidget(cancel);
    frame.footer->addWidget(m_save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &PermissionsDialog::submit);
}

bool PermissionsDialog::validate()
{
    const bool empty = m_matrix->model()->matrix().chosen().isEmpty();
    m_error->setText(t("Please select at least one permission for this role"));
    m_error->setVisible(empty);
    return !empty;
}

void PermissionsDialog::submit()
{
    if (!validate())
        return;
    // Save is disabled while the store works and enabled again on both paths, so after a failed
    // write the user can retry with the selection intact.
    m_save->setEnabled(false);
    try {
        m_store.syncPermissions(m_roleId, m_matrix->model()->matrix().chosen());
        ToastService::current().success(t("Success Proccess"), t("Permissions updated successfully"), 3000);
        m_save->setEnabled(true);
        // Under delete-on-close, accept() merely schedules the deletion for the event loop, so the
        // object still exists when saved() is emitted after it.
        accept();
        emit saved();
    } catch (const std::exception &error) {
        m_save->setEnabled(true);
        auto *box = new QMessageBox(QMessageBox::Warning, t("Error"), FailureText::forUser(error), QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
}
