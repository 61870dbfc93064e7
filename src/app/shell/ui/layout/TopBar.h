#pragma once

#include "app/shell/MenuEntry.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class BranchIndicator;
class MenuBar;
class PageSession;
#include <QFrame>
class QPushButton;
class QToolButton;
class UserMenuButton;

// The bar at the top of the frame. Start: the brand and the menu bar ("horizontal"), or the
// panel toggles ("vertical": the drawer's hamburger on small screens, else the collapse
// button). End: the branch indicator and the shift indicator (behind an ellipsis button on
// small screens), the "POS" button (inert without `pos.use`) and the user button.
class TopBar : public QWidget
{
    Q_OBJECT
public:
    enum class Start { MenuBar, DrawerToggle, CollapseToggle };
    using IndicatorFactory = std::function<QWidget *(PageSession &session, bool compact, QWidget *parent)>;

    TopBar(PageSession &session, Start start, QWidget *parent = nullptr);

    void setItems(const QList<MenuEntry> &items);
    MenuBar *menuBar() const { return m_menuBar; }
    QPushButton *posButton() const { return m_pos; }
    UserMenuButton *userButton() const { return m_user; }
    QToolButton *startToggle() const { return m_toggle; }
    QToolButton *moreButton() const { return m_more; }
    BranchIndicator *branchIndicator() const { return m_branch; }
    // The collapse button's arrow: "angle-double-left" or "angle-double-right".
    QString collapseArrow() const;

    // The shift indicator is built by the shifts screens; they register its factory.
    static void setShiftIndicatorFactory(IndicatorFactory factory);
    static IndicatorFactory shiftIndicatorFactory();

signals:
    void routeChosen(const QString &route);
    void toggleRequested();
    void changePasswordOnPage();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void openMorePopover();

    PageSession &m_session;
    Start m_start;
    MenuBar *m_menuBar = nullptr;
    QToolButton *m_toggle = nullptr;
    QToolButton *m_more = nullptr;
    BranchIndicator *m_branch = nullptr;
    QPushButton *m_pos;
    UserMenuButton *m_user;
    QPointer<QFrame> m_morePopover;
};
