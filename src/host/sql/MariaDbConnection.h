#pragma once

#include "host/sql/SqlConnection.h"

#include <QByteArray>
#include <QString>

#include <list>
#include <unordered_map>

struct st_mysql;
struct st_mysql_stmt;

// One connection to a MySQL/MariaDB server through the MariaDB client library, with a cache
// of server-side prepared statements. Values are always bound, never spliced into the text.
// The password of the URL is used to connect and then forgotten: path() and every error
// text name the server without it.
class MariaDbConnection final : public SqlConnection
{
public:
    // "mysql://user[:password]@host[:port]/database", user and password URI-encoded. A host
    // "localhost" connects through the client's default local socket unless the URL names
    // another with "?socket=/path".
    static std::unique_ptr<MariaDbConnection> connect(const QString &url, const SqlConnectionOptions &options = {});
    ~MariaDbConnection() override;

    SqlRows select(const QString &sql, SqlValueView values = {}) override;
    // Reads each stored row from the result's own buffers, with no row list.
    void selectEach(const QString &sql, SqlValueView values, const SqlRowReader &read) override;
    SqlExecResult execute(const QString &sql, SqlValueView values = {}) override;
    void executeScript(const QString &sql) override;
    // Prepared apart from the cache, its values bound in place (MariaDbRepeatedStatement).
    std::unique_ptr<SqlRepeatedStatement> prepareRepeated(const QString &sql) override;

    const QString &path() const override { return m_path; }
    qint64 openedAtMs() const override { return m_openedAtMs; }
    bool inTransaction() const override;
    // The server's lock wait (innodb_lock_wait_timeout), in whole seconds, at least 1.
    void setBusyTimeout(int ms) override;
    int busyTimeout() const override { return m_busyTimeoutMs; }

private:
    MariaDbConnection(st_mysql *db, QString path, const SqlConnectionOptions &options);

    struct Cached
    {
        QString sql;
        st_mysql_stmt *statement = nullptr;
    };
    using CacheList = std::list<Cached>;

    st_mysql_stmt *prepare(const QString &sql);
    st_mysql_stmt *prepareUncached(const QString &sql);
    void run(st_mysql_stmt *statement, SqlValueView values);
    // Runs a reading statement and hands `row` each fetched row (the bound result, whether it
    // is the first, the number of rows stored) until it returns false.
    template <class Row>
    void fetchRows(const QString &sql, SqlValueView values, Row &&row);
    [[noreturn]] void failConnection() const;
    [[noreturn]] void failStatement(st_mysql_stmt *statement) const;
    void forget(st_mysql_stmt *statement);

    st_mysql *m_db;
    QString m_path;
    SqlConnectionOptions m_options;
    qint64 m_openedAtMs;
    int m_busyTimeoutMs;
    int m_appliedSeconds = 0;
    CacheList m_lru; // most recently used first
    std::unordered_map<QString, CacheList::iterator> m_cache;
};
