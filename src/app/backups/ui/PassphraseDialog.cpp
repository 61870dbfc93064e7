/*
 * Builds a modal passphrase prompt in one of two forms and keeps it open until the input passes
 * its checks. The mode given to the constructor decides the texts, whether a confirmation field
 * exists and which checks accept() applies. A problem is shown inside the dialog; otherwise the
 * dialog closes as accepted and the caller can read passphrase().
 */
#include "app/backups/ui/PassphraseDialog.h"

#include "app/backups/BackupOperations.h"
#include "app/backups/BackupPassphrase.h"
#include "app/i18n/Translator.h"
#include "app/shell/ui/DialogFrame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PassphraseDialog::PassphraseDialog(Mode mode, QWidget *parent) : QDialog(parent), m_mode(mode)
{
    setModal(true);
    setMinimumWidth(420);
    const bool open = mode == Mode::Open;
    const DialogFrame frame = DialogFrame::build(
        this, t(open ? QStringLiteral("Backup Passphrase") : QStringLiteral("Set Backup Passphrase")),
        t(open ? BackupOperations::notOpenedMessage()
               : QStringLiteral("New backups will be protected with this passphrase. Keep it safe: without it they cannot be opened. Leave it empty to use the built-in passphrase.")));
    m_first = new QLineEdit(this);
    m_first->setEchoMode(QLineEdit::Password);
    m_first->setPlaceholderText(t(QStringLiteral("Passphrase")));
    frame.body->addWidget(m_first);
    // In Open mode m_second stays null, so code that reads it must test the mode first, as
    // accept() does.
    if (!open) {
        m_second = new QLineEdit(this);
        m_second->setEchoMode(QLineEdit::Password);
        m_second->setPlaceholderText(t(QStringLiteral("Confirm Passphrase")));
        frame.body->addWidget(m_second);
    }
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("fieldError"));
    m_error->setWordWrap(true);
    m_error->hide();
    frame.body->addWidget(m_error);
    auto *cancel = new QPushButton(t(QStringLiteral("Cancel")), this);
    cancel->setProperty("variant", "secondary");
    auto *save = new QPushButton(t(open ? QStringLiteral("Open") : QStringLiteral("Save")), this);
    save->setProperty("variant", "primary");
    save->setDefault(true);
    frame.footer->addStretch();
    frame.footer->addWidget(cancel);
    frame.footer->addWidget(save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &PassphraseDialog::accept);
}

// The text comes back exactly as typed, without trimming, so spaces are part of the passphrase.
QString PassphraseDialog::passphrase() const { return m_first->text(); }

void PassphraseDialog::accept()
{
    QString problem;
    // The first failing check wins. In Choose mode the match comes before the length, so "abc"
    // with "abd" reports the mismatch whatever the minimum is, while two empty fields pass both
    // checks.
    if (m_mode == Mode::Open && m_first->text().isEmpty())
        problem = t(QStringLiteral("Enter the passphrase"));
    else if (m_mode == Mode::Choose && m_first->text() != m_second->text())
        problem = t(QStringLiteral("The passphrases do not match"));
    else if (m_mode == Mode::Choose && !m_first->text().isEmpty() && m_first->text().size() < BackupPassphrase::MinimumLength)
        problem = t(QStringLiteral("The passphrase must have at least {count} characters"), {{QStringLiteral("count"), BackupPassphrase::MinimumLength}});
    // Returning without QDialog::accept() keeps the dialog open with the typed text still in
    // place.
    if (!problem.isEmpty()) {
        m_error->setText(problem);
        m_error->show();
        return;
    }
    QDialog::accept();
}
