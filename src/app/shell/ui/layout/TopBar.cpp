/*
 * Lays out the top bar for one of three start modes and one of two screen sizes, both fixed at
 * construction, and passes user choices on as signals instead of navigating itself. Widgets that
 * do not belong to the chosen mode stay null, so the accessors for the menu bar, the toggles and
 * the branch indicator can return null. The shift indicator comes from a factory shared by the
 * whole process: the constructor asks for it once, the "More" popover at each opening. Later width
 * changes affect the "POS" text and the menu bar, not which widgets exist.
 */
#include "app/shell/ui/layout/TopBar.h"

#include "app/i18n/Translator.h"
#include "app/shell/BranchStore.h"
#include "app/shell/ui/CanGuard.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ToolStore.h"
#include "app/shell/AuthStore.h"
#include "app/shell/ui/layout/BrandBlock.h"
#include "app/shell/ui/layout/BranchIndicator.h"
#include "app/shell/ui/layout/MenuBar.h"
#include "app/shell/ui/layout/MenuIcons.h"
#include "app/shell/ui/layout/Popover.h"
#include "app/shell/ui/layout/ShellStyle.h"
#include "app/shell/ui/layout/UserMenuButton.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A function-local static is created on first use, so a factory can be registered even from
// another file's static initialiser, whatever the initialisation order.
TopBar::IndicatorFactory &shiftFactory()
{
    static TopBar::IndicatorFactory factory;
    return factory;
}

constexpr int NarrowWidth = 640;
constexpr int WideMenuWidth = 960;

} // namespace

// Replaces the earlier factory. Bars already built keep the indicator they have, so register
// before building them; an empty function means no indicator.
void TopBar::setShiftIndicatorFactory(IndicatorFactory factory)
{
    shiftFactory() = std::move(factory);
}

TopBar::IndicatorFactory TopBar::shiftIndicatorFactory()
{
    return shiftFactory();
}

TopBar::TopBar(PageSession &session, Start start, QWidget *parent)
    : QWidget(parent), m_session(session), m_start(start), m_pos(new QPushButton(this)),
      m_user(new UserMenuButton(session, this))
{
    setObjectName(QStringLiteral("topBar"));
    // A plain QWidget subclass does not paint its style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(64);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(10);

    const bool mobile = session.tool().isMobileScreen();
    if (start == Start::MenuBar) {
        row->addWidget(new BrandBlock(40, this));
        row->addSpacing(8);
        m_menuBar = new MenuBar(this);
        connect(m_menuBar, &MenuBar::routeChosen, this, &TopBar::routeChosen);
        // The bar takes the free width itself: it ignores its size hint, so beside a
        // stretch it would get none and show no entry at all.
        row->addWidget(m_menuBar, 1);
    } else {
        // Both toggle kinds share one button and one signal; they differ in icon and accessible
        // name, and the receiver of toggleRequested decides what moves.
        m_toggle = new QToolButton(this);
        m_toggle->setObjectName(QStringLiteral("barButton"));
        m_toggle->setIconSize(QSize(22, 22));
        if (start == Start::DrawerToggle) {
            m_toggle->setIcon(MenuIcons::icon(QStringLiteral("bars"), ShellStyle::text(), 22));
            m_toggle->setAccessibleName(t(QStringLiteral("Menu")));
        } else {
            m_toggle->setIcon(MenuIcons::icon(collapseArrow(), ShellStyle::text(), 22));
            m_toggle->setAccessibleName(t(QStringLiteral("Toggle Menu")));
        }
        connect(m_toggle, &QToolButton::clicked, this, &TopBar::toggleRequested);
        row->addWidget(m_toggle);
        row->addStretch(1);
    }

    const bool hasShift = session.settings().allowShift();
    // A branch counts when the setting allows branches and one is active. On a small screen the
    // ellipsis button exists only if the popover has a shift or a branch to offer.
    const bool hasBranch = session.settings().allowBranches() && session.branches().activeId().has_value();
    if (mobile) {
        if (hasShift || hasBranch) {
            m_more = new QToolButton(this);
            m_more->setObjectName(QStringLiteral("barButton"));
            m_more->setIcon(MenuIcons::icon(QStringLiteral("ellipsis-v"), ShellStyle::text(), 20));
            m_more->setAccessibleName(t(QStringLiteral("More")));
            connect(m_more, &QToolButton::clicked, this, &TopBar::openMorePopover);
            row->addWidget(m_more);
        }
    } else {
        // On larger screens the branch indicator is created without looking at hasBranch.
        m_branch = new BranchIndicator(session, std::nullopt, false, this);
        row->addWidget(m_branch);
        if (const IndicatorFactory factory = shiftIndicatorFactory())
            if (QWidget *shift = factory(session, false, this))
                row->addWidget(shift);
    }

    m_pos->setObjectName(QStringLiteral("posButton"));
    m_pos->setText(t(QStringLiteral("POS")));
    m_pos->setIcon(MenuIcons::icon(QStringLiteral("sparkles"), ShellStyle::dark() ? ShellStyle::text() : QColor(Qt::white), 18));
    m_pos->setCursor(Qt::PointingHandCursor);
    // Leaves through the same signal as the menu bar's entries, so the owner needs a single
    // handler for navigation.
    connect(m_pos, &QPushButton::clicked, this, [this] { emit routeChosen(QStringLiteral("pos.modern")); });
    CanGuard::apply(m_pos, QStringLiteral("pos.use"), session.auth());
    row->addWidget(m_pos);
    connect(m_user, &UserMenuButton::changePasswordOnPage, this, &TopBar::changePasswordOnPage);
    row->addWidget(m_user);
}

QString TopBar::collapseArrow() const
{
    // The arrow points the way the panel will move: a collapsed panel opens towards the
    // reading end, an open one closes towards the reading start.
    const bool collapsed = m_session.tool().panelMenuCollapsed();
    const bool rtl = m_session.tool().isRtl();
    // Left-to-right and collapsed gives true, so right; left-to-right and open gives left. Under
    // right-to-left both results flip, which is what the inequality does.
    const bool pointsRight = collapsed != rtl;
    return pointsRight ? QStringLiteral("angle-double-right") : QStringLiteral("angle-double-left");
}

// Does nothing in the two toggle modes, where no menu bar exists, so callers need not check the
// mode.
void TopBar::setItems(const QList<MenuEntry> &items)
{
    if (m_menuBar)
        m_menuBar->setItems(items);
}

void TopBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    // At a width of 640 just the icon is left, at 641 the text returns. The tooltip keeps the name
    // available in both cases.
    m_pos->setText(w <= NarrowWidth ? QString() : t(QStringLiteral("POS")));
    m_pos->setToolTip(t(QStringLiteral("POS")));
    if (m_menuBar)
        m_menuBar->setIconsOnly(w >= WideMenuWidth);
}

// Builds a new popover at each opening, so the indicators are created from the session and factory
// of that moment. It is reached from the ellipsis button's click, which guarantees that m_more is
// set.
void TopBar::openMorePopover()
{
    // The QPointer reads null once the old popover is gone. One that still exists is closed at
    // once, but deleted later by the event loop.
    if (m_morePopover) {
        m_morePopover->close();
        m_morePopover->deleteLater();
    }
    // The typed local is needed for column() and showUnder(), because the member is just a QFrame
    // pointer.
    auto *popover = new Popover(this, 240);
    m_morePopover = popover;
    QVBoxLayout *column = popover->column();
    column->addWidget(new BranchIndicator(m_session, false, true, m_morePopover));
    if (const IndicatorFactory factory = shiftIndicatorFactory())
        if (QWidget *shift = factory(m_session, false, m_morePopover))
            column->addWidget(shift);
    popover->showUnder(m_more);
}
