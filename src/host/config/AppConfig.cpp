/*
 * Answers look-ups and permission questions from one configuration that is built on first use and
 * then shared. The checks are allow-lists: a command, host, scheme or path that matches no entry
 * is refused. File paths take the most work, since the path and the data folder are both resolved
 * through links before they are compared.
 */
#include "host/config/AppConfig.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

// The real location of a path whose tail may not exist yet: the nearest existing ancestor
// is resolved through links and the rest appended, so a link cannot lead out of scope.
QString realLocation(const QString &absolute)
{
    QString existing = QDir::cleanPath(absolute);
    QString rest;
    // With only /data existing, "/data/new/a.txt" moves "/a.txt" and then "/new" into the rest,
    // and the loop stops at /data.
    while (!QFileInfo::exists(existing)) {
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            return QDir::cleanPath(absolute);
        rest = existing.mid(slash) + rest;
        existing = existing.left(slash);
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return (canonical.isEmpty() ? existing : canonical) + rest;
}

bool isInside(const QString &path, const QString &folder, bool folderItself)
{
    if (path == folder)
        return folderItself;
    // The closing slash keeps siblings out: "/data2/x" starts with "/data" but not with "/data/".
    return path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

} // namespace

const AppConfig &AppConfig::get()
{
    static const AppConfig config = generated();
    return config;
}

const WindowConfig *AppConfig::window(const QString &label) const
{
    for (const WindowConfig &w : windows) {
        if (w.label == label)
            return &w;
    }
    return nullptr;
}

bool AppConfig::allowsCommand(const QString &set, const QString &command) const
{
    // An unknown set yields an empty default and so allows nothing.
    return permissions.value(set).contains(command);
}

bool AppConfig::allowsHost(const QString &host) const
{
    // Only the host asked for is lowered, so entries match only when they are written in lower
    // case.
    const QString name = host.toLower();
    if (name.isEmpty())
        return false;
    for (const QString &pattern : allowedHosts) {
        if (pattern.startsWith(QLatin1String("*."))) {
            // "*.example.org" is any sub-domain, not the bare domain itself.
            if (name.endsWith(pattern.mid(1)) && name.size() > pattern.size() - 1)
                return true;
        } else if (name == pattern) {
            return true;
        }
    }
    return false;
}

bool AppConfig::allowsHttpUrl(const QUrl &url) const
{
    return url.isValid() && httpSchemes.contains(url.scheme().toLower()) && allowsHost(url.host());
}

bool AppConfig::allowsOpenerUrl(const QUrl &url) const
{
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    // Entries of this list end in a colon, as in "mailto:", while those of httpSchemes do not.
    return openerSchemes.contains(url.scheme().toLower() + QLatin1Char(':'));
}

QString AppConfig::appIconResource(const QString &colour) const
{
    // An exact colour returns at once; the default colour's icon is remembered on the way. With
    // neither present the result is empty.
    QString fallback;
    for (const AppIconAsset &icon : appIcons) {
        if (icon.colour == colour)
            return icon.resource;
        if (icon.colour == defaultIconColour)
            fallback = icon.resource;
    }
    return fallback;
}

bool AppConfig::fileScopeAllows(const QString &absolutePath, const QString &localDataDir) const
{
    if (absolutePath.isEmpty() || absolutePath.contains(QChar(0)) || !QDir::isAbsolutePath(absolutePath))
        return false;
    // ".." is refused outright: after a link it leads elsewhere than the cleaned path says.
    if (QDir::fromNativeSeparators(absolutePath).split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return false;
    // Both sides are resolved alike; otherwise a data folder reached through a link would not
    // match its own files.
    const QString root = realLocation(QDir(localDataDir).absolutePath());
    const QString path = realLocation(absolutePath);
    static const QString base = QStringLiteral("$APPLOCALDATA");
    for (const QString &entry : fileScope) {
        if (entry == base && path == root)
            return true;
        if (entry == base + QStringLiteral("/**") && isInside(path, root, false))
            return true;
    }
    return false;
}
