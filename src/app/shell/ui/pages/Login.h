#pragma once

#include "app/shell/Route.h"

#include <QWidget>

class AuthLayout;
class FormInput;
class FormPassword;
class PageSession;
class QCheckBox;
class QLabel;
class QPushButton;
class WelcomeBackArt;

// The sign-in page (`login`): "Mobile Or Username", "Password" and "Remember Me". A
// rejected sign-in shows its message above the fields and clears only the password; a
// successful one shows the welcome-back screen and then opens `home`.
class Login : public QWidget
{
    Q_OBJECT
public:
    explicit Login(PageSession &session, QWidget *parent = nullptr);

    FormInput *identifierField() const { return m_identifier; }
    FormPassword *passwordField() const { return m_password; }
    QCheckBox *rememberBox() const { return m_remember; }
    QPushButton *submitButton() const { return m_submit; }
    QLabel *errorBox() const { return m_error; }
    WelcomeBackArt *welcomeBack() const { return m_welcome; }
    AuthLayout *authLayout() const { return m_layout; }

    void submit();

    static QWidget *create(PageSession &session, const RouteLocation &location, QWidget *parent);

signals:
    void signedIn();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    PageSession &m_session;
    AuthLayout *m_layout;
    FormInput *m_identifier;
    FormPassword *m_password;
    QCheckBox *m_remember;
    QPushButton *m_submit;
    QLabel *m_error;
    WelcomeBackArt *m_welcome = nullptr;
};
