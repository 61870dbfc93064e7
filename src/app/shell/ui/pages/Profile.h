#pragma once

#include "app/shell/Route.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QGridLayout;
class Avatar;
class DashboardLayout;
class AccountDetailsCard;
class PasswordTipsCard;
class ProfileHeader;
class FormInput;
class FormPassword;
class PageSession;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;

// The signed-in user's own page (`profile`, and `change-password` at "#password"): the
// header with the picture, the account details, the personal information form with its
// uniqueness checks, and the password section with its tips.
class Profile : public QWidget
{
    Q_OBJECT
public:
    static constexpr int UniqueDelayMs = 500;
    static constexpr const char *PasswordAnchor = "password";

    Profile(PageSession &session, DashboardLayout *frame, QWidget *parent = nullptr);

    FormInput *field(const QString &name) const { return m_fields.value(name); }
    FormPassword *currentPasswordField() const { return m_current; }
    FormPassword *newPasswordField() const { return m_newPassword; }
    FormPassword *confirmationField() const { return m_confirmation; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *savePasswordButton() const { return m_savePassword; }
    QWidget *passwordSection() const { return m_passwordSection; }
    QLabel *tip(int index) const;
    QString detailText(const QString &key) const;
    Avatar *avatar() const;
    QToolButton *removePictureButton() const;

    // Runs the pending uniqueness check of a field now (instead of after the pause).
    void checkUniqueNow(const QString &fieldName);
    bool isUnique(const QString &fieldName) const { return m_unique.value(fieldName, true); }
    bool validateProfile();
    void saveProfile();
    void savePassword();
    void cancelPassword();
    // Picture choice without the file dialog: a path previews it, "" removes it.
    void choosePicture(const QString &path);
    void removePicture();
    // Scrolls the frame to the password section after the next render.
    void scrollToPassword();
    bool scrolledToPassword() const { return m_scrolledToPassword; }
    // Administrators: a new recovery code, after proving the current password.
    void renewRecoveryCode();
    FormPassword *recoveryPasswordField() const { return m_recoveryPassword; }
    QLabel *recoveryCodeBox() const { return m_recoveryCode; }
    // Green check marks of the three tips.
    static bool tipLength(const QString &password);
    static bool tipMix(const QString &password);
    static bool tipFresh(const QString &password, const QString &current);

    static QWidget *create(PageSession &session, const RouteLocation &location, QWidget *parent);

private:
    void fillFromUser();
    void refreshHeader();
    void refreshTips();
    QString roleText() const;
    QWidget *buildHeader();
    QWidget *buildDetails();
    QWidget *buildPersonal();
    QWidget *buildPassword();
    QWidget *buildRecovery();

    PageSession &m_session;
    QPointer<DashboardLayout> m_frame;
    QHash<QString, FormInput *> m_fields;
    QHash<QString, bool> m_unique;
    QHash<QString, QTimer *> m_uniqueTimers;
    ProfileHeader *m_header = nullptr;
    AccountDetailsCard *m_detailsCard = nullptr;
    QString m_pictureChoice; // null: keep, "": remove, else the chosen file
    QPushButton *m_save = nullptr;
    QWidget *m_passwordSection = nullptr;
    QGridLayout *m_personalGrid = nullptr;
    FormPassword *m_current = nullptr;
    FormPassword *m_newPassword = nullptr;
    FormPassword *m_confirmation = nullptr;
    QPushButton *m_savePassword = nullptr;
    PasswordTipsCard *m_tips = nullptr;
    bool m_scrolledToPassword = false;
    FormPassword *m_recoveryPassword = nullptr;
    QLabel *m_recoveryCode = nullptr;
};
