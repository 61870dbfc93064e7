#pragma once

#include "host/sql/SqlPool.h"

#include <QHash>
#include <QString>

#include <memory>
#include <mutex>

// The host's database command set: load, select, execute, close. A database is named by
// its connection string; "sqlite:name.db" resolves inside the application's configuration
// folder (created when missing), "sqlite:/abs/path.db" is taken as it stands; a
// "mysql://user:password@host:port/database" URL names a MySQL/MariaDB server (in a build
// with its client), and its key is the URL without the password. Each loaded
// database has a pool of connections; `hold` reserves one of them for a caller that needs
// every statement on the same connection (the application's data store).
class SqlService
{
public:
    static SqlService &instance();

    // Opens the database (one connection is made at once, so a bad file fails here with
    // SQLite's own text) and returns its key for the other calls.
    QString load(const QString &url);
    SqlRows select(const QString &key, const QString &sql, const SqlValues &values = {});
    SqlExecResult execute(const QString &key, const QString &sql, const SqlValues &values = {});
    // Closes every connection of the database; a later call needs a new `load`.
    void close(const QString &key);

    SqlLease hold(const QString &key);

    static QString resolvePath(const QString &url);
    // The key `load` returns for a connection string.
    static QString keyOf(const QString &url);
    void setPoolOptions(const SqlPoolOptions &options);

private:
    std::shared_ptr<SqlPool> pool(const QString &key);

    std::mutex m_mutex;
    QHash<QString, std::shared_ptr<SqlPool>> m_pools;
    SqlPoolOptions m_options;
};
