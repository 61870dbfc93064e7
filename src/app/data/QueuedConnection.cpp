/*
 * Runs each statement on the leased connection in layers: the access queue gives the turn, run()
 * picks how a lock is waited for and translates failures, and connection() checks the lease inside
 * the task. An unwatched thread goes straight to the lock retry; a watched one tries briefly and
 * then hands the same task to the observer. A task can therefore run more than once and must be
 * repeatable from its start. The calls made for the queue's holder skip the queue layer, and
 * scripts skip run().
 */
#include "app/data/QueuedConnection.h"

#include "app/core/AppError.h"
#include "app/data/KnownDbFailure.h"
#include "app/data/LockRetry.h"
#include "app/data/WaitObserver.h"
#include "host/sql/SqlError.h"
#include "host/sql/SqlService.h"

#include <QScopeGuard>

#include <optional>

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

// The task has to return a value, because runWatched() keeps its result in a std::optional, which
// cannot hold void. Statements with no result of their own return true for that reason.
template <class Task>
auto QueuedConnection::run(Task &&task) -> decltype(task())
{
    try {
        if (m_lent) // only the waiting thread can get here: a timer or a posted call
            throw SqlError(QStringLiteral("the connection is waiting for a lock"), SQLITE_BUSY);
        WaitObserver *observer = WaitObserver::installed();
        if (observer && observer->watchesCurrentThread())
            return runWatched(*observer, task);
        return withLockRetry(task);
    } catch (const SqlError &) {
        // Reached by the refusal above as well as by the task's own errors. Exceptions that are
        // not an SqlError pass through unchanged.
        rethrowKnown(std::current_exception());
    }
}

void QueuedConnection::rethrowKnown(const std::exception_ptr &failure)
{
    // An exception_ptr can only be inspected by throwing it again. Taking one lets selectEach()
    // hand in a failure it stored earlier, outside any catch block.
    try {
        std::rethrow_exception(failure);
    } catch (const SqlError &error) {
        if (auto known = knownDbFailure(error))
            throw *known;
        throw;
    }
}

template <class Task>
auto QueuedConnection::runWatched(WaitObserver &observer, Task &&task) -> decltype(task())
{
    SqlConnection &db = connection();
    const int patience = db.busyTimeout();
    {
        // The first try never waits longer than the connection's own setting: a timeout of 5000 ms
        // drops to 500, one of 200 stays at 200.
        db.setBusyTimeout(std::min(patience, WatchedPatienceMs));
        // The guard ends with this block, so the full timeout is back before the worker repeats
        // the task below, and also when another error leaves from here.
        const auto restore = qScopeGuard([&] { db.setBusyTimeout(patience); });
        try {
            return task();
        } catch (const std::exception &error) {
            if (!isLockedError(error))
                throw;
        }
    }
    // Still locked: the full wait, with its retries, runs on the observer's worker. The
    // turn of the access queue stays with this thread, so no other statement can start.
    std::optional<decltype(task())> result;
    // Set before the wait starts, so that a call made on this thread during the wait is turned
    // away in run() instead of entering the connection beside the worker. The guard clears it on
    // an exception too.
    m_lent = true;
    const auto lent = qScopeGuard([&] { m_lent = false; });
    observer.wait([&] { result.emplace(withLockRetry(task)); });
    return std::move(*result);
}

SqlRows QueuedConnection::select(const QString &sql, SqlValueView values)
{
    return m_queue.queueRead([&] { return run([&] { return connection().select(sql, values); }); });
}

SqlRows QueuedConnection::selectFirst(const QString &sql, SqlValueView values)
{
    return m_queue.queueRead([&] { return run([&] { return connection().selectFirst(sql, values); }); });
}

void QueuedConnection::selectEach(const QString &sql, SqlValueView values, const SqlRowReader &read)
{
    std::exception_ptr afterRows; // a failure once the reader had rows: not retried
    m_queue.queueRead([&] {
        return run([&] {
            bool delivered = false;
            try {
                connection().selectEach(sql, values, [&](const SqlCursorRow &row) {
                    // Set before the reader is called, so a row counts as delivered even if the
                    // reader itself throws.
                    delivered = true;
                    return read(row);
                });
            } catch (const SqlError &) {
                if (!delivered)
                    throw;
                // Storing the failure and returning normally makes the attempt look successful to
                // the retry and watch layers, which would otherwise start again from the first
                // row.
                afterRows = std::current_exception();
            }
            return true;
        });
    });
    // By now the turn of the queue is over and run() has returned without seeing this failure, so
    // it is translated here.
    if (afterRows)
        rethrowKnown(afterRows);
}

SqlExecResult QueuedConnection::execute(const QString &sql, SqlValueView values)
{
    return m_queue.queueWrite([&] { return run([&] { return connection().execute(sql, values); }); });
}

std::unique_ptr<SqlRepeatedStatement> QueuedConnection::prepareRepeated(const QString &sql)
{
    return m_queue.queueWrite([&] { return run([&] { return connection().prepareRepeated(sql); }); });
}

void QueuedConnection::runRepeated(SqlRepeatedStatement &statement)
{
    // The retry and watch wrappers hand back a value; a run has none of its own.
    m_queue.queueWrite([&] { return run([&] { statement.run(); return true; }); });
}

void QueuedConnection::requireHolderElsewhere() const
{
    if (!m_queue.heldByAnotherThread())
        throw SqlError(QStringLiteral("a writer for the queue's holder runs while no other thread holds the queue"),
                       SQLITE_MISUSE);
}

std::unique_ptr<SqlRepeatedStatement> QueuedConnection::prepareRepeatedForHolder(const QString &sql)
{
    // Checked before run(), so a misuse is reported as a plain SqlError and nothing is executed.
    // The check only asks whether some other thread holds the queue; that it is the thread being
    // written for is up to the caller.
    requireHolderElsewhere();
    return run([&] { return connection().prepareRepeated(sql); });
}

void QueuedConnection::runRepeatedForHolder(SqlRepeatedStatement &statement)
{
    requireHolderElsewhere();
    run([&] { statement.run(); return true; });
}

void QueuedConnection::replaceWithFile(const QString &sourceFile)
{
    m_queue.queueWrite([&] { return run([&] { connection().replaceWithFile(sourceFile); return true; }); });
}

void QueuedConnection::runScript(const QString &sql)
{
    // No lock retry: a script that failed half-way must not run its first statements twice.
    m_queue.queueWrite([&] { connection().executeScript(sql); });
}

void QueuedConnection::setBusyTimeout(int ms)
{
    // Taking a turn keeps the change from falling between the shortening and the restoring in
    // runWatched(), which would put the old timeout back over it.
    m_queue.queueWrite([&] { connection().setBusyTimeout(ms); });
}

void QueuedConnection::close()
{
    m_lease.release();
    SqlService::instance().close(m_path);
}
