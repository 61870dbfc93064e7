/*
 * Builds the sign-in form and carries one attempt from the button or the Enter key through to the
 * home route. submit() checks both fields, hands them to the session's AuthStore and either shows
 * the failure above the form or lays a welcome screen over the page. That screen's finished signal
 * does the navigation, so the route changes only after it has played. m_welcome also serves as
 * state: once it is set, further submits are ignored and resizing keeps it as large as the page.
 */
#include "app/shell/ui/pages/Login.h"

#include "app/core/AppError.h"
#include "app/i18n/Translator.h"
#include "app/shell/AuthStore.h"
#include "app/rules/FailureText.h"
#include "app/shell/PageSession.h"
#include "app/shell/Router.h"
#include "app/shell/ui/pages/AuthLayout.h"
#include "app/shell/ui/pages/AuthPageParts.h"
#include "app/rules/FieldRules.h"
#include "app/shell/ui/pages/WelcomeBackArt.h"
#include "app/shell/ui/FormInput.h"
#include "app/shell/ui/FormPassword.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

Login::Login(PageSession &session, QWidget *parent)
    : QWidget(parent), m_session(session), m_layout(new AuthLayout(QStringLiteral("LOGIN"), this)),
      m_identifier(new FormInput(QStringLiteral("mobile_or_username"))), m_password(new FormPassword(QStringLiteral("password"))),
      m_remember(new QCheckBox(t(QStringLiteral("Remember Me")))), m_submit(new QPushButton(t(QStringLiteral("Login")))),
      m_error(AuthPageParts::messageBox(QStringLiteral("errorBox")))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_layout);

    QVBoxLayout *form = m_layout->form();
    AuthPageParts::addHeading(form, t(QStringLiteral("Welcome back")), t(QStringLiteral("Sign in to continue to your store")));
    form->addWidget(m_error);
    m_identifier->lineEdit()->setObjectName(QStringLiteral("identifier"));
    form->addWidget(m_identifier);
    form->addWidget(m_password);
    auto *row = new QHBoxLayout;
    row->addWidget(m_remember);
    row->addStretch();
    auto *forgot = AuthPageParts::linkButton(t(QStringLiteral("Forgot Your Password?")));
    connect(forgot, &QPushButton::clicked, this, [this] { m_session.router().push(QStringLiteral("forgot-password")); });
    row->addWidget(forgot);
    form->addLayout(row);
    AuthPageParts::stylePrimary(m_submit);
    form->addWidget(m_submit);

    connect(m_submit, &QPushButton::clicked, this, &Login::submit);
    AuthPageParts::submitOnEnter({m_identifier, m_password}, this, [this] { submit(); });
}

void Login::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_identifier->lineEdit()->setFocus();
}

void Login::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The welcome screen is a child outside the layout, so nothing else resizes it with the page.
    // The pointer is null until a sign-in succeeds.
    if (m_welcome)
        m_welcome->setGeometry(rect());
}

void Login::submit()
{
    // Enter calls this without going through the button, so the button's state has to be tested
    // here. The second test covers the time after success, when the button is no longer busy but
    // the welcome screen is still up.
    if (!m_submit->isEnabled() || m_welcome)
        return;
    m_layout->releaseFocus();
    m_error->hide();
    // Only the identifier is trimmed: " ann " is sent as "ann", while spaces in a password are
    // kept as typed.
    const QString identifier = m_identifier->value().toString().trimmed();
    const QString password = m_password->value().toString();
    // Both results are computed before either is tested, so a bad identifier does not keep the
    // password from being checked.
    const bool identifierOk = AuthPageParts::check(m_identifier, FieldRules::required(m_identifier->title(), identifier));
    const bool passwordOk = AuthPageParts::check(m_password, FieldRules::password(m_password->title(), password));
    if (!identifierOk || !passwordOk)
        return;
    AuthPageParts::setBusy(m_submit, true);
    try {
        // A rejected sign-in arrives as an exception; a normal return means success.
        m_session.auth().login(identifier, password, m_remember->isChecked());
    } catch (const std::exception &error) {
        m_error->setText(FailureText::forUser(error));
        m_error->show();
        m_password->setValue(QString());
        AuthPageParts::setBusy(m_submit, false);
        return;
    }
    AuthPageParts::setBusy(m_submit, false);
    // Emitted before m_welcome is set, so a directly connected slot still sees welcomeBack() as
    // null.
    emit signedIn();
    m_welcome = new WelcomeBackArt(this);
    m_welcome->setGeometry(rect());
    connect(m_welcome, &WelcomeBackArt::finished, this, [this] { m_session.router().push(QStringLiteral("home")); });
    m_welcome->start();
}

QWidget *Login::create(PageSession &session, const RouteLocation &, QWidget *parent)
{
    return new Login(session, parent);
}
