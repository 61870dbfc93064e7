#pragma once

#include "app/shell/Route.h"

#include <QWidget>

class AuthLayout;
class FormInput;
class FormPassword;
class PageSession;
class QPushButton;
class QStackedWidget;
class RecoveryCodePanel;

// Registration of the first administrator (`register`). After the account is created the
// page shows the installation's recovery code once (the proof the password reset asks
// for); "Continue to Login" opens `login`.
class Register : public QWidget
{
    Q_OBJECT
public:
    explicit Register(PageSession &session, QWidget *parent = nullptr);

    FormInput *nameField() const { return m_name; }
    FormInput *mobileField() const { return m_mobile; }
    FormInput *usernameField() const { return m_username; }
    FormPassword *passwordField() const { return m_password; }
    FormPassword *confirmationField() const { return m_confirmation; }
    QPushButton *submitButton() const { return m_submit; }
    QPushButton *continueButton() const;
    AuthLayout *authLayout() const { return m_layout; }
    // The code shown after registration ("ABCD-EFGH-..."), empty before.
    QString shownRecoveryCode() const;

    // Validates every field (each shows its first error); true when all pass.
    bool validate();
    void submit();

    static QWidget *create(PageSession &session, const RouteLocation &location, QWidget *parent);

signals:
    void registered();

private:
    PageSession &m_session;
    AuthLayout *m_layout;
    QStackedWidget *m_steps;
    FormInput *m_name;
    FormInput *m_mobile;
    FormInput *m_username;
    FormPassword *m_password;
    FormPassword *m_confirmation;
    QPushButton *m_submit;
    RecoveryCodePanel *m_codePanel;
};
