/*
 * Takes an administrator through a password reset as a sequence of stacked steps: prove the
 * recovery code, choose the account and new password, then note the replacement code. The recovery
 * object does the checking and resetting, while setStep decides which page shows and the handlers
 * refuse to run outside their own step. Failures thrown by the recovery calls are turned into user
 * text in one error box above the steps, whereas input errors are marked at the field. When no
 * recovery code is set up or no account exists, a blank page stands under the error box.
 */
#include "app/shell/ui/pages/ForgotPassword.h"

#include "app/core/AppError.h"
#include "app/i18n/Translator.h"
#include "app/shell/AuthStore.h"
#include "app/rules/FailureText.h"
#include "app/shell/PageSession.h"
#include "app/shell/PasswordHasher.h"
#include "app/shell/Router.h"
#include "app/shell/ui/pages/AuthLayout.h"
#include "app/shell/ui/pages/AuthPageParts.h"
#include "app/rules/FieldRules.h"
#include "app/shell/ui/pages/RecoveryCodePanel.h"
#include "app/shell/ui/FormInput.h"
#include "app/shell/ui/FormPassword.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

ForgotPassword::ForgotPassword(PageSession &session, QWidget *parent)
    : QWidget(parent), m_session(session), m_recovery(session.auth(), PasswordHasher::standard()),
      m_layout(new AuthLayout(QStringLiteral("FORGOT PASSWORD"), this)), m_steps(new QStackedWidget),
      m_error(AuthPageParts::messageBox(QStringLiteral("errorBox"))),
      m_success(AuthPageParts::messageBox(QStringLiteral("successBox"))),
      m_codeField(new FormInput(QStringLiteral("recovery_code"))), m_unlock(new QPushButton(t(QStringLiteral("Continue")))),
      m_accountRow(new QWidget), m_accounts(new QComboBox), m_sentence(new QLabel),
      m_password(new FormPassword(QStringLiteral("new_password"))),
      m_confirmation(new FormPassword(QStringLiteral("password_confirmation"))),
      m_submit(new QPushButton(t(QStringLiteral("Reset Password")))),
      m_codePanel(new RecoveryCodePanel(
          t(QStringLiteral("Your new recovery code")),
          t(QStringLiteral("The code you used no longer works. Write this new code down and keep it somewhere "
                           "safe; it is shown only now.")),
          t(QStringLiteral("Continue to Login"))))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_layout);
    QVBoxLayout *form = m_layout->form();
    AuthPageParts::addHeading(form, t(QStringLiteral("Reset the administrator password")), QString());
    form->addWidget(m_error);
    form->addWidget(m_success);
    form->addWidget(m_steps);

    // Proof step.
    auto *proof = new QWidget;
    auto *proofColumn = new QVBoxLayout(proof);
    proofColumn->setContentsMargins(0, 0, 0, 0);
    proofColumn->setSpacing(12);
    auto *proofText = new QLabel(t(QStringLiteral("Enter the recovery code you received when this installation was set "
                                                  "up. Only a person holding it may reset an administrator password.")));
    proofText->setObjectName(QStringLiteral("authSubheading"));
    proofText->setWordWrap(true);
    proofColumn->addWidget(proofText);
    m_codeField->setRequired(true);
    // The code is Latin text in groups, so it keeps its left-to-right order in a right-to-left
    // interface too.
    m_codeField->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    m_codeField->setPlaceholder(QStringLiteral("XXXX-XXXX-XXXX-XXXX-XXXX"));
    proofColumn->addWidget(m_codeField);
    AuthPageParts::stylePrimary(m_unlock);
    proofColumn->addWidget(m_unlock);
    connect(m_unlock, &QPushButton::clicked, this, &ForgotPassword::unlock);
    connect(m_codeField->lineEdit(), &QLineEdit::returnPressed, this, &ForgotPassword::unlock);
    m_steps->addWidget(proof);

    // Reset step.
    auto *reset = new QWidget;
    auto *resetColumn = new QVBoxLayout(reset);
    resetColumn->setContentsMargins(0, 0, 0, 0);
    resetColumn->setSpacing(12);
    auto *accountColumn = new QVBoxLayout(m_accountRow);
    accountColumn->setContentsMargins(0, 0, 0, 0);
    accountColumn->setSpacing(6);
    auto *accountLabel = new QLabel(t(QStringLiteral("Superadmin Account")));
    accountLabel->setObjectName(QStringLiteral("fieldLabel"));
    accountColumn->addWidget(accountLabel);
    accountColumn->addWidget(m_accounts);
    resetColumn->addWidget(m_accountRow);
    m_sentence->setWordWrap(true);
    m_sentence->setObjectName(QStringLiteral("authSubheading"));
    resetColumn->addWidget(m_sentence);
    m_password->setRequired(true);
    m_confirmation->setRequired(true);
    resetColumn->addWidget(m_password);
    resetColumn->addWidget(m_confirmation);
    AuthPageParts::stylePrimary(m_submit);
    resetColumn->addWidget(m_submit);
    connect(m_submit, &QPushButton::clicked, this, &ForgotPassword::submit);
    connect(m_confirmation->lineEdit(), &QLineEdit::returnPressed, this, &ForgotPassword::submit);
    m_steps->addWidget(reset);
    // The order of addWidget calls fixes the page numbers setStep uses: 0 proof, 1 reset, 2 this
    // blank page, 3 the new code. Inserting a page earlier shifts them.
    m_steps->addWidget(new QWidget); // nothing to show (no recovery code, no account)
    connect(m_codePanel, &RecoveryCodePanel::continued, this,
            [this] { m_session.router().replace(QStringLiteral("login")); });
    m_steps->addWidget(m_codePanel);

    auto *back = AuthPageParts::linkButton(t(QStringLiteral("Back To Login")));
    connect(back, &QPushButton::clicked, this, [this] { m_session.router().push(QStringLiteral("login")); });
    form->addWidget(back, 0, Qt::AlignHCenter);

    // The configuration check can throw. The step is then set first and the error shown second,
    // because setStep writes its own message for this step and would overwrite the real reason.
    try {
        setStep(AdminRecovery::isConfigured() ? Step::Proof : Step::NoRecovery);
    } catch (const std::exception &error) {
        setStep(Step::NoRecovery);
        showError(FailureText::forUser(error));
    }
}

void ForgotPassword::setStep(Step step)
{
    m_step = step;
    // Only the shown step takes room.
    const int index = step == Step::Proof ? 0 : step == Step::Reset ? 1 : step == Step::NewCode ? 3 : 2;
    // A stacked widget sizes itself for its largest page, but pages with an Ignored policy do not
    // count. Without this the short proof step would be as tall as the reset step.
    for (int i = 0; i < m_steps->count(); ++i)
        m_steps->widget(i)->setSizePolicy(QSizePolicy::Preferred, i == index ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    switch (step) {
    case Step::Proof:
        m_steps->setCurrentIndex(0);
        break;
    case Step::Reset:
        m_steps->setCurrentIndex(1);
        break;
    case Step::NoRecovery:
        m_steps->setCurrentIndex(2);
        showError(t(QStringLiteral("No recovery code is set up on this installation, so the password cannot be reset "
                                   "here.")));
        break;
    case Step::NoAccount:
        m_steps->setCurrentIndex(2);
        showError(t(QStringLiteral("Superadmin account not found")));
        break;
    case Step::NewCode:
        m_steps->setCurrentIndex(3);
        break;
    }
}

// An empty message hides the box, which is how the handlers clear an earlier error before a new
// attempt.
void ForgotPassword::showError(const QString &message)
{
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
}

void ForgotPassword::unlock()
{
    // The button and Enter in the code field both lead here, so a repeat while busy, or a call
    // from another step, is dropped.
    if (m_step != Step::Proof || AuthPageParts::isBusy(m_unlock))
        return;
    m_layout->releaseFocus();
    showError(QString());
    if (!AuthPageParts::check(m_codeField, FieldRules::required(m_codeField->title(), m_codeField->value().toString())))
        return;
    AuthPageParts::setBusy(m_unlock, true);
    bool proved = false;
    try {
        proved = m_recovery.unlock(m_codeField->value().toString());
    } catch (const std::exception &error) {
        // The busy state has to end on this path too, or the button would stay disabled and no
        // retry would be possible.
        AuthPageParts::setBusy(m_unlock, false);
        showError(FailureText::forUser(error));
        return;
    }
    AuthPageParts::setBusy(m_unlock, false);
    // A false result means the check ran and the code did not match, so the mark goes on the
    // field; a check that could not run has already been reported in the error box.
    if (!proved) {
        m_codeField->setError(t(QStringLiteral("The recovery code is not correct")));
        return;
    }
    // The accepted code is wiped from the field before the accounts are loaded, so it does not
    // linger on the hidden page.
    m_codeField->setValue(QString());
    loadAccounts();
}

// Runs after a proved code and picks the next step: no rows lead to NoAccount, one or more to
// Reset. If the listing throws, the step stays at Proof with the error shown, and the code has to
// be entered again because its field was cleared.
void ForgotPassword::loadAccounts()
{
    try {
        m_rows = m_recovery.listAdminAccounts();
    } catch (const std::exception &error) {
        showError(FailureText::forUser(error));
        return;
    }
    if (m_rows.isEmpty()) {
        setStep(Step::NoAccount);
        return;
    }
    m_accounts->clear();
    // The row id travels as the item's data, and submit reads it back from the current item, so
    // the visible text can change freely.
    for (const SqlRow &row : std::as_const(m_rows))
        m_accounts->addItem(QStringLiteral("%1 (%2)").arg(row.text(QStringLiteral("name")), row.text(QStringLiteral("username"))),
                            row.toInt(QStringLiteral("id")));
    // The first account is selected even when the chooser is hidden. With a single account the
    // sentence names it instead, and submit still finds its id in the combo box.
    m_accounts->setCurrentIndex(0);
    const bool several = m_rows.size() > 1;
    m_accountRow->setVisible(several);
    m_sentence->setVisible(!several);
    if (!several) {
        const SqlRow &only = m_rows.first();
        m_sentence->setText(t(QStringLiteral("Choose a new password for the superadmin account {name}."),
                              {{"name", QStringLiteral("%1 (%2)").arg(only.text(QStringLiteral("name")),
                                                                       only.text(QStringLiteral("username")))}}));
    }
    setStep(Step::Reset);
}

// Checks both fields before returning, so both can show an error at once. The confirmation must
// first satisfy the password rule itself; only then is it compared with the password, so it shows
// one error at a time.
bool ForgotPassword::validate()
{
    const QString password = m_password->value().toString();
    const QString confirmation = m_confirmation->value().toString();
    bool ok = AuthPageParts::check(m_password, FieldRules::password(m_password->title(), password));
    QString confirmationError = FieldRules::password(m_confirmation->title(), confirmation);
    if (confirmationError.isEmpty())
        confirmationError = FieldRules::confirmed(m_password->title(), confirmation, password);
    // The check call is the right-hand side of &=, so it runs even when the password has already
    // failed; a short-circuiting && would leave the confirmation unmarked.
    ok &= AuthPageParts::check(m_confirmation, confirmationError);
    return ok;
}

// Resets the chosen account's password and moves on to the replacement code. Input errors and
// failures leave the step and the typed passwords as they are, so the user can correct them and
// try again.
void ForgotPassword::submit()
{
    if (m_step != Step::Reset || AuthPageParts::isBusy(m_submit) || m_success->isVisible())
        return;
    m_layout->releaseFocus();
    showError(QString());
    if (!validate())
        return;
    AuthPageParts::setBusy(m_submit, true);
    QString code;
    try {
        code = m_recovery.resetAdminPassword(m_accounts->currentData().toLongLong(), m_password->value().toString());
    } catch (const std::exception &error) {
        AuthPageParts::setBusy(m_submit, false);
        const QString message = FailureText::forUser(error);
        // showError hides the box for an empty text, so a failure without a message needs this
        // fallback to be seen at all.
        showError(message.isEmpty() ? t(QStringLiteral("Rejected Proccess")) : message);
        return;
    }
    AuthPageParts::setBusy(m_submit, false);
    m_password->setValue(QString());
    m_confirmation->setValue(QString());
    // Has to follow setBusy, which enables the button again when the busy state ends.
    m_submit->setEnabled(false);
    m_success->setText(t(QStringLiteral("Password reset successfully. You can now log in with your new password.")));
    m_success->show();
    // The panel gets its code before its page is shown. The code is the one returned by the reset,
    // and the page keeps no other copy in a member.
    m_codePanel->setCode(code);
    setStep(Step::NewCode);
}

QString ForgotPassword::shownRecoveryCode() const
{
    return m_codePanel->code();
}

QPushButton *ForgotPassword::continueButton() const
{
    return m_codePanel->continueButton();
}

QWidget *ForgotPassword::create(PageSession &session, const RouteLocation &, QWidget *parent)
{
    // The route location is not used; the page belongs to the given parent under Qt's ownership
    // rules.
    return new ForgotPassword(session, parent);
}
