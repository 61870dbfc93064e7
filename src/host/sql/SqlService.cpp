#include "host/sql/SqlService.h"

#include "host/config/AppPaths.h"
#include "host/config/OwnerOnly.h"
#include "host/sql/SqlError.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

SqlService &SqlService::instance()
{
    static SqlService service;
    return service;
}

QString SqlService::resolvePath(const QString &url)
{
    static const QString scheme = QStringLiteral("sqlite:");
    if (!url.startsWith(scheme))
        throw SqlError(QStringLiteral("unsupported database url: %1").arg(keyOf(url)), SQLITE_MISUSE);
    QString name = url.mid(scheme.size());
    if (name.startsWith(QLatin1String("//")))
        name.remove(0, 2);
    if (name.isEmpty())
        throw SqlError(QStringLiteral("database url names no file: %1").arg(keyOf(url)), SQLITE_MISUSE);
    if (QFileInfo(name).isAbsolute())
        return QDir::cleanPath(name);
    const QString folder = AppPaths::configDir();
    if (!OwnerOnly::makeFolder(folder))
        throw SqlError(QStringLiteral("could not create the folder %1").arg(folder), SQLITE_CANTOPEN);
    return QDir(folder).filePath(name);
}

void SqlService::setPoolOptions(const SqlPoolOptions &options)
{
    std::lock_guard lock(m_mutex);
    m_options = options;
}

QString SqlService::keyOf(const QString &url)
{
    if (!SqlConnection::isServerUrl(url))
        return url;
    // The key is shown in errors and may reach a log: never with the password.
    QUrl shown(url);
    shown.setPassword(QString());
    return shown.toString();
}

QString SqlService::load(const QString &url)
{
    const bool server = SqlConnection::isServerUrl(url);
    const QString key = keyOf(url);
    const QString target = server ? url : resolvePath(url);
    std::shared_ptr<SqlPool> created;
    {
        std::lock_guard lock(m_mutex);
        if (m_pools.contains(key))
            return key;
        created = SqlPool::create(target, m_options);
    }
    // Proves the database opens; the connection then waits in the pool for the first call.
    created->acquire();
    std::lock_guard lock(m_mutex);
    if (!m_pools.contains(key))
        m_pools.insert(key, created);
    else
        created->close();
    return key;
}

std::shared_ptr<SqlPool> SqlService::pool(const QString &key)
{
    std::lock_guard lock(m_mutex);
    auto found = m_pools.constFind(key);
    if (found == m_pools.constEnd())
        throw SqlError(QStringLiteral("database %1 is not loaded").arg(key), SQLITE_MISUSE);
    return *found;
}

SqlRows SqlService::select(const QString &key, const QString &sql, const SqlValues &values)
{
    SqlLease lease = pool(key)->acquire();
    return lease->select(sql, values);
}

SqlExecResult SqlService::execute(const QString &key, const QString &sql, const SqlValues &values)
{
    SqlLease lease = pool(key)->acquire();
    return lease->execute(sql, values);
}

void SqlService::close(const QString &key)
{
    std::shared_ptr<SqlPool> closing;
    {
        std::lock_guard lock(m_mutex);
        closing = m_pools.take(key);
    }
    if (closing)
        closing->close();
}

SqlLease SqlService::hold(const QString &key)
{
    return pool(key)->acquire();
}
