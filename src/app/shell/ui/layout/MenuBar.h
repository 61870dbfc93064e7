#pragma once

#include "app/shell/MenuEntry.h"

#include <QWidget>

class QToolButton;

// The menu as a horizontal bar (the "horizontal" arrangement on a wide screen): one root
// button per entry or group, a group opening its submenu. A root is highlighted when it or
// one of its children is active. At 960 px and wider the roots show their icons only, with
// the label as tooltip.
class MenuBar : public QWidget
{
    Q_OBJECT
public:
    explicit MenuBar(QWidget *parent = nullptr);

    void setItems(const QList<MenuEntry> &items);
    void setIconsOnly(bool iconsOnly);
    QList<QToolButton *> roots() const { return m_roots; }

signals:
    void routeChosen(const QString &route);

private:
    QList<QToolButton *> m_roots;
    bool m_iconsOnly = true;
};
