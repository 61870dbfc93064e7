/*
 * Runs the first registration as two pages of one stack: page 0 takes the account data, page 1
 * shows the recovery code. submit() is the path between them: it validates, lets AdminRecovery
 * register the account and return the code, hands the code to the panel and flips the stack.
 * Continuing from the panel sends the session's router to the login page. A failed registration
 * shows an alert and stays on page 0 with the typed values kept.
 */
#include "app/shell/ui/pages/Register.h"

#include "app/core/AppError.h"
#include "app/i18n/Translator.h"
#include "app/shell/AdminRecovery.h"
#include "app/shell/AuthStore.h"
#include "app/rules/FailureText.h"
#include "app/shell/PageSession.h"
#include "app/shell/PasswordHasher.h"
#include "app/shell/Router.h"
#include "app/shell/ui/layout/PlainAlert.h"
#include "app/shell/ui/pages/AuthLayout.h"
#include "app/shell/ui/pages/AuthPageParts.h"
#include "app/rules/FieldRules.h"
#include "app/shell/ui/pages/RecoveryCodePanel.h"
#include "app/shell/ui/FormInput.h"
#include "app/shell/ui/FormPassword.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

Register::Register(PageSession &session, QWidget *parent)
    : QWidget(parent), m_session(session), m_layout(new AuthLayout(QStringLiteral("REGISTER"), this)),
      m_steps(new QStackedWidget), m_name(new FormInput(QStringLiteral("name"))), m_mobile(new FormInput(QStringLiteral("mobile"))),
      m_username(new FormInput(QStringLiteral("username"))), m_password(new FormPassword(QStringLiteral("password"))),
      m_confirmation(new FormPassword(QStringLiteral("password_confirmation"))),
      m_submit(new QPushButton(t(QStringLiteral("Register")))),
      m_codePanel(new RecoveryCodePanel(
          t(QStringLiteral("Your recovery code")),
          t(QStringLiteral("Write this code down and keep it somewhere safe. It is the only way to "
                           "reset the administrator password from the sign-in screen, and it is "
                           "shown only now.")),
          t(QStringLiteral("Continue to Login"))))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_layout);
    m_layout->form()->addWidget(m_steps);

    // Step 1: the account.
    auto *formPage = new QWidget;
    auto *form = new QVBoxLayout(formPage);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(12);
    AuthPageParts::addHeading(form, t(QStringLiteral("Create the administrator account")),
                              t(QStringLiteral("This account manages the whole store")));
    // The list type is spelled out because the fields mix two classes, FormInput and FormPassword,
    // which meet only in their base.
    for (FormField *field : std::initializer_list<FormField *>{m_name, m_mobile, m_username, m_password, m_confirmation})
        form->addWidget(field);
    m_name->setRequired(true);
    m_username->setRequired(true);
    m_password->setRequired(true);
    m_confirmation->setRequired(true);
    m_mobile->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    AuthPageParts::stylePrimary(m_submit);
    form->addWidget(m_submit);
    form->addStretch();
    m_steps->addWidget(formPage);
    connect(m_submit, &QPushButton::clicked, this, &Register::submit);
    // Enter reaches submit() without going through the button, hence the busy check there.
    AuthPageParts::submitOnEnter({m_name, m_mobile, m_username, m_password, m_confirmation}, this, [this] { submit(); });

    // Step 2: the recovery code, shown once.
    m_codePanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    connect(m_codePanel, &RecoveryCodePanel::continued, this,
            [this] { m_session.router().push(QStringLiteral("login")); });
    m_steps->addWidget(m_codePanel);
}

// Empty again after Continue, since the panel clears its label.
QString Register::shownRecoveryCode() const
{
    return m_codePanel->code();
}

QPushButton *Register::continueButton() const
{
    return m_codePanel->continueButton();
}

// Uses &= rather than &&, so a failed field does not stop the later checks and the user sees the
// errors of all five at once.
bool Register::validate()
{
    const QString password = m_password->value().toString();
    bool ok = AuthPageParts::check(m_name, FieldRules::required(m_name->title(), m_name->value().toString()));
    ok &= AuthPageParts::check(m_mobile, FieldRules::mobile(m_mobile->title(), m_mobile->value().toString().trimmed()));
    ok &= AuthPageParts::check(m_username, FieldRules::required(m_username->title(), m_username->value().toString()));
    ok &= AuthPageParts::check(m_password, FieldRules::password(m_password->title(), password));
    const QString confirmation = m_confirmation->value().toString();
    QString confirmationError = FieldRules::required(m_confirmation->title(), confirmation);
    // One error at a time: an empty confirmation is reported as missing, and only a filled one is
    // compared with the password.
    if (confirmationError.isEmpty())
        confirmationError = FieldRules::confirmed(m_password->title(), confirmation, password);
    ok &= AuthPageParts::check(m_confirmation, confirmationError);
    return ok;
}

void Register::submit()
{
    if (AuthPageParts::isBusy(m_submit))
        return;
    m_layout->releaseFocus();
    if (!validate())
        return;
    AuthPageParts::setBusy(m_submit, true);
    RegisterForm form;
    form.name = m_name->value().toString().trimmed();
    form.mobile = m_mobile->value().toString().trimmed();
    form.username = m_username->value().toString().trimmed();
    // The password is taken untrimmed, just as validate() checked it, so spaces at its ends count.
    form.password = m_password->value().toString();
    QString code;
    try {
        AdminRecovery recovery(m_session.auth(), PasswordHasher::standard());
        code = recovery.registerFirstAdmin(form);
    } catch (const std::exception &error) {
        // Released before the alert, so the form can be sent again after the failure.
        AuthPageParts::setBusy(m_submit, false);
        PlainAlert::show(this, FailureText::forUser(error));
        return;
    }
    AuthPageParts::setBusy(m_submit, false);
    // The form page lives on behind the code panel, so the passwords are dropped from its fields
    // once the account exists.
    m_password->setValue(QString());
    m_confirmation->setValue(QString());
    m_codePanel->setCode(code);
    // The hidden form no longer adds its height to the stack.
    m_steps->widget(0)->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    m_steps->setCurrentIndex(1);
    // Emitted last, so a listener can already read shownRecoveryCode().
    emit registered();
}

QWidget *Register::create(PageSession &session, const RouteLocation &, QWidget *parent)
{
    return new Register(session, parent);
}
