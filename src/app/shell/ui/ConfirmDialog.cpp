/*
 * Builds a modal question from a set of options and reports the answer through callbacks. ask()
 * creates the dialog, ties its finished signal to the two callbacks and opens it; askDelete()
 * fills in the options for a deletion and goes through ask(). The caller carries on at once, so
 * whatever the callbacks capture must still be valid when the user answers.
 */
#include "app/shell/ui/ConfirmDialog.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/DialogScreenFit.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/ScannerKeyGuard.h"
#include "app/shell/ui/UiTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ConfirmDialog::ConfirmDialog(const ConfirmOptions &options, QWidget *parent) : QDialog(parent), m_options(options)
{
    setObjectName(QStringLiteral("confirmDialog"));
    setWindowTitle(options.header);
    setModal(true);
    setMinimumWidth(420);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 20);
    column->setSpacing(18);

    auto *title = new QLabel(options.header);
    title->setObjectName(QStringLiteral("dialogTitle"));
    column->addWidget(title);

    auto *body = new QHBoxLayout;
    body->setSpacing(14);
    auto *icon = new QLabel;
    // The danger flag colours the icon here and the accept button below, and also decides which
    // button Enter presses.
    const QColor tone = options.danger ? UiTheme::colors().danger : UiTheme::colors().primary;
    // The pixmap is drawn for the screen's pixel ratio, so that it stays sharp on scaled displays.
    icon->setPixmap(KitIcons::pixmap(options.icon, tone, 32, devicePixelRatioF()));
    body->addWidget(icon, 0, Qt::AlignTop);
    auto *text = new QLabel(options.message);
    text->setObjectName(QStringLiteral("confirmMessage"));
    text->setWordWrap(true);
    // Lines are broken on the text's measured width and then drawn hinted, a few pixels
    // wider in some fonts (Arabic ones among them): room at both sides keeps a full line's
    // ends from being cut off by the label's edge.
    text->setContentsMargins(8, 0, 8, 0);
    body->addWidget(text, 1);
    column->addLayout(body);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *reject = new QPushButton(options.rejectLabel.isEmpty() ? t("Cancel") : options.rejectLabel);
    reject->setObjectName(QStringLiteral("rejectButton"));
    reject->setProperty("variant", "outlined");
    auto *accept = new QPushButton(options.acceptLabel.isEmpty() ? t("Yes") : options.acceptLabel);
    accept->setObjectName(QStringLiteral("acceptButton"));
    accept->setProperty("variant", options.danger ? "danger" : "primary");
    // A destructive answer is never the default: Enter (a scan's last key among them) must
    // not clear a cart or delete a record.
    if (options.danger) {
        // Push buttons in a dialog are auto-default, which lets Enter press the one with the
        // focus. With that off, focus on the accept button does not make it the default.
        accept->setAutoDefault(false);
        reject->setDefault(true);
    } else {
        accept->setDefault(true);
    }
    buttons->addWidget(reject);
    buttons->addWidget(accept);
    column->addLayout(buttons);

    connect(reject, &QPushButton::clicked, this, &QDialog::reject);
    connect(accept, &QPushButton::clicked, this, &QDialog::accept);
    ScannerKeyGuard::install(this);
    DialogScreenFit::install(this);
}

ConfirmDialog *ConfirmDialog::ask(QWidget *parent, const ConfirmOptions &options, std::function<void()> onAccept,
                                  std::function<void()> onReject)
{
    auto *dialog = new ConfirmDialog(options, parent);
    // The dialog deletes itself once closed, so the pointer ask() returns must not be kept beyond
    // that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // finished comes for every way the dialog ends. Escape gives Rejected just as the reject
    // button does, so it runs onReject as well. Either callback may be empty.
    connect(dialog, &QDialog::finished, dialog, [accept = std::move(onAccept), reject = std::move(onReject)](int result) {
        if (result == QDialog::Accepted) {
            if (accept)
                accept();
        } else if (reject) {
            reject();
        }
    });
    // open() returns at once, unlike exec(), and starts no nested event loop.
    dialog->open();
    return dialog;
}

ConfirmDialog *ConfirmDialog::askDelete(QWidget *parent, const QString &name, std::function<void()> onAccept)
{
    ConfirmOptions options;
    options.header = t("Danger Zone");
    options.message = t("Do you want to delete this record?", {{"name", name}});
    options.icon = QStringLiteral("info-circle");
    options.rejectLabel = t("Cancel");
    options.acceptLabel = t("Delete");
    options.danger = true;
    // No reject callback is passed: cancelling a deletion simply closes the dialog.
    return ask(parent, options, std::move(onAccept));
}
