#pragma once

#include "app/data/AccessQueue.h"
#include "host/sql/SqlPool.h"

#include <QString>

#include <exception>

class WaitObserver;

// The application's handle on one database connection held from the host's SQL service.
// Every call passes the access queue and the lock retry. On the thread a WaitObserver
// watches (the GUI thread), a statement waits for another program's lock only a moment;
// then the observer runs the rest of the waiting on a worker while the window stays alive.
// Known database failures (locked, disk full, read-only, not a database, damaged) leave as
// AppError with a message-table key (knownDbFailure).
class QueuedConnection
{
public:
    QueuedConnection(QString path, SqlLease lease, AccessQueue &queue = AccessQueue::shared());
    ~QueuedConnection();
    QueuedConnection(const QueuedConnection &) = delete;
    QueuedConnection &operator=(const QueuedConnection &) = delete;

    // The database key returned by the host's `load`.
    const QString &path() const { return m_path; }

    SqlRows select(const QString &sql, SqlValueView values = {});
    // The first row only, or none (see SqlConnection::selectFirst).
    SqlRows selectFirst(const QString &sql, SqlValueView values = {});
    // The rows one at a time (see SqlConnection::selectEach); the reader returns false to stop.
    // A lock met before the first row is retried like any read; once rows have reached the
    // reader it goes to the caller, as a retry would hand them over again.
    void selectEach(const QString &sql, SqlValueView values, const SqlRowReader &read);
    SqlExecResult execute(const QString &sql, SqlValueView values = {});
    // A write statement run for many rows with its values bound one by one (a restore's
    // INSERT); binding needs no queue, each run goes through it like execute(). The statement
    // must go before the connection closes.
    std::unique_ptr<SqlRepeatedStatement> prepareRepeated(const QString &sql);
    void runRepeated(SqlRepeatedStatement &statement);
    // The same for a thread writing on behalf of the one that holds this connection's turn
    // of the queue (a restore's writer thread): the turn stays with its holder, which leaves
    // the connection alone until the writer is done. Refused when no other thread holds it.
    std::unique_ptr<SqlRepeatedStatement> prepareRepeatedForHolder(const QString &sql);
    void runRepeatedForHolder(SqlRepeatedStatement &statement);

    // The whole database replaced by the SQLite file at `sourceFile` in one transaction (see
    // SqlConnection::replaceWithFile).
    void replaceWithFile(const QString &sourceFile);

    // A script of several statements, for the migration runner only.
    void runScript(const QString &sql);

    // Closes the host connection at once; later calls fail.
    void close();

    // How long a statement waits for a lock held by another connection.
    void setBusyTimeout(int ms);

    // How long a watched thread waits for a lock itself before the observer takes over.
    static constexpr int WatchedPatienceMs = 500;

    AccessQueue &queue() const { return m_queue; }

private:
    SqlConnection &connection();
    template <class Task>
    auto run(Task &&task) -> decltype(task());
    template <class Task>
    auto runWatched(WaitObserver &observer, Task &&task) -> decltype(task());
    // A database failure again, as AppError when it is a known one.
    [[noreturn]] static void rethrowKnown(const std::exception_ptr &failure);
    void requireHolderElsewhere() const;

    QString m_path;
    SqlLease m_lease;
    AccessQueue &m_queue;
    // Set while a worker runs this connection's statement for the waiting thread, which then
    // must not touch the connection itself (a timer firing during the wait).
    bool m_lent = false;
};
