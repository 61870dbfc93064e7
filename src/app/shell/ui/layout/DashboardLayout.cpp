#include "app/shell/ui/layout/DashboardLayout.h"

#include "app/shell/ui/ShortcutListener.h"
#include "app/core/AppError.h"
#include "app/shell/AuthStore.h"
#include "app/shell/BranchStore.h"
#include "app/shell/KeyboardShortcuts.h"
#include "app/shell/PageSession.h"
#include "app/shell/Router.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ToolStore.h"
#include "app/shell/ui/layout/BottomBar.h"
#include "app/shell/MenuModel.h"
#include "app/shell/ui/layout/ShellStyle.h"
#include "app/shell/ui/layout/SidePanelMenu.h"
#include "app/shell/ui/layout/TopBar.h"
#include "app/shell/ui/Drawer.h"
#include "app/shell/ui/ToastService.h"
#include "app/shell/ui/theme/ToolsButton.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QList>
#include <QPair>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

DashboardLayout::Hook &priceCheckOpener()
{
    static DashboardLayout::Hook opener;
    return opener;
}

QList<QPair<QString, DashboardLayout::Hook>> &mountHooks()
{
    static QList<QPair<QString, DashboardLayout::Hook>> hooks;
    return hooks;
}

} // namespace

void DashboardLayout::requestPriceCheck()
{
    emit priceCheckRequested();
    if (const Hook opener = priceCheckOpener())
        opener(m_session, this);
}

void DashboardLayout::setPriceCheckOpener(Hook opener)
{
    priceCheckOpener() = std::move(opener);
}

void DashboardLayout::addMountHook(const QString &name, Hook hook)
{
    removeMountHook(name);
    mountHooks().append({name, std::move(hook)});
}

void DashboardLayout::removeMountHook(const QString &name)
{
    auto &hooks = mountHooks();
    hooks.erase(std::remove_if(hooks.begin(), hooks.end(), [&](const auto &entry) { return entry.first == name; }),
                hooks.end());
}

DashboardLayout::Arrangement DashboardLayout::arrangementFor(const QString &panelMenuLayout, bool mobileScreen)
{
    if (panelMenuLayout == QLatin1String("vertical"))
        return mobileScreen ? Arrangement::Drawer : Arrangement::SidePanel;
    return mobileScreen ? Arrangement::BottomBar : Arrangement::MenuBar;
}

DashboardLayout::DashboardLayout(PageSession &session, QWidget *parent) : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("dashboard"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(ShellStyle::sheet());

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_panelSlot = new QWidget(this);
    row->addWidget(m_panelSlot);
    m_column = new QVBoxLayout;
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    row->addLayout(m_column, 1);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("contentArea"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *viewport = new QWidget;
    viewport->setObjectName(QStringLiteral("contentViewport"));
    viewport->setAttribute(Qt::WA_StyledBackground);
    auto *viewportLayout = new QVBoxLayout(viewport);
    viewportLayout->setContentsMargins(PageMargin, PageMargin, PageMargin, PageMargin);
    m_frame = new QWidget(viewport);
    m_frame->setObjectName(QStringLiteral("pageFrame"));
    m_frame->setAttribute(Qt::WA_StyledBackground);
    m_frameLayout = new QVBoxLayout(m_frame);
    m_frameLayout->setContentsMargins(FrameMargin, FrameMargin, FrameMargin, FrameMargin);
    viewportLayout->addWidget(m_frame, 1);
    m_scroll->setWidget(viewport);

    buildChrome();

    // Menus follow the user, the settings and the device preferences without a reload.
    // Several changes in one turn of the event loop rebuild once.
    auto queueRebuild = [this] {
        if (m_rebuildQueued)
            return;
        m_rebuildQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_rebuildQueued = false;
            buildChrome();
        });
    };
    connect(&session.settings(), &SettingStore::changed, this, queueRebuild);
    connect(&session.auth(), &AuthStore::changed, this, queueRebuild);
    connect(&session.branches(), &BranchStore::changed, this, queueRebuild);
    connect(&session.tool(), &ToolStore::panelMenuChanged, this, queueRebuild);
    connect(&session.tool(), &ToolStore::screenChanged, this, queueRebuild);

    SettingStore &settings = session.settings();
    m_priceKey = new ShortcutListener([&settings] { return settings.keyboardShortcuts(); },
                                      [&settings](const QString &action) {
                                          return action == QLatin1String("price_check") && shortcuts::isAvailable(settings, action);
                                      },
                                      this, this);
    connect(m_priceKey, &ShortcutListener::activated, this, [this](const QString &) { requestPriceCheck(); });

    for (const auto &[name, hook] : std::as_const(mountHooks())) {
        try {
            hook(session, this);
        } catch (const std::exception &failure) {
            qWarning().noquote() << "[layout]" << name << "failed:" << errorText(failure);
        }
    }
}

DashboardLayout::~DashboardLayout()
{
    if (m_drawer)
        m_drawer->deleteLater();
}

void DashboardLayout::setContent(QWidget *content)
{
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    if (content)
        m_frameLayout->addWidget(content, 1);
}

int DashboardLayout::bottomInset() const
{
    return m_bottomBar ? m_bottomBar->sizeHint().height() : 0;
}

int DashboardLayout::panelSlotWidth() const
{
    return m_panelSlot->isVisible() ? m_panelSlot->width() : 0;
}

void DashboardLayout::buildChrome()
{
    ToolStore &tool = m_session.tool();
    m_arrangement = arrangementFor(tool.panelMenuLayout(), tool.isMobileScreen());
    const QString route = m_session.router().current().name;

    // Rebuilt parts: the bars and the panel; the content stays.
    delete m_topBar;
    m_topBar = nullptr;
    delete m_bottomBar;
    m_bottomBar = nullptr;
    delete m_panel;
    m_panel = nullptr;
    if (m_drawer) {
        m_drawer->deleteLater();
        m_drawer = nullptr;
    }
    m_hoverExpanded = false;

    m_items = MenuModel::menuItems(m_session, route);
    const bool rtl = tool.isRtl();

    switch (m_arrangement) {
    case Arrangement::MenuBar:
        m_topBar = new TopBar(m_session, TopBar::Start::MenuBar, this);
        break;
    case Arrangement::SidePanel:
        m_topBar = new TopBar(m_session, TopBar::Start::CollapseToggle, this);
        m_panel = new SidePanelMenu(false, this);
        m_panel->setItems(m_items);
        m_panel->setCollapsed(tool.panelMenuCollapsed());
        m_panel->installEventFilter(this);
        connect(m_panel, &SidePanelMenu::routeChosen, this, &DashboardLayout::navigate);
        break;
    case Arrangement::Drawer: {
        m_topBar = new TopBar(m_session, TopBar::Start::DrawerToggle, this);
        // 18rem, at most 85% of the window, measured when it opens (this frame may not be laid out yet).
        m_drawer = new Drawer(window(), QString(), rtl ? Drawer::Edge::Right : Drawer::Edge::Left,
                              SidePanelMenu::ExpandedWidth);
        m_drawer->setMaxShare(0.85);
        // The drawer hangs on the window, outside this frame: it takes the frame's look itself.
        m_drawer->setStyleSheet(ShellStyle::sheet());
        auto *menu = new SidePanelMenu(true, m_drawer->panel());
        menu->setItems(m_items);
        // The menu has its brand head, its close button and its scrolling: one of each.
        m_drawer->setPanelWidget(menu);
        connect(menu, &SidePanelMenu::routeChosen, this, [this](const QString &target) {
            toggleDrawer();
            navigate(target);
        });
        connect(menu, &SidePanelMenu::closeRequested, this, &DashboardLayout::toggleDrawer);
        break;
    }
    case Arrangement::BottomBar: {
        const AuthStore &auth = m_session.auth();
        m_bottomBar = new BottomBar(
            MenuModel::bottomBarItems([&auth](const QString &name) { return auth.hasPermission(name); }, route), this);
        connect(m_bottomBar, &BottomBar::routeChosen, this, &DashboardLayout::navigate);
        break;
    }
    }

    if (m_topBar) {
        m_topBar->setItems(m_items);
        connect(m_topBar, &TopBar::routeChosen, this, &DashboardLayout::navigate);
        connect(m_topBar, &TopBar::changePasswordOnPage, this, &DashboardLayout::changePasswordOnPage);
        connect(m_topBar, &TopBar::toggleRequested, this, [this] {
            if (m_arrangement == Arrangement::Drawer)
                toggleDrawer();
            else
                m_session.tool().togglePanelMenuCollapse();
        });
    }

    // Column order: top bar, content, bottom bar. The items taken out are the layout's to
    // free (their widgets stay, added again below).
    while (m_column->count())
        delete m_column->takeAt(0);
    if (m_topBar)
        m_column->addWidget(m_topBar);
    // The floating tools button (and the till's pay bar on a phone) stand in a strip that
    // no page reaches, so they never cover a control, whatever the page and its scrolling:
    // beside the page on the end side of a wide screen, above the bottom bar on a small one.
    // The page's own margins give part of the strip on the end side.
    if (tool.isMobileScreen()) {
        m_column->addWidget(m_scroll, 1);
        m_column->addSpacing(ToolsButton::clearance(true));
        m_scroll->verticalScrollBar()->setStyleSheet(QString());
    } else {
        // The page's scroll bar runs at the end edge too: its groove stops above the button.
        m_scroll->verticalScrollBar()->setStyleSheet(
            QStringLiteral("QScrollBar:vertical { margin: 2px 2px %1px 2px; }").arg(ToolsButton::clearance(false)));
        auto *body = new QHBoxLayout;
        body->setSpacing(0);
        body->addWidget(m_scroll, 1);
        body->addSpacing(std::max(0, ToolsButton::clearance(false) - PageMargin - FrameMargin));
        m_column->addLayout(body, 1);
    }
    if (m_bottomBar)
        m_column->addWidget(m_bottomBar);

    // Small screens give the page card's content more room.
    const int inner = tool.isMobileScreen() ? 8 : FrameMargin;
    m_frameLayout->setContentsMargins(inner, inner, inner, inner);
    const int outer = tool.isMobileScreen() ? 8 : PageMargin;
    m_scroll->widget()->layout()->setContentsMargins(outer, outer, outer, outer);

    // Toasts stand on the reading-start side: at the bottom under the menu bar, where the top
    // bar's end holds the POS button and the avatar, at the top in every other arrangement.
    ToastService::current().setPlacement(this,
                                         m_arrangement == Arrangement::MenuBar ? ToastService::Edge::Bottom
                                                                               : ToastService::Edge::Top,
                                         tool.isMobileScreen());

    m_panelSlot->setVisible(m_panel != nullptr);
    if (m_panel) {
        m_panelSlot->setFixedWidth(tool.panelMenuCollapsed() ? SidePanelMenu::CollapsedWidth : SidePanelMenu::ExpandedWidth);
        m_panel->show();
    }
    placePanel();
    emit bottomInsetChanged(bottomInset());
}

void DashboardLayout::rebuildMenus()
{
    buildChrome();
}

void DashboardLayout::navigate(const QString &route)
{
    m_session.router().push(route);
}

void DashboardLayout::toggleDrawer()
{
    if (!m_drawer)
        return;
    if (m_drawer->isOpen())
        m_drawer->close();
    else
        m_drawer->open();
}

void DashboardLayout::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A switch of mode or colour: the frame's own sheet and the bars' painted icons take the
    // new colours at once, once the whole switch is through.
    const QEvent::Type type = event->type();
    if ((type != QEvent::ApplicationPaletteChange && type != QEvent::PaletteChange) || m_restyleQueued)
        return;
    m_restyleQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_restyleQueued = false;
        const QString sheet = ShellStyle::sheet();
        if (sheet == styleSheet())
            return;
        setStyleSheet(sheet);
        buildChrome();
    });
}

void DashboardLayout::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePanel();
}

void DashboardLayout::placePanel()
{
    if (!m_panel)
        return;
    // The panel floats over the slot so that a collapsed strip can widen over the page.
    const int width = m_hoverExpanded ? SidePanelMenu::ExpandedWidth : m_panelSlot->width();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int x = rtl ? this->width() - width : 0;
    m_panel->setGeometry(x, 0, width, height());
    m_panel->raise();
}

void DashboardLayout::setHoverExpanded(bool expanded)
{
    if (!m_panel || m_hoverExpanded == expanded)
        return;
    m_hoverExpanded = expanded;
    m_panel->setCollapsed(!expanded);
    placePanel();
}

bool DashboardLayout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panel && m_session.tool().panelMenuCollapsed()) {
        if (event->type() == QEvent::Enter)
            setHoverExpanded(true);
        else if (event->type() == QEvent::Leave)
            setHoverExpanded(false);
    }
    return QWidget::eventFilter(watched, event);
}
