#pragma once

#include "app/data/AccessQueue.h"
#include "host/sql/SqlPool.h"

#include <QString>

// The application's handle on one database connection held from the host's SQL service.
// Every call passes the access queue and the lock retry.
class QueuedConnection
{
public:
    QueuedConnection(QString path, SqlLease lease, AccessQueue &queue = AccessQueue::shared());
    ~QueuedConnection();
    QueuedConnection(const QueuedConnection &) = delete;
    QueuedConnection &operator=(const QueuedConnection &) = delete;

    // The database key returned by the host's `load`.
    const QString &path() const { return m_path; }

    SqlRows select(const QString &sql, const SqlValues &values = {});
    SqlExecResult execute(const QString &sql, const SqlValues &values = {});
    // A script of several statements, for the migration runner only.
    void runScript(const QString &sql);

    // Closes the host connection at once; later calls fail.
    void close();

    AccessQueue &queue() const { return m_queue; }

private:
    SqlConnection &connection();

    QString m_path;
    SqlLease m_lease;
    AccessQueue &m_queue;
};
