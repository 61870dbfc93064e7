#pragma once

#include "app/shell/Route.h"

#include <QPointer>
#include <QScrollArea>
#include <QWidget>

class PageSession;
class QScrollArea;
class SidePanelMenu;

// The menu page of small screens (`menu.index`): the user's head linking to the profile,
// the branch indicator, the account tiles, the menu as an accordion, and "Logout". The
// entry shown active is the one of the page visited just before.
class TileMenuPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int GroupScrollMs = 450;

    // `scroller`: the frame's scroll area, which the accordion moves.
    TileMenuPage(PageSession &session, QScrollArea *scroller = nullptr, QWidget *parent = nullptr);
    SidePanelMenu *menu() const { return m_menu; }
    // The route the accordion marks: the current route, or on this page the last one before.
    static QString referenceRoute(PageSession &session);

    static QWidget *create(PageSession &session, const RouteLocation &location, QWidget *parent);

    // Opening a group brings it to the top: each frame moves a quarter of the way, the rest
    // at once after 450 ms.
    void scrollGroupToTop(const QString &key);
    // After the first render the active entry sits in the middle of the view.
    void centreActiveEntry();

protected:
    void showEvent(QShowEvent *event) override;

private:
    PageSession &m_session;
    SidePanelMenu *m_menu;
    QPointer<QScrollArea> m_scroller;
    bool m_centred = false;
};
