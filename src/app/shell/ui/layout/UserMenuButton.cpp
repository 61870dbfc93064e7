/*
 * Shows the user's avatar as a button and builds the account menu anew each time it is opened. The
 * button's own avatar and accessible name come from the user at construction, while the menu's
 * header reads the user again at each opening. Menu entries close the popover and then call one of
 * three public actions, which can also be called directly. Those actions push a route, emit a
 * signal or start the sign-out.
 */
#include "app/shell/ui/layout/UserMenuButton.h"

#include "app/i18n/Translator.h"
#include "app/shell/AuthStore.h"
#include "app/shell/PageSession.h"
#include "app/shell/Router.h"
#include "app/shell/ui/layout/Avatar.h"
#include "app/shell/ui/layout/MenuButton.h"
#include "app/shell/ui/layout/ShellStyle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include "app/shell/ui/layout/Popover.h"
#include "app/shell/ui/layout/SignOut.h"
#include "app/shell/ui/ElidedLabel.h"
#include <QVBoxLayout>

UserMenuButton::UserMenuButton(PageSession &session, QWidget *parent)
    : QToolButton(parent), m_session(session), m_avatar(new Avatar(34, this))
{
    setObjectName(QStringLiteral("barButton"));
    setCursor(Qt::PointingHandCursor);
    const QJsonObject user = session.auth().user();
    const QString name = user.value(QLatin1String("name")).toString();
    m_avatar->setContent(Avatar::firstLetter(name), Avatar::imagePathOf(user.value(QLatin1String("avatar_url")).toString()));
    // Lets clicks on the avatar reach the button beneath it, which the avatar nearly fills.
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(this);
    // The avatar's 34 pixels plus 5 on either side make the 44 that sizeHint reports.
    row->setContentsMargins(5, 5, 5, 5);
    row->addWidget(m_avatar);
    // The button shows no name as text, so assistive tools depend on this one.
    setAccessibleName(name.isEmpty() ? t(QStringLiteral("Profile")) : name);
    connect(this, &QToolButton::clicked, this, &UserMenuButton::openMenu);
}

QString UserMenuButton::avatarText() const
{
    return m_avatar->text();
}

void UserMenuButton::openMenu()
{
    // An earlier menu is released through the event loop before m_menu moves on to the new one. If
    // it has already been destroyed, the QPointer is null and nothing happens.
    if (m_menu)
        m_menu->deleteLater();
    auto *popover = new Popover(this, 250);
    m_menu = popover;
    QVBoxLayout *column = popover->column();

    const QJsonObject user = m_session.auth().user();
    const QString name = user.value(QLatin1String("name")).toString();
    const QString email = user.value(QLatin1String("email")).toString();
    auto *header = new QHBoxLayout;
    header->setContentsMargins(8, 0, 8, 8);
    header->setSpacing(10);
    auto *avatar = new Avatar(42, m_menu);
    avatar->setContent(Avatar::firstLetter(name), Avatar::imagePathOf(user.value(QLatin1String("avatar_url")).toString()));
    header->addWidget(avatar);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *nameLabel = new ElidedLabel(name, m_menu);
    nameLabel->setObjectName(QStringLiteral("userName"));
    ShellStyle::alignStart(nameLabel);
    texts->addWidget(nameLabel);
    // Rows without content are left out, so the header has no gap for a missing e-mail or role.
    // Unlike the name label, neither has a fallback text.
    if (!email.isEmpty()) {
        auto *emailLabel = new ElidedLabel(email, m_menu);
        emailLabel->setObjectName(QStringLiteral("userEmail"));
        ShellStyle::alignStart(emailLabel);
        texts->addWidget(emailLabel);
    }
    // Administrators get the fixed badge even if they also have a role name.
    const QString role = m_session.auth().isAdmin() ? t(QStringLiteral("ADMIN"))
                                                    : user.value(QLatin1String("role_name")).toString();
    if (!role.isEmpty()) {
        auto *badge = new ElidedLabel(role, m_menu);
        badge->setObjectName(QStringLiteral("roleBadge"));
        texts->addWidget(badge, 0, Qt::AlignLeading);
    }
    header->addLayout(texts, 1);
    column->addLayout(header);
    auto addRule = [&] {
        auto *rule = new QFrame(m_menu);
        rule->setObjectName(QStringLiteral("popoverRule"));
        rule->setFixedHeight(1);
        column->addWidget(rule);
    };
    addRule();
    // The handler is a pointer to a member function of this class and is captured by value,
    // because the click comes after openMenu has returned. objectName picks the style and, for
    // "popoverDanger", also the icon colour.
    auto addItem = [&](const QString &icon, const QString &label, const char *objectName, auto handler) {
        auto *item = new MenuButton(icon, t(label), m_menu);
        item->setObjectName(QLatin1String(objectName));
        if (QLatin1String(objectName) == QLatin1String("popoverDanger"))
            item->setIconColor(ShellStyle::danger());
        // The menu is looked up at click time and closed before the action runs, so it does not
        // stay open over the page or alert that follows.
        connect(item, &QPushButton::clicked, this, [this, handler] {
            if (m_menu)
                m_menu->close();
            (this->*handler)();
        });
        column->addWidget(item);
    };
    addItem(QStringLiteral("user"), QStringLiteral("Profile"), "popoverItem", &UserMenuButton::openProfile);
    addItem(QStringLiteral("key"), QStringLiteral("Change Password"), "popoverItem", &UserMenuButton::openChangePassword);
    addRule();
    addItem(QStringLiteral("sign-out"), QStringLiteral("Logout"), "popoverDanger", &UserMenuButton::logout);

    // Shown last, when the column is complete.
    popover->showUnder(this);
}

void UserMenuButton::openProfile()
{
    m_session.router().push(QStringLiteral("profile"));
}

void UserMenuButton::openChangePassword()
{
    // With the profile page already open no route is pushed; the signal leaves the work to that
    // page. From elsewhere the hash travels with the route.
    if (m_session.router().current().name == QLatin1String("profile")) {
        emit changePasswordOnPage();
        return;
    }
    m_session.router().push(QStringLiteral("profile"), {}, {}, QStringLiteral("#password"));
}

void UserMenuButton::logout()
{
    SignOut::run(m_session, this);
}
