/*
 * Builds the full-page menu as one column and turns its clicks into router pushes, or into a
 * sign-out for the last button. The constructor reads the user, the menu entries and the reference
 * route once, so the page shows the state at the moment it was built. The scroll area belongs to
 * the surrounding frame; without one, both scrolling methods do nothing. Centring on the active
 * entry waits for the first show, while scrolling to a group starts from the accordion's
 * groupOpened signal and runs on a short-lived timer.
 */
#include "app/shell/ui/layout/TileMenuPage.h"

#include "app/i18n/Translator.h"
#include "app/shell/AuthStore.h"
#include "app/shell/PageSession.h"
#include "app/shell/Router.h"
#include "app/shell/ToolStore.h"
#include "app/shell/ui/layout/Avatar.h"
#include "app/shell/ui/layout/BranchIndicator.h"
#include "app/shell/ui/layout/DashboardLayout.h"
#include "app/shell/ui/layout/MenuButton.h"
#include "app/shell/MenuModel.h"
#include "app/shell/ui/layout/SignOut.h"
#include "app/shell/ui/layout/ShellStyle.h"
#include "app/shell/ui/layout/SidePanelMenu.h"
#include "app/shell/ui/layout/TopBar.h"
#include "app/shell/ui/ElidedLabel.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QTimer>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QString TileMenuPage::referenceRoute(PageSession &session)
{
    const QString current = session.router().current().name;
    return current == QLatin1String("menu.index") ? session.tool().lastRouteName() : current;
}

TileMenuPage::TileMenuPage(PageSession &session, QScrollArea *scroller, QWidget *parent)
    : QWidget(parent), m_session(session), m_menu(new SidePanelMenu(false, this, true)), m_scroller(scroller)
{
    setObjectName(QStringLiteral("tileMenu"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    const QJsonObject user = session.auth().user();
    const QString name = user.value(QLatin1String("name")).toString();
    auto *head = new QPushButton(this);
    head->setObjectName(QStringLiteral("accountTile"));
    head->setCursor(Qt::PointingHandCursor);
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(12, 10, 12, 10);
    auto *avatar = new Avatar(48, head);
    avatar->setContent(Avatar::initials(name), Avatar::imagePathOf(user.value(QLatin1String("avatar_url")).toString()));
    avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    headRow->addWidget(avatar);
    auto *texts = new QVBoxLayout;
    // A user without a name still gets a readable tile: the translated "Profile" takes the name's
    // place.
    auto *nameLabel = new ElidedLabel(name.isEmpty() ? t(QStringLiteral("Profile")) : name, head);
    nameLabel->setObjectName(QStringLiteral("userName"));
    ShellStyle::alignStart(nameLabel);
    // An administrator shows "Superadmin" whatever role_name holds; others show role_name, and an
    // absent or empty one falls back to "User".
    const QString role = session.auth().isAdmin() ? t(QStringLiteral("Superadmin"))
                                                  : (user.value(QLatin1String("role_name")).toString().isEmpty()
                                                         ? t(QStringLiteral("User"))
                                                         : user.value(QLatin1String("role_name")).toString());
    auto *roleLabel = new ElidedLabel(role, head);
    roleLabel->setObjectName(QStringLiteral("userEmail"));
    ShellStyle::alignStart(roleLabel);
    texts->addWidget(nameLabel);
    texts->addWidget(roleLabel);
    headRow->addLayout(texts, 1);
    // Must run after the labels are created, because findChildren returns just the children that
    // exist at this moment. With the mouse passing through them, the whole tile reacts as one
    // button.
    for (QWidget *child : head->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(head, &QPushButton::clicked, this, [this] { m_session.router().push(QStringLiteral("profile")); });
    column->addWidget(head);

    column->addWidget(new BranchIndicator(session, false, true, this));
    // The row is left out in two cases: no factory is registered (an empty std::function tests
    // false), or the factory returns null.
    if (const TopBar::IndicatorFactory factory = TopBar::shiftIndicatorFactory())
        if (QWidget *shift = factory(session, false, this))
            column->addWidget(shift);

    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(10);
    // The label comes in untranslated and is translated here. The click handler copies the hash,
    // since it runs long after the reference parameter has ended.
    auto addTile = [&](const QString &icon, const QString &label, const QString &hash) {
        auto *tile = new MenuButton(icon, t(label), this);
        tile->setObjectName(QStringLiteral("accountTile"));
        connect(tile, &QPushButton::clicked, this,
                [this, hash] { m_session.router().push(QStringLiteral("profile"), {}, {}, hash); });
        tiles->addWidget(tile, 1);
    };
    addTile(QStringLiteral("user"), QStringLiteral("Profile"), QString());
    addTile(QStringLiteral("key"), QStringLiteral("Change Password"), QStringLiteral("#password"));
    column->addLayout(tiles);

    m_menu->setItems(MenuModel::menuItems(session, referenceRoute(session)));
    connect(m_menu, &SidePanelMenu::routeChosen, this, [this](const QString &route) { m_session.router().push(route); });
    connect(m_menu, &SidePanelMenu::groupOpened, this, &TileMenuPage::scrollGroupToTop);
    column->addWidget(m_menu, 1);

    auto *logout = new MenuButton(QStringLiteral("sign-out"), t(QStringLiteral("Logout")), this);
    logout->setObjectName(QStringLiteral("popoverDanger"));
    logout->setToolTip(t(QStringLiteral("Sign out of your account")));
    connect(logout, &QPushButton::clicked, this, [this] { SignOut::run(m_session, this); });
    column->addWidget(logout);
    auto *hint = new QLabel(t(QStringLiteral("Sign out of your account")), this);
    hint->setObjectName(QStringLiteral("userEmail"));
    column->addWidget(hint);
}

// Starts a timer that eases the scroll bar towards the group's button. The page must lie inside
// the scroll area's widget, because mapTo needs an ancestor as its target.
void TileMenuPage::scrollGroupToTop(const QString &key)
{
    MenuButton *group = m_menu->groupButton(key);
    if (!m_scroller || !group)
        return;
    QScrollBar *bar = m_scroller->verticalScrollBar();
    QPointer<QScrollArea> scroller = m_scroller;
    // Guarded because the menu may drop the button while the timer runs; the target then becomes
    // the current value, nothing remains, and the scroll ends on the next tick.
    QPointer<MenuButton> button = group;
    // Held by the frame handler, so it goes with the timer even when the page closes mid-scroll.
    QElapsedTimer clock;
    clock.start();
    auto *frames = new QTimer(this);
    frames->setInterval(16);
    connect(frames, &QTimer::timeout, this, [bar, scroller, button, clock, frames] {
        // Measured at every frame: the opened group's entries are laid out meanwhile.
        const int target = scroller && button ? qBound(bar->minimum(), button->mapTo(scroller->widget(), QPoint(0, 0)).y(),
                                                        bar->maximum())
                                              : bar->value();
        // The button's y within the scrolled widget does not depend on the scroll position, so it
        // equals the bar value that puts the button at the top. The clamp matters near the end of
        // the menu, where a button cannot reach the top and the distance would otherwise never
        // become zero.
        const int remaining = target - bar->value();
        if (clock.elapsed() >= GroupScrollMs || remaining == 0) {
            bar->setValue(target);
            frames->stop();
            // Deferred deletion, since the timer is still emitting the signal that runs this
            // handler.
            frames->deleteLater();
            return;
        }
        // Starting 400 away, the steps are 100, 75 and 56. Below a distance of 4 the integer
        // division gives 0, so a step of one pixel in the right direction keeps the bar moving.
        bar->setValue(bar->value() + (remaining / 4 != 0 ? remaining / 4 : (remaining > 0 ? 1 : -1)));
    });
    frames->start();
}

// Stops at the first active entry that is not hidden within the menu. isVisibleTo leaves out
// entries inside a closed group, whose position would mean nothing.
void TileMenuPage::centreActiveEntry()
{
    if (!m_scroller)
        return;
    for (MenuButton *entry : m_menu->entryButtons()) {
        if (!entry->property("active").toBool() || !entry->isVisibleTo(m_menu))
            continue;
        const QPoint centre = entry->mapTo(m_scroller->widget(), entry->rect().center());
        // A vertical margin of half the viewport leaves the middle as the one allowed position.
        // With a viewport of 600 and an entry centred at 1000, the bar goes to 700; near either
        // end its range limits the move.
        m_scroller->ensureVisible(centre.x(), centre.y(), 0, m_scroller->viewport()->height() / 2);
        return;
    }
}

void TileMenuPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_centred)
        return;
    // Set once and kept, so showing the page again leaves the user's scroll position alone.
    m_centred = true;
    // Put off to the event loop so that the layout can settle before positions are measured; with
    // this as context, the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, &TileMenuPage::centreActiveEntry);
}

QWidget *TileMenuPage::create(PageSession &session, const RouteLocation &, QWidget *parent)
{
    // The frame comes first because the page needs its scroll area.
    auto *frame = new DashboardLayout(session, parent);
    frame->setBreadcrumbs({t(QStringLiteral("Home")), t(QStringLiteral("Menu"))});
    frame->setContent(new TileMenuPage(session, frame->scrollArea(), frame));
    return frame;
}
