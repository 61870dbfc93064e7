#include "app/data/QueuedConnection.h"

#include "app/data/LockRetry.h"
#include "host/sql/SqlError.h"
#include "host/sql/SqlService.h"

#include <sqlite3.h>

QueuedConnection::QueuedConnection(QString path, SqlLease lease, AccessQueue &queue)
    : m_path(std::move(path)), m_lease(std::move(lease)), m_queue(queue)
{
}

QueuedConnection::~QueuedConnection() = default;

SqlConnection &QueuedConnection::connection()
{
    if (!m_lease)
        throw SqlError(QStringLiteral("the database connection is closed"), SQLITE_MISUSE);
    return *m_lease;
}

SqlRows QueuedConnection::select(const QString &sql, const SqlValues &values)
{
    return m_queue.queueRead([&] { return withLockRetry([&] { return connection().select(sql, values); }); });
}

SqlExecResult QueuedConnection::execute(const QString &sql, const SqlValues &values)
{
    return m_queue.queueWrite([&] { return withLockRetry([&] { return connection().execute(sql, values); }); });
}

void QueuedConnection::runScript(const QString &sql)
{
    // No lock retry: a script that failed half-way must not run its first statements twice.
    m_queue.queueWrite([&] { connection().executeScript(sql); });
}

void QueuedConnection::close()
{
    m_lease.release();
    SqlService::instance().close(m_path);
}
