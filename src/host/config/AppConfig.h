#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class QUrl;

// One window of the application, as configured.
struct WindowConfig
{
    QString label;
    QString page;
    QString title;
    int width = 0;
    int height = 0;
    bool maximized = false;
    bool visible = true;
    bool focus = true;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool decorations = true;
    bool center = false;
    bool fullscreen = false;
    bool alwaysOnTop = false;
    bool skipTaskbar = false;
};

// An embedded window icon and the accent colour it belongs to.
struct AppIconAsset
{
    QString colour;
    QString resource; // ":/app-icons/<colour>.png"
};

// The application configuration, fixed at build time from config/quvenda.json. The
// generated part only fills the values; the checks that use them live here.
struct AppConfig
{
    QString productName;
    QString version;
    QString identifier;
    QStringList authors;
    QList<WindowConfig> windows;
    // Built-in command sets the application layer may use, by set name.
    QHash<QString, QStringList> permissions;
    // Folders whose files may be reached: "$APPLOCALDATA" and "$APPLOCALDATA/**".
    QStringList fileScope;
    QStringList httpSchemes;
    // Host names the HTTP client may reach; "*.example.org" stands for every sub-domain.
    QStringList allowedHosts;
    // Base URLs of the two IP-geolocation services, asked in this order ("/json/", then "/").
    QStringList geolocationServices;
    // Map tiles: the open tile servers' "{z}/{x}/{y}" template, the key provider's tile
    // template ("{session}" and "{key}" filled in) and the address that opens its session.
    QString map_tileUrl;
    QString map_keyTileUrl;
    QString map_keySessionUrl;
    // URL schemes the opener hands to the system, with their colon ("https:").
    QStringList openerSchemes;
    QList<AppIconAsset> appIcons;
    QString defaultIconColour;
    QStringList flags;
    QStringList fonts;

    // The configuration of this build (made once, then shared read-only).
    static const AppConfig &get();
    // The values as generated; get() returns one copy of it.
    static AppConfig generated();

    const WindowConfig *window(const QString &label) const;
    bool allowsCommand(const QString &set, const QString &command) const;
    bool allowsHost(const QString &host) const;
    // True for an absolute http(s) URL whose host is allowed.
    bool allowsHttpUrl(const QUrl &url) const;
    bool allowsOpenerUrl(const QUrl &url) const;
    // The resource of a colour's icon; the default colour's for an unknown name.
    QString appIconResource(const QString &colour) const;
    // True when the absolute path lies in the file scope (root = the local data folder).
    bool fileScopeAllows(const QString &absolutePath, const QString &localDataDir) const;
};
