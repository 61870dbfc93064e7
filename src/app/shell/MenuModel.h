#pragma once

#include "app/shell/MenuEntry.h"

#include <functional>

class PageSession;
class SettingStore;

// The navigation menu shared by the side panel, the menu bar and the tile menu page: a pure
// function of the user's permissions, the settings gates and the current route.
class MenuModel
{
public:
    using Check = std::function<bool(const QString &name)>;

    // The filtered menu: entries whose permission fails or whose gate does not hold are
    // removed, empty groups dropped, keys numbered over what remains.
    static QList<MenuEntry> menuItems(const Check &hasPermission, const Check &gate, const QString &routeName);
    // The same over the running session (its auth store, settings and current route).
    static QList<MenuEntry> menuItems(PageSession &session, const QString &routeName);
    static bool isActiveRoute(const MenuEntry &entry, const QString &routeName);

    // The bottom bar of small screens: Home, POS, Profile, Menu, without the entries whose
    // permission fails.
    static QList<MenuEntry> bottomBarItems(const Check &hasPermission, const QString &routeName);

    // The settings gate of the session: a key's boolean getter; `allow_backups` also needs
    // `backups.list`, `allow_whatsapp` the WhatsApp feature.
    // The English label of the menu entry that opens `route`, empty when none does.
    static QString labelKeyFor(const QString &route);
    // The right of the menu entry that opens `route` (the page's own right), empty when none does.
    static QStringList rightsOf(const QString &route);

    static Check settingsGate(const SettingStore &settings);
    // Whether the WhatsApp feature is built in and usable here (the WhatsApp subsystem
    // turns it on); off by default.
    static void setWhatsappAvailable(bool available);
    static bool whatsappAvailable();
};
