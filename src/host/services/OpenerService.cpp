/*
 * Hands URLs and files to the desktop, but only after the configuration or the file service has
 * agreed; refusals and failures come back as text.
 */
#include "host/services/OpenerService.h"

#include "host/config/AppConfig.h"
#include "host/platform/FileManager.h"
#include "host/services/FsService.h"

#include <QDesktopServices>

OpenerService::OpenerService(const AppConfig &config, const FsService &files) : m_config(config), m_files(files) {}

QString OpenerService::openUrl(const QUrl &url) const
{
    // Only the messages use this form; the handler gets the full URL.
    const QString shown = url.toString(QUrl::RemoveUserInfo);
    if (!m_config.allowsOpenerUrl(url))
        return QStringLiteral("Not allowed to open %1").arg(shown);
    if (!QDesktopServices::openUrl(url))
        return QStringLiteral("Could not open %1").arg(shown);
    return {};
}

QString OpenerService::revealItemInDir(const QStringList &absolutePaths) const
{
    if (absolutePaths.isEmpty())
        return QStringLiteral("No path to reveal");
    // Every path is checked before the file manager is called, so one path outside the scope among
    // three reveals none.
    for (const QString &path : absolutePaths) {
        if (!m_files.allows(path))
            return QStringLiteral("Not allowed to reveal %1").arg(path);
    }
    if (!FileManager::reveal(absolutePaths))
        return QStringLiteral("Could not open the file manager");
    return {};
}
