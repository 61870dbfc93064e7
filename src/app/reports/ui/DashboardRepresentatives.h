#pragma once

#include "host/sql/SqlRow.h"

#include <QFrame>

#include <functional>

class LocationMap;
class PageSession;
class QPushButton;
class QVBoxLayout;

// The dashboard's field representatives: the map of their last locations and the list
// beside it. Reloaded on "Refresh" (after a forced refresh of the tracker) and after every
// position the tracker saves while the block is shown; a failed load leaves an empty list.
class DashboardRepresentatives : public QFrame
{
    Q_OBJECT
public:
    explicit DashboardRepresentatives(PageSession &session, QWidget *parent = nullptr);
    ~DashboardRepresentatives() override;

    void reload();
    void refresh();
    SqlRows representatives() const { return m_rows; }
    LocationMap *map() const { return m_map; }
    QPushButton *refreshButton() const { return m_refresh; }

private:
    void showList();

    PageSession &m_session;
    SqlRows m_rows;
    LocationMap *m_map = nullptr;
    QPushButton *m_refresh = nullptr;
    QPushButton *m_viewOnMap = nullptr;
    QVBoxLayout *m_list = nullptr;
    std::function<void()> m_unsubscribe;
};
