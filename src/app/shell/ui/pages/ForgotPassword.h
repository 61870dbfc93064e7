#pragma once

#include "app/shell/AdminRecovery.h"
#include "app/shell/Route.h"

#include <QWidget>

class AuthLayout;
class FormInput;
class FormPassword;
class PageSession;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class RecoveryCodePanel;

// The administrator password reset (`forgot-password`). It first asks for the
// installation's recovery code; only once the code is proved are the administrator
// accounts listed and can one be given a new password. The code then stops working: the page
// shows its replacement once, and continuing opens `login`.
class ForgotPassword : public QWidget
{
    Q_OBJECT
public:
    enum class Step { NoRecovery, Proof, NoAccount, Reset, NewCode };

    explicit ForgotPassword(PageSession &session, QWidget *parent = nullptr);

    Step step() const { return m_step; }
    FormInput *codeField() const { return m_codeField; }
    QPushButton *unlockButton() const { return m_unlock; }
    QComboBox *accountBox() const { return m_accounts; }
    QLabel *accountSentence() const { return m_sentence; }
    FormPassword *passwordField() const { return m_password; }
    FormPassword *confirmationField() const { return m_confirmation; }
    QPushButton *submitButton() const { return m_submit; }
    QLabel *errorBox() const { return m_error; }
    QLabel *successBox() const { return m_success; }
    // The replacement code shown after the reset ("ABCD-EFGH-..."), empty before.
    QString shownRecoveryCode() const;
    QPushButton *continueButton() const;
    // How many accounts the page lists (0 before the proof).
    int listedAccounts() const { return int(m_rows.size()); }

    void unlock();
    bool validate();
    void submit();

    static QWidget *create(PageSession &session, const RouteLocation &location, QWidget *parent);

private:
    void setStep(Step step);
    void showError(const QString &message);
    void loadAccounts();

    PageSession &m_session;
    AdminRecovery m_recovery;
    Step m_step = Step::Proof;
    AuthLayout *m_layout;
    QStackedWidget *m_steps;
    QLabel *m_error;
    QLabel *m_success;
    FormInput *m_codeField;
    QPushButton *m_unlock;
    QWidget *m_accountRow;
    QComboBox *m_accounts;
    QLabel *m_sentence;
    FormPassword *m_password;
    FormPassword *m_confirmation;
    QPushButton *m_submit;
    RecoveryCodePanel *m_codePanel;
    SqlRows m_rows;
};
