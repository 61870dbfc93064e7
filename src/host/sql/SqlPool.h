#pragma once

#include "host/sql/SqlConnection.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

struct SqlPoolOptions
{
    int maxConnections = 10;
    std::chrono::milliseconds acquireTimeout{30'000};
    std::chrono::milliseconds idleTimeout{600'000};
    std::chrono::milliseconds maxLifetime{1'800'000};
    SqlConnectionOptions connection;
};

class SqlPool;

// A connection taken from a pool; it goes back when the lease ends.
class SqlLease
{
public:
    SqlLease() = default;
    SqlLease(std::shared_ptr<SqlPool> pool, std::unique_ptr<SqlConnection> connection);
    SqlLease(SqlLease &&) noexcept = default;
    SqlLease &operator=(SqlLease &&other) noexcept;
    ~SqlLease();

    SqlConnection *operator->() const { return m_connection.get(); }
    SqlConnection &operator*() const { return *m_connection; }
    explicit operator bool() const { return bool(m_connection); }
    void release();

private:
    std::shared_ptr<SqlPool> m_pool;
    std::unique_ptr<SqlConnection> m_connection;
};

// Up to maxConnections connections to one database file. Idle connections are closed after
// idleTimeout, and any connection older than maxLifetime is closed when it comes back.
class SqlPool : public std::enable_shared_from_this<SqlPool>
{
public:
    static std::shared_ptr<SqlPool> create(QString path, SqlPoolOptions options = {});

    // Waits up to acquireTimeout for a free slot; throws SqlError on time-out or open failure.
    SqlLease acquire();
    // Closes idle connections and refuses new leases; leased ones close when they return.
    void close();
    const QString &path() const { return m_path; }
    int openCount() const;

private:
    friend class SqlLease;
    SqlPool(QString path, SqlPoolOptions options);
    void giveBack(std::unique_ptr<SqlConnection> connection);

    using Clock = std::chrono::steady_clock;
    struct Idle
    {
        std::unique_ptr<SqlConnection> connection;
        Clock::time_point since;
    };
    bool outlived(const SqlConnection &connection) const;

    const QString m_path;
    const SqlPoolOptions m_options;
    mutable std::mutex m_mutex;
    std::condition_variable m_available;
    std::deque<Idle> m_idle;
    int m_open = 0;
    bool m_closed = false;
};
