/*
 * Flattens the menu tree depth first into a list of distinct routes, in menu order.
 */
#pragma once

#include "app/shell/MenuModel.h"
#include "app/shell/PageSession.h"

#include <QStringList>

#include <functional>

// The routes of the whole menu, every feature on.
inline QStringList menuRoutes(PageSession &session)
{
    QStringList routes;
    // Typed as std::function because the lambda calls itself by name, which an auto variable could
    // not do.
    const std::function<void(const QList<MenuEntry> &)> walk = [&](const QList<MenuEntry> &entries) {
        for (const MenuEntry &entry : entries) {
            // A group adds only its children's routes; a repeated route keeps its first position.
            if (entry.isGroup())
                walk(entry.children);
            else if (!routes.contains(entry.route))
                routes.append(entry.route);
        }
    };
    walk(MenuModel::menuItems(session, QString()));
    return routes;
}
