#pragma once

#include <QPointer>
#include <QToolButton>

class Avatar;
class PageSession;
#include <QFrame>

// The user button of the top bar and its menu: a header (avatar, name, e-mail, "ADMIN" or
// the role name), "Profile", "Change Password", and "Logout", which signs out and opens
// `login`; a failed sign-out shows an alert and stays.
class UserMenuButton : public QToolButton
{
    Q_OBJECT
public:
    explicit UserMenuButton(PageSession &session, QWidget *parent = nullptr);

    QString avatarText() const;
    QFrame *menu() const { return m_menu; }
    void openMenu();
    // The three actions (also the menu's buttons).
    void openProfile();
    void openChangePassword();
    void logout();

    QSize sizeHint() const override { return {44, 44}; }

signals:
    // "Change Password" while the profile page is open: the page scrolls itself.
    void changePasswordOnPage();

private:
    PageSession &m_session;
    Avatar *m_avatar;
    QPointer<QFrame> m_menu;
};
