#pragma once

#include <QList>
#include <QString>

// One entry of the navigation menu; a group has children and no route.
struct MenuEntry
{
    QString label;      // translated
    QString labelKey;   // the English message key
    QString icon;       // icon name ("pi pi-home")
    QString route;      // empty on a group
    QString permission; // empty: no permission needed
    QString gate;       // settings condition key, empty: always
    QList<MenuEntry> children;
    QString key;        // "3" for a group, "3-0" for a child
    bool active = false;

    bool isGroup() const { return route.isEmpty(); }
    // A group is marked when one of its children is active.
    bool hasActiveChild() const
    {
        for (const MenuEntry &child : children)
            if (child.active)
                return true;
        return false;
    }
};
