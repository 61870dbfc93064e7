#pragma once

#include "app/shell/Route.h"

#include <QWidget>

class PageSession;
class SidePanelMenu;

// The menu page of small screens (`menu.index`): the user's head linking to the profile,
// the branch indicator, the account tiles, the menu as an accordion, and "Logout". The
// entry shown active is the one of the page visited just before.
class TileMenuPage : public QWidget
{
    Q_OBJECT
public:
    TileMenuPage(PageSession &session, QWidget *parent = nullptr);
    SidePanelMenu *menu() const { return m_menu; }
    // The route the accordion marks: the current route, or on this page the last one before.
    static QString referenceRoute(PageSession &session);

    static QWidget *create(PageSession &session, const RouteLocation &location, QWidget *parent);

private:
    PageSession &m_session;
    SidePanelMenu *m_menu;
};
