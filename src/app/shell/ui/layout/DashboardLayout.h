#pragma once

#include "app/shell/MenuEntry.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class BottomBar;
#include "app/shell/ui/Drawer.h"
class PageSession;
class QScrollArea;
class QVBoxLayout;
class ShortcutListener;
class SidePanelMenu;
class TopBar;

// The frame of every page a signed-in user sees: the navigation menu in one of four
// arrangements (menu bar, side panel with its collapsed strip, side panel as a drawer,
// bottom bar), the top bar, and one content slot holding the page card. Menus are rebuilt
// from the menu model whenever the user, the settings or the device preferences change,
// without a reload. While it lives it listens for the price-check key.
class DashboardLayout : public QWidget
{
    Q_OBJECT
public:
    enum class Arrangement { MenuBar, SidePanel, Drawer, BottomBar };
    using Hook = std::function<void(PageSession &session, QWidget *layout)>;

    explicit DashboardLayout(PageSession &session, QWidget *parent = nullptr);
    ~DashboardLayout() override;

    // The page content (owned by the frame from now on).
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    // Pages pass their breadcrumbs; the frame keeps them and does not display them.
    void setBreadcrumbs(const QStringList &crumbs) { m_breadcrumbs = crumbs; }
    QStringList breadcrumbs() const { return m_breadcrumbs; }

    Arrangement arrangement() const { return m_arrangement; }
    static Arrangement arrangementFor(const QString &panelMenuLayout, bool mobileScreen);
    QList<MenuEntry> items() const { return m_items; }
    TopBar *topBar() const { return m_topBar; }
    SidePanelMenu *sidePanel() const { return m_panel; }
    BottomBar *bottomBar() const { return m_bottomBar; }
    Drawer *drawer() const { return m_drawer; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // The width the side panel takes in the row (collapsed strip or full).
    int panelSlotWidth() const;
    bool isPanelHoverExpanded() const { return m_hoverExpanded; }
    // The height of the fixed bottom bar that floating buttons keep clear of (0 without one).
    int bottomInset() const;

    // The global price-check key opens the price checker through this opener, which the
    // till's price checker registers; without one the signal alone is sent.
    static void setPriceCheckOpener(Hook opener);
    // Work to run each time a frame mounts (location tracking, the WhatsApp boot); the
    // hook's failures are ignored.
    static void addMountHook(const QString &name, Hook hook);
    static void removeMountHook(const QString &name);

public slots:
    void rebuildMenus();
    // What the price-check key does; pages with a "Price Checker" button call it too.
    void requestPriceCheck();
    void toggleDrawer();

signals:
    void priceCheckRequested();
    void changePasswordOnPage();
    void bottomInsetChanged(int inset);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildChrome();
    void navigate(const QString &route);
    void placePanel();
    void setHoverExpanded(bool expanded);

    // Around the page card on a wide screen, and inside it.
    static constexpr int PageMargin = 20;
    static constexpr int FrameMargin = 24;

    PageSession &m_session;
    Arrangement m_arrangement = Arrangement::MenuBar;
    QList<MenuEntry> m_items;
    QStringList m_breadcrumbs;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_panelSlot = nullptr;
    SidePanelMenu *m_panel = nullptr;
    QPointer<Drawer> m_drawer;
    TopBar *m_topBar = nullptr;
    BottomBar *m_bottomBar = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_frame = nullptr;
    QVBoxLayout *m_frameLayout = nullptr;
    QPointer<QWidget> m_content;
    ShortcutListener *m_priceKey = nullptr;
    bool m_hoverExpanded = false;
    bool m_rebuildQueued = false;
    bool m_restyleQueued = false;
};
