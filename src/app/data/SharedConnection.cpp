#include "app/data/SharedConnection.h"

#include "app/data/DbDriver.h"
#include "app/data/KnownDbFailure.h"
#include "app/data/LockRetry.h"
#include "app/data/SqlitePragmas.h"
#include "app/data/TakenNumber.h"
#include "host/sql/SqlError.h"
#include "host/sql/SqlService.h"

#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <future>
#include <mutex>

namespace {

// --- the shared connection slot --------------------------------------------------------

using ConnectionFuture = std::shared_future<std::shared_ptr<QueuedConnection>>;

std::mutex slotMutex;
ConnectionFuture slot;
std::shared_ptr<QueuedConnection> opened; // set once the slot's opening succeeded
quint64 slotGeneration = 0;
// Every statement starts with open(): each thread keeps the connection it last saw, valid
// while the slot's generation is unchanged, so the common case takes no lock.
std::atomic<quint64> openedGeneration{0};
thread_local std::shared_ptr<QueuedConnection> threadConnection;
thread_local quint64 threadGeneration = 0;

} // namespace

std::shared_ptr<QueuedConnection> SharedConnection::open()
{
    const quint64 current = openedGeneration.load(std::memory_order_acquire);
    if (current != 0 && current == threadGeneration)
        return threadConnection;
    std::unique_lock lock(slotMutex);
    if (opened) {
        threadConnection = opened;
        threadGeneration = slotGeneration;
        return opened;
    }
    if (slot.valid()) {
        const ConnectionFuture pending = slot;
        lock.unlock();
        return pending.get();
    }
    std::promise<std::shared_ptr<QueuedConnection>> opening;
    slot = opening.get_future().share();
    const quint64 generation = ++slotGeneration;
    lock.unlock();

    try {
        const QString url = connectionUrl();
        SqlService &service = SqlService::instance();
        QString key;
        try {
            key = withLockRetry([&] { return service.load(url); });
        } catch (const SqlError &error) {
            if (auto known = knownDbFailure(error))
                throw *known;
            throw;
        }
        auto connection = std::make_shared<QueuedConnection>(key, service.hold(key));
        if (dbDialect() == SqlDialect::Sqlite)
            applySqlitePragmas(*connection);
        lock.lock();
        if (generation == slotGeneration) {
            opened = connection;
            openedGeneration.store(generation, std::memory_order_release);
        }
        lock.unlock();
        opening.set_value(connection);
        return connection;
    } catch (...) {
        lock.lock();
        if (generation == slotGeneration)
            slot = {};
        lock.unlock();
        opening.set_exception(std::current_exception());
        throw;
    }
}

void SharedConnection::close()
{
    ConnectionFuture closing;
    {
        std::lock_guard lock(slotMutex);
        closing = std::exchange(slot, {});
        opened.reset();
        ++slotGeneration;
        openedGeneration.store(0, std::memory_order_release);
    }
    if (!closing.valid())
        return;
    try {
        const auto connection = closing.get();
        connection->queue().queueWrite([&] { connection->close(); });
    } catch (...) {
        // Closing never fails: a connection that never opened has nothing to close.
    }
}

bool SharedConnection::inTransaction()
{
    return AccessQueue::shared().transactionDepth() > 0;
}

namespace {

// A server deadlock, or another till's commit of the document number this one read: both
// are cured by running the whole transaction again.
bool isDeadlock(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const SqlError &error) {
        return error.isDeadlock() || numbering::isTakenNumber(error);
    } catch (...) {
        return false;
    }
}

// Tills on other machines deadlock on the numbering read now and then; each time one of
// them has gone through, so a few more runs are cheap.
constexpr int TRANSACTION_RETRY_LIMIT = 8;

} // namespace

void SharedConnection::transactionTurn(const std::function<void(QueuedConnection &)> &body)
{
    const auto connection = open();
    AccessQueue &queue = connection->queue();
    AccessQueue::Turn turn(queue);
    const int depth = queue.enterTransaction();
    struct Leave
    {
        AccessQueue &queue;
        ~Leave() { queue.leaveTransaction(); }
    } leave{queue};

    const QString savepoint = QStringLiteral("quvenda_tx_%1").arg(depth);
    for (int retry = 0;; ++retry) {
        if (depth == 0)
            connection->execute(dbDialect() == SqlDialect::Mysql ? QStringLiteral("START TRANSACTION")
                                                                 : QStringLiteral("BEGIN IMMEDIATE"));
        else
            connection->execute(QStringLiteral("SAVEPOINT ") + savepoint);
        try {
            body(*connection);
            connection->execute(depth == 0 ? QStringLiteral("COMMIT")
                                           : QStringLiteral("RELEASE SAVEPOINT ") + savepoint);
            return;
        } catch (...) {
            const std::exception_ptr failure = std::current_exception();
            try {
                if (depth == 0) {
                    connection->execute(QStringLiteral("ROLLBACK"));
                } else {
                    connection->execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint);
                    connection->execute(QStringLiteral("RELEASE SAVEPOINT ") + savepoint);
                }
            } catch (...) {
                // The caller wants the error that caused the rollback, not the rollback's own.
            }
            // A server deadlock has already undone the whole transaction: only the outermost
            // level can run it again, from its start.
            if (depth != 0 || retry >= TRANSACTION_RETRY_LIMIT || !isDeadlock(failure))
                std::rethrow_exception(failure);
        }
        // Two tills that collided wait apart, or they would meet again at the same moment.
        const int base = LOCK_RETRY_BASE_MS << std::min(retry, 3);
        std::this_thread::sleep_for(std::chrono::milliseconds(base / 2 + QRandomGenerator::global()->bounded(base)));
    }
}
