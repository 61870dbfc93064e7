#include "host/sql/SqlPool.h"

#include "host/sql/SqlError.h"

#include <QDateTime>

#include <sqlite3.h>

SqlLease::SqlLease(std::shared_ptr<SqlPool> pool, std::unique_ptr<SqlConnection> connection)
    : m_pool(std::move(pool)), m_connection(std::move(connection))
{
}

SqlLease &SqlLease::operator=(SqlLease &&other) noexcept
{
    if (this != &other) {
        release();
        m_pool = std::move(other.m_pool);
        m_connection = std::move(other.m_connection);
    }
    return *this;
}

SqlLease::~SqlLease()
{
    release();
}

void SqlLease::release()
{
    if (m_pool && m_connection)
        m_pool->giveBack(std::move(m_connection));
    m_connection.reset();
    m_pool.reset();
}

std::shared_ptr<SqlPool> SqlPool::create(QString path, SqlPoolOptions options)
{
    return std::shared_ptr<SqlPool>(new SqlPool(std::move(path), std::move(options)));
}

SqlPool::SqlPool(QString path, SqlPoolOptions options) : m_path(std::move(path)), m_options(options) {}

SqlLease SqlPool::acquire()
{
    std::unique_lock lock(m_mutex);
    const auto deadline = Clock::now() + m_options.acquireTimeout;
    for (;;) {
        if (m_closed)
            throw SqlError(QStringLiteral("attempted to acquire a connection on a closed pool"), SQLITE_MISUSE);
        const auto now = Clock::now();
        // Drop idle connections that sat unused too long or outlived their lifetime.
        while (!m_idle.empty() &&
               (now - m_idle.front().since > m_options.idleTimeout || outlived(*m_idle.front().connection))) {
            m_idle.pop_front();
            --m_open;
        }
        if (!m_idle.empty()) {
            Idle idle = std::move(m_idle.back()); // the most recently used is the warmest
            m_idle.pop_back();
            return SqlLease(shared_from_this(), std::move(idle.connection));
        }
        if (m_open < m_options.maxConnections) {
            ++m_open;
            lock.unlock();
            try {
                auto connection = SqlConnection::open(m_path, m_options.connection);
                return SqlLease(shared_from_this(), std::move(connection));
            } catch (...) {
                lock.lock();
                --m_open;
                m_available.notify_one();
                throw;
            }
        }
        if (m_available.wait_until(lock, deadline) == std::cv_status::timeout && Clock::now() >= deadline)
            throw SqlError(QStringLiteral("pool timed out while waiting for an open connection"), SQLITE_BUSY);
    }
}

void SqlPool::giveBack(std::unique_ptr<SqlConnection> connection)
{
    std::unique_lock lock(m_mutex);
    if (m_closed || outlived(*connection) || connection->inTransaction()) {
        --m_open;
        lock.unlock();
        connection.reset(); // a connection left inside a transaction is never reused
        m_available.notify_one();
        return;
    }
    m_idle.push_back(Idle{std::move(connection), Clock::now()});
    lock.unlock();
    m_available.notify_one();
}

void SqlPool::close()
{
    std::deque<Idle> closing;
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        closing.swap(m_idle);
        m_open -= int(closing.size());
    }
    m_available.notify_all();
}

bool SqlPool::outlived(const SqlConnection &connection) const
{
    const qint64 age = QDateTime::currentMSecsSinceEpoch() - connection.openedAtMs();
    return age > m_options.maxLifetime.count();
}

int SqlPool::openCount() const
{
    std::lock_guard lock(m_mutex);
    return m_open;
}
