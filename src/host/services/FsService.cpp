/*
 * Checks paths against the configured file scope and turns an accepted one into a file URL.
 */
#include "host/services/FsService.h"

#include "host/config/AppConfig.h"
#include "host/config/AppPaths.h"

#include <QDir>

FsService::FsService(const AppConfig &config, QString root) : m_config(config), m_root(std::move(root)) {}

QString FsService::root() const
{
    // Looked up on each call, so nothing is cached when m_root is empty.
    return m_root.isEmpty() ? AppPaths::localDataDir() : m_root;
}

bool FsService::allows(const QString &absolutePath) const
{
    return m_config.fileScopeAllows(absolutePath, root());
}

QUrl FsService::url(const QString &absolutePath) const
{
    if (!allows(absolutePath))
        return {};
    return QUrl::fromLocalFile(QDir::cleanPath(absolutePath));
}
