/*
 * Opens a warning box that deletes itself when closed, so callers must not keep the returned
 * pointer beyond that.
 */
#include "app/shell/ui/layout/PlainAlert.h"

#include <QMessageBox>

QMessageBox *PlainAlert::show(QWidget *parent, const QString &message)
{
    auto *box = new QMessageBox(QMessageBox::Warning, QString(), message, QMessageBox::Ok, parent ? parent->window() : nullptr);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("plainAlert"));
    box->open();
    return box;
}
