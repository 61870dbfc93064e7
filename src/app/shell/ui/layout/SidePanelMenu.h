#pragma once

#include "app/shell/MenuEntry.h"

#include <QMap>
#include <QWidget>

class BrandBlock;
class MenuButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// The menu as an accordion with the brand block at its head (the "vertical" arrangement).
// At most one group is open; the group holding the active entry opens first. Collapsed, it
// is a strip of icons without labels.
class SidePanelMenu : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ExpandedWidth = 288;  // 18rem
    static constexpr int CollapsedWidth = 80;  // 5rem

    // `embedded`: part of a page (the tile menu): no brand block and no scrolling of its own.
    explicit SidePanelMenu(bool withCloseButton, QWidget *parent = nullptr, bool embedded = false);

    void setItems(const QList<MenuEntry> &items);
    void setCollapsed(bool collapsed);
    bool isCollapsed() const { return m_collapsed; }
    // The key of the open group, empty when none.
    QString openGroup() const { return m_openKey; }
    void openGroupByKey(const QString &key);
    QList<MenuButton *> entryButtons() const;
    MenuButton *groupButton(const QString &key) const { return m_groupButtons.value(key); }

signals:
    void routeChosen(const QString &route);
    void closeRequested();
    // The user opened a group (not the first display's open group).
    void groupOpened(const QString &key);

private:
    void refreshLabels();

    bool m_embedded = false;
    bool m_collapsed = false;
    QString m_openKey;
    BrandBlock *m_brand;
    QToolButton *m_close = nullptr;
    QScrollArea *m_scroll;
    QWidget *m_list = nullptr;
    QMap<QString, MenuButton *> m_groupButtons;
    QMap<QString, QWidget *> m_groupBodies;
    QList<MenuButton *> m_entries;
};
